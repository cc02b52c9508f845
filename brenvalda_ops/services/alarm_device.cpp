/*
 * Rings crew alarms on this device and keeps their tone files. useTone fetches the full and the
 * stealth tone into a cache directory through cached; start later plays the cached file, else the
 * built-in tone from memory, and without a sink falls back to a repeated system alert. Alarm and
 * preview share one sink, so flags record which of them is sounding. Timers end stealth alarms and
 * previews, and a mute blocks start until it expires. Coroutines hold a LifeGuard token and check
 * it after a wait, because the device may be destroyed meanwhile.
 */
#include "services/alarm_device.h"

#include "services/alarm_api.h"
#include "services/api_client.h"
#include "services/service_clock.h"

#include "duty/alarm_tones.h"
#include "util/json.h"

#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUrl>
#include <QtEndian>

namespace {

quint32 alarmWavLe32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 alarmWavLe16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// Hands out the samples again and again (or once) to the audio sink.
class AlarmLoopDevice final : public QIODevice {
public:
    AlarmLoopDevice(QByteArray samples, bool loop, QObject* parent) : QIODevice(parent), data_(std::move(samples)), loop_(loop)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return loop_ ? std::numeric_limits<qint32>::max() : data_.size() - pos_ + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // Must come before the loop: with no bytes to copy, a looping source would go round it
        // forever.
        if (data_.isEmpty()) return loop_ ? 0 : -1;
        qint64 done = 0;
        while (done < max) {
            // Wraps within one read: with 10 bytes, pos_ at 8 and max 6, it copies 2, returns to 0
            // and copies 4.
            if (pos_ >= data_.size()) {
                if (!loop_) break;
                pos_ = 0;
            }
            const qint64 n = std::min<qint64>(max - done, data_.size() - pos_);
            memcpy(out + done, data_.constData() + pos_, size_t(n));
            pos_ += n;
            done += n;
        }
        // A one-shot source first hands out its short rest and reports the end with -1 only on the
        // next read.
        return done == 0 && !loop_ ? -1 : done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 pos_ = 0;
    bool loop_;
};

class QtAlarmSink final : public AlarmAudioSink {
public:
    bool available() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }
    std::optional<float> volume() const override { return 1.0f; }

    bool playPcm(const AlarmPcm& pcm, bool loop) override
    {
        stop();
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull()) return false;
        QAudioFormat format;
        format.setSampleRate(pcm.sampleRate);
        format.setChannelCount(pcm.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!output.isFormatSupported(format)) return false;
        sink_ = std::make_unique<QAudioSink>(output, format);
        source_ = std::make_unique<AlarmLoopDevice>(pcm.samples, loop, nullptr);
        sink_->start(source_.get());
        return sink_->error() == QAudio::NoError;
    }

    bool playFile(const QString& path, bool loop) override
    {
        stop();
        if (!available()) return false;
        player_ = std::make_unique<QMediaPlayer>();
        audio_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(audio_.get());
        player_->setLoops(loop ? QMediaPlayer::Infinite : 1);
        player_->setSource(QUrl::fromLocalFile(path));
        player_->play();
        return player_->error() == QMediaPlayer::NoError;
    }

    void stop() override
    {
        // Each reader goes before what it uses: the sink before its source device, the player
        // before its audio output.
        if (sink_) sink_->stop();
        sink_.reset();
        source_.reset();
        if (player_) player_->stop();
        player_.reset();
        audio_.reset();
    }

    // Left to themselves, members are destroyed in reverse order, source_ ahead of the sink_ still
    // reading from it.
    ~QtAlarmSink() override { stop(); }

private:
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<AlarmLoopDevice> source_;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
};

// Lets ids and versions arrive as texts or whole numbers: 3 and "3" both give "3". Other kinds and
// a null pointer give an empty text.
QString alarmDeviceText(const Json* value)
{
    if (!value) return {};
    if (value->is_string()) return toQString(value->as_string());
    if (value->is_int64()) return QString::number(value->as_int64());
    if (value->is_uint64()) return QString::number(value->as_uint64());
    return {};
}

