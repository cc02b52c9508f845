/*
 * Builds the patches that write chat messages and the read and hidden marks, and keeps the voice
 * and call hooks per store. Sending, marking and hiding each look at the signed-in user first and
 * write nothing without one. Their times come from commsNow and go through commsTimeText, so
 * messages and marks share one clock and one format. deleteChatForMe puts a question in front of
 * hideChatForMe.
 */
#include "ui/comms/chat_messages.h"

#include "comms/comms_rules.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/widgets/dialogs.h"
#include "util/dates.h"

#include <QPointer>

QDateTime commsNow(const Repo& repo)
{
    return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC);
}

QString commsTimeText(const QDateTime& time)
{
    // Converting to UTC first makes the text end in "Z": 10:05:07.25 at one hour ahead of UTC ends
    // in "T09:05:07.250Z".
    return time.toUTC().toString(Qt::ISODateWithMs);
}

namespace ChatHooks {

namespace {
struct ChatHookSet {
    VoiceRecorder voiceRecorder;
    VoicePlayer voicePlayer;
    CallStarter callStarter;
};
} // namespace

// Returns a reference into the store's own set, so assigning through it installs the hook and
// testing it tells whether one is there.
VoiceRecorder& voiceRecorder(const Repo& store) { return StoreState::of<ChatHookSet>(store).voiceRecorder; }
VoicePlayer& voicePlayer(const Repo& store) { return StoreState::of<ChatHookSet>(store).voicePlayer; }
CallStarter& callStarter(const Repo& store) { return StoreState::of<ChatHookSet>(store).callStarter; }

} // namespace ChatHooks

std::optional<QString> sendChatMessage(Repo& repo, const QString& chatId, ChatKind kind, const FieldChanges& fields)
{
    const std::optional<QString>& user = repo.userId();
    const std::optional<Person> me = Lookups::person(repo, user);
    if (!me) return std::nullopt;
    // The screens offer only chats one may write in; the rule is asked again here, as the
    // server does, so that no screen writes what would be refused.
    std::optional<Person> behalf;
    // A centre that the store does not find stops the write, instead of the message being judged
    // as the person's own.
    if (const Json* centre = fields.find(u"onBehalfOf"); centre && centre->is_string()) {
        behalf = Lookups::person(repo, toQString(centre->as_string()));
        if (!behalf) return std::nullopt;
    }
    if (!CommsRules::canWrite(chatId, *me, repo, commsNow(repo), behalf)) return std::nullopt;
    const QString id = ChatMessage::recordType + u':' + newId();
    FieldChanges patch;
    patch.set(QStringLiteral("chatId"), chatId);
    patch.set(QStringLiteral("kind"), key(kind));
    // The sender stays the signed-in person even when "onBehalfOf" names a centre.
    patch.set(QStringLiteral("from"), *user);
    patch.set(QStringLiteral("at"), commsTimeText(commsNow(repo)));
    for (const auto& [field, value] : fields) patch.set(field, value);
    repo.patch(ChatMessage::recordType, id, patch);
    return id;
}

void markChatRead(Repo& repo, const QString& chatId)
{
    const std::optional<QString>& user = repo.userId();
    if (!user) return;
    repo.patch(ChatRead::recordType, ChatRead::idFor(*user),
               FieldChanges{}.set(ChatRead::key(chatId), commsTimeText(commsNow(repo))));
}

bool hideChatForMe(Repo& repo, const QString& chatId)
{
    const std::optional<QString>& user = repo.userId();
    if (!user || !Lookups::person(repo, *user)) return false;
    const QString now = commsTimeText(commsNow(repo));
    // Both marks carry the same moment and go in one patch, so the chat is not hidden yet unread.
    repo.patch(ChatRead::recordType, ChatRead::idFor(*user),
               FieldChanges{}.set(ChatRead::hiddenKey(chatId), now).set(ChatRead::key(chatId), now));
    return true;
}

QCoro::Task<bool> deleteChatForMe(QWidget* context, Repo& repo, QString chatId)
{
    // A copy, not a reference as above: it is compared with the user of the store after the
    // question is answered.
    const std::optional<QString> user = repo.userId();
    if (!user || !Lookups::person(repo, *user)) co_return false;
    QPointer<QWidget> alive(context);
    const bool yes = co_await confirm(context, QStringLiteral("Delete this chat?"),
                                      QStringLiteral("Its messages disappear from your Comms. The other people keep "
                                                     "theirs. New messages show up again."),
                                      QStringLiteral("Delete"));
    // The store outlives every screen; a user who signed out meanwhile hides nothing.
    if (!yes || repo.userId() != user) co_return false;
    co_return hideChatForMe(repo, chatId);
}
