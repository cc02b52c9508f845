#pragma once

// The parts of a column kept by key: given the list of parts a page shows now, the parts whose
// key stays are kept as they are (and in place), new keys are made and parts whose key went are
// removed, so that a part the person is working in is never made anew because another changed.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;

class KeyedParts {
public:
    struct Part {
        QString key;
        std::function<QWidget*()> make;
    };

    // The parts go into the layout from `first` on; a stretch after them keeps them at the top.
    explicit KeyedParts(QBoxLayout* layout, int first = 0) : layout_(layout), first_(first) {}

    // Brings the layout to these parts. False (and nothing changed) when a part to remove is
    // held by the person (LiveSwap::holdOf, or a text field in it has the focus): the caller tries
    // again once the focus moves.
    bool set(const std::vector<Part>& parts);
    QWidget* part(const QString& key) const { return parts_.value(key); }
    // The parts whose key starts so are made anew at the next set (what they were made from
    // changed outside the store).
    void remakeNext(const QString& keyPrefix);
    QStringList keys() const { return order_; }
    // Puts every part's Tab stops in the column's order (set does it for the parts it made or
    // moved; a part that built its content anew since may need it).
    void orderTabs();

private:
    // Where the first part's Tab stops follow on.
    QWidget* anchor() const;
    static bool isTabStop(const QWidget* w);

    QBoxLayout* layout_;
    int first_;
    QHash<QString, QPointer<QWidget>> parts_;
    QStringList order_;
    QStringList remake_;
};
