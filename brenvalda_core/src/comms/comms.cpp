#include "comms/comms.h"

#include "crew/duty_roster.h"
#include "flight/flight_log.h"
#include "model/enum_table.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <algorithm>
#include <cmath>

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

const RecordIndexSpec& ChatMessage::byChat()
{
    static const RecordIndexSpec& spec = RecordIndexSpec::field(recordType, QStringLiteral("chatId"));
    return spec;
}

const RecordIndexSpec& ChatMessage::bySender()
{
    static const RecordIndexSpec& spec = RecordIndexSpec::field(recordType, QStringLiteral("from"));
    return spec;
}

const RecordIndexSpec& ChatMessage::byKind()
{
    static const RecordIndexSpec spec(recordType, {"kind"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        keys.push_back(key(ChatMessage(record).kind()).toStdString());
    });
    return spec;
}

const RecordIndexSpec& ChatMessage::byRecipient()
{
    static const RecordIndexSpec spec(recordType, {"recipients"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        for (const QString& user : record.strings("recipients")) keys.push_back(user.toStdString());
    });
    return spec;
}

const RecordIndexSpec& ChatMessage::byDirectPerson()
{
    static const RecordIndexSpec spec(recordType, {"chatId"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        if (const auto people = ChatIds::directPeople(ChatMessage(record).chatId())) {
            keys.push_back(people->first.toStdString());
            keys.push_back(people->second.toStdString());
        }
    });
    return spec;
}

std::optional<QDateTime> ChatMessage::at() const { return timeOf(record(), "at"); }

std::optional<QDateTime> ChatMessage::closedAt() const { return timeOf(record(), "closedAt"); }

std::optional<QString> ChatMessage::takenByUser() const
{
    const std::optional<QString> user = jsonText(JsonMembers::member(takenBy(), "userId"));
    return user && !user->isEmpty() ? user : std::nullopt;
}

std::optional<QString> ChatMessage::dutyId() const
{
    if (auto taken = JsonMembers::str(takenBy(), "dutyId")) return taken;
    return record().str("dutyId");
}

std::optional<QString> ChatMessage::helicopterId() const
{
    if (auto taken = JsonMembers::str(takenBy(), "helicopterId")) return taken;
    return record().str("helicopterId");
}

std::optional<QDateTime> ChatMessage::missionUpdatedAt() const { return timeOf(record(), "missionUpdatedAt"); }

QStringList ChatMessage::readers() const
{
    QStringList out;
    for (const QString& user : recipients())
        if (record().has(readKey(user))) out.append(user);
    return out;
}

QString ChatMessage::preview(const RecordLookup& store) const
{
    if (isDeleted()) return QStringLiteral("Message removed");
    switch (kind()) {
    case ChatKind::call: {
        const JsonObject& c = call();
        const bool video = JsonMembers::flag(c, "video");
        if (JsonMembers::flag(c, "missed")) return video ? QStringLiteral("Missed video call") : QStringLiteral("Missed call");
        const std::optional<Number> ms = JsonMembers::number(c, "durationMs");
        const qint64 whole = ms ? Numbers::whole<qint64>(ms->toJson()).value_or(0) : 0;
        return (video ? QStringLiteral("Video call ") : QStringLiteral("Call ")) + formatDuration(whole);
    }
    case ChatKind::mission: {
        const std::optional<CocMission> m = mission();
        QString baseName;
        if (m)
            if (const std::optional<Base> base = Lookups::base(store, m->baseId)) baseName = base->name();
        return (QStringLiteral("OC mission: ") + (m ? m->summary() : QString()) + u' ' + baseName).trimmed();
    }
    case ChatKind::position: {
        const std::optional<ChatPosition> p = position();
        return p && !p->label.isEmpty() ? QStringLiteral("Position: ") + p->label : QStringLiteral("Position");
    }
    case ChatKind::voice:
        return QStringLiteral("Voice message ") + formatDuration(voiceMs());
    case ChatKind::image:
        return text().isEmpty() ? QStringLiteral("Photo") : QStringLiteral("Photo: ") + text();
    case ChatKind::text:
        break;
    }
    return text();
}

QString ChatMessage::formatDuration(qint64 ms)
{
    // Halves away from zero, as std::llround does.
    const qint64 seconds = std::llround(static_cast<double>(ms) / 1000.0);
    const qint64 s = std::abs(seconds);
    return QStringLiteral("%1%2:%3").arg(seconds < 0 ? "-" : "").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool ChatMessage::byTime(const ChatMessage& a, const ChatMessage& b)
{
    const std::optional<QDateTime> ta = a.at();
    const std::optional<QDateTime> tb = b.at();
    if (ta && tb && *ta != *tb) return *ta < *tb;
    if (ta.has_value() != tb.has_value()) return ta.has_value();
    return a.id() < b.id();
}

QString ChatIds::direct(const QString& a, const QString& b)
{
    return QStringLiteral("dm:") + (a < b ? a + u'|' + b : b + u'|' + a);
}

std::optional<std::pair<QString, QString>> ChatIds::directPeople(const QString& chatId)
{
    if (!chatId.startsWith(u"dm:")) return std::nullopt;
    const QStringList parts = chatId.mid(3).split(u'|');
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty()) return std::nullopt;
    return std::pair(parts[0], parts[1]);
}

QString ChatIds::base(const QString& baseId) { return QStringLiteral("base:") + baseId; }

namespace {
std::optional<QString> chatIdRest(const QString& chatId, QStringView prefix)
{
    if (!chatId.startsWith(prefix) || chatId.size() == prefix.size()) return std::nullopt;
    return chatId.mid(prefix.size());
}
} // namespace

std::optional<QString> ChatIds::baseOf(const QString& chatId) { return chatIdRest(chatId, u"base:"); }

bool ChatIds::isCompany(const QString& chatId) { return chatId == company; }

QString ChatIds::alpine(const QString& regionId) { return QStringLiteral("alpine:") + regionId; }

std::optional<QString> ChatIds::alpineOf(const QString& chatId) { return chatIdRest(chatId, u"alpine:"); }

bool ChatIds::isRegion(const QString& chatId) { return chatId.startsWith(u"region:"); }

QString ChatRead::idFor(const QString& userId) { return QStringLiteral("chatRead:") + userId; }
QString ChatRead::key(const QString& chatId) { return QStringLiteral("c.") + chatId; }
QString ChatRead::hiddenKey(const QString& chatId) { return QStringLiteral("h.") + chatId; }
QString ChatRead::joinKey(const QString& chatId) { return QStringLiteral("j.") + chatId; }

QList<ChatMessage> CommsLookups::missions(const RecordLookup& lookup)
{
    struct Timed {
        std::optional<QDateTime> at;
        ChatMessage message;
    };
    std::vector<Timed> timed;
    for (const SyncRecord* rec : lookup.indexed(ChatMessage::byKind(), key(ChatKind::mission))) {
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
