/*
 * Records and plays voice messages through Qt Multimedia, or through clock-driven substitutes
 * where the device has no audio input or output. makeRecorder and makePlayback choose the
 * implementation: a factory set for the store comes first, then the hardware, then the substitute.
 * The substitutes work together: ToneRecorder writes a WAV tone as long as the recording took, and
 * SilentPlayback reads that length back with wavMillis and steps through it without sound.
 * Recorders report failures by throwing VoiceAudioError, playbacks by the failed signal.
 */
#include "services/voice_audio.h"

#include "services/repo.h"
#include "services/service_clock.h"
#include "services/signal_await.h"
#include "services/store_state.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QAudioOutput>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QUrl>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

// What a store has set in place of the defaults. A null clock means the system clock, an empty
// factory the choice by hardware. The clock is not owned and must outlive the recorders and
// playbacks made with it.
struct VoiceAudioHooks {
    const ServiceClock* clock = nullptr;
    VoiceAudio::RecorderFactory recorder;
    VoiceAudio::PlaybackFactory playback;
};

VoiceAudioHooks& voiceAudioHooks(const Repo& store) { return StoreState::of<VoiceAudioHooks>(store); }

class QtVoiceRecorder final : public VoiceRecorder {
public:
    bool mayRecord() override { return VoiceAudio::hasAudioInput(); }

    QCoro::Task<> start(QString path, VoiceSettings settings) override
    {
        // The default input is looked up at each start, so a newly chosen microphone counts from
        // the next recording on.
        input_ = std::make_unique<QAudioInput>(QMediaDevices::defaultAudioInput());
        recorder_ = std::make_unique<QMediaRecorder>();
        session_.setAudioInput(input_.get());
        session_.setRecorder(recorder_.get());
        QMediaFormat format(QMediaFormat::MPEG4);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        recorder_->setMediaFormat(format);
        recorder_->setAudioBitRate(settings.bitRate);
        recorder_->setAudioSampleRate(settings.sampleRate);
        recorder_->setAudioChannelCount(settings.channels);
        recorder_->setOutputLocation(QUrl::fromLocalFile(path));
        path_ = path;
        recorder_->record();
        // Catches what has gone wrong by the time record() returns; stop() asks again for errors
        // that come later.
        if (recorder_->error() != QMediaRecorder::NoError) throw VoiceAudioError(recorder_->errorString());
        co_return;
    }

    QCoro::Task<QString> stop() override
    {
        if (!recorder_) co_return path_;
        if (recorder_->recorderState() != QMediaRecorder::StoppedState) {
            // The wait is prepared before stop() because the state can change within that call. It
            // is awaited only if the recorder has not stopped by then, else the coroutine could
            // wait for a signal that has already passed.
            auto stopped = nextSignal(recorder_.get(), &QMediaRecorder::recorderStateChanged);
            recorder_->stop();
            if (recorder_->recorderState() != QMediaRecorder::StoppedState) co_await stopped;
        }
        if (recorder_->error() != QMediaRecorder::NoError) throw VoiceAudioError(recorder_->errorString());
        const QUrl written = recorder_->actualLocation();
        // The recorder may have written to another name than the one asked for, so callers must
        // use the returned path.
        co_return written.isLocalFile() ? written.toLocalFile() : path_;
    }

    QString contentType() const override { return QStringLiteral("audio/mp4"); }

private:
    // The session only refers to the input and the recorder; the two members below own them and
    // keep them alive between start() and stop().
    QMediaCaptureSession session_;
    std::unique_ptr<QAudioInput> input_;
    std::unique_ptr<QMediaRecorder> recorder_;
    QString path_;
};

