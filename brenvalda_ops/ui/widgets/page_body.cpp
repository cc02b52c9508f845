#include "ui/widgets/page_body.h"

#include "ui/widgets/scroll_area.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PageBody::PageBody(int maxWidth, QMargins padding, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("page-body"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Tab goes from control to control; the page itself scrolls once clicked, or by the wheel.
    setFocusPolicy(Qt::ClickFocus);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    column_ = new QWidget(content);
    column_->setObjectName(QStringLiteral("page-column"));
    column_->setMaximumWidth(maxWidth);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addStretch(1);
    // The column takes what it may; the spacers share what is left, which centres it.
    row->addStretch(1);
    row->addWidget(column_, 1000);
    row->addStretch(1);
    setScrollContent(this, content);
}

PageBody::PageBody(std::initializer_list<QWidget*> children, int maxWidth, QMargins padding, QWidget* parent)
    : PageBody(maxWidth, padding, parent)
{
    for (QWidget* child : children) addWidget(child);
}

void PageBody::addWidget(QWidget* child)
{
    // Keep the closing stretch last so the children stay at the top.
    layout_->insertWidget(layout_->count() - 1, child);
}

void PageBody::addSpacing(int size) { layout_->insertSpacing(layout_->count() - 1, size); }
