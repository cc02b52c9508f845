/*
 * Places its children row by row and places them again only when its width calls for another
 * number of columns.
 */
#include "ui/sms/sms_flow_grid.h"

#include <QGridLayout>
#include <QResizeEvent>

SmsFlowGrid::SmsFlowGrid(QList<Step> steps, int hSpacing, int vSpacing, QWidget* parent)
    : QWidget(parent), steps_(std::move(steps)), grid_(new QGridLayout(this))
{
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(hSpacing);
    grid_->setVerticalSpacing(vSpacing);
}

void SmsFlowGrid::addWidget(QWidget* child)
{
    children_.append(child);
    child->setParent(this);
    // Zero matches no real column count, so place() cannot return early and leave out the new
    // child.
    columns_ = 0;
    place(width() > 0 ? width() : 100000);
}

void SmsFlowGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(event->size().width());
}

void SmsFlowGrid::place(int width)
{
    // The last step that fits wins, so steps must be in ascending order of width. Below the first
    // step there is one column.
    int columns = 1;
    for (const Step& s : steps_)
        if (width >= s.fromWidth) columns = s.columns;
    if (columns == columns_) return;
    columns_ = columns;
    for (QWidget* c : children_) grid_->removeWidget(c);
    // Stretch outlives the widgets, so old columns would keep taking up space after a change from
    // three to two.
    for (int i = 0; i < grid_->columnCount(); ++i) grid_->setColumnStretch(i, 0);
    for (int i = 0; i < children_.size(); ++i) grid_->addWidget(children_[i], i / columns, i % columns);
    for (int i = 0; i < columns; ++i) grid_->setColumnStretch(i, 1);
}
