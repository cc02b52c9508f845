/*
 * Finds the operation-centre missions that belong to a duty, in two ways. The MissionOfDuty
 * functions go through an index of chat messages by duty, so they look only at messages filed
 * under the given duty id. The ActiveMission functions filter the lists of
 * OpenMissions::openMissions instead, as they also need missions that nobody has taken, which the
 * duty index cannot supply.
 */
#include "comms/mission_of_duty.h"

#include "comms/comms_lookups.h"
#include "model/duty.h"
#include "model/record_index.h"

#include <string>
#include <vector>

namespace {

// Chat messages by the duty they were taken for (the taking's, else their own "dutyId").
const RecordIndexSpec& missionOfDutyByDuty()
{
    static const RecordIndexSpec spec(
        ChatMessage::recordType, {"takenBy", "dutyId"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
            // A message without a duty adds no key and so cannot be found through this index.
            if (const std::optional<QString> duty = ChatMessage(record).dutyId()) keys.push_back(duty->toStdString());
        });
    return spec;
}

// Before in the order of CommsLookups::missions: undated first, then the newest, then the
// higher id.
bool missionOfDutyFirst(const ChatMessage& a, const std::optional<QDateTime>& aAt, const ChatMessage& b,
                        const std::optional<QDateTime>& bAt)
{
    if (aAt.has_value() != bAt.has_value()) return !aAt.has_value();
    // Past the line above both messages have a time or neither has, so testing aAt covers bAt too.
    if (aAt && *aAt != *bAt) return *aAt > *bAt;
    return a.id() > b.id();
}

} // namespace

std::optional<ChatMessage> MissionOfDuty::currentMissionOf(const RecordLookup& lookup, const QString& dutyId,
                                                           const std::optional<QDateTime>& now)
{
    // The first of openMissions() taken for the duty, from the duty's messages alone.
    const QDateTime cutOff = now.value_or(QDateTime::currentDateTimeUtc()).toUTC().addMSecs(-72LL * 3600 * 1000);
    std::optional<ChatMessage> first;
    std::optional<QDateTime> firstAt;
    for (const SyncRecord* rec : lookup.indexed(missionOfDutyByDuty(), dutyId)) {
        const ChatMessage m(*rec);
        if (!m.isOpenMission() || m.dutyId() != dutyId) continue;
        const std::optional<QDateTime> at = m.at();
        // The cut-off itself is already too old: with now at 12:00 on the 10th, a message from
        // 12:00 on the 7th is dropped and one a millisecond later stays. An undated message passes
        // and ranks before the dated ones.
        if (at && *at <= cutOff) continue;
        // One pass keeps the best message so far with its time beside it, so no list has to be
        // built and sorted.
        if (!first || missionOfDutyFirst(m, at, *first, firstAt)) {
            first = m;
            firstAt = at;
        }
    }
    return first;
}

// Unlike currentMissionOf, this sets no time limit and does not ask whether the mission is still
// open, so past missions of the duty are included.
QList<ChatMessage> MissionOfDuty::missionsTakenFor(const RecordLookup& lookup, const QString& dutyId)
{
    QList<ChatMessage> out;
    for (const SyncRecord* rec : lookup.indexed(missionOfDutyByDuty(), dutyId)) {
        const ChatMessage m(*rec);
        if (!m.isDeleted() && m.kind() == ChatKind::mission && m.dutyId() == dutyId) out.append(m);
    }
    return out;
}

namespace {

bool missionOfDutyDeclined(const ChatMessage& m, const QString& dutyId)
{
    // Whatever is stored under the duty's key counts as declined unless it is null, even the value
    // false.
    return !m.record()[ChatMessage::declinedKey(dutyId)].is_null();
}

} // namespace

QList<ChatMessage> ActiveMission::activeMissionsFor(const RecordLookup& lookup, const std::optional<Duty>& duty,
                                                    const QStringList& excludedIds, const std::optional<QDateTime>& now)
{
    QList<ChatMessage> out;
    if (!duty) return out;
    const QString id = duty->id();
    for (const ChatMessage& m : OpenMissions::openMissions(lookup, now, 72LL * 3600 * 1000))
        if (m.dutyId() == id && !excludedIds.contains(m.id()) && !missionOfDutyDeclined(m, id)) out << m;
    const QString base = duty->baseId();
    for (const ChatMessage& m : OpenMissions::openMissions(lookup, now)) {
        // Missions of this duty were already weighed in the loop above with its wider window;
        // leaving them out here keeps a mission from being listed twice.
        if (excludedIds.contains(m.id()) || missionOfDutyDeclined(m, id) || m.takenByUser() || m.dutyId() == id) continue;
        const std::optional<CocMission> mission = m.mission();
        // A message without mission data has no base to compare and is left out.
        if (mission && mission->baseId == base) out << m;
    }
    return out;
}

std::optional<ChatMessage> ActiveMission::activeMissionFor(const RecordLookup& lookup, const std::optional<Duty>& duty,
                                                           const QStringList& excludedIds,
                                                           const std::optional<QDateTime>& now)
{
    // The front of the combined list is taken, so a mission taken for the duty wins over one that
    // waits at its base.
    const QList<ChatMessage> all = activeMissionsFor(lookup, duty, excludedIds, now);
    if (all.isEmpty()) return std::nullopt;
    return all.front();
}
