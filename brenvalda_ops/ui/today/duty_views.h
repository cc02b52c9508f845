#pragma once

// The rows and views the Duty tab stacks above or instead of an open duty's cards: the date
// row, the day-state notice, the selectors, the assigned-duty block and the start, finished
// and closed views. Each gets its values from the tab and calls back into it.

#include "ui/today/today_choice.h"
#include "ui/today/today_context.h"

#include <functional>

class QWidget;

struct TodayActions {
    std::function<void()> pickDate;
    std::function<void()> backToToday;
    std::function<void()> currentDuty;
    std::function<void(const QString& activityId)> chooseActivity;
    std::function<void(Shift)> chooseShift;
    std::function<void(const QString& rosterId)> chooseExtra;
    std::function<void()> start;
    // After a start or reopen from an assigned roster: show that roster's duty.
    std::function<void(const Roster&)> showRoster;
};

namespace DutyViews {

QWidget* dateRow(const TodayChoice& c, const QDateTime& now, const TodayActions& a);
QWidget* dayStateNotice(const TodayContext& ctx, const TodayChoice& c);
QWidget* selectors(const TodayContext& ctx, const TodayChoice& c, const TodayActions& a);
QWidget* assignedDuty(const TodayContext& ctx, const TodayChoice& c, const TodayActions& a);
QWidget* startDuty(const TodayChoice& c, const TodayActions& a);
QWidget* finishedDuty(const TodayContext& ctx, const Duty& duty, const Activity& activity);
QWidget* closedDay(const TodayContext& ctx, const Duty& duty, const Activity& activity);

} // namespace DutyViews
