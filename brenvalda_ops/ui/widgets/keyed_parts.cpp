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
    int index = first_;
    for (const Part& p : parts) {
        QPointer<QWidget> w = parts_.value(p.key);
        if (!w) {
            w = p.make ? p.make() : nullptr;
            if (!w) continue;
            parts_.insert(p.key, w);
            layout_->insertWidget(index, w);
        } else if (layout_->indexOf(w) != index) {
            layout_->removeWidget(w);
            layout_->insertWidget(index, w);
        }
        order_.append(p.key);
        ++index;
    }
    return true;
}