bool alarmDeviceKnownExt(const QString& ext)
{
    static const QStringList known{QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("m4a")};
    return known.contains(ext);
}

} // namespace

// Walks the chunks after the 12-byte RIFF header until it meets the samples. Only uncompressed
// 16-bit PCM is accepted; AlarmDevice::playFile hands anything else to the sink as a file.
std::optional<AlarmPcm> AlarmPcm::fromWav(const QByteArray& wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return std::nullopt;
    std::optional<AlarmPcm> out;
    int format = 0, bits = 0;
    AlarmPcm pcm;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = alarmWavLe32(wav, at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than the file holds ends the parse, which also keeps the
        // fixed offsets read below inside the array.
        if (size < 0 || body + size > wav.size()) return std::nullopt;
        if (id == "fmt " && size >= 16) {
            format = alarmWavLe16(wav, body);
            pcm.channels = alarmWavLe16(wav, body + 2);
            pcm.sampleRate = int(alarmWavLe32(wav, body + 4));
            bits = alarmWavLe16(wav, body + 14);
        } else if (id == "data") {
            // The format chunk must come first: with samples ahead of it, format and bits are
            // still 0 and the file is refused.
            if (format != 1 || bits != 16 || pcm.channels < 1 || pcm.sampleRate <= 0) return std::nullopt;
            pcm.samples = wav.mid(body, size);
            return pcm;
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::shared_ptr<AlarmAudioSink> makeQtAlarmSink() { return std::make_shared<QtAlarmSink>(); }

AlarmDevice::AlarmDevice(AlarmDeviceOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), clock_(options_.clock ? *options_.clock : ServiceClock::system())
{
    stopTimer_ = clock_.makeTimer();
    previewTimer_ = clock_.makeTimer();
    ringTimer_ = clock_.makeTimer();
    connect(stopTimer_.get(), &ServiceTimer::timeout, this, &AlarmDevice::stop);
    connect(previewTimer_.get(), &ServiceTimer::timeout, this, &AlarmDevice::stopPreview);
    connect(ringTimer_.get(), &ServiceTimer::timeout, this, [this] {
        ++alerts_;
        if (options_.alertSound) options_.alertSound();
        ringTimer_->start(fallbackPeriodMillis);
    });
    if (!options_.sink) qDebug().noquote() << "Alarm: sound not available: no audio output";
}

AlarmDevice::~AlarmDevice()
{
    guard_.end();
    stopPreview();
    stop();
}

QCoro::Task<> AlarmDevice::prepare() { co_return; }

QString AlarmDevice::cacheDir() const
{
    if (!options_.cacheDir.isEmpty()) return options_.cacheDir;
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return support.isEmpty() ? QString() : support + QStringLiteral("/alarm_tones");
}

bool AlarmDevice::safeNamePart(const QString& part)
{
    // Names go into a file path: letters, digits, ".", "_" and "-" only, never "..".
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    // The pattern alone would accept "a..b". It refuses an empty text, which cached allows
    // separately for a version.
    return allowed.match(part).hasMatch() && !part.contains(QLatin1String(".."));
}

// Gives a playable file for the tone from the first source that works: the server's current
// version, an older cached file, the built-in WAV written to disk. Without a known id, a usable
// directory or a living device there is no path.
QCoro::Task<std::optional<QString>> AlarmDevice::cached(std::shared_ptr<ApiClient> client, QString toneId)
{
    // Only the built-in tone ids reach a file name.
    if (!AlarmTones::byId(toneId)) co_return std::nullopt;
    const LifeGuard::Token alive = guard_.token();
    const QString dirPath = cacheDir();
    if (dirPath.isEmpty()) {
        qDebug().noquote() << "Alarm tone: no application-support directory";
        co_return std::nullopt;
    }
    QDir dir(dirPath);
    if (!dir.mkpath(QStringLiteral("."))) {
        qDebug().noquote() << "Alarm tone: cannot create" << dirPath;
        co_return std::nullopt;
    }
    // The closing underscore keeps a tone "bell" from also matching the files of "bells".
    const QString prefix = QStringLiteral("alarm_tone_") + toneId + QLatin1Char('_');
    const QStringList files = dir.entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);

    if (client) {
        try {
            QCoro::Task<JsonArray> listing = AlarmApi::alarmTones(client);
            const JsonArray tones = co_await std::move(listing);
            if (!*alive) co_return std::nullopt;
            QString version, ext = QStringLiteral("wav");
            for (const Json& tone : tones) {
                const JsonObject& t = tone.as_object();
                if (alarmDeviceText(t.if_contains("id")) != toneId) continue;
                version = alarmDeviceText(t.if_contains("version"));
                if (const QString e = alarmDeviceText(t.if_contains("ext")); !e.isEmpty()) ext = e;
                break;
            }
            // The version is part of the name, so with a "_3.wav" on disk a listed version 3 needs
            // no download, while version 4 does.
            const QString wanted = prefix + version + QLatin1Char('.') + ext;
            if (files.contains(wanted)) co_return dir.filePath(wanted);
            QCoro::Task<AlarmApi::ToneFile> download = AlarmApi::downloadTone(client, toneId);
            const AlarmApi::ToneFile file = co_await std::move(download);
            if (!*alive) co_return std::nullopt;
            const QString fileExt = file.ext.toLower();
            if (!(file.version.isEmpty() || safeNamePart(file.version)) || !alarmDeviceKnownExt(fileExt))
                throw std::runtime_error("the server named the tone file oddly");
            const QString name = prefix + file.version + QLatin1Char('.') + fileExt;
            QSaveFile out(dir.filePath(name));
            if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size() || !out.commit())
                throw std::runtime_error("cannot write the tone file");
            // Older versions go only once the new file is in place; a failure before this leaves
            // them for the fallback below.
            for (const QString& old : files)
                if (old != name) dir.remove(old);
            co_return dir.filePath(name);
        } catch (...) {
            // An older file or the built-in tone serves instead.
        }
        // A throw skips the checks above, so the device may be gone here too.
        if (!*alive) co_return std::nullopt;
    }
    const QStringList now = dir.entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
    if (!now.isEmpty()) co_return dir.filePath(now.first());
    const QString builtin = AlarmTones::builtinFileName(toneId);
    QSaveFile out(dir.filePath(builtin));
    const QByteArray wav = AlarmTones::wav(toneId);
    if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size() || !out.commit()) {
        qDebug().noquote() << "Alarm tone: " + out.errorString();
        co_return std::nullopt;
    }
    co_return dir.filePath(builtin);
}

