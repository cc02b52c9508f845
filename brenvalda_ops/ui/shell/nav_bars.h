#pragma once

// The two navigation frames of the shell: the bottom bar of narrow windows (primary sections
// and "More") and the side bar of wide ones (brand mark, primary sections, group buttons with
// fly-out panels).

#include "ui/shell/nav_marks.h"
#include "ui/shell/nav_model.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class TapArea;

namespace Shell {

// What the shell hands its frame: the sections, the current one (-1 for home) and what to do.
struct NavInputs {
    QList<Section> sections;
    int current = -1;
    std::function<void(int)> select;
    std::function<void()> home;
    NavPrefs prefs;
    std::function<void(Group, int)> setPreferred;
    // The side bar's logo taps, kept across side bars.
    std::shared_ptr<LogoTaps> logoTaps;
    // The synchronisation state button the side bar shows at its foot; none without one.
    std::function<QWidget*()> syncBadge;
};

// The map pages: the Map section, then the pages of group map by label.
QList<int> mapEntries(const QList<Section>& sections);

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

class BottomBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomBar(NavInputs inputs, QWidget* parent = nullptr);

    // The index a tap on the Map tab opens: the preferred map page, else the Map section.
    int mapEntry() const;
    void openMore();
    void mapSheet();

private:
    TapArea* addTab(const QString& key, const QString& icon, const QString& label, bool selected, int badge, bool dot,
                    bool flash, bool warn);

    NavInputs in_;
    QHBoxLayout* row_;
};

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<int> membersOf(Group group) const;
    // The rail below the logo: the primary sections, then a button per group with members.
    void addPrimaryEntries(QWidget* rail, QVBoxLayout* column);
    void addGroupButtons(QWidget* rail, QVBoxLayout* column);
    QWidget* groupButton(Group group, const QList<int>& members, bool selected, QWidget* rail);

    NavInputs in_;
    QHash<Group, TapArea*> groupButtons_;
    QPointer<QFrame> flyOut_;
    std::optional<Group> openGroup_;
    QTimer hideTimer_;
};

} // namespace Shell
