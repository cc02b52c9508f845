#pragma once

// Device sensors over Qt Positioning: the platform's default position source, or any source
// handed in (an NMEA log replayed through QNmeaPositionInfoSource).

#include "services/device_sensors.h"

#include <QPointer>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

class QtDeviceSensors final : public DeviceSensors {
    Q_OBJECT

public:
    // Without a source the platform's default one is made when first asked for (loading it
    // opens the platform's plugins); a missing one gives no positions.
    explicit QtDeviceSensors(QGeoPositionInfoSource* source = nullptr, QObject* parent = nullptr);
    ~QtDeviceSensors() override;

    QCoro::Task<std::optional<QString>> prepare() override;
    QCoro::Task<std::optional<TrackPoint>> current() override;
    void startPositions() override;
    void stopPositions() override;
    QCoro::Task<> keepAwake(bool on) override;

    // A platform position as a fix: altitude only when it or its accuracy is not zero, speed
    // and course only when not negative.
    static TrackPoint pointOf(const QGeoPositionInfo& info);

private:
    // The source, the default one made and connected on the first call; null when none.
    QGeoPositionInfoSource* source();
    void use(QGeoPositionInfoSource* source);

    QPointer<QGeoPositionInfoSource> source_;
    bool sourceMade_ = false;
    bool streaming_ = false;
};
