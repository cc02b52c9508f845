/*
 * Turns roster shifts into duty records and puts an activity's duties on a date in order.
 * Everything is read through the lookup; ensureDuty, ensureExtraDuty and startNewDuty write
 * through the caller's patch function, with values from newDutyValues. crewFromRoster only returns
 * changes, which the caller has to patch onto the duty. DutyNumbers orders the live duties, and
 * its latestOfShift decides whether ensureDuty reuses a duty and which number startNewDuty gives
 * next.
 */
#include "duty/duty_start.h"

#include "model/day_status.h"
#include "flight/flight_log.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/settings.h"
#include "util/dates.h"

#include <QSet>
#include <QTime>

#include <algorithm>

namespace {

// The hour is wall-clock time in localZone(), so a shift that spans a clock change is an hour
// shorter or longer than its hours suggest. QTime takes hours 0 to 23 only.
QDateTime localAt(const QDate& day, int hour, int minute = 0) { return QDateTime(day, QTime(hour, minute), localZone()); }

// The local time of day of a typed "hh:mm", nullopt when it is no valid time.
std::optional<QDateTime> atTimeOf(const QDate& day, const QString& time)
{
    // Minutes since midnight are split again into hour and minute: 450 becomes 7 and 30.
    const auto minutes = minutesOfDay(time);
    if (!minutes) return std::nullopt;
    return localAt(day, *minutes / 60, *minutes % 60);
}

// The settings start of a shift: nightStartHour for the night, dayStartHour for the day.
QDateTime settingsStart(const RecordLookup& lookup, const QDate& day, Shift shift)
{
    return localAt(day, shift == Shift::night ? GlobalSettings::nightStartHour(lookup) : GlobalSettings::dayStartHour(lookup));
}

bool inMaintenanceOn(const RecordLookup& lookup, const QString& date, const QString& helicopterId)
{
    // A date without a day status counts as no maintenance.
    const auto status = DayStatusLookups::dayStatus(lookup, date);
    return status && status->inMaintenance(helicopterId);
}

// The id of the configuration the helicopter uses, null without one.
Json configIdOf(const Helicopter& helicopter)
{
    const auto config = helicopter.config();
    return config ? toJson(config->id) : Json(nullptr);
}

// The people of a roster in the order they are offered seats: the team slots in slot order,
// then the other rostered people in field order, each once.
QStringList candidatesOf(const Roster& roster)
{
    const QList<TeamMember> team = roster.team();
    QStringList out;
    // The outer loop runs over the slots, so the order of the result does not depend on the order
    // in which the team list holds its members.
    for (TeamSlot slot : allTeamSlots)
        for (const TeamMember& member : team)
            if (member.slot == slot && !out.contains(member.personId)) out.append(member.personId);
    for (const QString& id : roster.people())
        if (!out.contains(id)) out.append(id);
    return out;
}

// The crew role of the first team slot, in slot order, that holds the person.
std::optional<CrewRole> teamRoleOf(const Roster& roster, const QString& personId)
{
    const QList<TeamMember> team = roster.team();
    for (TeamSlot slot : allTeamSlots)
        for (const TeamMember& member : team)
            if (member.slot == slot && member.personId == personId) return crewRole(slot);
    return std::nullopt;
}

// Seats and "other." entries share this shape; the latter add "at" to it.
JsonObject slotJson(const QString& personId) { return JsonObject{{"userId", toJson(personId)}}; }

} // namespace

std::optional<QDateTime> DutyStart::startTime(const RecordLookup& lookup, const Roster& roster)
{
    const auto day = tryParseIsoDay(roster.date());
    if (!day) return std::nullopt;
    if (roster.isExtra()) {
        // An extra roster whose start does not read falls back to dayStartHour, whatever its shift
        // says, and never uses the activity's window.
        if (auto own = atTimeOf(*day, roster.start())) return own;
        return localAt(*day, GlobalSettings::dayStartHour(lookup));
    }
    // Both a missing activity and a window without a start lead on to the settings hours.
    if (const auto activity = Lookups::activity(lookup, roster.activityId()))
        if (auto start = activity->shiftWindow(roster.date(), roster.shift()).start) return start;
    return settingsStart(lookup, *day, roster.shift());
}

