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
    // A part made or moved goes last in the Tab order: it takes its place there too, after the
    // part above it, or before the first part below that stayed.
    for (std::size_t i = 0; i < column.size(); ++i) {
        if (!column[i].second) continue;
        QWidget* after = nullptr;
        if (i > 0) after = LiveSwap::lastTabStopIn(column[i - 1].first);
        for (std::size_t j = i + 1; !after && j < column.size(); ++j)
            if (!column[j].second)
                if (QWidget* first = LiveSwap::firstTabStopIn(column[j].first)) after = first->previousInFocusChain();
        if (!after) after = anchor();
        if (after) LiveSwap::placeInTabOrder(after, column[i].first);
    }
    return true;
}

QWidget* KeyedParts::anchor() const
{
    // What stands before the parts in the layout, or the widget the layout is in.
    for (int i = first_ - 1; i >= 0; --i)
        if (QLayoutItem* item = layout_->itemAt(i); item && item->widget()) return LiveSwap::lastTabStopIn(item->widget());
    return layout_->parentWidget();
}
