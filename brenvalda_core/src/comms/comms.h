#pragma once

#include "comms/coc_mission.h"
#include "model/duty.h"
#include "model/entity.h"
#include "model/record_lookup.h"
#include "model/shift.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// Chat messages, operation-centre missions and the rules of who is on duty when.

// The kind of a chat message; the key is what the field "kind" stores.
enum class ChatKind { text, image, voice, position, mission, call };

inline constexpr std::array allChatKinds{ChatKind::text,     ChatKind::image,   ChatKind::voice,
                                         ChatKind::position, ChatKind::mission, ChatKind::call};

QString key(ChatKind kind);
// The kind with that key; text for any other text and for none.
ChatKind parseChatKind(const std::optional<QString>& text);

// Chat identifiers: "dm:<a>|<b>", "base:<baseId>", "company:brenvalda", a region record's id
// ("region:..."), and "alpine:<regionId>".
namespace ChatIds {

inline const QString company = QStringLiteral("company:brenvalda");

// The two ids sorted by code unit.
QString direct(const QString& a, const QString& b);
// The two users in their stored order; nullopt unless "dm:" and exactly two non-empty parts.
std::optional<std::pair<QString, QString>> directPeople(const QString& chatId);
QString base(const QString& baseId);
std::optional<QString> baseOf(const QString& chatId);
bool isCompany(const QString& chatId);
QString alpine(const QString& regionId);
std::optional<QString> alpineOf(const QString& chatId);
bool isRegion(const QString& chatId);

} // namespace ChatIds

// The per-user record of read, hidden and joined chats ("chatRead:<userId>").
namespace ChatRead {

inline const QString recordType = QStringLiteral("chatRead");

QString idFor(const QString& userId);
QString key(const QString& chatId);
QString hiddenKey(const QString& chatId);
QString joinKey(const QString& chatId);

} // namespace ChatRead

// A chat message (record type "chatMessage").
class ChatMessage : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("chatMessage");
    // Messages by their chat, by sender ("from"), by the key of their kind as read, by each
    // recipient, and by both people of a direct chat.
    static const RecordIndexSpec& byChat();
    static const RecordIndexSpec& bySender();
    static const RecordIndexSpec& byKind();
    static const RecordIndexSpec& byRecipient();
    static const RecordIndexSpec& byDirectPerson();

    QString chatId() const { return Entity::text("chatId"); }
    ChatKind kind() const { return parseChatKind(record().str("kind")); }
    // The sender as written by the sending device; rights use the stamp's author instead.
    QString from() const { return Entity::text("from"); }
    QString text() const { return Entity::text("text"); }
    std::optional<QString> image() const { return record().str("image"); }
    std::optional<QString> voice() const { return record().str("voice"); }
    // Cut toward zero; 0 when absent or unreadable.
    qint64 voiceMs() const { return record().whole("voiceMs").value_or(0); }
    std::optional<ChatPosition> position() const { return ChatPosition::fromJson(record()["position"]); }
    std::optional<CocMission> mission() const { return CocMission::fromJson(record()["mission"]); }
    const JsonObject& call() const { return record().map("call"); }
    QStringList recipients() const { return record().strings("recipients"); }
    // The field's time in UTC; nullopt when absent or unreadable.
    std::optional<QDateTime> at() const;
    std::optional<QDateTime> closedAt() const;
    bool isClosed() const { return closedAt().has_value(); }
    // A mission that is neither deleted nor closed.
    bool isOpenMission() const { return kind() == ChatKind::mission && !isDeleted() && !isClosed(); }
    // The map "takenBy"; empty when absent.
    const JsonObject& takenBy() const { return record().map("takenBy"); }
    // "takenBy.userId" when it is a non-empty text.
    std::optional<QString> takenByUser() const;
    // "takenBy.dutyId" when set, else the field "dutyId".
    std::optional<QString> dutyId() const;
    // "takenBy.helicopterId" when set, else the field "helicopterId".
    std::optional<QString> helicopterId() const;
    std::optional<QString> onBehalfOf() const { return record().str("onBehalfOf"); }
    std::optional<QString> missionUpdatedBy() const { return record().str("missionUpdatedBy"); }
    std::optional<QDateTime> missionUpdatedAt() const;
    std::optional<QString> preMissionId() const { return record().str("preMissionId"); }
    // The recipients, in their order, whose "read.<userId>" holds a value.
    QStringList readers() const;
    // One line for lists and notifications; the store gives the name of a mission's base.
    QString preview(const RecordLookup& store) const;

    static QString readKey(const QString& userId) { return "read." + userId; }
    static QString declinedKey(const QString& dutyId) { return "declined." + dutyId; }
    // Minutes (not limited to 59), ":" and two-digit seconds, rounded to the second.
    static QString formatDuration(qint64 ms);
    // Earlier first, ties and untimed ones by record id; timed ones before untimed ones.
    static bool byTime(const ChatMessage& a, const ChatMessage& b);
};

namespace CommsLookups {

// The mission messages that are not deleted: those without a readable time first, then the
// newest first; equal times by record id, descending.
QList<ChatMessage> missions(const RecordLookup& lookup);
// The message of a record of type "chatMessage", deleted ones included.
std::optional<ChatMessage> chatMessage(const RecordLookup& lookup, const std::optional<QString>& id);

} // namespace CommsLookups

// A shift on one date: (ISO date, shift).
using DatedShift = std::pair<QString, Shift>;

namespace CommsRules {

// The shifts running at a moment, from the local hour h: today's day shift for 6 <= h <= 20,
// today's night shift for h >= 18, yesterday's night shift for h <= 8, in this order.
QList<DatedShift> shiftsAt(const QDateTime& time);

struct ActiveDutiesOptions {
    // The moment; now when absent.
    std::optional<QDateTime> time;
    // Only the duties of this base.
    std::optional<QString> baseId;
};
// For each shift running at the moment, the duties of that date and shift that are neither
// closed nor finished and have no "extraId" at all.
QList<Duty> activeDuties(const RecordLookup& lookup, const ActiveDutiesOptions& options = {});
// The active duty whose crew seats hold the user, picked by DutyStart::preferred.
std::optional<Duty> activeDutyOf(const QString& userId, const RecordLookup& lookup,
                                 const std::optional<QDateTime>& time = std::nullopt);

} // namespace CommsRules
