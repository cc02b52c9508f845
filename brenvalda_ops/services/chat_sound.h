#pragma once

// A short sound when a new chat message for the signed-in person arrives in the store: new to
// this device, sent by someone else less than two minutes ago, not a mission or a call (those
// have their own alerts), and received by the person; at most once per batch of changes and
// never within 3 s of the last sound.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class Repo;

class ChatSound : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 recentMillis = 120'000;
    static constexpr qint64 quietMillis = 3'000;
    static inline const QString asset = QStringLiteral("qrc:/assets/sounds/chat_message.wav");

    using Player = std::function<void()>;
    // The chat, the sender's name and the one-line preview of the newest such message of a batch.
    using Notice = std::function<void(const QString& chatId, const QString& from, const QString& text)>;

    // Every chat message already in the store counts as known. Without a player the asset plays
    // through the audio output at half volume.
    explicit ChatSound(Repo& repo, Player player = {}, QObject* parent = nullptr);

    int played() const { return played_; }
    // Also told of each batch's newest message (the desktop's notification).
    void setNotice(Notice notice) { notice_ = std::move(notice); }

private:
    void check();
    static void playAsset();

    Repo& repo_;
    Player player_;
    Notice notice_;
    // The messages in the store at the start, until the first check files them in knownIds_.
    QList<QString> startIds_;
    QSet<QString> knownIds_;
    QDateTime lastSound_ = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    int played_ = 0;
};
