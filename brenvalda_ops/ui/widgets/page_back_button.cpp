/*
 * Lets the button follow the row it sits in: an event filter on the row asks onPushedPage again on
 * each show, and a click calls popPage.
 */
#include "ui/widgets/page_back_button.h"

#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"

#include <QEvent>

PageBackButton::PageBackButton(QWidget* row) : QToolButton(row)
{
    setObjectName(QStringLiteral("page-back"));
    setIcon(materialIcon(QStringLiteral("arrow_back")));
    setIconSize(QSize(24, 24));
    setToolTip(QStringLiteral("Back"));
    setAccessibleName(QStringLiteral("Back"));
    // Built into a row already on screen (a page rebuilding itself), it decides at once.
    setVisible(row->isVisible() && onPushedPage(this));
    row->installEventFilter(this);
    connect(this, &QToolButton::clicked, this, [this] { popPage(this); });
}

bool PageBackButton::eventFilter(QObject* watched, QEvent* event)
{
    // parent() must still be the watched row: under another parent the button would no longer
    // follow it.
    if (watched == parent() && event->type() == QEvent::Show) setVisible(onPushedPage(this));
    return QToolButton::eventFilter(watched, event);
}
