#pragma once

// Who belongs to which chat, who may write in it, and who may send, change, take, close and
// reopen an operation-centre mission. Everything is read afresh from the store.

#include "comms/comms.h"
#include "model/linked.h"
#include "model/person.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Base;

// An operation-centre region (record type "region", made by the server); its id is also the
// chat id of the region's operation-centre chat.
class CocRegion : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("region");

    // "Region" when the field is absent.
    QString displayName() const;
    QStringList baseIds() const { return record().strings("baseIds"); }
};

namespace CommsLookups {

// The region of that id when it is a live "region" record.
std::optional<CocRegion> cocRegion(const RecordLookup& store, const QString& id);
// The live regions by order, then display name.
QList<CocRegion> cocRegions(const RecordLookup& store);

} // namespace CommsLookups

namespace CommsRules {

using Moment = std::optional<QDateTime>;

// The crew of the base's open duties, then the people of its rosters from the day before to
// the day after; in order, without repeats.
QStringList baseCrew(const QString& baseId, const RecordLookup& store, const Moment& time = std::nullopt);
// The recipients of a mission sent to the base: the crew of its open duties, else the people
// of the rosters of the running shifts; only live, active users.
QStringList crewOnDuty(const QString& baseId, const RecordLookup& store, const Moment& time = std::nullopt);
std::optional<QDateTime> joinEnds(const QString& userId, const QString& baseId, const RecordLookup& store);
bool joinedBase(const QString& userId, const QString& baseId, const RecordLookup& store, const Moment& time = std::nullopt);

bool inBase(const Person& person, const QString& baseId, const RecordLookup& store, const Moment& time = std::nullopt);
bool inRegion(const Person& person, const CocRegion& region, const RecordLookup& store, const Moment& time = std::nullopt);
bool isMember(const QString& chatId, const Person& person, const RecordLookup& store, const Moment& time = std::nullopt);
// A people manager follows the direct chats of the operation-centre users he may act for.
bool centreChat(const QString& chatId, const Person& person, const RecordLookup& store);
// Whether the chat's messages reach the person's device: a direct chat's only its two people
// and the people managers who follow it (centreChat); any other chat's everybody, each list
// and screen then choosing by membership.
bool receivesChat(const QString& chatId, const Person& person, const RecordLookup& store);
// Whether the message concerns the person (for the arrival sound).
bool receives(const ChatMessage& message, const Person& person, const RecordLookup& store);
bool listsBase(const Person& person, const QString& baseId, const RecordLookup& store, const Moment& time = std::nullopt);
bool listsRegion(const Person& person, const CocRegion& region, const RecordLookup& store,
                 const Moment& time = std::nullopt);
bool canWrite(const QString& chatId, const Person& person, const RecordLookup& store, const Moment& time = std::nullopt,
              const std::optional<Person>& onBehalfOf = std::nullopt);

QList<Base> missionBases(const Person& person, const RecordLookup& store);
bool canSendMission(const Person& person, const QString& baseId, const RecordLookup& store);
// "sender" is who sent the message: the stamp author of its "from" where rights are checked.
bool canEditMission(const Person& person, const ChatMessage& message, const RecordLookup& store);
bool canTake(const Person& person, const ChatMessage& message, const RecordLookup& store, const Moment& time = std::nullopt);
bool canClose(const Person& person, const ChatMessage& message, const RecordLookup& store);
bool canReopen(const Person& person, const ChatMessage& message, const RecordLookup& store);

// Changes or removes a sent message (beyond its mission, its taking, refusals and reads): its
// sender and the people managers.
bool canChangeMessage(const Person& person, const ChatMessage& message);

// Who sent the message: the author stamped on its "from" field when there is one, else "from".
QString senderOf(const ChatMessage& message);

std::optional<CocRegion> regionOf(const QString& baseId, const RecordLookup& store);
// The key of the built-in Italian region whose chief towns hold the base's name.
std::optional<QString> italianRegionOf(const Base& base);
std::optional<Person> suggestedOcOf(const Base& base, const RecordLookup& store);
Linked<Person> defaultOc(const QString& baseId, const RecordLookup& store);

} // namespace CommsRules
