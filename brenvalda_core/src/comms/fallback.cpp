/*
 * Supports the phone procedure for when the app fails to deliver: it supplies the checklist, reads
 * the progress of a run and orders the people to call. Steps pass through stepsOf whether they
 * come from the checklist or from a run, so both follow the same reading rules. The checklist
 * falls back to built-in steps, while a run shows only what its own record holds. The crew list
 * joins running duties with the rosters of the running shifts and sorts them by role.
 */
#include "comms/fallback.h"

#include "comms/alarm.h"
#include "comms/coc_person.h"
#include "comms/comms_rules.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "model/roster.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A missing and an unreadable time both come back as nothing, so a damaged tick counts as not
// ticked. Valid times are returned in UTC.
std::optional<QDateTime> fallbackTime(const SyncRecord& record, const QString& key)
{
    const std::optional<QString> text = record.str(key);
    if (!text) return std::nullopt;
    const QDateTime t = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t.toUTC();
}

// Who is at the base now: the crews of its running duties, then the people of its rosters of the
// shifts running. Not the base chat's crew, which counts the rosters of the days around too.
QStringList atBaseNow(const RecordLookup& lookup, const QString& baseId, const QDateTime& now)
{
    QStringList out;
    QSet<QString> seen;
    const auto add = [&](const QStringList& ids) {
        for (const QString& id : ids)
            if (!seen.contains(id)) {
                seen.insert(id);
                out.append(id);
            }
    };
    // Unlike in CommsRules::crewOnDuty, the rosters are added even when a duty is open, so
    // somebody rostered but not on that duty can still be called.
    for (const Duty& duty : CommsRules::activeDuties(lookup, {.time = now, .baseId = baseId})) add(CrewAlarmRules::recipients(duty));
    for (const auto& [date, shift] : CommsRules::shiftsAt(now))
        for (const Roster& roster : Lookups::rostersOn(lookup, date, {.baseId = baseId, .shift = shift})) add(roster.people());
    return out;
}

} // namespace

JsonObject FallbackStep::toJson() const
{
    return JsonObject{{"id", ::toJson(id)}, {"text", ::toJson(text)}};
}

namespace FallbackRecords {

// Bad entries are skipped one by one, so a single broken step does not lose the list. A step with
// id "a" and text " Call " is kept as "Call"; one with a numeric id, or with blank text, is
// dropped.
QList<FallbackStep> stepsOf(const Json& value)
{
    QList<FallbackStep> out;
    if (!value.is_array()) return out;
    for (const Json& entry : value.as_array()) {
        if (!entry.is_object()) continue;
        const JsonObject& map = entry.as_object();
        const auto id = map.find("id");
        if (id == map.end() || !id->value().is_string()) continue;
        // A text typed as a number still reads; an absent one is empty.
        const Json* text = map.if_contains("text");
        const QString trimmed = (text ? textOf(*text).value_or(QString()) : QString()).trimmed();
        if (trimmed.isEmpty()) continue;
        out.push_back({toQString(id->value().as_string()), trimmed});
    }
    return out;
}

// The counterpart of stepsOf, but without its checks: a step with blank text is written here and
// disappears on the next read.
JsonArray stepsJson(const QList<FallbackStep>& steps)
{
    JsonArray out;
    for (const FallbackStep& step : steps) out.push_back(step.toJson());
    return out;
}

} // namespace FallbackRecords

// Ticks are looked up by step id, so the ids must differ from each other; two steps with one id
// would share a tick. The list is built once and lives until the program ends, so the reference
// stays valid.
const QList<FallbackStep>& FallbackChecklist::builtInSteps()
{
    static const QList<FallbackStep> steps{
        {QStringLiteral("note"), QStringLiteral("Note the time and what did not get through (message, mission, alert).")},
        {QStringLiteral("base"), QStringLiteral("Call the base phone.")},
        {QStringLiteral("captain"),
         QStringLiteral("No answer within 30 seconds: call the Captain on duty, then the other crew members in the order shown.")},
        {QStringLiteral("read"), QStringLiteral("Read the mission data aloud: type, base, place, position (aviation format and "
                                                "MGRS), notes. No patient details.")},
        {QStringLiteral("readback"), QStringLiteral("Ask for a full read-back and correct every mistake.")},
        {QStringLiteral("confirm"), QStringLiteral("Confirm who takes the mission and with which helicopter.")},
        {QStringLiteral("escalate"),
         QStringLiteral("Nobody reached: call the company duty office and the next base, and keep trying the crew.")},
        {QStringLiteral("record"),
         QStringLiteral("Write down the outcome below. When the app works again, send the mission in the app too.")},
    };
    return steps;
}

