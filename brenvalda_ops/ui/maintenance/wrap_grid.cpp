/*
 * Places children in equal columns, row by row, using wrapGridLayout for the column count and
 * width. arrange does the work both for measuring and for placing, so the height reported and the
 * height used agree.
 */
#include "ui/maintenance/wrap_grid.h"

#include "maintenance/mx_rules.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

WrapGridBox::WrapGridBox(QWidget* parent, int minWidth, int spacing) : QLayout(parent), minWidth_(minWidth), spacing_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapGridBox::~WrapGridBox()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

int WrapGridBox::columnsAt(int width) const { return wrapGridLayout(width, minWidth_, spacing_).columns; }

// The height at the width last laid out, so that layouts that ignore heightForWidth still
// give the grid the room of its columns.
QSize WrapGridBox::sizeHint() const
{
    const int width = geometry().width() > 0 ? geometry().width() : minWidth_;
    return {minWidth_, heightForWidth(width)};
}

void WrapGridBox::setGeometry(const QRect& rect)
{
    // Compared before QLayout::setGeometry, which stores the new rectangle and would hide the
    // change.
    const bool widthChanged = rect.width() != geometry().width();
    QLayout::setGeometry(rect);
    arrange(rect, true);
    // sizeHint depends on the width just set, so the parent must be asked again. The call is
    // queued to run after the current layout pass, and the QPointer covers a parent deleted
    // meanwhile.
    if (widthChanged && parentWidget())
        QMetaObject::invokeMethod(parentWidget(), [w = QPointer<QWidget>(parentWidget())] { if (w) w->updateGeometry(); }, Qt::QueuedConnection);
}

int WrapGridBox::arrange(const QRect& rect, bool apply) const
{
    const ::WrapGridLayout grid = wrapGridLayout(rect.width(), minWidth_, spacing_);
    int y = rect.y();
    int rowHeight = 0;
    for (int i = 0; i < items_.size(); ++i) {
        const int column = i % grid.columns;
        if (column == 0 && i > 0) {
            y += rowHeight + spacing_;
            rowHeight = 0;
        }
        QLayoutItem* item = items_[i];
        // The width is rounded down and the position rounded from the exact value, so errors don't
        // add up: width 100.5 and spacing 8 put column 1 at 109, 100 wide.
        const int w = int(std::floor(grid.childWidth));
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        if (apply)
            item->setGeometry(QRect(rect.x() + int(std::round(column * (grid.childWidth + spacing_))), y, w, h));
        rowHeight = std::max(rowHeight, h);
    }
    return items_.isEmpty() ? 0 : y + rowHeight - rect.y();
}

WrapGrid::WrapGrid(int minWidth, int spacing, const QList<QWidget*>& children, QWidget* parent)
    : QWidget(parent), layout_(new WrapGridBox(this, minWidth, spacing))
{
    for (QWidget* child : children) layout_->addWidget(child);
}

int WrapGrid::columns() const { return layout_->columnsAt(width()); }