std::optional<QDateTime> DutyStart::plannedEnd(const RecordLookup& lookup, const Duty& duty)
{
    const auto day = tryParseIsoDay(duty.date());
    if (!day) return std::nullopt;
    if (const auto activity = Lookups::activity(lookup, duty.activityId()))
        if (auto end = activity->shiftWindow(duty.date(), duty.shift()).end) return end;
    // A night ends on the following date: with dayStartHour 7, the night of 1 May ends on 2 May at
    // 07:00. Extra duties get no case of their own here; newDutyValues stores them as day shifts,
    // so they end like one.
    if (duty.shift() == Shift::night) return localAt(day->addDays(1), GlobalSettings::dayStartHour(lookup));
    return localAt(*day, GlobalSettings::nightStartHour(lookup));
}

QString DutyStart::dutyIdOf(const Roster& roster)
{
    // An extra duty's id is also built from the roster's id, since activity and date alone cannot
    // tell two extra rosters apart. The regular id below carries no number, so once startNewDuty
    // has run, the shift's latest duty may be found only through latestOfShift.
    if (roster.isExtra()) return Ids::extraDuty(roster.activityId(), roster.date(), roster.id());
    return Ids::duty(roster.activityId(), roster.date(), key(roster.shift()));
}

// Works in three steps: helicopter, then people, then guests. Each rostered person gets the seat
// of their team slot if it is free, else the first free seat from their own list, else an "other."
// entry. The result is empty when the duty already has everything.
FieldChanges DutyStart::crewFromRoster(const RecordLookup& lookup, const Roster& roster, const Activity& activity,
                                       const Duty& duty, const QDateTime& now)
{
    FieldChanges out;
    // Starts with the seats filled on the duty and grows with each seat given out below, so no
    // seat is assigned twice and nobody already seated is displaced.
    QSet<CrewRole> taken;
    for (const CrewSeat& seat : duty.crew()) taken.insert(seat.role);

    // A duty that already has flights keeps its helicopter.
    if (const auto heliId = roster.helicopterId(); heliId && *heliId != duty.helicopterId()) {
        const auto helicopter = Lookups::helicopter(lookup, *heliId);
        // An unknown helicopter, or one in maintenance on the roster's date, leaves the duty's
        // present helicopter in place as well.
        if (helicopter && Lookups::flightsOf(lookup, duty.id()).isEmpty()
            && !inMaintenanceOn(lookup, roster.date(), *heliId)) {
            out.set(QStringLiteral("helicopterId"), toJson(*heliId));
            // Set together with the id, so the duty does not keep the configuration of the
            // helicopter it had before.
            out.set(QStringLiteral("heliConfig"), configIdOf(*helicopter));
        }
    }

    const QList<CrewRole> used = activity.crewRoles();
    // Captures taken by reference and therefore sees seats handed out earlier in the loop. A seat
    // the activity does not use is never free, even if a team slot names it.
    const auto free = [&](CrewRole role) { return !taken.contains(role) && used.contains(role); };
    const Json at = toJson(FlightTime::isoUtc(now));
    for (const QString& personId : candidatesOf(roster)) {
        const auto person = Lookups::person(lookup, personId);
        // People on the duty are skipped, which makes a second run after patching harmless. The
        // check sees the duty as it was passed in; that one person is not placed twice within a
        // run rests on candidatesOf listing each id once.
        if (!person || duty.includes(personId)) continue;
        std::optional<CrewRole> role = teamRoleOf(roster, personId);
        // A taken or unused team seat is dropped, not forced, so the person goes on to the search
        // through their own seats.
        if (role && !free(*role)) role.reset();
        if (!role)
            for (CrewRole seat : person->seats(lookup.creatorActsAsAllRoles()))
                if (free(seat)) {
                    role = seat;
                    break;
                }
        if (role) {
            out.set(Duty::slotKey(*role), slotJson(personId));
            taken.insert(*role);
        } else {
            JsonObject entry = slotJson(personId);
            entry["at"] = at;
            // A fresh id for each entry keeps several seatless people from overwriting one
            // another.
            out.set(QStringLiteral("other.") + newId(), std::move(entry));
        }
    }

    for (const RosterGuest& guest : roster.guests()) {
        // The key comes from the guest's id, not from newId(), so that the same guest is
        // recognised on the next run; a random key would add the guest again each time.
        const QString key = QStringLiteral("other.guest-") + guest.id;
        if (duty.record().has(key)) continue;
        JsonObject entry{{"name", toJson(guest.name)}};
        if (guest.weight) entry["weight"] = guest.weight->toJson();
        // Guests of another kind get no "function" field.
        if (guest.kind == u"passenger") entry["function"] = "Passenger";
        entry["at"] = at;
        out.set(key, std::move(entry));
    }
    return out;
}

