#pragma once

// Time as the services see it: the wall clock and single-shot timers come from one
// ServiceClock, so that tests drive every delay, period and time-out by hand.

#include <QObject>

#include <QCoroTask>

#include <cstdint>
#include <memory>

class ServiceTimer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Fires timeout() once after the delay; a running timer starts over.
    virtual void start(std::int64_t delayMillis) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

class ServiceClock {
public:
    virtual ~ServiceClock() = default;
    // UTC milliseconds since 1970.
    virtual std::int64_t nowMillis() const = 0;
    virtual std::unique_ptr<ServiceTimer> makeTimer() const = 0;

    // The real clock with QTimer.
    static const ServiceClock& system();
};

// Completes after the delay on the clock.
QCoro::Task<> sleepFor(const ServiceClock& clock, std::int64_t delayMillis);
