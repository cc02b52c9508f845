#pragma once

// Where this device is: position fixes on a timer while a view watches or while the signed-in
// user shares their position, and, while sharing, the user's "liveLocation" record kept up to
// date (written when the device moved or enough time passed, not on every fix). Sharing lasts
// 12 hours; the timer runs every 5 s while sharing with the engine of one of the user's
// recorded flights running, every 20 s otherwise.

#include "flight/flight_log.h"
#include "model/field_changes.h"
#include "services/life_guard.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class AppServices;
class DeviceSensors;
class Repo;
class ServiceClock;
class ServiceTimer;

class MyLocation : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t fastPeriodMillis = 5'000;
    static constexpr std::int64_t slowPeriodMillis = 20'000;
    static constexpr std::int64_t shareMillis = 12LL * 3600 * 1000;
    static constexpr std::int64_t engineRunningMaxMillis = 12LL * 3600 * 1000;
    static constexpr std::int64_t phoneFixMaxAgeMillis = 120'000;

    // The service of these application services (over their store, clock and the flight
    // recorder's sensors); made on first use and owned by the services.
    static MyLocation& of(AppServices& services);

    MyLocation(Repo& store, DeviceSensors& sensors, const ServiceClock& clock, QObject* parent = nullptr);
    ~MyLocation() override;

    void watch();
    void unwatch();
    int watchers() const { return watchers_; }

    bool sharing() const;
    bool engineOn() const;
    // The end of the current share while sharing.
    std::optional<QDateTime> sharingUntil() const;
    void startSharing();
    void stopSharing();

    const std::optional<TrackPoint>& lastFix() const { return lastFix_; }
    // None while this device has its own fix; else the shared record's position (from another
    // device of the user) while it shares and is at most 120 s old.
    std::optional<TrackPoint> phoneFix() const;
    const std::optional<QString>& unusableReason() const { return unusable_; }

    bool timerRunning() const;
    std::int64_t periodMillis() const { return period_; }

    // Decides whether and how fast the timer runs; every store change runs it.
    void ensure();
    // Stops the timer and the listening to the store; the service does nothing afterwards.
    void dispose();
    bool disposed() const { return disposed_; }

Q_SIGNALS:
    // After every fix, and on every tick while positions cannot be had.
    void changed();

private:
    QCoro::Task<> tick();
    void startTimer();
    std::optional<QString> me() const;
    QDateTime now() const;
    static FieldChanges fixFields(const TrackPoint& fix);

    Repo& store_;
    DeviceSensors& sensors_;
    const ServiceClock& clock_;
    std::int64_t period_ = slowPeriodMillis;
    std::optional<TrackPoint> lastFix_;
    std::optional<QString> unusable_;
    int watchers_ = 0;
    std::unique_ptr<ServiceTimer> timer_;
    bool prepared_ = false;
    std::optional<TrackPoint> lastWritten_;
    std::optional<QDateTime> lastWriteAt_;
    QMetaObject::Connection storeConnection_;
    bool disposed_ = false;
    LifeGuard guard_;
};
