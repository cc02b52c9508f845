#include "services/chat_sound.h"

#include "comms/comms_rules.h"
#include "model/field_copy.h"
#include "model/lookups.h"
#include "model/record_changes.h"
#include "services/repo.h"

#include <QDebug>
#include <QSoundEffect>
#include <QUrl>

namespace {

const FieldCopy::Names kGlanced{"at", "_deleted"};

} // namespace

ChatSound::ChatSound(Repo& repo, Player player, QObject* parent)
    : QObject(parent), repo_(repo), player_(player ? std::move(player) : Player(&ChatSound::playAsset))
{
    // Taken as they are now, looked up only once a change may bring a new one: at the start of
    // the program the window's first frame should not wait for a set of years of chat.
    const QList<const SyncRecord*> known = repo_.ofType(ChatMessage::recordType);
    startIds_.reserve(known.size());
    for (const SyncRecord* record : known) startIds_.append(record->id);
    connect(&repo_, &Repo::changed, this, &ChatSound::check);
}

void ChatSound::check()
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me) return;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC);
    // Only the notice's records can be new: a store of years of chat is not read on each change.
    const RecordChanges& changes = repo_.changes();
    if (!changes.touches(ChatMessage::recordType)) return;
    const QList<const SyncRecord*> all = repo_.ofType(ChatMessage::recordType);
    QList<const SyncRecord*> candidates;
    // Whichever is fewer is walked: a synchronisation's notice names every record it brought.
    if (changes.ids.size() > all.size()) {
        for (const SyncRecord* record : all)
            if (changes.ids.contains(record->id)) candidates.append(record);
    } else {
        for (const QString& id : changes.ids)
            if (const SyncRecord* record = repo_.get(id); record && record->type == ChatMessage::recordType)
                candidates.append(record);
    }
    // A notice that names the type but none of its records (staging) is read in full.
    if (candidates.isEmpty()) candidates = all;
    if (!startIds_.isEmpty()) {
        knownIds_.reserve(startIds_.size() + candidates.size());
        for (const QString& id : std::as_const(startIds_)) knownIds_.insert(id);
        startIds_ = {};
    }
    bool wanted = false;
    std::optional<ChatMessage> newest;
    for (const SyncRecord* record : candidates) {
        if (knownIds_.contains(record->id)) continue;
        knownIds_.insert(record->id);
        // Most messages a synchronisation brings are old: their time is read without unpacking
        // them, as unpacked they would stay so.
        std::optional<SyncRecord> glance;
        const ChatMessage glanced(record->fields().isPacked() ? glance.emplace(FieldCopy::of(*record, kGlanced)) : *record);
        if (glanced.isDeleted()) continue;
        const std::optional<QDateTime> at = glanced.at();
        if (!at || at->msecsTo(now) >= recentMillis) continue;
        const ChatMessage message(*record);
        if (message.from() == me->id()) continue;
        if (message.kind() == ChatKind::mission || message.kind() == ChatKind::call) continue;
        if (!CommsRules::receives(message, *me, repo_)) continue;
        wanted = true;
        if (!newest || newest->at() < at) newest = message;
    }
    if (newest && notice_) {
        const std::optional<Person> sender = Lookups::person(repo_, newest->from());
        notice_(newest->chatId(), sender ? sender->fullName() : QString(), newest->preview(repo_));
    }
    if (!wanted || lastSound_.msecsTo(now) <= quietMillis) return;
    lastSound_ = now;
    ++played_;
    player_();
}

void ChatSound::playAsset()
{
    // One effect per sound; it goes when it has finished (or failed).
    auto* effect = new QSoundEffect;
    effect->setVolume(0.5f);
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error) {
            qDebug().noquote() << "Chat sound: the sound cannot be played";
            effect->deleteLater();
        } else if (effect->status() == QSoundEffect::Ready) {
            effect->play();
        }
    });
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying() && effect->status() == QSoundEffect::Ready) effect->deleteLater();
    });
    effect->setSource(QUrl(asset));
}