QList<ChatMessage> DutyStart::openMissionsOf(const RecordLookup& lookup, const Duty& duty)
{
    QList<ChatMessage> out = CommsLookups::missions(lookup);
    out.removeIf([&](const ChatMessage& m) { return !m.isOpenMission() || m.dutyId() != duty.id(); });
    return out;
}

QList<Duty> DutyStart::earlierOpen(const RecordLookup& lookup, const Duty& duty)
{
    // An extra duty has no place in the day and night sequence, so starting one closes nothing.
    if (duty.isExtra()) return {};
    const QString date = duty.date();
    const int shift = index(duty.shift());
    QList<Duty> out = Lookups::duties(lookup, {.activityId = duty.activityId(), .date = std::nullopt, .includeArchived = false});
    out.removeIf([&](const Duty& d) {
        if (d.id() == duty.id() || d.isClosed() || d.isFinished() || d.isExtra()) return true;
        // ISO dates compare correctly as text. A duty of the same date and shift with another
        // sequence number is not before this one, so it stays open.
        const bool before = d.date() < date || (d.date() == date && index(d.shift()) < shift);
        return !before;
    });
    return out;
}

QString DutyStart::ensureDuty(const RecordLookup& lookup, const PatchFunction& patch, const Activity& activity,
                              const QString& date, Shift shift)
{
    // Any live duty of the shift is reused without a patch, so repeated calls neither add a duty
    // nor touch its fields.
    if (const auto latest = DutyNumbers::latestOfShift(lookup, activity.id(), date, shift)) return latest->id();
    // A deleted duty of this id comes back through "_deleted" false; its old fields stay.
    const QString id = Ids::duty(activity.id(), date, key(shift));
    patch(Duty::recordType, id, newDutyValues(lookup, activity, date, shift));
    return id;
}

QString DutyStart::ensureExtraDuty(const RecordLookup& lookup, const PatchFunction& patch, const Activity& activity,
                                   const QString& date, const Roster& extra)
{
    const QString id = Ids::extraDuty(activity.id(), date, extra.id());
    const SyncRecord* existing = lookup.get(id);
    // The type is checked along with the deletion mark, because get() looks up by id alone.
    if (existing && existing->type == Duty::recordType && !existing->isDeleted()) return id;
    patch(Duty::recordType, id, newDutyValues(lookup, activity, date, Shift::day, extra));
    return id;
}

QString DutyStart::startNewDuty(const RecordLookup& lookup, const PatchFunction& patch, const Activity& activity,
                                const QString& date, Shift shift)
{
    const auto latest = DutyNumbers::latestOfShift(lookup, activity.id(), date, shift);
    // Counts on from the highest live number: none gives 1, a latest of 2 gives 3. If the highest
    // duty has been deleted, its number, and so its id, is used again.
    const int n = (latest ? latest->seq() : 0) + 1;
    const QString id = Ids::dutyN(activity.id(), date, key(shift), n);
    FieldChanges values = newDutyValues(lookup, activity, date, shift);
    // The first duty of a shift is written without a "seq" field.
    if (n > 1) values.set(QStringLiteral("seq"), Json(n));
    patch(Duty::recordType, id, values);
    return id;
}

