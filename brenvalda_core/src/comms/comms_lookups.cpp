#include "comms/comms_lookups.h"

#include "comms/coc_person.h"
#include "flight/flight_log.h"
#include "model/base.h"
#include "model/lookups.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

std::optional<QDateTime> chatReadTime(const SyncRecord* read, const QString& key)
{
    return read ? FlightTime::parse((*read)[key]) : std::nullopt;
}

bool chatHiddenBy(const ChatMessage& message, const std::optional<QDateTime>& hiddenAt)
{
    if (!hiddenAt) return false;
    const std::optional<QDateTime> at = message.at();
    return at && *at <= *hiddenAt;
}

void chatSortByTime(QList<ChatMessage>& messages) { std::stable_sort(messages.begin(), messages.end(), ChatMessage::byTime); }

constexpr std::int64_t chatUntimed = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t chatLatest = std::numeric_limits<std::int64_t>::max();

// The key of a chat's messages from one sender.
QString chatSenderKey(const QString& chatId, const QString& from) { return chatId + QChar(u'\0') + from; }

// The messages not removed, by chat and by chat and sender, in time order (untimed ones
// first): the unread of a chat are counted without reading its years of messages.
const RecordIndexSpec& chatShownInTime()
{
    static const RecordIndexSpec spec(
        ChatMessage::recordType, {"_deleted", "chatId", "from", "at"},
        [](const SyncRecord& record, std::vector<std::string>& keys) {
            const ChatMessage message(record);
            if (message.isDeleted()) return;
            keys.push_back(message.chatId().toStdString());
            keys.push_back(chatSenderKey(message.chatId(), message.from()).toStdString());
        },
        [](const SyncRecord& record) {
            const std::optional<QDateTime> at = ChatMessage(record).at();
            return at ? at->toMSecsSinceEpoch() : chatUntimed;
        });
    return spec;
}

// The direct messages not removed by each of the chat's people, for how many there are.
const RecordIndexSpec& chatShownByDirectPerson()
{
    static const RecordIndexSpec spec(
        ChatMessage::recordType, {"_deleted", "chatId"},
        [](const SyncRecord& record, std::vector<std::string>& keys) {
            const ChatMessage message(record);
            if (message.isDeleted()) return;
            if (const auto people = ChatIds::directPeople(message.chatId())) {
                keys.push_back(people->first.toStdString());
                if (people->second != people->first) keys.push_back(people->second.toStdString());
            }
        },
        [](const SyncRecord&) { return std::int64_t(0); });
    return spec;
}

// The open missions by each recipient who has not read them: what waits for a person is found
// without reading the years of missions read long ago.
const RecordIndexSpec& unreadMissionsByRecipient()
{
    static const RecordIndexSpec spec(
        ChatMessage::recordType, {"kind", "_deleted", "closedAt", "recipients", "read.*"},
        [](const SyncRecord& record, std::vector<std::string>& keys) {
            const ChatMessage message(record);
            if (!message.isOpenMission()) return;
            for (const QString& user : message.recipients())
                if (!FlightTime::parse(record[ChatMessage::readKey(user)])) keys.push_back(user.toStdString());
        });
    return spec;
}

// What chatsOf counts as the chat's unread for the person reading it: messages neither removed
// nor sent by the person, shown (untimed, or after the time the chat was hidden) and after the
// read mark (untimed ones only without one).
int chatUnread(const RecordLookup& store, const SyncRecord* read, const QString& personId, const QString& chatId)
{
    if (chatId.isEmpty()) return 0;
    const RecordIndexSpec& spec = chatShownInTime();
    const auto count = [&](std::int64_t from, std::int64_t to) {
        return store.indexedCount(spec, chatId, from, to) - store.indexedCount(spec, chatSenderKey(chatId, personId), from, to);
    };
    const std::optional<QDateTime> readAt = chatReadTime(read, ChatRead::key(chatId));
    const std::optional<QDateTime> hiddenAt = chatReadTime(read, ChatRead::hiddenKey(chatId));
    const std::int64_t shownAfter = hiddenAt ? hiddenAt->toMSecsSinceEpoch() : chatUntimed;
    if (readAt) return int(count(std::max<std::int64_t>(shownAfter, readAt->toMSecsSinceEpoch()) + 1, chatLatest));
    return int(count(chatUntimed, chatUntimed) + count(shownAfter + 1, chatLatest));
}

