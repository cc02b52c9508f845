#pragma once

// Makes an alarm heard and seen on this device: loops the alarm tone until told to stop,
// brings the main window to the front, keeps the company's tones in a local cache, plays a
// short preview of a tone and holds the mute time. The sound goes to an AlarmAudioSink (Qt
// Multimedia in the program, a recording fake in tests); without a sink the device rings with
// the platform's alert sound every 1200 ms.

#include "services/life_guard.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class ServiceClock;
class ServiceTimer;

// The samples of a PCM WAV file (16-bit little-endian only).
struct AlarmPcm {
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples;

    // nullopt for anything but an uncompressed 16-bit WAV.
    static std::optional<AlarmPcm> fromWav(const QByteArray& wav);
    bool operator==(const AlarmPcm&) const = default;
};

class AlarmAudioSink {
public:
    virtual ~AlarmAudioSink() = default;
    // Whether the platform has an output to play on.
    virtual bool available() const = 0;
    // The level the alarm plays at, 0 to 1; nullopt when unknown.
    virtual std::optional<float> volume() const = 0;
    // Plays the samples (again and again while loop); false when the output refuses them.
    virtual bool playPcm(const AlarmPcm& pcm, bool loop) = 0;
    // A sound file that is not a plain WAV (MP3, OGG, M4A).
    virtual bool playFile(const QString& path, bool loop) = 0;
    virtual void stop() = 0;
};

// Qt Multimedia: samples through QAudioSink, other files through QMediaPlayer.
std::shared_ptr<AlarmAudioSink> makeQtAlarmSink();

// Whether the device can ring, in plain terms, for screens that show it.
struct AlarmReadinessInfo {
    bool canPlay = false;
    std::optional<float> volume;
    // When a tone last played as a test (a preview).
    std::optional<QDateTime> lastTestAt;
    // Why it cannot play; empty when it can.
    QString problem;
};

struct AlarmDeviceOptions {
    // None: the fallback rings with alertSound.
    std::shared_ptr<AlarmAudioSink> sink{};
    // Brings the main window to the front and asks for attention.
    std::function<void()> raiseWindow{};
    // The platform's alert sound (the fallback).
    std::function<void()> alertSound{};
    // The system clock when null.
    const ServiceClock* clock = nullptr;
    // "alarm_tones" under the application-support directory when empty.
    QString cacheDir{};
};

class AlarmDevice : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t stealthMillis = 12'000;
    static constexpr std::int64_t previewMillis = 8'000;
    static constexpr std::int64_t fallbackPeriodMillis = 1'200;

    explicit AlarmDevice(AlarmDeviceOptions options = {}, QObject* parent = nullptr);
    ~AlarmDevice() override;

    // Nothing to prepare here; completes at once.
    QCoro::Task<> prepare();
    // Caches both tones and rings with them from then on.
    QCoro::Task<> useTone(std::shared_ptr<ApiClient> client, QString toneId, QString quietToneId);
    // quiet: every ringing alarm is a stealth alarm. Title and body are not shown here.
    void start(bool quiet, const QString& body, const QString& title);
    void stop();
    // minutes > 0: silent until then (and stops at once); else the mute ends.
    void mute(int minutes);
    bool isMuted() const;
    std::optional<QDateTime> mutedUntil() const;
    QCoro::Task<> preview(std::shared_ptr<ApiClient> client, QString toneId);
    void stopPreview();
    // Nothing to tell the platform here.
    void answered(const QString&) {}
    // Alarms acknowledged outside the application: none here.
    QStringList takeAcks() { return {}; }
    // The platform's own readiness checks: none here.
    QMap<QString, bool> readiness() const { return {}; }
    // No platform handler answers; nothing happens.
    void fix(const QString&) {}
    AlarmReadinessInfo readinessInfo() const;

    // The cached file of the tone; nullopt when none can be had.
    QCoro::Task<std::optional<QString>> cached(std::shared_ptr<ApiClient> client, QString toneId);
    QString cacheDir() const;

    bool isRinging() const { return fileOpen_ || memoryOn_; }
    bool isStealth() const { return stealthOn_; }
    bool isPreviewing() const { return previewOpen_; }
    // The fallback's alert sounds so far.
    int alertsSounded() const { return alerts_; }
    const QString& toneId() const { return toneId_; }
    const QString& quietToneId() const { return quietToneId_; }

    // A tone id, version or extension may go into a file name.
    static bool safeNamePart(const QString& part);

private:
    bool playFile(const QString& path, bool loop);
    void stopRinging();

    AlarmDeviceOptions options_;
    const ServiceClock& clock_;
    std::unique_ptr<ServiceTimer> stopTimer_;
    std::unique_ptr<ServiceTimer> previewTimer_;
    std::unique_ptr<ServiceTimer> ringTimer_;
    QString toneId_ = QStringLiteral("tone1");
    std::optional<QString> tonePath_;
    QString quietToneId_ = QStringLiteral("tone4");
    std::optional<QString> quietPath_;
    bool stealthOn_ = false;
    bool fileOpen_ = false;
    bool memoryOn_ = false;
    bool previewOpen_ = false;
    std::optional<std::int64_t> mutedUntil_;
    std::optional<std::int64_t> lastTestAt_;
    int alerts_ = 0;
    LifeGuard guard_;
};
