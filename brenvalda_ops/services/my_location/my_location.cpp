/*
 * Drives position fixes from a timer and copies them into the user's shared record. ensure() is
 * the one place that starts, replaces or stops the timer; watchers, sharing changes and store
 * changes all lead there. Each tick prepares the sensors if needed, asks for a fix, keeps it for
 * the views and, while sharing, writes it if it differs enough from the last one written. Whether
 * a share is on is read from the stored record, not from a local flag.
 */
#include "services/my_location/my_location.h"

#include "flight/live_location.h"
#include "services/app_services.h"
#include "services/device_sensors.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "services/service_clock.h"

#include <QHash>
#include <QPointer>

#include <cmath>

// The services own their one MyLocation as a child.
MyLocation& MyLocation::of(AppServices& services)
{
    if (auto* made = services.findChild<MyLocation*>(QString(), Qt::FindDirectChildrenOnly)) return *made;
    auto* recorder = qobject_cast<FlightRecorder*>(services.flightRecorder());
    Q_ASSERT(recorder);
    auto* made = new MyLocation(services.repo(), recorder->deviceSensors(), services.clock(), &services);
    // A share still valid from before the start resumes without any view watching.
    made->ensure();
    return *made;
}

MyLocation::MyLocation(Repo& store, DeviceSensors& sensors, const ServiceClock& clock, QObject* parent)
    : QObject(parent), store_(store), sensors_(sensors), clock_(clock)
{
    storeConnection_ = connect(&store_, &Repo::changed, this, &MyLocation::ensure);
}

MyLocation::~MyLocation()
{
    guard_.end();
    disconnect(storeConnection_);
}

QDateTime MyLocation::now() const { return QDateTime::fromMSecsSinceEpoch(clock_.nowMillis(), Qt::UTC); }

std::optional<QString> MyLocation::me() const { return store_.userId(); }

void MyLocation::watch()
{
    ++watchers_;
    ensure();
}

void MyLocation::unwatch()
{
    // The floor at zero keeps an extra unwatch() from cancelling a later watch().
    watchers_ = std::max(0, watchers_ - 1);
    ensure();
}

bool MyLocation::sharing() const
{
    const std::optional<QString> user = me();
    if (!user) return false;
    const std::optional<LiveLocation> record = LiveLocationLookups::liveLocation(store_, *user);
    // The record is checked against the current time on every call, so a share can run out without
    // stopSharing() being called.
    return record && record->onAt(now());
}

std::optional<QDateTime> MyLocation::sharingUntil() const
{
    if (!sharing()) return std::nullopt;
    // Both dereferences rely on sharing() having just found a user and a record.
    return LiveLocationLookups::liveLocation(store_, *me())->until();
}

bool MyLocation::engineOn() const
{
    const std::optional<QString> user = me();
    if (!user) return false;
    const QDateTime t = now();
    for (const FlightLog& log : LandingSiteLookups::flightLogs(store_, {.recordedBy = *user})) {
        const std::optional<QDateTime> on = log.time(FlightEvent::engineOn);
        // The age limit keeps a flight whose engineOff was never recorded from counting as running
        // forever: started 11 hours ago it counts, 12 hours ago it no longer does.
        if (on && !log.time(FlightEvent::engineOff) && on->msecsTo(t) < engineRunningMaxMillis) return true;
    }
    return false;
}

std::optional<TrackPoint> MyLocation::phoneFix() const
{
    // This device's own position is used then.
    if (lastFix_) return std::nullopt;
    const std::optional<QString> user = me();
    if (!user) return std::nullopt;
    const std::optional<LiveLocation> record = LiveLocationLookups::liveLocation(store_, *user);
    if (!record || !record->onAt(now())) return std::nullopt;
    const std::optional<GeoPoint> point = record->point();
    const std::optional<QDateTime> at = record->at();
    // The age runs from the time of the fix, not of the write: 90 s passes, 121 s does not.
    if (!point || !at || at->msecsTo(now()) > phoneFixMaxAgeMillis) return std::nullopt;
    TrackPoint fix;
    fix.time = *at;
    fix.lat = point->lat;
    fix.lon = point->lon;
    fix.acc = record->accuracy();
    return fix;
}

bool MyLocation::timerRunning() const { return timer_ && timer_->isActive(); }

void MyLocation::ensure()
{
    if (disposed()) return;
    const bool shared = sharing();
    const bool active = watchers_ > 0 || shared;
    // The fast period needs both a share and a running engine; a view that just watches gets the
    // slow one.
    const std::int64_t wanted = shared && engineOn() ? fastPeriodMillis : slowPeriodMillis;
    // Dropping the timer on a period change lets the next step make a new one, which also takes a
    // fix at once. If the period is unchanged, the timer is left alone, so frequent store changes
    // do not restart its countdown.
    if (active && timer_ && period_ != wanted) timer_.reset();
    if (active && !timer_) {
        period_ = wanted;
        startTimer();
        tick();
    }
    if (!active) timer_.reset();
}

