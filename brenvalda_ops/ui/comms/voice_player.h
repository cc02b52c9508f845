#pragma once

// The player of a voice message: fetches the blob (from the device or the server), writes it to
// a temporary file and plays that.

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;
class VoicePlayback;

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