QCoro::Task<> AlarmDevice::useTone(std::shared_ptr<ApiClient> client, QString toneId, QString quietToneId)
{
    const LifeGuard::Token alive = guard_.token();
    // The id changes at once but tonePath_ only after the wait, so an alarm in between still rings
    // with the earlier file, if there is one.
    toneId_ = toneId;
    QCoro::Task<std::optional<QString>> first = cached(client, toneId);
    std::optional<QString> path = co_await std::move(first);
    if (!*alive) co_return;
    tonePath_ = path;
    quietToneId_ = quietToneId;
    QCoro::Task<std::optional<QString>> second = cached(client, quietToneId);
    path = co_await std::move(second);
    if (!*alive) co_return;
    quietPath_ = path;
}

// The content decides, not the extension: 16-bit PCM goes to playPcm, and everything else to the
// sink's own file player. Callers make sure that a sink exists.
bool AlarmDevice::playFile(const QString& path, bool loop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (const std::optional<AlarmPcm> pcm = AlarmPcm::fromWav(bytes)) return options_.sink->playPcm(*pcm, loop);
    return options_.sink->playFile(path, loop);
}

void AlarmDevice::start(bool quiet, const QString&, const QString&)
{
    if (isMuted()) return;
    // A full alarm must be seen also where nothing can be heard.
    const auto raise = [this, quiet] {
        if (!quiet && options_.raiseWindow) options_.raiseWindow();
    };
    if (!options_.sink) {
        ringTimer_->stop();
        ++alerts_;
        if (options_.alertSound) options_.alertSound();
        ringTimer_->start(fallbackPeriodMillis);
        raise();
        return;
    }
    // The preview holds the same sink, so it has to let go before the alarm plays.
    stopPreview();
    // A stealth alarm never interrupts or restarts one that rings; a full one replaces a stealth one.
    if (isRinging() && quiet) return;
    // Clears the flags so that the full tone can start below, and cancels the stealth timer, which
    // would otherwise cut it off. When a full alarm repeats, the flags stay set, its sound runs on
    // and only the window is raised.
    if (isRinging() && stealthOn_) stopRinging();
    stealthOn_ = quiet;
    const std::optional<QString>& file = quiet ? quietPath_ : tonePath_;
    if (!fileOpen_ && !memoryOn_ && file && QFileInfo::exists(*file)) fileOpen_ = playFile(*file, true);
    if (!fileOpen_ && !memoryOn_) {
        const std::optional<AlarmPcm> pcm = AlarmPcm::fromWav(AlarmTones::wav(quiet ? quietToneId_ : toneId_));
        memoryOn_ = pcm && options_.sink->playPcm(*pcm, true);
        if (!memoryOn_) {
            // No sound output: nothing rings, the window still comes forward.
            stealthOn_ = false;
            raise();
            return;
        }
    }
    // Only a stealth alarm ends by itself; a full one rings until something calls stop().
    if (quiet) stopTimer_->start(stealthMillis);
    else raise();
}