void MyLocation::startTimer()
{
    timer_ = clock_.makeTimer();
    connect(timer_.get(), &ServiceTimer::timeout, this, [this] {
        if (timer_) timer_->start(period_); // periodic: the next one first, ticks are not serialised
        tick();
    });
    timer_->start(period_);
}

FieldChanges MyLocation::fixFields(const TrackPoint& fix)
{
    FieldChanges changes{{QStringLiteral("lat"), Json(fix.lat)}, {QStringLiteral("lon"), Json(fix.lon)}};
    if (fix.acc) changes.set(QStringLiteral("accuracy"), Json(*fix.acc));
    // This is the time of the fix itself, which phoneFix() uses to judge its age.
    changes.set(QStringLiteral("at"), FlightTime::isoUtcJson(fix.time));
    return changes;
}

QCoro::Task<> MyLocation::tick()
{
    const LifeGuard::Token alive = guard_.token();
    if (!prepared_) {
        // Set before the wait, so that a tick overlapping this one does not prepare the sensors a
        // second time.
        prepared_ = true;
        unusable_ = co_await sensors_.prepare();
        // The service may be destroyed or disposed of during a wait, so the token is checked
        // before members are touched again.
        if (!*alive) co_return;
    }
    if (unusable_) {
        Q_EMIT changed();
        co_return;
    }
    const std::optional<TrackPoint> fix = co_await sensors_.current();
    if (!*alive || !fix) co_return;
    lastFix_ = fix;
    Q_EMIT changed();
    const std::optional<QString> user = me();
    // Checked after the wait for the fix, so a position that arrives once sharing has stopped is
    // not written.
    if (!user || !sharing()) co_return;
    const bool fast = period_ == fastPeriodMillis;
    bool moved = !lastWritten_;
    if (lastWritten_) {
        const double d = distanceMetres(lastWritten_->point(), fix->point());
        // A distance that is not a number counts as not moved; the elapsed time can still cause a
        // write. At the slow period, 12 m after 40 s writes nothing, while at the fast one either
        // value is enough.
        moved = !std::isnan(d) && d >= (fast ? 8.0 : 30.0);
    }
    const QDateTime t = now();
    const bool due = !lastWriteAt_ || lastWriteAt_->msecsTo(t) >= (fast ? 15'000 : 120'000);
    if (!moved && !due) co_return;
    store_.patch(LiveLocation::recordType, LiveLocation::idOf(*user), fixFields(*fix));
    // Movement is measured from the last written position rather than the last fix, so small steps
    // add up: at the slow period, three of 10 m in one direction reach the 30 m limit.
    lastWritten_ = fix;
    lastWriteAt_ = t;
}

void MyLocation::startSharing()
{
    const std::optional<QString> user = me();
    if (!user) return;
    const QDateTime t = now();
    FieldChanges changes{{QStringLiteral("sharing"), Json(true)},
                         {QStringLiteral("since"), FlightTime::isoUtcJson(t)},
                         {QStringLiteral("until"), FlightTime::isoUtcJson(t.addMSecs(shareMillis))}};
    if (lastFix_)
        for (const auto& [key, value] : fixFields(*lastFix_)) changes.set(key, value);
    store_.patch(LiveLocation::recordType, LiveLocation::idOf(*user), changes);
    // Without a fix so far this stays empty, and the first one to arrive counts as moved and is
    // written at once.
    lastWritten_ = lastFix_;
    lastWriteAt_ = t;
    // A device whose position was off at the first look is asked again: a share must not
    // run without ever sending a position.
    if (unusable_) prepared_ = false;
    ensure();
}

void MyLocation::dispose()
{
    // From here on ensure() returns at once, so later watch() calls cannot bring the timer back;
    // ending the guard stops ticks that are still waiting.
    disposed_ = true;
    timer_.reset();
    disconnect(storeConnection_);
    guard_.end();
}

void MyLocation::stopSharing()
{
    const std::optional<QString> user = me();
    if (!user) return;
    // The position fields are set to null together with the flag, so the last place does not stay
    // in the record after sharing ends.
    store_.patch(LiveLocation::recordType, LiveLocation::idOf(*user),
                 {{QStringLiteral("sharing"), Json(false)},
                  {QStringLiteral("lat"), Json()},
                  {QStringLiteral("lon"), Json()},
                  {QStringLiteral("accuracy"), Json()},
                  {QStringLiteral("at"), Json()}});
    lastWritten_.reset();
    // The timer keeps running if a view still watches.
    ensure();
}