// Serves new and revived duties alike. It sets no crew; that comes from crewFromRoster afterwards.
FieldChanges DutyStart::newDutyValues(const RecordLookup& lookup, const Activity& activity, const QString& date,
                                      Shift shift, const std::optional<Roster>& extra)
{
    const auto helicopterId = defaultHelicopter(lookup, activity);
    const auto helicopter = Lookups::helicopter(lookup, helicopterId);
    FieldChanges out{
        {QStringLiteral("activityId"), toJson(activity.id())},
        {QStringLiteral("baseId"), toJson(activity.baseId())},
        {QStringLiteral("date"), toJson(date)},
        {QStringLiteral("shift"), toJson(key(extra ? Shift::day : shift))},
    };
    if (extra) {
        out.set(QStringLiteral("extraId"), toJson(extra->id()));
        out.set(QStringLiteral("extraName"), toJson(extra->shiftLabel()));
    }
    // Written even when null: on a duty brought back from deletion, the null clears the old
    // helicopter and configuration, which would otherwise stay.
    out.set(QStringLiteral("helicopterId"), helicopterId ? toJson(*helicopterId) : Json(nullptr));
    out.set(QStringLiteral("heliConfig"), helicopter ? configIdOf(*helicopter) : Json(nullptr));
    out.set(QStringLiteral("_deleted"), Json(false));
    return out;
}

std::optional<QString> DutyStart::defaultHelicopter(const RecordLookup& lookup, const Activity& activity)
{
    // The first hit wins, so "newest" depends on the order in which Lookups::duties returns the
    // duties. A helicopter that is gone or inactive does not end the search; the next duty is
    // tried.
    for (const Duty& duty : Lookups::duties(lookup, {.activityId = activity.id(), .date = std::nullopt, .includeArchived = false})) {
        const auto helicopter = Lookups::helicopter(lookup, duty.helicopterId());
        if (helicopter && helicopter->active()) return helicopter->id();
    }
    const QList<Helicopter> atBase = Lookups::helicopters(lookup, {.baseId = activity.baseId(), .includeInactive = false});
    if (atBase.isEmpty()) return std::nullopt;
    return atBase.front().id();
}

QList<Duty> DutyNumbers::of(const RecordLookup& lookup, const QString& activityId, const QString& date, const QDateTime& now)
{
    // May be missing; the starts then come from an extra roster or from the settings.
    const auto activity = Lookups::activity(lookup, activityId);
    struct Started {
        QDateTime start;
        int seq;
        Duty duty;
    };
    std::vector<Started> started;
    for (const Duty& duty : Lookups::duties(lookup, {.activityId = activityId, .date = date, .includeArchived = false})) {
        const QDate day = tryParseIsoDay(duty.date()).value_or(toLocal(now).date());
        std::optional<QDateTime> start;
        // The start is sought in order: an extra duty's roster start, the activity's shift window,
        // the settings hour. An extra duty whose roster is gone or has no readable start is
        // therefore placed like a regular shift.
        if (duty.isExtra())
            if (const auto roster = DutyStart::rosterOf(lookup, duty)) start = atTimeOf(day, roster->start());
        if (!start && activity) start = activity->shiftWindow(isoDate(day), duty.shift()).start;
        started.push_back({start.value_or(settingsStart(lookup, day, duty.shift())), duty.seq(), duty});
    }
    // Duties with equal start and sequence number keep the order of the lookup, which keeps the
    // shown numbers steady between calls on unchanged records.
    std::stable_sort(started.begin(), started.end(), [](const Started& a, const Started& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.seq < b.seq;
    });
    QList<Duty> out;
    for (const Started& s : started) out.append(s.duty);
    return out;
}

QList<Duty> DutyNumbers::ofShift(const RecordLookup& lookup, const QString& activityId, const QString& date, Shift shift)
{
    QList<Duty> out = of(lookup, activityId, date);
    out.removeIf([&](const Duty& d) { return d.isExtra() || d.shift() != shift; });
    // latestOfShift takes the last element as the highest number, so this order must stay
    // ascending by sequence number.
    std::stable_sort(out.begin(), out.end(), [](const Duty& a, const Duty& b) { return a.seq() < b.seq(); });
    return out;
}

std::optional<Duty> DutyNumbers::latestOfShift(const RecordLookup& lookup, const QString& activityId,
                                               const QString& date, Shift shift)
{
    const QList<Duty> duties = ofShift(lookup, activityId, date, shift);
    if (duties.isEmpty()) return std::nullopt;
    return duties.back();
}

QString DutyNumbers::label(const Duty& duty, int number)
{
    const QString tail = duty.isExtra() ? QStringLiteral("extra") : key(duty.shift());
    // Number 2 on an extra duty gives "Duty 2 extra". The number is the caller's position in of(),
    // not duty.seq().
    return QStringLiteral("Duty ") + QString::number(number) + u' ' + tail;
}
