#include "comms/comms.h"

#include "duty/duty_start.h"
#include "flight/flight_log.h"
#include "model/enum_table.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <algorithm>

namespace {

struct KeyRow {
    const char* key;
};
constexpr KeyRow chatKindRows[] = {{"text"}, {"image"}, {"voice"}, {"position"}, {"mission"}, {"call"}};

std::optional<QDateTime> timeOf(const SyncRecord& record, FieldKey key) { return FlightTime::parse(record[key]); }

} // namespace

QString key(ChatKind kind) { return QString::fromLatin1(chatKindRows[EnumTable::row(kind)].key); }

ChatKind parseChatKind(const std::optional<QString>& text)
{
    if (!text) return ChatKind::text;
    return EnumTable::byKey(*text, allChatKinds, chatKindRows).value_or(ChatKind::text);
}

std::optional<CocMission> CocMission::fromJson(const Json& value)
{
    const JsonObject* map = value.if_object();
    if (!map) return std::nullopt;
    const Json* baseId = map->if_contains("baseId");
    if (!baseId || !baseId->is_string()) return std::nullopt;
    return CocMission{toQString(baseId->get_string())};
}

std::optional<QDateTime> ChatMessage::at() const { return timeOf(record(), "at"); }

std::optional<QDateTime> ChatMessage::closedAt() const { return timeOf(record(), "closedAt"); }

std::optional<QString> ChatMessage::dutyId() const
{
    if (auto taken = JsonMembers::str(takenBy(), "dutyId")) return taken;
    return record().str("dutyId");
}

QList<ChatMessage> CommsLookups::missions(const RecordLookup& lookup)
{
    struct Timed {
        std::optional<QDateTime> at;
        ChatMessage message;
    };
    std::vector<Timed> timed;
    for (const SyncRecord* rec : lookup.ofType(ChatMessage::recordType)) {
        if (rec->isDeleted()) continue;
        ChatMessage message(*rec);
        if (message.kind() == ChatKind::mission) timed.push_back({message.at(), message});
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
        if (a.at.has_value() != b.at.has_value()) return !a.at.has_value();
        if (a.at && *a.at != *b.at) return *a.at > *b.at;
        return a.message.id() > b.message.id();
    });
    QList<ChatMessage> out;
    out.reserve(static_cast<qsizetype>(timed.size()));
    for (const Timed& t : timed) out.append(t.message);
    return out;
}

std::optional<ChatMessage> CommsLookups::chatMessage(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    if (!rec || rec->type != ChatMessage::recordType) return std::nullopt;
    return ChatMessage(*rec);
}

QList<DatedShift> CommsRules::shiftsAt(const QDateTime& time)
{
    const QDateTime local = toLocal(time);
    const int h = local.time().hour();
    const QDate today = local.date();
    QList<DatedShift> out;
    if (h >= 6 && h <= 20) out.append({isoDate(today), Shift::day});
    if (h >= 18) out.append({isoDate(today), Shift::night});
    if (h <= 8) out.append({isoDate(today.addDays(-1)), Shift::night});
    return out;
}

QList<Duty> CommsRules::activeDuties(const RecordLookup& lookup, const ActiveDutiesOptions& options)
{
    QList<Duty> out;
    for (const auto& [date, shift] : shiftsAt(options.time.value_or(localNow()))) {
        for (const Duty& duty : Lookups::duties(lookup, {.activityId = std::nullopt, .date = date, .includeArchived = false})) {
            if (options.baseId && duty.baseId() != *options.baseId) continue;
            if (duty.shift() != shift || duty.isClosed() || duty.isFinished()) continue;
            // Any "extraId", even an empty text, marks a duty of an extra roster.
            if (duty.isExtra()) continue;
            out.append(duty);
        }
    }
    return out;
}

std::optional<Duty> CommsRules::activeDutyOf(const QString& userId, const RecordLookup& lookup,
                                             const std::optional<QDateTime>& time)
{
    QList<Duty> crewed = activeDuties(lookup, {.time = time, .baseId = std::nullopt});
    crewed.removeIf([&](const Duty& d) { return !d.roleOf(userId); });
    return DutyStart::preferred(lookup, userId, crewed);
}
