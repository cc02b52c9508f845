#pragma once

// What the Duty tab shows, worked out from the store, the tab's choices in UiPrefs and the
// time: the day, the activity, the shift or extra duty, the duty and its view, the assigned
// rosters, and whether the page shows something other than the current duty.

#include "model/activity.h"
#include "model/duty.h"
#include "model/person.h"
#include "model/roster.h"
#include "model/shift.h"
#include "roster/mission_on_roster.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Repo;
class UiPrefs;

enum class DutyView { none, start, open, finished, closed };

struct TodayChoice {
    std::optional<Person> person;
    bool seesCrewWork = false;
    std::optional<Activity> activity;
    QString shownDay;
    std::optional<MissionOnRoster> rostered;
    QList<Shift> shifts;
    Shift shift = Shift::day;
    QList<Roster> extras;
    std::optional<Roster> selectedExtra;
    std::optional<Duty> duty;
    QString dutyDay;
    QList<Roster> assigned;
    QList<Roster> notStarted;
    QList<Duty> closedInShift;
    std::optional<Duty> current;
    bool offCurrent = false;

    DutyView view() const;

    static TodayChoice of(const Repo& repo, const UiPrefs& prefs, const QDateTime& now);
};

namespace TodayRules {

std::optional<Duty> currentDuty(const Repo& repo, const QDateTime& now);
// The current duty's id, activity, shift, extra and helicopter joined by "|"; none without one.
std::optional<QString> currentKey(const Repo& repo, const QDateTime& now);
// The day shown when no day was picked: the current duty's date, else today.
QString autoDate(const Repo& repo, const QDateTime& now);
// Whether the page as chosen shows the duty.
bool shows(const Repo& repo, const UiPrefs& prefs, const Duty& duty, const QDateTime& now);
// The shift of the choices, the activity's first shift when it does not cover it.
Shift shownShift(const Repo& repo, const UiPrefs& prefs, const std::optional<Activity>& activity, const QDateTime& now);

} // namespace TodayRules
