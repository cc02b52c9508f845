#pragma once

// The navigation frame of wide windows: the brand mark, the primary sections and the group
// buttons with their fly-out panels.

#include "ui/shell/nav_bars.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class QEvent;
class QVBoxLayout;
class TapArea;

namespace Shell {

class SideBar : public QWidget {
    Q_OBJECT
public:
    explicit SideBar(NavInputs inputs, QWidget* parent = nullptr,
                     std::chrono::milliseconds hideAfter = std::chrono::milliseconds(250));
    ~SideBar() override;

    // The fly-out panel shown now, if any, and its group.
    QFrame* flyOut() const { return flyOut_; }
    std::optional<Group> openGroup() const { return openGroup_; }
    const QTimer& hideTimer() const { return hideTimer_; }
    void openFlyOut(Group group);
    void closeFlyOut();
    // The sections' marks shown in place, the panel open or not; sections that differ from
    // this bar's in more than their marks need a new bar.
    void showMarks(const QList<Section>& sections);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<int> membersOf(Group group) const;
    // The rail below the logo: the primary sections, then a button per group with members.
    void addPrimaryEntries(QWidget* rail, QVBoxLayout* column);
    void addGroupButtons(QWidget* rail, QVBoxLayout* column);
    QWidget* groupButton(Group group, const QList<int>& members, bool selected, QWidget* rail);
    QString groupName(Group group, const QList<int>& members) const;
    void markFlyOutEntry(DecoratedIcon* icon, TapArea* entry, const Section& s) const;
    // The panel's keys: the arrows, Home and End go from entry to entry (round at the ends),
    // Escape and the arrow back close it on its group's button. False for other keys.
    bool moveInFlyOut(int key);

    NavInputs in_;
    QHash<Group, NavButton*> groupButtons_;
    QPointer<QFrame> flyOut_;
    std::optional<Group> openGroup_;
    QTimer hideTimer_;
};

} // namespace Shell
