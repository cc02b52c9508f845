/*
 * Reads crew alarms from JSON, writes them back, and works out who still has to answer and who may
 * send, stop or see one. Reading fills a plain value; crew() takes the sender out of its
 * recipients, and waiting() then takes out those found in either time map. The rules at the end
 * hold no state and compare person ids with the user ids in a duty's seats.
 */
#include "comms/alarm.h"

#include "model/duty.h"
#include "model/json_members.h"
#include "model/person.h"
#include "util/json.h"

#include <algorithm>
#include <cmath>

namespace {

// Entries whose value is not a string are dropped one by one; the others are kept.
CrewAlarm::TimeMap timeMap(const JsonObject& o, std::string_view key)
{
    CrewAlarm::TimeMap out;
    for (const auto& e : JsonMembers::map(o, key))
        if (e.value().is_string())
            out.append({QString::fromUtf8(e.key().data(), static_cast<qsizetype>(e.key().size())), toQString(e.value().get_string())});
    return out;
}

JsonObject toObject(const CrewAlarm::TimeMap& map)
{
    JsonObject o;
    for (const auto& [k, v] : map) o[toJsonString(k)] = toJson(v);
    return o;
}

// Only the key counts, so a person with an empty time still has an entry.
bool hasKey(const CrewAlarm::TimeMap& map, const QString& key)
{
    return std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.first == key; });
}

} // namespace

std::optional<CrewAlarm> CrewAlarm::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    const auto id = JsonMembers::string(*o, "id");
    if (!id || id->isEmpty()) return std::nullopt;
    CrewAlarm a;
    a.id = *id;
    if (const auto seq = JsonMembers::whole<qint64>(*o, "seq")) a.seq = *seq;
    a.dutyId = JsonMembers::stringOr(*o, "dutyId");
    a.activityId = JsonMembers::stringOr(*o, "activityId");
    a.baseId = JsonMembers::stringOr(*o, "baseId");
    a.text = JsonMembers::stringOr(*o, "text");
    a.byId = JsonMembers::stringOr(*o, "byId");
    a.byName = JsonMembers::stringOr(*o, "byName");
    a.at = JsonMembers::stringOr(*o, "at");
    if (const auto* r = o->if_contains("recipients"); r && r->is_array())
        for (const auto& e : r->get_array())
            if (e.is_string()) a.recipients.append(toQString(e.get_string()));
    a.acks = timeMap(*o, "acks");
    a.unreachable = timeMap(*o, "unreachable");
    a.cancelledAt = JsonMembers::string(*o, "cancelledAt");
    // Only a JSON true sets it; a number or the text "true" gives false.
    if (const auto* s = o->if_contains("stealth")) a.stealth = s->is_bool() && s->get_bool();
    return a;
}

JsonObject CrewAlarm::toJson() const
{
    JsonObject o;
    // The leading :: is needed because the member toJson hides the free functions of that name.
    o["id"] = ::toJson(id);
    o["seq"] = seq;
    o["dutyId"] = ::toJson(dutyId);
    o["activityId"] = ::toJson(activityId);
    o["baseId"] = ::toJson(baseId);
    o["text"] = ::toJson(text);
    o["byId"] = ::toJson(byId);
    o["byName"] = ::toJson(byName);
    o["at"] = ::toJson(at);
    JsonArray r;
    for (const QString& id : recipients) r.push_back(::toJson(id));
    o["recipients"] = std::move(r);
    o["acks"] = toObject(acks);
    // From here on a field is written only when it is set; reading its absence gives the same
    // default again.
    if (!unreachable.isEmpty()) o["unreachable"] = toObject(unreachable);
    if (cancelledAt) o["cancelledAt"] = ::toJson(*cancelledAt);
    if (stealth) o["stealth"] = true;
    return o;
}

QStringList CrewAlarm::crew() const
{
    QStringList out;
    for (const QString& r : recipients)
        if (r != byId) out.append(r);
    return out;
}

// With recipients A, B and C, sender A and an ack from B, crew() gives B and C, and this gives C.
QStringList CrewAlarm::waiting() const
{
    QStringList out;
    for (const QString& r : crew())
        if (!hasKey(acks, r) && !hasKey(unreachable, r)) out.append(r);
    return out;
}

bool CrewAlarm::ackedBy(const QString& personId) const { return hasKey(acks, personId); }

namespace CrewAlarmRules {

bool canSend(const Person& person, const Duty& duty)
{
    if (person.canManagePeople()) return true;
    // A commander seat without a user id lets nobody but the people managers through.
    const std::optional<CrewSlot> commander = duty.slot(CrewRole::commander);
    return commander && commander->userId && *commander->userId == person.id();
}

bool canStop(const Person& person, const QString& senderId) { return person.id() == senderId || person.canManagePeople(); }

bool canSee(const Person& person, const Duty& duty) { return person.canManagePeople() || duty.includes(person.id()); }

QStringList recipients(const Duty& duty, const std::optional<QString>& senderId)
{
    static const CrewRole seats[] = {CrewRole::commander, CrewRole::copilot, CrewRole::tcm,
                                     CrewRole::doctor,    CrewRole::nurse,   CrewRole::alpineRescuer};
    QStringList out;
    for (const CrewRole role : seats) {
        const auto slot = duty.slot(role);
        if (!slot || !slot->userId || slot->userId->isEmpty()) continue;
        if (senderId && *slot->userId == *senderId) continue;
        // Someone in two seats is listed once, at the earlier one: a commander who is also the
        // doctor comes first.
        if (!out.contains(*slot->userId)) out.append(*slot->userId);
    }
    return out;
}

} // namespace CrewAlarmRules