QList<FallbackStep> FallbackChecklist::steps() const
{
    const QList<FallbackStep> stored = record_ ? FallbackRecords::stepsOf((*record_)["steps"]) : QList<FallbackStep>{};
    // A stored list with no usable step counts as absent, so the checklist is never shown empty.
    return stored.isEmpty() ? builtInSteps() : stored;
}

bool FallbackChecklist::draft() const
{
    if (!record_) return true;
    const Json& value = (*record_)["draft"];
    // Only a stored boolean false ends the draft state. A missing field, or the text "false",
    // leaves it a draft.
    return !(value.is_bool() && !value.as_bool());
}

FieldChanges FallbackChecklist::fields(const QList<FallbackStep>& steps, bool draft)
{
    return FieldChanges{}.set(QStringLiteral("steps"), Json(FallbackRecords::stepsJson(steps))).set(QStringLiteral("draft"), Json(draft));
}

// The steps come from the run's own record, not from the current checklist, and there is no
// built-in list to fall back on.
QList<FallbackStep> FallbackRun::steps() const
{
    return FallbackRecords::stepsOf(record()["steps"]);
}

std::optional<QDateTime> FallbackRun::tickedAt(const QString& stepId) const
{
    return fallbackTime(record(), tickKey(stepId));
}

std::optional<QDateTime> FallbackRun::finishedAt() const
{
    return fallbackTime(record(), QStringLiteral("finishedAt"));
}

namespace FallbackLookups {

FallbackChecklist fallbackChecklist(const RecordLookup& lookup)
{
    // A missing record is passed on as it is: steps() and draft() test for it and answer with the
    // built-in list and true.
    return FallbackChecklist(lookup.get(FallbackRecords::checklistId));
}

std::optional<QString> basePhone(const RecordLookup& lookup, const QString& baseId)
{
    const std::optional<Base> base = Lookups::base(lookup, baseId);
    if (!base) return std::nullopt;
    // A phone of blanks only is treated like none, so callers have one case to test.
    const QString phone = base->phone().trimmed();
    if (phone.isEmpty()) return std::nullopt;
    return phone;
}

QStringList fallbackCrew(const RecordLookup& lookup, const QString& baseId, const QDateTime& now)
{
    // The rank is the place of the role in allCrewRoles. Somebody in several slots keeps the first
    // one found: the lowest within a duty, and the earlier duty's over a later one's.
    QHash<QString, int> rank;
    for (const Duty& duty : CommsRules::activeDuties(lookup, {.time = now, .baseId = baseId}))
        for (int i = 0; i < static_cast<int>(allCrewRoles.size()); ++i)
            if (const std::optional<CrewSlot> slot = duty.slot(allCrewRoles[static_cast<std::size_t>(i)]);
                slot && slot->userId && !rank.contains(*slot->userId))
                rank.insert(*slot->userId, i);
    struct Entry {
        QString id;
        int rank;
        QString name;
    };
    QList<Entry> people;
    for (const QString& id : atBaseNow(lookup, baseId, now)) {
        const SyncRecord* record = lookup.get(id);
        if (!record || record->type != Person::recordType) continue;
        // Whoever has no slot gets a rank one past the last role and so comes after the whole
        // crew. With roles 0 and 2 filled and two rostered people, the order is role 0, role 2,
        // then those two by name.
        people.push_back({id, rank.value(id, static_cast<int>(allCrewRoles.size())), Person(*record).fullName()});
    }
    std::stable_sort(people.begin(), people.end(), [](const Entry& a, const Entry& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
    });
    QStringList out;
    for (const Entry& e : people) out.push_back(e.id);
    return out;
}

} // namespace FallbackLookups

bool FallbackRules::canEdit(const Person& person) { return person.canManagePeople(); }

bool FallbackRules::canRun(const Person& person) { return CocPerson::canUseCoc(person); }
