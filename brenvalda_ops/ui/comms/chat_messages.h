#pragma once

// Writing chats: the one place that creates chat messages, the read and hidden marks of the
// signed-in user, and the hooks through which a chat reaches voice messages and calls without
// depending on them (empty until the shell fills them; an empty hook leaves the feature out).

#include "model/field_changes.h"
#include "comms/comms.h"
#include "ui/widgets/chat_time.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;
class Repo;

// "Now" of the chat screens: the store's wall clock (server offset applied), in UTC.
QDateTime commsNow(const Repo& repo);
// A time as written into chat records: ISO 8601 in UTC with milliseconds and "Z".
QString commsTimeText(const QDateTime& time);

namespace ChatHooks {

using VoiceRecorder = std::function<QCoro::Task<>(QWidget* context, QString chatId)>;
using VoicePlayer = std::function<QWidget*(const QString& blobId, qint64 durationMs)>;
using CallStarter = std::function<void(QWidget* context, const QString& chatId, bool video)>;

// Set by the program's voice messages and calls for its store; empty where it has none.
VoiceRecorder& voiceRecorder(const Repo& store);
VoicePlayer& voicePlayer(const Repo& store);
CallStarter& callStarter(const Repo& store);

} // namespace ChatHooks

// Writes a new message of that kind into the chat with the fields after "chatId", "kind",
// "from" and "at"; the new id, or nullopt (nothing written) while nobody is signed in or when
// the person may not write in the chat (for "onBehalfOf", as that centre).
std::optional<QString> sendChatMessage(Repo& repo, const QString& chatId, ChatKind kind, const FieldChanges& fields = {});
// The signed-in user's read mark of the chat, now (also while acting for a centre).
void markChatRead(Repo& repo, const QString& chatId);
// Hides the chat's messages up to now for the signed-in user (and marks it read), without asking.
bool hideChatForMe(Repo& repo, const QString& chatId);
// Asks first; true when hidden.
QCoro::Task<bool> deleteChatForMe(QWidget* context, Repo& repo, QString chatId);
