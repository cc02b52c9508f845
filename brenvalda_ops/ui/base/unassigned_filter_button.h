#pragma once

// The filter of the people still free on a day (unassigned_filter), as a button of the roster
// screens.

#include "model/roles.h"

#include <QList>
#include <QString>
#include <QToolButton>

class QPaintEvent;
class UnassignedFilter;

// The filter icon with a badge of the number of groups; its menu edits the filter.
class UnassignedFilterButton : public QToolButton {
    Q_OBJECT
public:
    UnassignedFilterButton(UnassignedFilter& filter, int iconSize, QWidget* parent = nullptr);

    // "Show all" and the groups, in menu order.
    static QList<PeopleGroup> menuGroups();
    QString badgeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    UnassignedFilter& filter_;
    int iconSize_;
};