// A consistent total order of the list: timed entries newest first; untimed region entries
// before all timed ones, untimed other entries after them; untimed entries of one side by
// title.
bool chatListBefore(const ChatInfo& a, const ChatInfo& b)
{
    const auto timeOf = [](const ChatInfo& c) { return c.lastMessage ? c.lastMessage->at() : std::nullopt; };
    const std::optional<QDateTime> ta = timeOf(a);
    const std::optional<QDateTime> tb = timeOf(b);
    // Ranks: untimed region 0, timed 1, untimed other 2.
    const auto rank = [](const ChatInfo& c, const std::optional<QDateTime>& t) { return t ? 1 : (c.region ? 0 : 2); };
    const int ra = rank(a, ta);
    const int rb = rank(b, tb);
    if (ra != rb) return ra < rb;
    if (ra == 1) return *ta > *tb;
    return a.title < b.title;
}

} // namespace

std::optional<QDateTime> CommsLookups::chatHiddenAt(const RecordLookup& store, const QString& userId, const QString& chatId)
{
    return chatReadTime(store.get(ChatRead::idFor(userId)), ChatRead::hiddenKey(chatId));
}

std::optional<QDateTime> CommsLookups::chatReadAt(const RecordLookup& store, const QString& userId, const QString& chatId)
{
    return chatReadTime(store.get(ChatRead::idFor(userId)), ChatRead::key(chatId));
}

namespace {

// The person's chats in list order, without their messages: the region and alpine chats of the
// regions listed, the company chat, the bases listed, then the direct chats given that are the
// person's. `skip` leaves out a chat other than a direct one.
QList<ChatInfo> chatListOf(const RecordLookup& store, const Person& person, const CommsRules::Moment& time,
                           const QStringList& direct, const std::function<bool(const QString&)>& skip)
{
    const auto hiddenAndEmpty = [&](const QString& chatId) { return skip && skip(chatId); };
    QList<ChatInfo> out;
    for (const CocRegion& region : CommsLookups::cocRegions(store)) {
        if (!CommsRules::listsRegion(person, region, store, time)) continue;
        if (!hiddenAndEmpty(region.id()))
            out.append({region.id(), "OC " + region.displayName(), false, std::nullopt, region, std::nullopt, {}, 0});
        const QString alpine = ChatIds::alpine(region.id());
        if (!hiddenAndEmpty(alpine))
            out.append({alpine, "Alpine " + region.displayName(), false, std::nullopt, region, std::nullopt, {}, 0});
    }
    if (person.active() && !hiddenAndEmpty(ChatIds::company))
        out.append({ChatIds::company, QStringLiteral("Brenvalda"), true, std::nullopt, std::nullopt, std::nullopt, {}, 0});
    for (const Base& base : Lookups::bases(store)) {
        const QString chatId = ChatIds::base(base.id());
        if (hiddenAndEmpty(chatId) || !CommsRules::listsBase(person, base.id(), store, time)) continue;
        out.append({chatId, "Base " + base.name(), false, std::nullopt, std::nullopt, base.id(), {}, 0});
    }
    for (const QString& chatId : direct) {
        const auto people = ChatIds::directPeople(chatId);
        if (!people || (people->first != person.id() && people->second != person.id())) continue;
        const QString otherId = people->first == person.id() ? people->second : people->first;
        std::optional<Person> other;
        if (const SyncRecord* rec = store.get(otherId); rec && rec->type == Person::recordType) other = Person(*rec);
        out.append({chatId, other ? other->fullName() : QStringLiteral("Former colleague"), false, other, std::nullopt,
                    std::nullopt, {}, 0});
    }
    return out;
}

} // namespace