void AlarmDevice::stopRinging()
{
    stopTimer_->stop();
    stealthOn_ = false;
    // Guarded by the flags because a preview may be using the sink, and that has its own stop.
    if ((fileOpen_ || memoryOn_) && options_.sink) options_.sink->stop();
    fileOpen_ = false;
    memoryOn_ = false;
}

void AlarmDevice::stop()
{
    stopRinging();
    ringTimer_->stop();
}

// Muting silences a ringing alarm at once; zero or a negative number of minutes lifts the mute.
void AlarmDevice::mute(int minutes)
{
    if (minutes > 0) {
        // Widened before multiplying, since 40,000 minutes are 2,400,000,000 ms, too many for a
        // 32-bit int.
        mutedUntil_ = clock_.nowMillis() + std::int64_t(minutes) * 60'000;
        stop();
    } else {
        mutedUntil_.reset();
    }
}

// No timer ends a mute: the stored time simply passes, and at that very millisecond the device is
// no longer muted.
bool AlarmDevice::isMuted() const { return mutedUntil_ && *mutedUntil_ > clock_.nowMillis(); }

std::optional<QDateTime> AlarmDevice::mutedUntil() const
{
    if (!isMuted()) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*mutedUntil_, Qt::UTC);
}

QCoro::Task<> AlarmDevice::preview(std::shared_ptr<ApiClient> client, QString toneId)
{
    const LifeGuard::Token alive = guard_.token();
    QCoro::Task<std::optional<QString>> caching = cached(client, AlarmTones::idOf(toJson(toneId)));
    const std::optional<QString> path = co_await std::move(caching);
    if (!*alive || !options_.sink) co_return;
    stopPreview();
    // An alarm may have begun during the wait, and it must not be replaced by a test tone.
    if (isRinging() || !path) co_return;
    previewOpen_ = playFile(*path, false);
    if (previewOpen_) {
        lastTestAt_ = clock_.nowMillis();
        previewTimer_->start(previewMillis);
    }
}

void AlarmDevice::stopPreview()
{
    previewTimer_->stop();
    // Touches the sink only for its own sound, so a ringing alarm survives the call from start().
    if (previewOpen_ && options_.sink) options_.sink->stop();
    previewOpen_ = false;
}

AlarmReadinessInfo AlarmDevice::readinessInfo() const
{
    AlarmReadinessInfo info;
    if (lastTestAt_) info.lastTestAt = QDateTime::fromMSecsSinceEpoch(*lastTestAt_, Qt::UTC);
    if (!options_.sink) {
        info.problem = QStringLiteral("No sound output: alarms ring with the system's alert sound");
        return info;
    }
    info.canPlay = options_.sink->available();
    info.volume = options_.sink->volume();
    if (!info.canPlay) info.problem = QStringLiteral("No sound output is connected");
    return info;
}
