#pragma once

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

// The operation-centre mission sheet carried in a mission message.
struct CocMission {
    // Taken unchanged, neither trimmed nor cut.
    QString baseId;

    // nullopt unless the value is a map whose "baseId" is a text.
    static std::optional<CocMission> fromJson(const Json& value);
};

// A chat message (record type "chatMessage").
class ChatMessage : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("chatMessage");

    ChatKind kind() const { return parseChatKind(record().str("kind")); }
    // The field's time in UTC; nullopt when absent or unreadable.
    std::optional<QDateTime> at() const;
    std::optional<QDateTime> closedAt() const;
    bool isClosed() const { return closedAt().has_value(); }
    // A mission that is neither deleted nor closed.
    bool isOpenMission() const { return kind() == ChatKind::mission && !isDeleted() && !isClosed(); }
    // The map "takenBy"; empty when absent.
    const JsonObject& takenBy() const { return record().map("takenBy"); }
    // "takenBy.dutyId" when set, else the field "dutyId".
    std::optional<QString> dutyId() const;
    std::optional<CocMission> mission() const { return CocMission::fromJson(record()["mission"]); }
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
