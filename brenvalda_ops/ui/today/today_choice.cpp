/*
 * Works out what the Duty tab shows from the store, the saved choices and one given time.
 * TodayChoice::of fills its fields in order, as later ones build on earlier ones: the day leads to
 * the extras, the extras to the selected extra, and that to the duty. TodayRules holds the single
 * decisions, and shows() answers for any one duty whether the page as chosen displays it.
 */
#include "ui/today/today_choice.h"

#include "duty/current_duty.h"
#include "duty/duty_start.h"
#include "duty/generic_mission.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/settings.h"
#include "operations/duty_actions.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "util/dates.h"

namespace {

QString todayChoiceIso(const std::optional<QDate>& d) { return d ? isoDate(*d) : QString(); }

// An id that is not among the given extras counts as no choice, so an extra picked for another day
// or activity drops out by itself.
std::optional<Roster> todayChoiceExtra(const QList<Roster>& extras, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    for (const Roster& r : extras)
        if (r.id() == *id) return r;
    return std::nullopt;
}

} // namespace

DutyView TodayChoice::view() const
{
    if (!activity) return DutyView::none;
    if (!duty) return DutyView::start;
    // Closed is asked before finished, so a duty that is both shows as closed.
    if (duty->isClosed()) return DutyView::closed;
    if (duty->isFinished()) return DutyView::finished;
    return DutyView::open;
}

std::optional<Duty> TodayRules::currentDuty(const Repo& repo, const QDateTime& now)
{
    if (!repo.userId()) return std::nullopt;
    return CurrentDuty::of(repo, *repo.userId(), now);
}

std::optional<QString> TodayRules::currentKey(const Repo& repo, const QDateTime& now)
{
    const auto d = currentDuty(repo, now);
    if (!d) return std::nullopt;
    // A missing extra or helicopter leaves an empty field between the bars, so the parts keep
    // their places. The key changes when the same duty gets another helicopter.
    return QStringList{d->id(), d->activityId(), key(d->shift()), d->record().str("extraId").value_or(QString()), d->record().str("helicopterId").value_or(QString())}.join(u'|');
}

QString TodayRules::autoDate(const Repo& repo, const QDateTime& now)
{
    if (const auto d = currentDuty(repo, now)) return d->date();
    return isoDate(toLocal(now).date());
}

Shift TodayRules::shownShift(const Repo& repo, const UiPrefs& prefs, const std::optional<Activity>& activity,
                             const QDateTime& now)
{
    const QList<Shift> shifts = activity ? activity->shifts() : QList<Shift>{Shift::day};
    const Shift s = prefs.shiftFor(repo, now);
    // A chosen night shift on an activity with only day gives day. The empty list is tested
    // because first() needs at least one element.
    return shifts.contains(s) || shifts.isEmpty() ? s : shifts.first();
}

bool TodayRules::shows(const Repo& repo, const UiPrefs& prefs, const Duty& duty, const QDateTime& now)
{
    const std::optional<GenericMission> dutyKind = genericMissionOf(duty);
    const bool kindSet = prefs.missionKind.has_value();
    // Either both have no mission kind, or both have one of the same name.
    if (kindSet != dutyKind.has_value() || (dutyKind && name(*dutyKind) != *prefs.missionKind)) return false;
    // With no picked date the duty's own date stands in, so the day checks below pass.
    const QString day = prefs.missionDate() ? todayChoiceIso(prefs.missionDate()) : duty.date();
    // For a generic mission, kind and day decide; activity, extra and shift are not looked at.
    if (kindSet) return day == duty.date();
    const auto activity = prefs.activityFor(repo);
    if (!activity || duty.activityId() != activity->id() || day != duty.date()) return false;
    const auto selected = todayChoiceExtra(Lookups::extrasOn(repo, duty.date(), activity->id()), prefs.missionExtra());
    // An extra duty shows only while its own extra is selected, and any selected extra hides the
    // regular shift duties.
    if (duty.isExtra()) return selected && selected->id() == duty.record().str("extraId").value_or(QString());
    if (selected) return false;
    return shownShift(repo, prefs, activity, now) == duty.shift();
}

TodayChoice TodayChoice::of(const Repo& repo, const UiPrefs& prefs, const QDateTime& now)
{
    TodayChoice c;
    c.person = repo.signedInPerson();
    c.seesCrewWork = c.person && c.person->seesCrewWork(prefs.creatorActsAsAllRoles());
    c.activity = prefs.activityFor(repo);
    c.current = TodayRules::currentDuty(repo, now);
    c.shownDay = prefs.missionDate() ? todayChoiceIso(prefs.missionDate()) : TodayRules::autoDate(repo, now);
    if (c.person && c.seesCrewWork) c.rostered = MissionOnRoster::of(repo, c.person->id(), c.shownDay);
    c.shifts = c.activity ? c.activity->shifts() : QList<Shift>{Shift::day};
    c.shift = TodayRules::shownShift(repo, prefs, c.activity, now);
    if (c.activity) c.extras = Lookups::extrasOn(repo, c.shownDay, c.activity->id());
    c.selectedExtra = todayChoiceExtra(c.extras, prefs.missionExtra());
    if (c.activity) {
        if (c.selectedExtra) {
            c.duty = Lookups::duty(repo, Ids::extraDuty(c.activity->id(), c.shownDay, c.selectedExtra->id()));
        } else {
            c.duty = DutyNumbers::latestOfShift(repo, c.activity->id(), c.shownDay, c.shift);
        }
        // A deleted duty counts as none, which makes view() answer start.
        if (c.duty && c.duty->isDeleted()) c.duty.reset();
    }
    // The assigned rosters go by this duty date and not by shownDay, so looking at another day
    // does not change them.
    c.dutyDay = GlobalSettings::dutyDate(repo, now);
    if (c.person && c.seesCrewWork) {
        // The fixed clock gives DutyActions the same moment as the comparisons below.
        DutyActions actions(const_cast<Repo&>(repo), [now] { return now; });
        c.assigned = actions.assignedRosters(c.dutyDay, c.person->id());
        for (const Roster& r : c.assigned) {
            const SyncRecord* d = repo.get(DutyStart::dutyIdOf(r));
            // No record, or a deleted one, means the rostered duty has not been started.
            if (!d || d->isDeleted()) {
                c.notStarted.append(r);
                continue;
            }
            if (d->type != Duty::recordType) continue;
            const Duty duty(*d);
            if (!duty.isClosed() || duty.isArchived()) continue;
            // Keeps duties closed ahead of their planned end: one closed at 15:00 with an end at
            // 18:00 is listed until just before 18:00. A duty without a planned end is left out.
            const auto end = DutyStart::plannedEnd(repo, duty);
            if (end && *end > now) c.closedInShift.append(duty);
        }
    }
    if (c.current) {
        const Duty& d = *c.current;
        bool same = c.activity && d.date() == c.shownDay && d.activityId() == c.activity->id();
        if (same) {
            // On the same day and activity, an extra duty must match the selected extra by id; a
            // regular one needs the same shift and no extra selected.
            same = d.isExtra() ? (c.selectedExtra && c.selectedExtra->id() == d.record().str("extraId").value_or(QString()))
                               : (!c.selectedExtra && c.shift == d.shift());
        }
        // With a current duty but no activity there is nothing to compare, so the page does not
        // count as off it. Without a current duty, having picked a date is what counts.
        c.offCurrent = c.activity ? !same : false;
    } else {
        c.offCurrent = prefs.missionDate().has_value();
    }
    return c;
}