QList<ChatInfo> CommsLookups::chatsOf(const RecordLookup& store, const Person& person, const CommsRules::Moment& time,
                                      const std::optional<QString>& readerId)
{
    const QString reader = readerId.value_or(person.id());
    const SyncRecord* read = store.get(ChatRead::idFor(reader));

    // The messages of a chat the reader has not hidden, in store order; read once per chat.
    QHash<QString, QList<ChatMessage>> groups;
    const auto shown = [&](const ChatMessage& message) {
        return !chatHiddenBy(message, chatReadTime(read, ChatRead::hiddenKey(message.chatId())));
    };
    const auto messagesIn = [&](const QString& chatId) -> const QList<ChatMessage>& {
        auto group = groups.find(chatId);
        if (group != groups.end()) return *group;
        QList<ChatMessage> messages;
        if (!chatId.isEmpty())
            for (const SyncRecord* rec : store.indexed(ChatMessage::byChat(), chatId))
                if (const ChatMessage message(*rec); shown(message)) messages.append(message);
        return *groups.insert(chatId, std::move(messages));
    };
    // The person's direct chats in the order their first shown message is met.
    QStringList firstMet;
    for (const SyncRecord* rec : store.indexed(ChatMessage::byDirectPerson(), person.id())) {
        const ChatMessage message(*rec);
        if (!firstMet.contains(message.chatId()) && shown(message)) firstMet.append(message.chatId());
    }
    QList<ChatInfo> out = chatListOf(store, person, time, firstMet, [&](const QString& chatId) {
        return read && read->has(ChatRead::hiddenKey(chatId)) && messagesIn(chatId).isEmpty();
    });

    for (ChatInfo& info : out) {
        QList<ChatMessage> messages = messagesIn(info.chatId);
        chatSortByTime(messages);
        if (!messages.isEmpty()) info.lastMessage = messages.last();
        const std::optional<QDateTime> readAt = chatReadTime(read, ChatRead::key(info.chatId));
        for (const ChatMessage& m : messages) {
            if (m.isDeleted() || m.from() == person.id() || m.from() == reader) continue;
            if (!readAt) ++info.unread;
            else if (const std::optional<QDateTime> at = m.at(); at && *at > *readAt) ++info.unread;
        }
    }
    std::stable_sort(out.begin(), out.end(), chatListBefore);
    return out;
}

int CommsLookups::unreadCount(const RecordLookup& store, const Person& person, const CommsRules::Moment& time)
{
    const SyncRecord* read = store.get(ChatRead::idFor(person.id()));
    // A chat hidden with nothing shown, or a direct chat with nothing shown, has nothing unread:
    // the list need not leave them out, and a direct chat without a message shown counts none.
    // The person's direct chats are those with the users of the store that hold messages, when
    // they hold all of the person's; else they are read from the messages.
    const auto shownIn = [&](const RecordIndexSpec& spec, const QString& key) {
        return store.indexedCount(spec, key, std::numeric_limits<std::int64_t>::min(), chatLatest);
    };
    QStringList direct;
    qsizetype shown = 0;
    for (const SyncRecord* user : store.ofType(Person::recordType)) {
        const QString chatId = ChatIds::direct(person.id(), user->id);
        if (!ChatIds::directPeople(chatId)) continue;
        if (const qsizetype n = shownIn(chatShownInTime(), chatId); n > 0) {
            direct.append(chatId);
            shown += n;
        }
    }
    if (shown != shownIn(chatShownByDirectPerson(), person.id())) {
        direct.clear();
        QSet<QString> met;
        for (const SyncRecord* rec : store.indexed(ChatMessage::byDirectPerson(), person.id()))
            if (const QString chatId = ChatMessage(*rec).chatId(); !met.contains(chatId)) {
                met.insert(chatId);
                direct.append(chatId);
            }
    }
    int total = 0;
    for (const ChatInfo& info : chatListOf(store, person, time, direct, {}))
        total += chatUnread(store, read, person.id(), info.chatId);
    return total;
}