class ToneRecorder final : public VoiceRecorder {
public:
    explicit ToneRecorder(const ServiceClock& clock) : clock_(clock) {}
    bool mayRecord() override { return true; }
    QCoro::Task<> start(QString path, VoiceSettings settings) override
    {
        path_ = path;
        sampleRate_ = settings.sampleRate;
        startedAt_ = clock_.nowMillis();
        // Opening creates the file, so a path that cannot be written fails at the start and not
        // after the person has spoken. The content is written in stop(), when the length is known.
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly)) throw VoiceAudioError(file.errorString());
        co_return;
    }
    QCoro::Task<QString> stop() override
    {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw VoiceAudioError(file.errorString());
        file.write(VoiceAudio::toneWav(clock_.nowMillis() - startedAt_, sampleRate_));
        co_return path_;
    }
    QString contentType() const override { return QStringLiteral("audio/wav"); }

private:
    const ServiceClock& clock_;
    QString path_;
    int sampleRate_ = 22'050;
    std::int64_t startedAt_ = 0;
};

class QtVoicePlayback final : public VoicePlayback {
public:
    QtVoicePlayback()
    {
        player_.setAudioOutput(&output_);
        connect(&player_, &QMediaPlayer::positionChanged, this, &VoicePlayback::positionChanged);
        connect(&player_, &QMediaPlayer::durationChanged, this, &VoicePlayback::durationChanged);
        // Paused and stopped both count as not playing.
        connect(&player_, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState s) { Q_EMIT playingChanged(s == QMediaPlayer::PlayingState); });
        connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            // Only the end of the media means finished; a pause merely reports
            // playingChanged(false).
            if (s == QMediaPlayer::EndOfMedia) Q_EMIT finished();
        });
        connect(&player_, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& text) { Q_EMIT failed(text); });
    }
    void play(const QString& path) override
    {
        player_.setSource(QUrl::fromLocalFile(path));
        player_.play();
    }
    void pause() override { player_.pause(); }
    void resume() override { player_.play(); }

private:
    QMediaPlayer player_;
    QAudioOutput output_;
};

// Moves through the file's length in steps of 100 ms of the clock.
class SilentPlayback final : public VoicePlayback {
public:
    static constexpr qint64 stepMillis = 100;

    explicit SilentPlayback(const ServiceClock& clock) : timer_(clock.makeTimer())
    {
        connect(timer_.get(), &ServiceTimer::timeout, this, [this] { step(); });
    }
    void play(const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Q_EMIT failed(file.errorString());
            return;
        }
        // The whole file is read just for its length. Only WAV can be measured, so an "audio/mp4"
        // recording of QtVoiceRecorder ends in failed here.
        const std::optional<qint64> length = VoiceAudio::wavMillis(file.readAll());
        if (!length) {
            Q_EMIT failed(QStringLiteral("no audio output for this file"));
            return;
        }
        duration_ = *length;
        position_ = 0;
        Q_EMIT durationChanged(duration_);
        resume();
    }
    void pause() override
    {
        // position_ stays, so resume() goes on from the same place.
        timer_->stop();
        Q_EMIT playingChanged(false);
    }
    void resume() override
    {
        // After the end, resume() plays from the beginning again.
        if (position_ >= duration_) position_ = 0;
        timer_->start(stepMillis);
        Q_EMIT playingChanged(true);
    }

private:
    void step()
    {
        // The last step is cut to the length: 250 ms are reported as 100, 200 and 250, with
        // finished about 300 ms after the start. A length of 0 finishes after one step.
        position_ = std::min(duration_, position_ + stepMillis);
        Q_EMIT positionChanged(position_);
        if (position_ >= duration_) {
            Q_EMIT playingChanged(false);
            Q_EMIT finished();
            return;
        }
        timer_->start(stepMillis);
    }

    std::unique_ptr<ServiceTimer> timer_;
    qint64 duration_ = 0;
    qint64 position_ = 0;
};

// WAV numbers are little-endian whatever the byte order of the device.
void putLe32(QByteArray& out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}
void putLe16(QByteArray& out, quint16 value)
{
    char b[2];
    qToLittleEndian(value, b);
    out.append(b, 2);
}

} // namespace

