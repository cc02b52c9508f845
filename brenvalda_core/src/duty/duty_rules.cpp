/*
 * Answers who may start, change, plan or finish a duty, from the person, the duty and the records
 * behind the lookup; nothing here writes. canChange falls back on canPlan, and canPlan starts from
 * canPlanAll, so a right added to an inner check widens the outer ones too. canFinishAsEarlier
 * stands apart: it asks canWrite first and then looks only at time and later shifts.
 */
#include "duty/duty_rules.h"

#include "comms/coc_person.h"
#include "comms/comms_rules.h"
#include "duty/duty_start.h"
#include "model/lookups.h"
#include "util/dates.h"

namespace DutyRules {

namespace {

// A station login bound to the duty's base or to its helicopter.
bool stationOfDuty(const Person& person, const Duty& duty)
{
    if (!person.isStation()) return false;
    const QString base = person.record().str("stationBaseId").value_or(QString());
    const QString heli = person.record().str("stationHeliId").value_or(QString());
    // The emptiness checks keep a login without a base or helicopter from matching a duty whose
    // own id is empty.
    return (!base.isEmpty() && base == duty.baseId()) || (!heli.isEmpty() && duty.helicopterId() == heli);
}

// The order of a regular shift: its date, then day before night.
QString dutyRulesShiftOrder(const QString& date, Shift shift) { return date + (shift == Shift::day ? u'0' : u'1'); }

} // namespace

bool canWrite(const Person& person) { return person.seesCrewWork() || person.canManageBases(); }

bool canChange(const Person& person, const Duty& duty, const RecordLookup& lookup)
{
    return duty.includes(person.id()) || canPlan(person, duty, lookup);
}

bool canPlan(const Person& person, const Duty& duty, const RecordLookup& lookup)
{
    if (canPlanAll(person)) return true;
    if (stationOfDuty(person, duty)) return true;
    if (const std::optional<Roster> roster = DutyStart::rosterOf(lookup, duty); roster && roster->includes(person.id()))
        return true;
    return CocPerson::isCoc(person) && !duty.baseId().isEmpty() && CommsRules::canSendMission(person, duty.baseId(), lookup);
}

bool canPlanAll(const Person& person) { return person.canManageBases() || person.canManagePeople(); }

bool canFinishAsEarlier(const Person& person, const Duty& duty, const RecordLookup& lookup, const QDateTime& now)
{
    if (!canWrite(person) || duty.isExtra() || duty.isFinished() || duty.isClosed()) return false;
    if (const std::optional<QDateTime> end = DutyStart::plannedEnd(lookup, duty); end && *end <= now) return true;
    // ISO dates sort as text, and the added digit splits a date: "2024-05-010" (day) <
    // "2024-05-011" (night) < "2024-05-020" (next day).
    const QString after = dutyRulesShiftOrder(duty.date(), duty.shift());
    for (const Duty& other : Lookups::dutiesOf(lookup, person.id(), false))
        if (other.activityId() == duty.activityId() && !other.isExtra() &&
            dutyRulesShiftOrder(other.date(), other.shift()) > after)
            return true;
    const std::optional<QDate> day = tryParseIsoDay(duty.date());
    if (!day) return false;
    // Rosters are fetched by date, so only the duty's own date (a night after its day) and the
    // next one are searched, while the duties above count however much later they are.
    for (const QDate& date : {*day, day->addDays(1)})
        for (const Roster& roster : Lookups::rostersOf(lookup, person.id(), isoDate(date)))
            if (roster.activityId() == duty.activityId() && !roster.isExtra() &&
                dutyRulesShiftOrder(roster.date(), roster.shift()) > after)
                return true;
    return false;
}

} // namespace DutyRules
