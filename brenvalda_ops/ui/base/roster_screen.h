#pragma once

// The roster of one base for one month, one activity and one shift at a time: the month grid of
// day cells, the activity chips, Day/Night, who is still free, and, for base managers while roster
// editing is on, the brush bar and the day sheet with the day card and the extra duties.

#include "model/roles.h"
#include "model/roster.h"
#include "model/shift.h"
#include "roster/roster_paint.h"
#include "ui/base/roster_board_model.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Base;
class RebuildGate;
class BrushBar;
class MonthGrid;
class QHBoxLayout;
class QVBoxLayout;
class Repo;

class RosterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 600;

    struct Options {
        QString baseId;
        // A day of the month shown first; today's month when it is no day.
        QString date;
        Shift shift = Shift::day;
        std::optional<QString> activityId = {};
        // Given by the roster tab: the title becomes a menu of the bases.
        std::function<void(const QString&)> onBase = {};
        // "Today" and the back limit; the wall clock when empty.
        std::function<QDateTime()> now = {};
    };

    RosterScreen(Repo& repo, Options options, QWidget* parent = nullptr);
    ~RosterScreen() override;

    // --- State, for the page and its tests ---
    QDate month() const { return month_; }
    std::optional<QString> activityId() const { return activityId_; }
    Shift shift() const { return shift_; }
    bool canEdit() const { return canEdit_; }
    bool brushHidden() const { return brushHidden_; }
    bool brushEffectivelyHidden() const;
    bool brushOn() const;
    bool showUnassigned() const { return showUnassigned_; }
    BrushKind kind = BrushKind::people;
    BrushMode mode = BrushMode::add;
    QStringList people;
    QList<TeamMember> team;
    std::optional<QString> helicopterId;
    RosterPaint::GuestMap guests;
    // The ids the brush puts in: the people brush, or the team in slot order.
    QStringList active() const;
    MonthGrid* grid() const { return grid_; }
    BrushBar* brushBar() const { return bar_; }
    bool prevLocked() const;

    void setMonth(QDate firstOfMonth);
    void setActivity(const QString& id);
    void setShift(Shift shift);
    void setShowUnassigned(bool on);
    void setBrushHidden(bool hidden);
    void unlock();
    // Paints one day of a stroke (each day once per stroke).
    void paint(const QString& day);
    void strokeStart() { strokeDates_.clear(); }
    // Rebuilds now (store changes rebuild in the next pass of the event loop).
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QDateTime now() const;
    void scheduleRefresh();
    QWidget* buildFrame();
    void dropGrid();
    QHBoxLayout* buildTitleBar(QWidget* frame, const Base& base, const QList<Activity>& activities);
    Activity chooseActivity(const QList<Activity>& activities);
    void addTitleActions(QHBoxLayout* titleRow);
    QHBoxLayout* buildMonthRow(QWidget* frame);
    QWidget* buildSelectors(QWidget* frame, const QList<Activity>& activities, const Activity& activity);
    QHBoxLayout* buildWeekdayHeader(QWidget* frame);
    void keepGrid(const Activity& activity);
    void refreshBrushBar(const Activity& activity, const QList<TeamSlot>& slots);
    QCoro::Task<> addToBrush();
    QCoro::Task<> pickForSlot(TeamSlot slot);
    QCoro::Task<> openDay(QString day);
    std::optional<QString> brushId(const struct PersonChoice& choice);

    Repo& repo_;
    Options options_;
    QDate month_;
    bool unlocked_ = false;
    std::optional<QString> activityId_;
    Shift shift_ = Shift::day;
    bool showUnassigned_ = false;
    bool brushHidden_ = false;
    bool canEdit_ = false;
    bool pending_ = false;
    RebuildGate* gate_ = nullptr;
    QSet<QString> strokeDates_;
    QList<TeamSlot> slots_;

    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> frame_;
    MonthGrid* grid_ = nullptr;
    BrushBar* bar_ = nullptr;
    // The grid's month, activity and shift: a change makes a new grid.
    QString gridKey_;
    std::vector<std::unique_ptr<SyncRecord>> guestPeople_;
    bool builtNarrow_ = false;
};

// Pushes the roster of one base (asking which when there are several) as a page.
QCoro::Task<> openRosterOfBase(QWidget* context, Repo& repo, QString date, std::function<QDateTime()> now = {});
