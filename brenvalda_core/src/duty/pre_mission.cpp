/*
 * Decides which pre-alerts are still open and finds the mission that answers one. A pre-alert
 * drops out of the list once it has a readable closing time or arrivedMission finds a message. The
 * second test is worked out anew on each call and stored nowhere, so the result follows the
 * messages present at that moment.
 */
#include "duty/pre_mission.h"

#include "flight/flight_log.h"

#include <algorithm>

std::optional<QDateTime> PreMission::createdAt() const { return FlightTime::parse(record()["createdAt"]); }

bool PreMission::isClosed() const { return FlightTime::parse(record()["closedAt"]).has_value(); }

std::optional<ChatMessage> PreMission::arrivedMission(const RecordLookup& lookup) const
{
    // A link to a missing or deleted message does not end the matter; the search by base and time
    // below takes over.
    if (const auto linked = missionId(); linked && !linked->isEmpty())
        if (auto message = CommsLookups::chatMessage(lookup, linked); message && !message->isDeleted()) return message;
    const auto created = createdAt();
    if (!created) return std::nullopt;
    const QString base = baseId();
    std::optional<ChatMessage> earliest;
    std::optional<QDateTime> earliestAt;
    for (const ChatMessage& message : CommsLookups::missions(lookup)) {
        const auto at = message.at();
        // Only a strictly later message counts; one sent at the very moment of creation does not.
        if (!at || *at <= *created) continue;
        const auto mission = message.mission();
        if (!mission || mission->baseId != base) continue;
        if (!earliestAt || *at < *earliestAt) {
            earliest = message;
            earliestAt = at;
        }
    }
    return earliest;
}

QList<PreMission> PreMissionLookups::preMissions(const RecordLookup& lookup, const std::optional<QString>& baseId)
{
    QList<PreMission> out;
    for (const SyncRecord* rec : lookup.ofType(PreMission::recordType)) {
        if (!rec->id.startsWith(u"preMission:") || rec->isDeleted()) continue;
        const PreMission pre(*rec);
        if (baseId && pre.baseId() != *baseId) continue;
        // The cheap test comes first, as arrivedMission may go through the mission messages for
        // each pre-alert.
        if (pre.isClosed() || pre.arrivedMission(lookup)) continue;
        out.append(pre);
    }
    // Without a creation time a pre-alert counts as made at the start of 1970.
    const auto created = [](const PreMission& p) {
        return p.createdAt().value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    };
    std::stable_sort(out.begin(), out.end(), [&](const PreMission& a, const PreMission& b) { return created(a) > created(b); });
    return out;
}

std::optional<PreMission> PreMissionLookups::preMission(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id || id->isEmpty()) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    // The store is asked by id alone, so the type is checked here. Closed pre-alerts are returned
    // too, unlike in preMissions.
    if (!rec || rec->type != PreMission::recordType || rec->isDeleted()) return std::nullopt;
    return PreMission(*rec);
}
