/*
 * Adapts a Qt position source to single fixes and to a stream of fixes. The source is handed in or
 * created on first need, and use() connects it for the stream. current() adds temporary
 * connections to the same source, and streaming_ keeps the answers to such single requests out of
 * the stream while it is off. Both ways convert through pointOf(), which leaves altitude, speed,
 * course and accuracy unset when the platform's values are missing or unusable.
 */
#include "services/qt_device_sensors.h"

#include "services/signal_await.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QTimeZone>

#include <cmath>
#include <memory>

QtDeviceSensors::QtDeviceSensors(QGeoPositionInfoSource* source, QObject* parent) : DeviceSensors(parent)
{
    // Without a source sourceMade_ stays false, which is what lets source() create the default one
    // later.
    if (source) use(source);
}

QGeoPositionInfoSource* QtDeviceSensors::source()
{
    if (!sourceMade_) use(QGeoPositionInfoSource::createDefaultSource(nullptr));
    return source_;
}

void QtDeviceSensors::use(QGeoPositionInfoSource* source)
{
    // Set before the null check, so a platform without a default source is asked only once.
    sourceMade_ = true;
    source_ = source;
    if (!source_) return;
    // Ownership moves here: a source handed in is deleted together with this object.
    source_->setParent(this);
    source_->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    source_->setUpdateInterval(0);
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
        if (streaming_ && info.isValid()) Q_EMIT position(pointOf(info));
    });
    connect(source_, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
        // A timeout does not end the stream, since the source may still deliver fixes later.
        if (!streaming_ || error == QGeoPositionInfoSource::UpdateTimeoutError || error == QGeoPositionInfoSource::NoError)
            return;
        Q_EMIT positionError(error == QGeoPositionInfoSource::AccessError ? QStringLiteral("access denied")
                             : error == QGeoPositionInfoSource::ClosedError ? QStringLiteral("location switched off")
                                                                             : QStringLiteral("position source failed"));
    });
}

QtDeviceSensors::~QtDeviceSensors() = default;

QCoro::Task<std::optional<QString>> QtDeviceSensors::prepare()
{
    if (!source()) co_return QStringLiteral("No position on this device (no position source).");
    // Only location switched off or access refused counts as not ready; with other errors the
    // caller may go ahead.
    switch (source_->error()) {
    case QGeoPositionInfoSource::ClosedError:
        co_return QStringLiteral("Location is switched off on this device.");
    case QGeoPositionInfoSource::AccessError:
        co_return QStringLiteral("The app may not use the position. Allow it in the settings of the device.");
    default:
        // A source that never ran reports an unknown error until its first update.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<TrackPoint>> QtDeviceSensors::current()
{
    if (!source()) co_return std::nullopt;
    QPointer<QtDeviceSensors> self(this);
    // Shared with the handlers below, so both values live as long as either a handler or this
    // coroutine still holds them.
    auto answer = std::make_shared<std::optional<TrackPoint>>();
    auto done = std::make_shared<Latch>();
    QGeoPositionInfoSource* source = source_;
    const auto ok = connect(source, &QGeoPositionInfoSource::positionUpdated, this, [answer, done](const QGeoPositionInfo& info) {
        // The first signal ends the wait: a valid fix becomes the answer, while an invalid one or
        // an error leaves it empty. If the stream is running, one of its fixes can be the answer.
        if (done->isSet()) return;
        if (info.isValid()) *answer = pointOf(info);
        done->set();
    });
    const auto failed = connect(source, &QGeoPositionInfoSource::errorOccurred, this, [done] {
        if (!done->isSet()) done->set();
    });
    // Requested only after both handlers are connected, so an immediate answer is not lost. A
    // timeout arrives as an error and ends the wait too.
    source->requestUpdate(currentTimeoutMillis);
    co_await done->wait();
    if (!self) co_return std::nullopt;
    disconnect(ok);
    disconnect(failed);
    co_return *answer;
}

void QtDeviceSensors::startPositions()
{
    if (streaming_ || !source()) return;
    // Set before the start, because a fix delivered during startUpdates() would otherwise be
    // dropped.
    streaming_ = true;
    source_->startUpdates();
}

void QtDeviceSensors::stopPositions()
{
    if (!source_ || !streaming_) return;
    // Cleared first, so nothing emitted while the source stops is passed on.
    streaming_ = false;
    source_->stopUpdates();
}

// The desktop build has no wake lock of its own; Windows keeps the display on while the
// recorder's window is used.
QCoro::Task<> QtDeviceSensors::keepAwake(bool) { co_return; }

TrackPoint QtDeviceSensors::pointOf(const QGeoPositionInfo& info)
{
    TrackPoint fix;
    fix.time = info.timestamp().toUTC();
    const QGeoCoordinate c = info.coordinate();
    fix.lat = c.latitude();
    fix.lon = c.longitude();
    const double altitude = c.altitude();
    const double vAcc = info.hasAttribute(QGeoPositionInfo::VerticalAccuracy) ? info.attribute(QGeoPositionInfo::VerticalAccuracy) : 0;
    // A zero altitude without a usable accuracy is taken as not measured: 0 with accuracy 0 or
    // none stays unset, 0 with accuracy 5 is kept, and 120 is kept whatever its accuracy. A
    // position without altitude gives NaN, which the finite check drops.
    if (std::isfinite(altitude) && !(altitude == 0 && (vAcc == 0 || !std::isfinite(vAcc)))) fix.alt = altitude;
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed)) {
        const double speed = info.attribute(QGeoPositionInfo::GroundSpeed);
        // Zero passes, so a device standing still reports a speed of 0 and not a missing one.
        if (std::isfinite(speed) && speed >= 0) fix.speed = speed;
    }
    if (info.hasAttribute(QGeoPositionInfo::Direction)) {
        const double course = info.attribute(QGeoPositionInfo::Direction);
        if (std::isfinite(course) && course >= 0) fix.course = course;
    }
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        const double acc = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        if (std::isfinite(acc)) fix.acc = acc;
    }
    return fix;
}