namespace VoiceAudio {

void setClock(const Repo& store, const ServiceClock* clock) { voiceAudioHooks(store).clock = clock; }
const ServiceClock& clock(const Repo& store)
{
    const ServiceClock* set = voiceAudioHooks(store).clock;
    return set ? *set : ServiceClock::system();
}
void setRecorderFactory(const Repo& store, RecorderFactory factory) { voiceAudioHooks(store).recorder = std::move(factory); }
void setPlaybackFactory(const Repo& store, PlaybackFactory factory) { voiceAudioHooks(store).playback = std::move(factory); }

bool hasAudioInput() { return !QMediaDevices::audioInputs().isEmpty(); }
bool hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

// The recorders write different formats, so take the type from contentType() of the one used. The
// tone recorder keeps the clock it is made with; a later setClock does not reach it.
std::unique_ptr<VoiceRecorder> makeRecorder(const Repo& store)
{
    if (const RecorderFactory& factory = voiceAudioHooks(store).recorder) return factory();
    if (hasAudioInput()) return std::make_unique<QtVoiceRecorder>();
    return toneRecorder(clock(store));
}

std::unique_ptr<VoicePlayback> makePlayback(const Repo& store)
{
    if (const PlaybackFactory& factory = voiceAudioHooks(store).playback) return factory();
    if (hasAudioOutput()) return std::make_unique<QtVoicePlayback>();
    return silentPlayback(clock(store));
}

std::unique_ptr<VoiceRecorder> toneRecorder(const ServiceClock& clock) { return std::make_unique<ToneRecorder>(clock); }
std::unique_ptr<VoicePlayback> silentPlayback(const ServiceClock& clock) { return std::make_unique<SilentPlayback>(clock); }

QByteArray toneWav(qint64 millis, int sampleRate, double hertz)
{
    // A negative time gives no samples and a file of just the 44 header bytes. Multiplying before
    // dividing keeps parts of a second: 150 ms at 22'050 Hz are 3307 samples.
    const qint64 samples = std::max<qint64>(0, millis) * sampleRate / 1000;
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + samples * 2));
    out.append("RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header, hence 36 and not 44.
    putLe32(out, static_cast<quint32>(36 + samples * 2));
    out.append("WAVEfmt ", 8);
    putLe32(out, 16);
    putLe16(out, 1); // PCM
    putLe16(out, 1); // mono
    putLe32(out, static_cast<quint32>(sampleRate));
    // Bytes per second: one channel of 2 bytes per sample, so 44'100 at 22'050 Hz. wavMillis
    // divides by this value.
    putLe32(out, static_cast<quint32>(sampleRate * 2));
    putLe16(out, 2);
    putLe16(out, 16);
    out.append("data", 4);
    putLe32(out, static_cast<quint32>(samples * 2));
    for (qint64 i = 0; i < samples; ++i) {
        const double v = 0.3 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / sampleRate);
        // The peak is 0.3 * 32767, about 9830. Going through qint16 keeps the sign bits (-1
        // becomes 65535); converting a negative double straight to an unsigned type is undefined.
        putLe16(out, static_cast<quint16>(static_cast<qint16>(v * 32767)));
    }
    return out;
}

std::optional<qint64> wavMillis(const QByteArray& bytes)
{
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return std::nullopt;
    // Walks the chunks: "fmt " gives the byte rate, "data" the length.
    qint64 byteRate = 0;
    // The first chunk follows "RIFF", the size and "WAVE", 12 bytes in all.
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "fmt " && at + 16 <= bytes.size()) byteRate = qFromLittleEndian<quint32>(bytes.constData() + at + 16);
        if (id == "data") {
            // "data" ahead of "fmt " leaves no rate to divide by, so the length is unknown.
            if (byteRate <= 0) return std::nullopt;
            // A data size larger than the rest of the file is cut to the bytes present. 88'200
            // bytes at 44'100 per second give 2000 ms; fractions are dropped, so the 150 ms tone
            // above reads as 149.
            const qint64 length = std::min<qint64>(size, bytes.size() - at - 8);
            return length * 1000 / byteRate;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + static_cast<qsizetype>(size) + (size % 2);
    }
    return std::nullopt;
}

} // namespace VoiceAudio
