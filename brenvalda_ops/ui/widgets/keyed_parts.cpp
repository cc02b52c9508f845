#include "ui/widgets/keyed_parts.h"

#include "ui/widgets/live_swap.h"

#include <QBoxLayout>

void KeyedParts::remakeNext(const QString& keyPrefix) { remake_.append(keyPrefix); }

bool KeyedParts::set(const std::vector<Part>& parts)
{
    QSet<QString> wanted;
    for (const Part& p : parts)
        if (std::none_of(remake_.begin(), remake_.end(), [&](const QString& prefix) { return p.key.startsWith(prefix); }))
            wanted.insert(p.key);
    // A part on its way out that the person is in keeps the whole column as it is for now.
    for (const QString& key : std::as_const(order_)) {
        QWidget* w = parts_.value(key);
        if (!w || wanted.contains(key)) continue;
        if (LiveSwap::holdOf(w) != LiveSwap::Hold::none || LiveSwap::typingIn(w)) return false;
    }
    for (const QString& key : std::as_const(order_)) {
        QPointer<QWidget> w = parts_.value(key);
        if (wanted.contains(key)) continue;
        parts_.remove(key);
        if (!w) continue;
        layout_->removeWidget(w);
        // Out of the page at once; deleted once the event that may be running in it is over.
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    remake_.clear();
    order_.clear();
    std::vector<std::pair<QWidget*, bool>> column; // each part, and whether it was made or moved now
    int index = first_;
    for (const Part& p : parts) {
        QPointer<QWidget> w = parts_.value(p.key);
        bool placed = false;
        if (!w) {
            w = p.make ? p.make() : nullptr;
            if (!w) continue;
            LiveSwap::orderTabsAsLaidOut(w);
            parts_.insert(p.key, w);
            layout_->insertWidget(index, w);
            placed = true;
        } else if (layout_->indexOf(w) != index) {
            layout_->removeWidget(w);
            layout_->insertWidget(index, w);
            placed = true;
        }
        column.emplace_back(w, placed);
        order_.append(p.key);
        ++index;
    }
    orderTabs();
    return true;
}

void KeyedParts::orderTabs()
{
    // Each part's Tab stops after those of the parts above it, in the column's order, wherever
    // a part's content was made (a new build goes last in the window's chain); the first after
    // what stands before the parts. A part without stops is passed over: it stands nowhere in
    // particular in the chain.
    QWidget* after = anchor();
    for (const QString& key : std::as_const(order_)) {
        QWidget* part = parts_.value(key);
        if (!part) continue;
        QWidget* last = LiveSwap::lastTabStopIn(part);
        if (last == part && !isTabStop(part)) continue;
        if (after) LiveSwap::placeInTabOrder(after, part);
        after = LiveSwap::lastTabStopIn(part);
    }
}

bool KeyedParts::isTabStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }

QWidget* KeyedParts::anchor() const
{
    // What stands before the parts in the layout, or the widget the layout is in.
    for (int i = first_ - 1; i >= 0; --i)
        if (QLayoutItem* item = layout_->itemAt(i); item && item->widget()) return LiveSwap::lastTabStopIn(item->widget());
    return layout_->parentWidget();
}