QList<ChatMessage> CommsLookups::messagesOf(const RecordLookup& store, const QString& chatId, const QString& userId)
{
    const std::optional<QDateTime> hidden = chatHiddenAt(store, userId, chatId);
    QList<ChatMessage> out;
    for (const SyncRecord* rec : store.indexed(ChatMessage::byChat(), chatId)) {
        const ChatMessage message(*rec);
        if (message.chatId() == chatId && !chatHiddenBy(message, hidden)) out.append(message);
    }
    chatSortByTime(out);
    return out;
}

CommsLookups::ChatReadMarks CommsLookups::readMarksOf(const RecordLookup& store, const QString& chatId)
{
    ChatReadMarks out;
    const QString prefix = ChatRead::idFor(QString());
    const QString key = ChatRead::key(chatId);
    for (const SyncRecord* rec : store.ofType(ChatRead::recordType)) {
        if (!rec->id.startsWith(prefix) || rec->id.size() == prefix.size()) continue;
        if (const std::optional<QDateTime> readAt = chatReadTime(rec, key)) out.append({rec->id.mid(prefix.size()), *readAt});
    }
    return out;
}

QList<std::pair<QDateTime, QString>> CommsLookups::readersOf(const RecordLookup& store, const ChatMessage& message)
{
    if (!message.at() || message.isDeleted()) return {};
    return readersOf(store, message, readMarksOf(store, message.chatId()));
}

QList<std::pair<QDateTime, QString>> CommsLookups::readersOf(const RecordLookup& store, const ChatMessage& message,
                                                             const ChatReadMarks& marks)
{
    QList<std::pair<QDateTime, QString>> out;
    const std::optional<QDateTime> at = message.at();
    if (!at || message.isDeleted()) return out;
    const QString from = message.from();
    const QString author = message.onBehalfOf().value_or(from);
    const auto people = ChatIds::directPeople(message.chatId());
    std::optional<Person> counterpart;
    if (people) {
        const QString id = people->first == author ? people->second : people->first;
        if (const SyncRecord* rec = store.get(id); rec && rec->type == Person::recordType) counterpart = Person(*rec);
    }
    for (const auto& [user, readAt] : marks) {
        if (user == from || user == author) continue;
        if (readAt < *at) continue;
        if (people && (!counterpart || user != counterpart->id())) {
            // Only a people manager following an active centre user's direct chat.
            const std::optional<Person> self = Lookups::person(store, user);
            if (!counterpart || !self || !self->canManagePeople() || !CocPerson::isCoc(*counterpart) ||
                !counterpart->active() || counterpart->isDeleted())
                continue;
        }
        out.append({readAt, user});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

QList<ChatMessage> CommsLookups::unreadMissions(const RecordLookup& store, const Person& person)
{
    QList<ChatMessage> out;
    for (const SyncRecord* rec : store.indexed(unreadMissionsByRecipient(), person.id())) {
        const ChatMessage m(*rec);
        if (!m.isOpenMission() || !m.recipients().contains(person.id())) continue;
        if (FlightTime::parse(m.record()[ChatMessage::readKey(person.id())])) continue;
        out.append(m);
    }
    chatSortByTime(out);
    return out;
}

QList<ChatMessage> OpenMissions::openMissions(const RecordLookup& store, const CommsRules::Moment& time, qint64 withinMs)
{
    const QDateTime cutOff = time.value_or(QDateTime::currentDateTimeUtc()).toUTC().addMSecs(-withinMs);
    QList<ChatMessage> out;
    for (const ChatMessage& m : CommsLookups::missions(store)) {
        if (!m.isOpenMission()) continue;
        const std::optional<QDateTime> at = m.at();
        if (!at || *at > cutOff) out.append(m);
    }
    return out;
}
