#include "ui/comms/voice_messages.h"

#include "comms/comms.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "services/voice_audio.h"
#include "ui/comms/chat_messages.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString tempFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

ModalResult<bool> openRecording(RecordingDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

} // namespace

void installVoiceMessages()
{
    ChatHooks::voiceRecorder() = [](QWidget* context, QString chatId) { return recordVoiceMessage(context, chatId); };
    ChatHooks::voicePlayer() = [](const QString& blobId, qint64 durationMs) -> QWidget* {
        return new VoicePlayer(blobId, durationMs);
    };
}

QString newVoicePath()
{
    return QDir(tempFolder()).filePath(QStringLiteral("voice-%1.m4a").arg(QDateTime::currentMSecsSinceEpoch()));
}

std::optional<QByteArray> takeVoiceFile(const std::optional<QString>& path)
{
    if (!path) return std::nullopt;
    QFile file(*path);
    std::optional<QByteArray> bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    file.close();
    QFile::remove(*path);
    return bytes;
}

QString voiceFileFor(const QString& blobId, const QByteArray& bytes)
{
    // The id comes from a message record: only a blob id as the store makes them names a file.
    static const QRegularExpression blobIdPattern(QStringLiteral("^[0-9a-f]{64}$"));
    if (!blobIdPattern.match(blobId).hasMatch()) throw VoiceAudioError(QStringLiteral("not a voice message"));
    const QString path = QDir(tempFolder()).filePath(QStringLiteral("voice-") + blobId + QStringLiteral(".m4a"));
    if (QFile::exists(path)) return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.remove();
        throw VoiceAudioError(file.errorString());
    }
    return path;
}

QCoro::Task<> recordVoiceMessage(QWidget* context, QString chatId)
{
    QPointer<QWidget> alive(context);
    AppServices* services = AppScope::of(context);
    if (!services) co_return;
    Repo& repo = services->repo();
    std::unique_ptr<VoiceRecorder> recorder = VoiceAudio::makeRecorder();
    if (!recorder->mayRecord()) {
        if (alive)
            showMessage(alive, QStringLiteral("The app may not use the microphone. Allow it in the settings of the device."),
                        {.error = true});
        co_return;
    }
    const ServiceClock& clock = VoiceAudio::clock();
    QString failure;
    try {
        QCoro::Task<> starting = recorder->start(newVoicePath(), VoiceSettings{});
        co_await std::move(starting);
        const std::int64_t startedAt = clock.nowMillis();
        if (!alive) {
            takeVoiceFile(co_await recorder->stop());
            co_return;
        }
        QPointer<RecordingDialog> dialog = new RecordingDialog(alive, startedAt);
        const bool send = (co_await openRecording(dialog)).value_or(false);
        if (dialog) dialog->deleteLater();
        const QString path = co_await recorder->stop();
        const qint64 length = clock.nowMillis() - startedAt;
        const std::optional<QByteArray> bytes = takeVoiceFile(path);
        if (send && bytes && !bytes->isEmpty()) {
            const QString blobId = repo.addBlob(*bytes, recorder->contentType());
            sendChatMessage(repo, chatId, ChatKind::voice,
                            FieldChanges{}.set(QStringLiteral("voice"), blobId).set(QStringLiteral("voiceMs"), Json(length)));
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty() && alive) showMessage(alive, QStringLiteral("Could not record: ") + failure, {.error = true});
}

RecordingDialog::RecordingDialog(QWidget* context, std::int64_t startedAtMillis)
    : AskDialog(context, QStringLiteral("Recording"), QStringLiteral("Send")), startedAt_(startedAtMillis),
      timer_(VoiceAudio::clock().makeTimer())
{
    setObjectName(QStringLiteral("voice-recording"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconLabel(QStringLiteral("mic"), 32, kAlertRed, body);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    time_ = new QLabel(body);
    time_->setObjectName(QStringLiteral("voice-recording-time"));
    time_->setAlignment(Qt::AlignCenter);
    QFont big = time_->font();
    big.setPixelSize(36);
    time_->setFont(big);
    layout->addWidget(time_);
    setBody(body);
    actionButton()->setIcon(materialIcon(QStringLiteral("send")));
    connect(timer_.get(), &ServiceTimer::timeout, this, &RecordingDialog::tick);
    time_->setText(shownTime());
    timer_->start(tickMillis);
}

RecordingDialog::~RecordingDialog() = default;

QString RecordingDialog::shownTime() const
{
    return ChatMessage::formatDuration(VoiceAudio::clock().nowMillis() - startedAt_);
}

void RecordingDialog::tick()
{
    if (VoiceAudio::clock().nowMillis() - startedAt_ >= limitMillis) {
        accept();
        return;
    }
    time_->setText(shownTime());
    timer_->start(tickMillis);
}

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
        if (!loading_) toggle();
    });
    refresh();
}

VoicePlayer::~VoicePlayer() = default;

qint64 VoicePlayer::shownTotal() const
{
    return total_ ? *total_ : durationMs_;
}

QString VoicePlayer::shownTime() const
{
    return ChatMessage::formatDuration(playing_ || position_ > 0 ? position_ : shownTotal());
}

void VoicePlayer::refresh()
{
    button_->setIcon(materialIcon(loading_ ? QStringLiteral("hourglass_empty")
                                           : playing_ ? QStringLiteral("pause") : QStringLiteral("play_arrow")));
    button_->setToolTip(playing_ ? QStringLiteral("Pause") : QStringLiteral("Play"));
    const qint64 total = shownTotal();
    const double share = total > 0 ? std::clamp(static_cast<double>(position_) / static_cast<double>(total), 0.0, 1.0) : 0.0;
    bar_->setValue(static_cast<int>(share * 1000));
    time_->setText(shownTime());
}

QCoro::Task<> VoicePlayer::toggle()
{
    if (playing_) {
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
        if (!alive) co_return;
        if (!bytes) throw VoiceAudioError(QStringLiteral("not downloaded yet"));
        const QString path = voiceFileFor(blobId_, *bytes);
        player_ = VoiceAudio::makePlayback();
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
        player_->play(path);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive) co_return;
    if (!failure.isEmpty()) showMessage(this, QStringLiteral("Cannot play the voice message: ") + failure, {.error = true});
    loading_ = false;
    refresh();
}
