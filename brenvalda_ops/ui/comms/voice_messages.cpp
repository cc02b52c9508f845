/*
 * Connects the chat to recording and playback through per-store hooks. A recording runs from the
 * permission check over starting the recorder and the dialog to stopping, after which the
 * temporary file is read and deleted; only then is the blob stored and the message sent. Playback
 * goes the other way: voiceFileFor() writes a blob's bytes to a temporary file and gives its path.
 */
#include "ui/comms/voice_messages.h"

#include "comms/comms.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "services/voice_audio.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/recording_dialog.h"
#include "ui/comms/voice_player.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString tempFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

// Makes the dialog's outcome awaitable. The destroyed signal completes it too, since a dialog
// deleted without finishing would otherwise leave the recording coroutine waiting and the recorder
// running.
ModalResult<bool> openRecording(RecordingDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

} // namespace

void installVoiceMessages(const Repo& store)
{
    ChatHooks::voiceRecorder(store) = [](QWidget* context, QString chatId) { return recordVoiceMessage(context, chatId); };
    // The player is made without a parent, so whoever calls the hook has to place it in a layout
    // or delete it.
    ChatHooks::voicePlayer(store) = [](const QString& blobId, qint64 durationMs) -> QWidget* {
        return new VoicePlayer(blobId, durationMs);
    };
}

QString newVoicePath()
{
    return QDir(tempFolder()).filePath(QStringLiteral("voice-%1.m4a").arg(QDateTime::currentMSecsSinceEpoch()));
}

// An empty file gives an empty array rather than nullopt, so callers must test for both. The file
// is removed even when it could not be opened.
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
    // An existing file is returned without comparing its content with the bytes given; the blob id
    // alone identifies it.
    if (QFile::exists(path)) return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        // A partly written file must not stay, because the next call would find it and return it
        // as complete.
        file.remove();
        throw VoiceAudioError(file.errorString());
    }
    // Leaving the function destroys the QFile, which flushes and closes it before the caller opens
    // the path.
    return path;
}

QCoro::Task<> recordVoiceMessage(QWidget* context, QString chatId)
{
    QPointer<QWidget> alive(context);
    AppServices* services = AppScope::of(context);
    if (!services) co_return;
    Repo& repo = services->repo();
    std::unique_ptr<VoiceRecorder> recorder = VoiceAudio::makeRecorder(repo);
    if (!recorder->mayRecord()) {
        if (alive)
            showMessage(alive, QStringLiteral("The app may not use the microphone. Allow it in the settings of the device."),
                        {.error = true});
        co_return;
    }
    const ServiceClock& clock = VoiceAudio::clock(repo);
    QString failure;
    try {
        QCoro::Task<> starting = recorder->start(newVoicePath(), VoiceSettings{});
        co_await std::move(starting);
        // Taken after the start has completed, so the time the recorder needs to get going does
        // not count towards the length.
        const std::int64_t startedAt = clock.nowMillis();
        if (!alive) {
            // The widget went away during the start: there is nobody to ask, so the recording is
            // stopped and its file discarded.
            takeVoiceFile(co_await recorder->stop());
            co_return;
        }
        QPointer<RecordingDialog> dialog = new RecordingDialog(alive, clock, startedAt);
        const bool send = (co_await openRecording(dialog)).value_or(false);
        if (dialog) dialog->deleteLater();
        // Stopped whatever the answer was: a dismissed recording must end as well, and its file is
        // deleted by takeVoiceFile().
        const QString path = co_await recorder->stop();
        const qint64 length = clock.nowMillis() - startedAt;
        const std::optional<QByteArray> bytes = takeVoiceFile(path);
        if (send && bytes && !bytes->isEmpty()) {
            // The blob comes first because the message refers to it by its id.
            const QString blobId = repo.addBlob(*bytes, recorder->contentType());
            sendChatMessage(repo, chatId, ChatKind::voice,
                            FieldChanges{}.set(QStringLiteral("voice"), blobId).set(QStringLiteral("voiceMs"), Json(length)));
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty() && alive) showMessage(alive, QStringLiteral("Could not record: ") + failure, {.error = true});
}
