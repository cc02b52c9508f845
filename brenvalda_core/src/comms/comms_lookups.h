#pragma once

// The chat and mission lists: a person's chats with titles and unread counts, the messages of
// one chat, who read a message, and the missions still open.

#include "comms/comms_rules.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct ChatInfo {
    QString chatId;
    QString title;
    bool isCompany = false;
    // The other user of a direct chat, while his record exists.
    std::optional<Person> other;
    std::optional<CocRegion> region;
    std::optional<QString> baseId;
    // The last in time order, removed messages included.
    std::optional<ChatMessage> lastMessage;
    int unread = 0;
};

namespace CommsLookups {

// The reader is the person unless another is named (a people manager looking at a centre
// user's chats reads them as himself).
QList<ChatInfo> chatsOf(const RecordLookup& store, const Person& person, const CommsRules::Moment& time = std::nullopt,
                        const std::optional<QString>& readerId = std::nullopt);
int unreadCount(const RecordLookup& store, const Person& person, const CommsRules::Moment& time = std::nullopt);
QList<ChatMessage> messagesOf(const RecordLookup& store, const QString& chatId, const QString& userId);
std::optional<QDateTime> chatHiddenAt(const RecordLookup& store, const QString& userId, const QString& chatId);
std::optional<QDateTime> chatReadAt(const RecordLookup& store, const QString& userId, const QString& chatId);
// (read time, user id), earliest first; never the sender nor whom it was sent for.
QList<std::pair<QDateTime, QString>> readersOf(const RecordLookup& store, const ChatMessage& message);
// Every person's read mark of one chat (user id, read time), read once for the readers of many
// of its messages.
using ChatReadMarks = QList<std::pair<QString, QDateTime>>;
ChatReadMarks readMarksOf(const RecordLookup& store, const QString& chatId);
QList<std::pair<QDateTime, QString>> readersOf(const RecordLookup& store, const ChatMessage& message, const ChatReadMarks& marks);
QList<ChatMessage> unreadMissions(const RecordLookup& store, const Person& person);

} // namespace CommsLookups

namespace OpenMissions {

// Missions neither deleted nor closed, sent strictly after the moment less `within`; untimed
// ones always; in the order of CommsLookups::missions.
QList<ChatMessage> openMissions(const RecordLookup& store, const CommsRules::Moment& time = std::nullopt,
                                qint64 withinMs = 24LL * 3600 * 1000);

} // namespace OpenMissions
