#pragma once

// Voice messages: recording one into a temporary file, storing it as a blob and announcing it
// with a chat message of kind voice; and the player shown in such a message, which fetches the
// blob (from the device or the server), writes it to a temporary file and plays that.

#include "ui/widgets/dialogs.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;
class ServiceTimer;
class VoicePlayback;

// Fills the chat hooks for recording and playing.
void installVoiceMessages();

QCoro::Task<> recordVoiceMessage(QWidget* context, QString chatId);

// "<temp>/voice-<ms since 1970>.m4a".
QString newVoicePath();
// The bytes of a finished recording (nullopt for no path or an unreadable file); the file goes.
std::optional<QByteArray> takeVoiceFile(const std::optional<QString>& path);
// "<temp>/voice-<blob id>.m4a", written unless it exists; throws for an id that is not a blob id.
QString voiceFileFor(const QString& blobId, const QByteArray& bytes);

// Shows the time since the start; after five minutes it sends by itself.
class RecordingDialog : public AskDialog {
    Q_OBJECT
public:
    static constexpr qint64 limitMillis = 300'000;
    static constexpr qint64 tickMillis = 250;

    RecordingDialog(QWidget* context, std::int64_t startedAtMillis);
    ~RecordingDialog() override;
    QString shownTime() const;

private:
    void tick();

    std::int64_t startedAt_;
    QLabel* time_;
    std::unique_ptr<ServiceTimer> timer_;
};

class VoicePlayer : public QWidget {
    Q_OBJECT
public:
    VoicePlayer(QString blobId, qint64 durationMs, QWidget* parent = nullptr);
    ~VoicePlayer() override;

    bool isPlaying() const { return playing_; }
    bool isLoading() const { return loading_; }
    bool hasPlayer() const { return player_ != nullptr; }
    qint64 position() const { return position_; }
    // The total the bar shows: the player's once known, else the message's.
    qint64 shownTotal() const;
    QString shownTime() const;
    QToolButton* button() const { return button_; }

private:
    QCoro::Task<> toggle();
    void refresh();

    QString blobId_;
    qint64 durationMs_;
    std::unique_ptr<VoicePlayback> player_;
    qint64 position_ = 0;
    std::optional<qint64> total_;
    bool playing_ = false;
    bool loading_ = false;
    QToolButton* button_;
    QProgressBar* bar_;
    QLabel* time_;
};
