/*
 * Places a content part and an actions part side by side or stacked, with one routine, arrange,
 * that both measures and places. heightForWidth calls it without applying and setGeometry calls it
 * with applying, so the height promised and the geometry given come from the same arithmetic.
 * Setters and item changes invalidate the layout, which makes Qt ask for the sizes again.
 */
#include "ui/widgets/actions_wrap.h"

#include <QWidget>

#include <algorithm>

ActionsWrapLayout::ActionsWrapLayout(QWidget* parent, int inlineFrom) : QLayout(parent), inlineFrom_(inlineFrom) {}

ActionsWrapLayout::~ActionsWrapLayout()
{
    // Only the layout items are freed here: deleting a QWidgetItem leaves its widget, which
    // belongs to the parent widget.
    delete content_;
    delete actions_;
}

void ActionsWrapLayout::setContent(QWidget* content)
{
    addChildWidget(content);
    delete content_;
    content_ = new QWidgetItem(content);
    invalidate();
}

void ActionsWrapLayout::setActions(QWidget* actions)
{
    addChildWidget(actions);
    delete actions_;
    actions_ = new QWidgetItem(actions);
    invalidate();
}

void ActionsWrapLayout::setAlwaysInline(bool on)
{
    alwaysInline_ = on;
    invalidate();
}

bool ActionsWrapLayout::wrapsAt(int width) const { return !alwaysInline_ && width < inlineFrom_; }

void ActionsWrapLayout::addItem(QLayoutItem* item)
{
    // Parts come through setContent and setActions; a stray item takes the first free place.
    if (!content_) content_ = item;
    else if (!actions_) actions_ = item;
    else delete item;
    invalidate();
}

int ActionsWrapLayout::count() const { return (content_ ? 1 : 0) + (actions_ ? 1 : 0); }

QLayoutItem* ActionsWrapLayout::itemAt(int index) const
{
    // Indexes stay without a gap, in step with count(): when there is no content, the actions are
    // item 0. Qt walks the items until it gets null.
    if (index == 0) return content_ ? content_ : actions_;
    if (index == 1 && content_) return actions_;
    return nullptr;
}

QLayoutItem* ActionsWrapLayout::takeAt(int index)
{
    QLayoutItem* item = itemAt(index);
    // The caller owns the item from here on, so the pointer is cleared and the destructor cannot
    // free it again.
    if (item == content_) content_ = nullptr;
    else if (item == actions_) actions_ = nullptr;
    invalidate();
    return item;
}

int ActionsWrapLayout::heightOf(QLayoutItem* item, int width)
{
    if (!item || item->isEmpty()) return 0;
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

int ActionsWrapLayout::arrange(const QRect& outer, bool apply) const
{
    // The width that decides is the whole row's, its widget's frame and margins included.
    const QMargins frame = parentWidget() ? parentWidget()->contentsMargins() : QMargins();
    // With inlineFrom_ 600 and a frame of 10 on each side, an outer width of 580 counts as 600 and
    // stays inline; 579 wraps.
    const bool wraps = wrapsAt(outer.width() + frame.left() + frame.right());
    const QMargins m = contentsMargins();
    const QRect rect = outer.marginsRemoved(m);
    const int extra = m.top() + m.bottom();
    // A negative spacing means none was set or given by the style; 6 pixels stand in, here and in
    // both size methods.
    const int gap = spacing() < 0 ? 6 : spacing();
    const bool hasActions = actions_ && !actions_->isEmpty();
    // Actions wider than the row are cut to its width, so they never start left of it.
    const QSize actionsSize = hasActions ? actions_->sizeHint().boundedTo(QSize(rect.width(), QWIDGETSIZE_MAX)) : QSize();
    if (!hasActions || !wraps) {
        // In a row of 400 at left 0 with actions of 120 and a gap of 6, the content gets 274 and
        // the actions start at 280. QRect::right() is left + width - 1, hence the + 1 below.
        const int contentWidth = hasActions ? std::max(0, rect.width() - actionsSize.width() - gap) : rect.width();
        const int contentHeight = heightOf(content_, contentWidth);
        if (apply) {
            if (content_) content_->setGeometry(QRect(rect.left(), rect.top(), contentWidth, contentHeight));
            if (hasActions) actions_->setGeometry(QRect(rect.right() + 1 - actionsSize.width(), rect.top(), actionsSize.width(), actionsSize.height()));
        }
        return std::max(contentHeight, actionsSize.height()) + extra;
    }
    const int contentHeight = heightOf(content_, rect.width());
    // Content without height takes no gap, so the actions then start at the top.
    const int actionsTop = rect.top() + contentHeight + (contentHeight > 0 ? gap : 0);
    if (apply) {
        if (content_) content_->setGeometry(QRect(rect.left(), rect.top(), rect.width(), contentHeight));
        actions_->setGeometry(QRect(rect.right() + 1 - actionsSize.width(), actionsTop, actionsSize.width(), actionsSize.height()));
    }
    return actionsTop - rect.top() + actionsSize.height() + extra;
}

int ActionsWrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize ActionsWrapLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    const QSize c = content_ && !content_->isEmpty() ? content_->minimumSize() : QSize();
    const QSize a = actions_ && !actions_->isEmpty() ? actions_->sizeHint() : QSize();
    const int gap = spacing() < 0 ? 6 : spacing();
    // While the actions may wrap, the narrowest row holds either part alone.
    const int width = alwaysInline_ ? c.width() + (a.isEmpty() ? 0 : gap + a.width()) : std::max(c.width(), a.width());
    return QSize(width + m.left() + m.right(), std::max(c.height(), a.height()) + m.top() + m.bottom());
}

QSize ActionsWrapLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QSize c = content_ && !content_->isEmpty() ? content_->sizeHint() : QSize();
    const QSize a = actions_ && !actions_->isEmpty() ? actions_->sizeHint() : QSize();
    const int gap = spacing() < 0 ? 6 : spacing();
    // The preferred width is that of the inline form, even while the actions may wrap.
    return QSize(c.width() + (a.isEmpty() ? 0 : gap + a.width()) + m.left() + m.right(), std::max(c.height(), a.height()) + m.top() + m.bottom());
}

void ActionsWrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}
