#pragma once

// The More sheet of narrow windows: a Home entry, then every non-primary section from the
// first index on, by group (map excepted), each group folding open to a grid of tiles. A tile
// opens its section; a long press makes it the group's preferred section.

#include "ui/shell/nav_model.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class IconLabel;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Shell {

class AutoMark;

// Closes with -2 for Home, a section index, or nothing when dismissed.
class MoreSheet : public QWidget {
    Q_OBJECT
public:
    using SetPreferred = std::function<void(Group group, int sectionIndex)>;

    MoreSheet(QList<Section> sections, int firstIndex, int currentIndex, NavPrefs prefs, SetPreferred setPreferred,
              int availableWidth, QWidget* parent = nullptr);

    bool isOpen(Group group) const { return open_.contains(group); }
    void setOpen(Group group, bool open);
    QList<Group> groups() const { return groupOrder_; }

private:
    struct GroupView {
        QWidget* grid = nullptr;
        QLabel* joined = nullptr;
        QPushButton* openButton = nullptr;
        IconLabel* arrow = nullptr;
        QHash<int, AutoMark*> marks; // section index → its tile's mark
        QList<int> members;
    };

    // The sheet's parts: the Home entry, then each group's header and grid of section tiles.
    QWidget* buildHome();
    void addGroup(QVBoxLayout* layout, Group group, QList<int> list, int columns);
    QWidget* groupHeader(Group group, const QList<int>& list, GroupView& view);
    QWidget* groupGrid(Group group, const QList<int>& list, int columns, GroupView& view);
    QWidget* sectionTile(Group group, int i, GroupView& view);
    void closeWith(int result);
    void longPressed(Group group, int index);
    void refreshGroup(Group group);
    int preferredIndex(Group group) const;

    QList<Section> sections_;
    NavPrefs prefs_;
    SetPreferred setPreferred_;
    QList<Group> groupOrder_;
    QHash<Group, GroupView> views_;
    QSet<Group> open_;
};

// Shows the sheet over the window of anchor (at most 80 % of its height).
QCoro::Task<std::optional<int>> showMoreSheet(QWidget* anchor, const QList<Section>& sections, int firstIndex,
                                              int currentIndex, const NavPrefs& prefs, MoreSheet::SetPreferred setPreferred);

} // namespace Shell
