#pragma once

// The platform audio of voice messages: a recorder that writes one recording into a file and a
// player of one file with position, duration, playing and end events. Qt Multimedia serves both
// where the machine has an audio input or output; where it has none, a small stand-in of our
// own takes its place: a test tone source that records a 440 Hz tone for as long as the
// recording lasts (PCM WAV), and a silent player that reads the length of such a file and moves
// its position with the clock.

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class Repo;
class ServiceClock;
class ServiceTimer;

// Thrown with the failure's text.
class VoiceAudioError : public std::runtime_error {
public:
    explicit VoiceAudioError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// AAC-LC, 48 000 bit/s, 22 050 samples per second, mono.
struct VoiceSettings {
    int bitRate = 48'000;
    int sampleRate = 22'050;
    int channels = 1;
};

class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;
    // Whether the device may record at all (an audio input exists and may be used).
    virtual bool mayRecord() = 0;
    virtual QCoro::Task<> start(QString path, VoiceSettings settings) = 0;
    // Completes with the path once the file is complete.
    virtual QCoro::Task<QString> stop() = 0;
    // The content type of the files it writes.
    virtual QString contentType() const = 0;
};

class VoicePlayback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void play(const QString& path) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

Q_SIGNALS:
    void positionChanged(qint64 millis);
    void durationChanged(qint64 millis);
    void playingChanged(bool playing);
    void finished();
    void failed(const QString& text);
};

namespace VoiceAudio {

using RecorderFactory = std::function<std::unique_ptr<VoiceRecorder>()>;
using PlaybackFactory = std::function<std::unique_ptr<VoicePlayback>()>;

// The recorder and player of the store's program: Qt Multimedia when the machine has the
// device, else the stand-ins on the given clock (the system's when none is). Tests may replace
// them; an empty function restores the default.
void setClock(const Repo& store, const ServiceClock* clock);
const ServiceClock& clock(const Repo& store);
void setRecorderFactory(const Repo& store, RecorderFactory factory);
void setPlaybackFactory(const Repo& store, PlaybackFactory factory);
std::unique_ptr<VoiceRecorder> makeRecorder(const Repo& store);
std::unique_ptr<VoicePlayback> makePlayback(const Repo& store);

bool hasAudioInput();
bool hasAudioOutput();

// The stand-ins.
std::unique_ptr<VoiceRecorder> toneRecorder(const ServiceClock& clock);
std::unique_ptr<VoicePlayback> silentPlayback(const ServiceClock& clock);

// A mono 16-bit PCM WAV of a tone of that length; its length back (nullopt for anything else).
QByteArray toneWav(qint64 millis, int sampleRate = 22'050, double hertz = 440.0);
std::optional<qint64> wavMillis(const QByteArray& bytes);

} // namespace VoiceAudio
