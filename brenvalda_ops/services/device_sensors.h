#pragma once

// The device's position, barometer and accelerometer as the flight recorder reads them. The
// continuous readings are signals between start…() and stop…(); one object serves the
// recorder and the device position service of the map.

#include "flight/flight_log.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class DeviceSensors : public QObject {
    Q_OBJECT

public:
    static constexpr int currentTimeoutMillis = 8000;

    using QObject::QObject;

    // Nullopt when positions can be read, else the reason for the user.
    virtual QCoro::Task<std::optional<QString>> prepare() = 0;
    // One position at the best accuracy within 8 s; nullopt on any failure.
    virtual QCoro::Task<std::optional<TrackPoint>> current() = 0;
    // Every platform position at the best accuracy, none filtered out.
    virtual void startPositions() = 0;
    virtual void stopPositions() = 0;
    // The desktop has neither sensor: the defaults deliver nothing.
    virtual void startPressure() {}
    virtual void stopPressure() {}
    virtual void startAcceleration() {}
    virtual void stopAcceleration() {}
    // Screen wake lock; failures are the implementation's to swallow.
    virtual QCoro::Task<> keepAwake(bool on) = 0;

Q_SIGNALS:
    void position(const TrackPoint& fix);
    void positionError(const QString& text);
    void pressure(double hPa);
    void acceleration(double g);
};
