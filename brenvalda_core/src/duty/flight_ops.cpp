/*
 * Builds the board in two passes over the records and then sorts it. The first pass turns taskings
 * into lines and notes which helicopters have a tasking under way; the second adds active duties,
 * but only for helicopters not noted yet, so the taskings must go first. Stage and cancel reason
 * are enums whose texts sit in tables read by row. The functions at the end work on the cancel and
 * weather fields of a tasking record: readers turn unusable values into "none", and cancelFields
 * prepares the changes for the caller to store.
 */
#include "duty/flight_ops.h"

#include "comms/alarm.h"
#include "comms/comms.h"
#include "flight/flight_log.h"
#include "model/enum_table.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <algorithm>
#include <limits>

using EnumTable::row;

namespace {

// Read by the row of the stage, so the entries here and in stageRanks must keep the order in which
// FlightStage is declared.
constexpr const char* stageLabels[] = {"Flying", "Tasked", "On duty", "Planned", "Cancelled", "Done"};
// Cancelled and done share rank 4 so that the board mixes them by time; the sort in overview tests
// for that 4 literally.
constexpr int stageRanks[] = {0, 1, 2, 3, 4, 4};

struct ReasonRow {
    const char* key;
    const char* label;
};
// In the order of CancelReason. The key is what cancelFields stores and tryParseCancelReason looks
// up, so changing one orphans the reasons already stored; the label is only shown.
constexpr ReasonRow reasonRows[] = {
    {"maintenance", "Maintenance"}, {"weather", "Weather"}, {"crew", "Crew"}, {"other", "Other"}};

std::optional<WxBrief> briefOf(const Json& value)
{
    // A stored brief in a bad format counts as no brief, so one such record cannot stop the whole
    // board. Other exceptions still pass through.
    try {
        return WxBrief::fromJson(value);
    } catch (const WxFormatError&) {
        return std::nullopt;
    }
}

// A missing time becomes the smallest value: such an entry comes first within its stage where
// soonest leads, and last among the done and cancelled, where newest leads.
qint64 msOf(const std::optional<QDateTime>& time)
{
    return time ? time->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

QString label(FlightStage stage) { return QString::fromLatin1(stageLabels[row(stage)]); }
int rank(FlightStage stage) { return stageRanks[row(stage)]; }

QString FlightOpsEntry::id() const
{
    if (tasking) return tasking->id();
    if (duty) return duty->id();
    return helicopterId;
}

std::optional<WxBrief> FlightOpsEntry::wx() const
{
    return tasking ? FlightOpsTasking::wxBrief(*tasking) : std::nullopt;
}

QString key(CancelReason reason) { return QString::fromLatin1(reasonRows[row(reason)].key); }
QString label(CancelReason reason) { return QString::fromLatin1(reasonRows[row(reason)].label); }

std::optional<CancelReason> tryParseCancelReason(const std::optional<QString>& text)
{
    return text ? EnumTable::byKey(*text, allCancelReasons, reasonRows) : std::nullopt;
}

namespace FlightOps {

QStringList crewFor(const RecordLookup& lookup, const QString& helicopterId, const QDateTime& time)
{
    const QString day = todayIso(time);
    // The first duty of that day that flies this helicopter and is no extra decides, even if its
    // recipients turn out empty; the roster is then not asked.
    for (const Duty& duty : Lookups::duties(lookup, {.activityId = std::nullopt, .date = day, .includeArchived = false}))
        if (duty.helicopterId() == helicopterId && !duty.isExtra()) return CrewAlarmRules::recipients(duty);
    const auto helicopter = Lookups::helicopter(lookup, helicopterId);
    if (!helicopter || helicopter->baseId().isEmpty()) return {};
    QStringList people;
    // Someone on several rosters of the base is listed once, at the place of the first mention.
    for (const Roster& roster : Lookups::rostersOn(lookup, day, {.baseId = helicopter->baseId(), .shift = std::nullopt}))
        for (const QString& id : roster.people())
            if (!people.contains(id)) people.append(id);
    return people;
}

QList<FlightOpsEntry> overview(const RecordLookup& lookup, const QSet<QString>& flying, const QDateTime& now)
{
    const QDateTime utcNow = now.toUTC();
    // Planned flights more than seven days ahead stay off the board.
    const QDateTime horizon = utcNow.addDays(7);
    QSet<QString> seen;
    QList<FlightOpsEntry> out;
    for (const Tasking& tasking : TaskingLookups::taskings(lookup)) {
        const QString helicopter = tasking.helicopterId();
        const auto planned = tasking.plannedAt();
        const auto sent = tasking.sentAt();
        FlightOpsEntry entry;
        entry.helicopterId = helicopter;
        entry.time = planned ? planned : sent;
        entry.route = tasking.routeLabel();
        entry.tasking = tasking;
        const TaskingStatus status = tasking.status();
        // A tasking still waiting for its time does not mark its helicopter as seen, so a
        // helicopter on duty now with a flight planned for tomorrow gets both lines.
        if (status == TaskingStatus::active && tasking.waitingAt(utcNow)) {
            if (*planned > horizon) continue;
            entry.stage = FlightStage::planned;
            entry.time = planned;
            entry.anyTime = tasking.anyTime();
            entry.crew = crewFor(lookup, helicopter, *planned);
        } else if (status == TaskingStatus::active) {
            // Keeps the duty pass below from adding a second line for this helicopter. Several
            // active taskings of one helicopter still get a line each.
            seen.insert(helicopter);
            entry.duty = TaskingRules::dutyOf(helicopter, lookup, utcNow);
            entry.stage = flying.contains(helicopter) ? FlightStage::flying : FlightStage::tasked;
            entry.crew = entry.duty ? CrewAlarmRules::recipients(*entry.duty) : crewFor(lookup, helicopter, utcNow);
        } else {
            // The age of a finished tasking counts from its cancellation, else from the planned
            // time, else from the sending. With none of these it is left out.
            auto reference = FlightTime::parse(tasking.record()["cancelledAt"]);
            if (!reference) reference = planned ? planned : sent;
            // The division drops the part hour: 24 h 59 min is 89940 s, which gives 24 and stays,
            // while 25 h gives 25 and goes. A reference in the future gives a negative age and
            // stays up to the horizon.
            if (!reference || reference->secsTo(utcNow) / 3600 > 24 || *reference > horizon) continue;
            entry.stage = status == TaskingStatus::cancelled ? FlightStage::cancelled : FlightStage::done;
            entry.anyTime = tasking.anyTime();
            // The crew is that of the flight's own day, not of the day it was cancelled.
            if (const auto crewTime = planned ? planned : sent) entry.crew = crewFor(lookup, helicopter, *crewTime);
        }
        out.append(std::move(entry));
    }

    for (const Duty& duty : CommsRules::activeDuties(lookup, {.time = utcNow, .baseId = std::nullopt})) {
        const auto helicopter = duty.helicopterId();
        if (!helicopter || seen.contains(*helicopter)) continue;
        // A helicopter with two active duties gets one line, from the duty that comes first.
        seen.insert(*helicopter);
        FlightOpsEntry entry;
        entry.stage = flying.contains(*helicopter) ? FlightStage::flying : FlightStage::onDuty;
        entry.helicopterId = *helicopter;
        entry.crew = CrewAlarmRules::recipients(duty);
        entry.duty = duty;
        out.append(std::move(entry));
    }

    // Stable, so entries of equal stage and time, such as the duty lines without a time, keep the
    // order in which they were added.
    std::stable_sort(out.begin(), out.end(), [](const FlightOpsEntry& a, const FlightOpsEntry& b) {
        const int ra = rank(a.stage);
        const int rb = rank(b.stage);
        if (ra != rb) return ra < rb;
        // Newest first among the done and cancelled, soonest first otherwise.
        return ra == 4 ? msOf(a.time) > msOf(b.time) : msOf(a.time) < msOf(b.time);
    });
    return out;
}

} // namespace FlightOps

namespace FlightOpsTasking {

std::optional<WxBrief> wxBrief(const Tasking& tasking) { return briefOf(tasking.record()["wx"]); }
std::optional<WxBrief> cancelWx(const Tasking& tasking) { return briefOf(tasking.record()["cancelWx"]); }
std::optional<CancelReason> cancelReason(const Tasking& tasking) { return tryParseCancelReason(tasking.record().str("cancelReason")); }
QString cancelNote(const Tasking& tasking) { return tasking.record().str("cancelNote").value_or(QString()); }

QString cancelLabel(const Tasking& tasking)
{
    const QString note = cancelNote(tasking);
    const auto reason = cancelReason(tasking);
    // A reason that is absent or has an unknown key leaves the typed note to stand alone.
    if (!reason) return note.isEmpty() ? QStringLiteral("Cancelled") : note;
    return note.isEmpty() ? label(*reason) : label(*reason) + QStringLiteral(": ") + note;
}

FieldChanges cancelFields(CancelReason reason, const QString& note, const std::optional<WxBrief>& brief, const QDateTime& now)
{
    QString text = note.trimmed();
    // The brief counts only for a weather cancellation; one passed with another reason is ignored.
    const bool weather = reason == CancelReason::weather && brief;
    // A typed note wins over the brief. A note of blanks with the findings "low cloud" and "strong
    // wind" becomes those two lines.
    if (text.isEmpty() && weather) text = brief->reasonLines().join(u'\n');
    FieldChanges out;
    out.set(QStringLiteral("status"), QStringLiteral("cancelled"));
    out.set(QStringLiteral("cancelReason"), key(reason));
    // If there is neither a typed note nor a finding, the field is left out rather than stored
    // empty.
    if (!text.isEmpty()) out.set(QStringLiteral("cancelNote"), text);
    out.set(QStringLiteral("cancelledAt"), FlightTime::isoUtcJson(now));
    if (weather) out.set(QStringLiteral("cancelWx"), brief->toJson());
    return out;
}

} // namespace FlightOpsTasking
