#pragma once

#include "ui/shell/nav_model.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

namespace Shell {

// The chooser of the map pages behind a long press on the Map tab: a tap opens a page, a long
// press makes it what the Map tab opens (the AUTO mark moves there and the sheet stays open).
class MapSheet : public QWidget {
    Q_OBJECT
public:
    MapSheet(const QList<Section>& sections, QList<int> entries, int current, int marked,
             std::function<void(Group, int)> setPreferred, QWidget* parent = nullptr);
    int marked() const { return marked_; }

private:
    void mark(int index);

    QList<int> entries_;
    QHash<int, QWidget*> marks_;
    int marked_;
    std::function<void(Group, int)> setPreferred_;
};

} // namespace Shell
