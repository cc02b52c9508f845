/*
 * Plays one voice message behind a button, a bar and a time label. The first press loads the blob,
 * writes it to a file and creates the playback; later presses pause or resume that same playback.
 * The playback's signals update position_, total_ and playing_, and refresh() redraws everything
 * from these fields, so it has to follow each change of them.
 */
#include "ui/comms/voice_player.h"

#include "comms/comms.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/voice_audio.h"
#include "ui/comms/voice_messages.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>

VoicePlayer::VoicePlayer(QString blobId, qint64 durationMs, QWidget* parent)
    : QWidget(parent), blobId_(std::move(blobId)), durationMs_(durationMs)
{
    setObjectName(QStringLiteral("voice-player"));
    setFixedWidth(240);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("voice-play"));
    button_->setIconSize(QSize(32, 32));
    button_->setAutoRaise(true);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setMaximumHeight(6);
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("voice-time"));
    QFont small = time_->font();
    small.setPointSize(12);
    time_->setFont(small);
    row->addWidget(button_);
    row->addWidget(bar_, 1);
    row->addWidget(time_);
    connect(button_, &QToolButton::clicked, this, [this] {
        // While loading there is no player_ yet, so a second press would begin a second load.
        if (!loading_) toggle();
    });
    refresh();
}

// Defined here because deleting player_ needs the complete type VoicePlayback.
VoicePlayer::~VoicePlayer() = default;

qint64 VoicePlayer::shownTotal() const
{
    return total_ ? *total_ : durationMs_;
}

QString VoicePlayer::shownTime() const
{
    // At rest at the start it gives the total, otherwise the position: a 6,000 ms message shows
    // 6,000 before playing, 1,500 when paused there, and 6,000 again after it has finished.
    return ChatMessage::formatDuration(playing_ || position_ > 0 ? position_ : shownTotal());
}

void VoicePlayer::refresh()
{
    button_->setIcon(materialIcon(loading_ ? QStringLiteral("hourglass_empty")
                                           : playing_ ? QStringLiteral("pause") : QStringLiteral("play_arrow")));
    button_->setToolTip(playing_ ? QStringLiteral("Pause") : QStringLiteral("Play"));
    const qint64 total = shownTotal();
    // A total of zero would divide by zero, and a position past the total is cut to the full bar.
    // For example 1,500 of 6,000 ms gives 0.25 and a bar value of 250.
    const double share = total > 0 ? std::clamp(static_cast<double>(position_) / static_cast<double>(total), 0.0, 1.0) : 0.0;
    bar_->setValue(static_cast<int>(share * 1000));
    time_->setText(shownTime());
}

QCoro::Task<> VoicePlayer::toggle()
{
    if (playing_) {
        // playing_ is not changed here; it follows the playingChanged signal.
        player_->pause();
        co_return;
    }
    if (player_) {
        player_->resume();
        co_return;
    }
    QPointer<VoicePlayer> alive(this);
    loading_ = true;
    refresh();
    QString failure;
    try {
        Repo& repo = appRepo(this);
        const std::optional<QByteArray> bytes = co_await repo.blob(blobId_);
        // The widget may have been deleted during the wait, after which no member may be touched.
        if (!alive) co_return;
        if (!bytes) throw VoiceAudioError(QStringLiteral("not downloaded yet"));
        const QString path = voiceFileFor(blobId_, *bytes);
        // Created only once the file is there: if the blob is missing, player_ stays null and the
        // next press tries the whole load again.
        player_ = VoiceAudio::makePlayback(repo);
        connect(player_.get(), &VoicePlayback::positionChanged, this, [this](qint64 ms) {
            position_ = ms;
            refresh();
        });
        connect(player_.get(), &VoicePlayback::durationChanged, this, [this](qint64 ms) {
            total_ = ms;
            refresh();
        });
        connect(player_.get(), &VoicePlayback::playingChanged, this, [this](bool playing) {
            playing_ = playing;
            refresh();
        });
        connect(player_.get(), &VoicePlayback::finished, this, [this] {
            position_ = 0;
            refresh();
        });
        connect(player_.get(), &VoicePlayback::failed, this, [this](const QString& text) {
            showMessage(this, QStringLiteral("Cannot play the voice message: ") + text, {.error = true});
        });
        // Comes after the connections, so signals sent while starting are not missed.
        player_->play(path);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Checked again because an exception from the awaited load also ends up here, possibly after
    // the widget is gone.
    if (!alive) co_return;
    if (!failure.isEmpty()) showMessage(this, QStringLiteral("Cannot play the voice message: ") + failure, {.error = true});
    loading_ = false;
    refresh();
}
