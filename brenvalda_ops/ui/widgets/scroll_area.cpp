#include "ui/widgets/scroll_area.h"

QScrollArea* makeScrollArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    // Scrolled by the wheel and by the keys once clicked, never a stop of Tab on its way
    // through the fields (a screen reader would only hear an unnamed part of the page).
    area->setFocusPolicy(Qt::ClickFocus);
    return area;
}

void setScrollContent(QScrollArea* area, QWidget* content)
{
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("scroll-content") : content->objectName());
    area->setWidget(content);
    content->setAutoFillBackground(false);
}
