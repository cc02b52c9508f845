/*
 * Keeps one active flight log in the repo and fills it from sensor fixes, button presses and fleet
 * positions. checkWatch decides whether the sensors run; a fix then passes through onFix into the
 * stored track, the airborne detector and, on a detection, autoEvent. Buttons go through press,
 * whose times are marked manual so that automatic steps leave them alone. Methods share activeId,
 * sensorsOn and the detector's state, and mirror what must outlast a restart in repo meta for
 * load. Code that uses members after a wait first checks a guard token, since the recorder may be
 * gone by then.
 */
#include "services/flight_recorder.h"

#include "line/planned_links.h"

#include "duty/current_duty.h"
#include "duty/duty_start.h"
#include "flight/flight_fuel.h"
#include "flight/flight_merge.h"
#include "flight/flight_plausibility.h"
#include "flight/flight_source.h"
#include "flight/hoist.h"
#include "flight/leg_link.h"
#include "line/leg_auto.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/notification.h"
#include "model/sample_data.h"
#include "operations/ofp_flights.h"
#include "services/app_services.h"
#include "services/qt_device_sensors.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "util/dates.h"

#include <qcorotimer.h>

#include <cmath>

namespace {

const QString kLogType = FlightLog::recordType;
const QString kMetaActive = QStringLiteral("flight.active");
const QString kMetaAuto = QStringLiteral("flight.auto");
const QString kMetaAutoShow = QStringLiteral("flight.autoShow");
const QString kMetaLastHeli = QStringLiteral("flight.lastHeli");
const QString kMetaApuLog = QStringLiteral("flight.apuLog");
const QString kMetaApuSeen = QStringLiteral("flight.apuSeen");

// An absent text becomes JSON null.
Json recorderOptText(const std::optional<QString>& text) { return text ? toJson(*text) : Json(); }

// The distance in time whichever comes first, so a fix stamped slightly ahead of the clock counts
// like one slightly behind.
qint64 recorderAbsMs(const QDateTime& a, const QDateTime& b) { return std::llabs(a.msecsTo(b)); }

// Marks a time that was worked out from the gap between a landing and the next take-off, not
// measured.
JsonObject turnaroundSource()
{
    JsonObject source;
    source["m"] = "derived";
    source["from"] = "turnaround";
    return source;
}

} // namespace

// The terrain loader's source: the recorder's callback, every failure a failed fetch.
class FlightRecorder::TileSource final : public TerrainTileSource {
public:
    TileSource(FetchTerrainTile fetch, LifeGuard::Token alive) : fetch_(std::move(fetch)), alive_(std::move(alive)) {}

    // A QCoro task starts running when called, so dropping the returned task does not stop the
    // fetch.
    void fetch(int zoom, int column, int row, Done done) override { run(zoom, column, row, std::move(done)); }

private:
    QCoro::Task<> run(int zoom, int column, int row, Done done)
    {
        // The token is copied into the coroutine because this object may be destroyed during the
        // wait; after it, the code uses nothing but locals.
        const LifeGuard::Token alive = alive_;
        std::optional<QByteArray> bytes;
        try {
            if (fetch_) bytes = co_await fetch_(zoom, column, row);
        } catch (...) {
            bytes.reset();
        }
        // Once the recorder has ended, the loader behind done may be gone too, so the result is
        // dropped.
        if (*alive) done(bytes);
    }

    FetchTerrainTile fetch_;
    LifeGuard::Token alive_;
};

// Sensors, clock and device name left out of the options fall back to the Qt sensors, the system
// clock and the platform key.
FlightRecorder::FlightRecorder(Repo& repo, FetchPositions fetchPositions, FetchTerrainTile fetchTerrainTile, Options options)
    : repo_(repo), fetchPositions_(std::move(fetchPositions)), fetchTerrainTile_(std::move(fetchTerrainTile)),
      sensors_(options.sensors ? std::move(options.sensors) : std::make_unique<QtDeviceSensors>()),
      clock_(options.clock ? options.clock : &ServiceClock::system()),
      deviceName_(options.deviceName.isEmpty() ? AppServices::platformKey() : options.deviceName)
{
    // The unique_ptr owns the sensors; a Qt parent would delete them a second time.
    sensors_->setParent(nullptr);
    // The loader keeps using this source, so the source is made first.
    tileSource_ = std::make_unique<TileSource>(fetchTerrainTile_, guard_.token());
    terrainLoader_ = std::make_unique<TerrainLoader>(terrain_, *tileSource_, TerrainLoader::Clock([this] {
        return QDateTime::fromMSecsSinceEpoch(clock_->nowMillis(), Qt::UTC);
    }));
}

FlightRecorder::~FlightRecorder()
{
    // Ended before anything is torn down, so a coroutine that resumes later sees the dead token
    // and returns without touching members.
    guard_.end();
    disconnect(storeConnection_);
    fleetTimer_.reset();
    apuTimer_.reset();
    for (const QMetaObject::Connection& c : subscriptions_) disconnect(c);
    subscriptions_.clear();
    if (sensorsOn) {
        sensors_->stopPositions();
        sensors_->stopPressure();
        sensors_->stopAcceleration();
    }
}

// --- State -------------------------------------------------------------------------------

QDateTime FlightRecorder::now() const { return QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC); }

// Measures intervals on this device, such as the age of a fix or the gap between fleet checks;
// times written into records come from now(), which reads the repo's clock.
std::int64_t FlightRecorder::localMillis() const { return clock_->nowMillis(); }

std::optional<FlightLog> FlightRecorder::logOf(const std::optional<QString>& id) const
{
    if (!id) return std::nullopt;
    std::optional<FlightLog> log = LandingSiteLookups::flightLog(repo_, *id);
    // An id that leads to a record of another type counts as no flight.
    if (log && log->record().type != kLogType) return std::nullopt;
    return log;
}

std::optional<FlightLog> FlightRecorder::active() const { return logOf(activeId); }

// Needs both running sensors and an unfinished active log; a finished flight that is still shown
// as active does not count.
bool FlightRecorder::recording() const
{
    if (!sensorsOn) return false;
    const std::optional<FlightLog> log = active();
    return log && !log->finished();
}

// Reads the log noted in apuLogId, which is set by pressApu, not whatever flight is active.
std::optional<QDateTime> FlightRecorder::apuSince() const
{
    const std::optional<FlightLog> log = logOf(apuLogId);
    return log ? log->apuFrom() : std::nullopt;
}

bool FlightRecorder::fixFresh() const
{
    // Age is counted from when the fix arrived here, not from its own time stamp. The absolute
    // value makes a clock set back by an hour count as an hour's gap, not as a fresh fix.
    return lastFix && lastFixAt && std::llabs(localMillis() - *lastFixAt) < freshFixMillis;
}

void FlightRecorder::patchLog(const QString& id, const FieldChanges& changes)
{
    // Callers may end up with nothing to write, as autoEvent does when take-off and engine start
    // are both recorded already; no write is made then.
    if (!changes.empty()) repo_.patch(kLogType, id, changes);
}

void FlightRecorder::setActive(const std::optional<QString>& id)
{
    // The id is kept in meta as well, so load can pick the flight up again after a restart.
    activeId = id;
    if (id)
        repo_.setMeta(kMetaActive, *id);
    else
        repo_.removeMeta(kMetaActive);
    notify();
}

AirborneDetector& FlightRecorder::detector()
{
    // Made on first use and then kept, so its airborne state carries over from one fix to the
    // next. The callbacks hold this, which is sound because the recorder owns the detector.
    if (!detector_) {
        AirborneDetector::Options options;
        options.hoistOpen = [this] { return hoistOpen(); };
        options.terrainMetres = [this](double lat, double lon) { return terrain_.metresAt(lat, lon); };
        options.loadTerrain = [this](const TrackPoint& fix, const TrackPoint& ground) { loadTerrain(fix, ground); };
        detector_ = std::make_unique<AirborneDetector>(std::move(options));
    }
    return *detector_;
}

QList<Duty> FlightRecorder::openDuties() const
{
    const std::optional<QString>& user = repo_.userId();
    // Without a signed-in user whose person record is stored, there are no open duties, and so no
    // duty that could start the sensors.
    if (!user || !Lookups::person(repo_, *user)) return {};
    return CurrentDuty::openDuties(repo_, *user, now());
}

std::optional<Duty> FlightRecorder::currentDuty() const
{
    const std::optional<QString>& user = repo_.userId();
    if (!user) return std::nullopt;
    // Several duties may be open at once; this picks the one that the automatic steps work with.
    return DutyStart::preferred(repo_, *user, openDuties());
}

// --- Life cycle --------------------------------------------------------------------------

QCoro::Task<> FlightRecorder::load()
{
    const LifeGuard::Token alive = guard_.token();
    activeId = repo_.metaText(kMetaActive);

    // An APU log id still in meta means the program ended while the APU was running. The period is
    // closed at the last beat: with a beat at 10:42 and a restart at 12:00, apuTo becomes 10:42.
    // Without a readable beat the APU start is used, and failing that the present time.
    if (const std::optional<QString> apu = repo_.metaText(kMetaApuLog)) {
        if (const std::optional<FlightLog> log = logOf(*apu)) {
            std::optional<QDateTime> to;
            if (const std::optional<Json> seen = repo_.meta(kMetaApuSeen)) to = FlightTime::parse(*seen);
            if (!to) to = log->apuFrom();
            if (!to) to = now();
            patchLog(log->id(), {{"apuTo", FlightTime::isoUtcJson(*to)}});
        }
        // Removed even when the log no longer exists, so the next start does not look for it
        // again.
        repo_.removeMeta(kMetaApuLog);
    }

    // Automatic recording and showing the flight are on until the user has stored a choice.
    autoMode = repo_.metaBool(kMetaAuto).value_or(true);
    autoShowFlight = repo_.metaBool(kMetaAutoShow).value_or(true);
    lastHelicopterId = repo_.metaText(kMetaLastHeli);

    // A stored id without a matching log is forgotten; a finished log stays active but does not
    // start the sensors.
    const std::optional<FlightLog> log = active();
    if (!log) {
        activeId.reset();
    } else if (!log->finished()) {
        // The detector starts without history, so its state is rebuilt from the log: a take-off
        // without a landing means in the air. It must be set before fixes arrive.
        detector().setAirborne(log->recorded(FlightEvent::takeoff) && !log->recorded(FlightEvent::landing));
        co_await startSensors();
        if (!*alive) co_return;
    }

    // From here on a change in the store, such as a duty being opened or closed, can switch the
    // sensors.
    storeConnection_ = connect(&repo_, &Repo::changed, this, [this] { checkWatch(); });
    // Whether a duty wants the sensors reads every duty stored: at start-up the window's first
    // screen comes first, the check in the event loop's next pass.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!*alive) co_return;
    checkWatch();
    notify();
}

void FlightRecorder::checkWatch()
{
    // A store change raised while this runs would call in here again; the flag makes that inner
    // call return at once.
    if (watchBusy_) return;
    watchBusy_ = true;
    try {
        // The sensors are wanted by automatic mode during a duty, or by at least one open readout.
        const bool wanted = (autoMode && currentDuty()) || readouts > 0;
        // Sensors that are no longer wanted still stay on while a flight is recording, so the end
        // of a duty does not cut its track short.
        if (wanted && !sensorsOn)
            startSensors();
        else if (!wanted && sensorsOn && !recording())
            stopSensors();
    } catch (...) {
        // Without this reset an exception would leave the flag set and block later checks.
        watchBusy_ = false;
        throw;
    }
    watchBusy_ = false;
}

void FlightRecorder::readoutOn()
{
    ++readouts;
    checkWatch();
}

void FlightRecorder::readoutOff()
{
    // Held at zero, so one readoutOff too many does not swallow the next readoutOn: 0 stays 0,
    // then goes to 1.
    readouts = std::max(0, readouts - 1);
    checkWatch();
}

QCoro::Task<QString> FlightRecorder::start(std::optional<QString> helicopterId)
{
    const LifeGuard::Token alive = guard_.token();
    // A new flight ends a running APU period first, which writes apuTo into the earlier log.
    endApu();
    if (helicopterId) {
        lastHelicopterId = helicopterId;
        repo_.setMeta(kMetaLastHeli, *helicopterId);
    }
    const QString id = FlightLog::newId(newId());
    FieldChanges fields{{"recordedBy", recorderOptText(repo_.userId())},
                        {"helicopterId", recorderOptText(helicopterId)},
                        {"startedAt", FlightTime::isoUtcJson(now())},
                        {"device", toJson(deviceName_)}};
    // Looks at the helicopter's other logs; the new id is excluded so the flight cannot answer for
    // itself.
    if (startsFromApu(helicopterId, id)) fields.set("apuStart", Json(true));
    // The record is written before it becomes active, because setActive notifies listeners that
    // may read it at once.
    patchLog(id, fields);
    setActive(id);
    co_await startSensors();
    if (!*alive) co_return id;
    co_return id;
}

QCoro::Task<> FlightRecorder::resume(QString id)
{
    // Set active first, since active() below reads the log through activeId; a finished flight is
    // shown without starting the sensors.
    setActive(id);
    const std::optional<FlightLog> log = active();
    if (log && !log->finished()) co_await startSensors();
}

QCoro::Task<> FlightRecorder::close()
{
    const LifeGuard::Token alive = guard_.token();
    // The sensors stop before the flight is let go, so later fixes are not expected for it.
    // checkWatch at the end may start them again for a duty or a readout.
    co_await stopSensors();
    if (!*alive) co_return;
    setActive(std::nullopt);
    checkWatch();
}

QCoro::Task<> FlightRecorder::setAuto(bool on)
{
    autoMode = on;
    repo_.setMeta(kMetaAuto, on);
    // Switching off stops the sensors here unless a flight is recording or a readout is open.
    checkWatch();
    notify();
    co_return;
}

QCoro::Task<> FlightRecorder::setAutoShowFlight(bool on)
{
    autoShowFlight = on;
    repo_.setMeta(kMetaAutoShow, on);
    notify();
    co_return;
}

// --- Sensors and track -------------------------------------------------------------------

QCoro::Task<> FlightRecorder::startSensors()
{
    if (sensorsOn) co_return;
    const LifeGuard::Token alive = guard_.token();
    // Set before the first wait, so a second call made meanwhile returns at the top and does not
    // subscribe twice.
    sensorsOn = true;
    // Numbers this start. If start 1 is waiting in prepare while a stop raises the number to 2 and
    // a new start to 3, start 1 finds 3 on waking and returns, leaving the subscriptions to the
    // newer one.
    const std::uint64_t turn = ++sensorTurn_;
    notify();
    co_await sensors_->keepAwake(true);
    if (!*alive) co_return;
    std::optional<QString> error = co_await sensors_->prepare();
    if (!*alive || !sensorsOn || turn != sensorTurn_) co_return;
    locationError = error;

    // checkFleet normally runs on each fix handled in automatic mode. Without location there are
    // no fixes, so a timer drives it instead.
    if (locationError && autoMode && !fleetTimer_) startFleetTimer();
    if (!locationError) {
        // Asks for one position right away, so the display need not wait for the stream's first
        // fix.
        pollPosition();
        subscriptions_.push_back(connect(sensors_.get(), &DeviceSensors::position, this, [this](const TrackPoint& fix) { onFix(fix); }));
        subscriptions_.push_back(connect(sensors_.get(), &DeviceSensors::positionError, this, [this](const QString& text) {
            locationError = QStringLiteral("No position: ") + text;
            notify();
        }));
        sensors_->startPositions();
    }
    // Pressure and acceleration are started even when location is refused.
    subscriptions_.push_back(connect(sensors_.get(), &DeviceSensors::pressure, this, [this](double hPa) {
        const bool first = !lastPressure;
        lastPressure = hPa;
        if (first) noteSensor(QStringLiteral("Barometer"));
    }));
    sensors_->startPressure();
    subscriptions_.push_back(connect(sensors_.get(), &DeviceSensors::acceleration, this, [this](double g) {
        if (!accelerometerSeen_) {
            accelerometerSeen_ = true;
            noteSensor(QStringLiteral("Accelerometer"));
        }
        // Gathers the highest value since the last stored track row; record writes it out and
        // resets it.
        peakAcceleration_ = std::max(peakAcceleration_, g);
    }));
    sensors_->startAcceleration();
    notify();
}

QCoro::Task<> FlightRecorder::stopSensors()
{
    if (!sensorsOn) co_return;
    const LifeGuard::Token alive = guard_.token();
    sensorsOn = false;
    // Also makes a start that is still waiting in prepare give up.
    ++sensorTurn_;
    fleetTimer_.reset();
    // The connections are taken out before the wait. A start during the wait then fills its own
    // list, and the loop below cuts just the old ones.
    std::vector<QMetaObject::Connection> moved = std::move(subscriptions_);
    subscriptions_.clear();
    co_await sensors_->keepAwake(false);
    if (!*alive) co_return;
    notify();
    for (const QMetaObject::Connection& c : moved) disconnect(c);
    // A start may have come meanwhile; it owns the platform streams then.
    if (!sensorsOn) {
        sensors_->stopPositions();
        sensors_->stopPressure();
        sensors_->stopAcceleration();
    }
}

void FlightRecorder::onFix(const TrackPoint& fix)
{
    if (!lastFix) noteSensor(QStringLiteral("GPS"));
    // Kept for the display, for press and as the measure of freshness, whether or not a flight is
    // being recorded.
    lastFix = fix;
    lastFixAt = localMillis();
    locationError.reset();
    record(fix);
    if (autoMode) {
        // With no duty and no recording, the sensors run for a readout alone; the detector is not
        // fed, so no flight starts by itself.
        if (!currentDuty() && !recording()) {
            notify();
            return;
        }
        // The landing branch of autoEvent runs through without a wait, so placeLanding below can
        // already use this same fix if it is slow enough.
        if (std::optional<Detection> detection = detector().add(fix)) autoEvent(std::move(*detection));
        placeLanding(fix);
        // Called for each fix that gets this far; checkFleet itself limits how often it asks the
        // server.
        checkFleet();
    }
    notify();
}

QCoro::Task<> FlightRecorder::pollPosition()
{
    const LifeGuard::Token alive = guard_.token();
    const std::optional<TrackPoint> fix = co_await sensors_->current();
    // The sensors may have been stopped during the wait; a late fix is then dropped.
    if (*alive && fix && sensorsOn) onFix(*fix);
}

void FlightRecorder::pollIfQuiet()
{
    if (!sensorsOn || locationError) return;
    // A recent fix shows that the stream is alive. With no fix so far, or one older than the
    // limit, a single position is requested.
    if (lastFixAt && localMillis() - *lastFixAt <= quietFixMillis) return;
    pollPosition();
}

void FlightRecorder::record(const TrackPoint& fix, bool force)
{
    const std::optional<FlightLog> log = active();
    if (!log) return;
    // force comes from press: the fix at a pressed take-off or landing is stored even if the log
    // is finished or the last row is very recent.
    if (!force && log->finished()) return;
    if (!force && lastStored_) {
        const qint64 dt = lastStored_->time.msecsTo(fix.time);
        if (dt < minRowGapMillis) return;
        // Between the two gaps a row is kept if the aircraft has moved far enough; past the longer
        // gap it is kept even when standing still.
        if (dt < stillRowGapMillis && distanceMetres(lastStored_->point(), fix.point()) < minRowMoveMetres) return;
    }
    TrackPoint stored = fix;
    stored.pressure = lastPressure;
    // Left empty until an accelerometer has reported, so a missing sensor is not stored as a peak
    // of 0.
    stored.accelPeak = accelerometerSeen_ ? std::optional<double>(peakAcceleration_) : std::nullopt;
    // Reset on a stored row, not on a skipped fix: with peaks of 1.2 and 1.8 over two skipped
    // fixes, the next row still carries at least 1.8.
    peakAcceleration_ = 0;
    lastStored_ = stored;
    patchLog(log->id(), log->appendPoint(stored));
}

void FlightRecorder::noteSensor(const QString& name)
{
    const std::optional<FlightLog> log = active();
    if (!log) return;
    QStringList sensors = log->sensors();
    // A sensor name is listed once per log, so repeated calls write nothing.
    if (sensors.contains(name)) return;
    sensors << name;
    patchLog(log->id(), {{"sensors", toJson(sensors)}});
}

void FlightRecorder::loadTerrain(const TrackPoint& fix, const TrackPoint& ground)
{
    terrainLoader_->request(fix.lat, fix.lon, ground.lat, ground.lon);
}

// --- Automatic take-off and landing ------------------------------------------------------

FieldChanges FlightRecorder::siteFields(const TrackPoint& fix, FlightEvent event) const
{
    // Matches the fix against the stored landing sites and returns the result as fields of the
    // given event.
    return SiteMatch::at(fix, LandingSiteLookups::landingSites(repo_)).fields(event);
}

FieldChanges FlightRecorder::autoPlace(FlightEvent event, const TrackPoint& place, const QDateTime& time,
                                       const JsonObject& source) const
{
    FieldChanges fields;
    fields.set(FlightLog::sourceKey(event), Json(source));
    fields.set(FlightLog::timeKey(event), FlightTime::isoUtcJson(time));
    // This mark separates a detected time from a pressed or edited one; press and adjust replace
    // it with null.
    fields.set(FlightLog::autoKey(event), Json(true));
    fields.set(FlightLog::placeKey(event), place.toPlace());
    // The site fields are set last, so they win should a key occur twice.
    for (const auto& [key, value] : siteFields(place, event)) fields.set(key, value);
    return fields;
}

// Finds the moment at which one flight's engine time should end and the next begin, when the
// assumed times would overlap. It gives nothing when they do not.
std::optional<QDateTime> FlightRecorder::turnaround(const FlightLog& previous, const QDateTime& takeoff) const
{
    const std::optional<QDateTime> landing = previous.time(FlightEvent::landing);
    const std::optional<QDateTime> engineOff = previous.time(FlightEvent::engineOff);
    // An engine-off time set by hand stands and is not moved.
    if (!landing || !engineOff || !previous.isAuto(FlightEvent::engineOff)) return std::nullopt;
    // The next engine start is assumed 5 min before take-off. Landing 10:00, engine off 10:02 and
    // take-off 10:06 put that start at 10:01, before engine off, so both become 10:03, halfway
    // between landing and take-off. A take-off at 10:10 gives 10:05, which does not overlap.
    if (!(takeoff.addSecs(-300) < *engineOff)) return std::nullopt;
    return landing->addMSecs(landing->msecsTo(takeoff) / 2);
}

QCoro::Task<> FlightRecorder::autoEvent(Detection detection)
{
    const LifeGuard::Token alive = guard_.token();
    // Refers into the parameter, which lives in the coroutine frame and so stays valid across the
    // wait for start.
    const TrackPoint& point = detection.fix;
    if (detection.event == FlightEvent::takeoff) {
        std::optional<FlightLog> previous;
        std::optional<FlightLog> current = active();
        if (!current || current->finished()) {
            // The finished flight is remembered before start replaces it, because its engine-off
            // time may need moving.
            previous = current;
            std::optional<QString> helicopter;
            if (const std::optional<Duty> duty = currentDuty()) helicopter = duty->helicopterId();
            // Without a helicopter on the duty, the one used last is taken.
            if (!helicopter) helicopter = lastHelicopterId;
            co_await start(helicopter);
            if (!*alive) co_return;
            current = active();
            if (!current) co_return;
        }
        std::optional<QDateTime> halfway;
        if (previous) halfway = turnaround(*previous, point.time);
        if (halfway) {
            patchLog(previous->id(), {{FlightLog::timeKey(FlightEvent::engineOff), FlightTime::isoUtcJson(*halfway)},
                                      {FlightLog::sourceKey(FlightEvent::engineOff), Json(turnaroundSource())}});
        }
        FieldChanges fields;
        // Times already in the log are kept; a detection fills just what is missing.
        if (!current->recorded(FlightEvent::takeoff)) {
            // The take-off place is the detector's ground fix if it has one, since the detecting
            // fix may already be away from the pad. The time remains that of the detection.
            const std::optional<TrackPoint>& ground = detector().groundFix();
            fields = autoPlace(FlightEvent::takeoff, ground ? *ground : point, point.time, detection.source);
        }
        // A take-off at 10:10 gives an engine start of 10:05, unless the halfway time applies; the
        // source notes which of the two it was.
        if (!current->recorded(FlightEvent::engineOn)) {
            fields.set(FlightLog::timeKey(FlightEvent::engineOn),
                       FlightTime::isoUtcJson(halfway ? *halfway : point.time.addSecs(-300)));
            fields.set(FlightLog::autoKey(FlightEvent::engineOn), Json(true));
            fields.set(FlightLog::sourceKey(FlightEvent::engineOn),
                       Json(halfway ? turnaroundSource() : FlightSource::derivedFrom(FlightEvent::takeoff, -5)));
        }
        patchLog(current->id(), fields);
        ++autoEvents;
        notify();
        co_return;
    }

    const std::optional<FlightLog> current = active();
    // A landing counts only for an open flight that has a take-off.
    if (!current || current->finished() || !current->recorded(FlightEvent::takeoff)) co_return;
    FieldChanges fields;
    if (!current->recorded(FlightEvent::landing))
        fields = autoPlace(FlightEvent::landing, point, point.time, detection.source);
    if (!current->recorded(FlightEvent::engineOff)) {
        // A landing at 10:30 gives an engine-off time of 10:32, marked automatic so that a
        // following take-off may still move it.
        fields.set(FlightLog::timeKey(FlightEvent::engineOff), FlightTime::isoUtcJson(point.time.addSecs(120)));
        fields.set(FlightLog::autoKey(FlightEvent::engineOff), Json(true));
        fields.set(FlightLog::sourceKey(FlightEvent::engineOff), Json(FlightSource::derivedFrom(FlightEvent::landing, 2)));
    }
    // Written before the calls below, since they look the log up again by its id.
    patchLog(current->id(), fields);
    // The detecting fix may still be moving, so placeLanding replaces the place with that of the
    // first slow fix.
    landingPlacePending_ = true;
    checkPlausible(current->id());
    registerInOfp(current->id());
    checkWatch();
    ++autoEvents;
    notify();
}

void FlightRecorder::placeLanding(const TrackPoint& fix)
{
    if (!landingPlacePending_) return;
    // Waits until the speed is below 5 kt: 3 m/s is about 5.8 kt and waits, 2 m/s about 3.9 kt and
    // passes. A fix without a speed counts as standing still.
    if (fix.speed.value_or(0) * AirborneDetector::knotsPerMps >= 5) return;
    landingPlacePending_ = false;
    const std::optional<FlightLog> log = active();
    // A landing pressed or edited by hand in the meantime has lost its automatic mark and keeps
    // its place.
    if (!log || !log->isAuto(FlightEvent::landing)) return;
    FieldChanges fields{{FlightLog::placeKey(FlightEvent::landing), fix.toPlace()}};
    for (const auto& [key, value] : siteFields(fix, FlightEvent::landing)) fields.set(key, value);
    patchLog(log->id(), fields);
}

void FlightRecorder::checkPlausible(const QString& id)
{
    const std::optional<QString>& user = repo_.userId();
    if (!user) return;
    const std::optional<FlightLog> log = logOf(id);
    if (!log) return;
    const std::optional<ImpossibleFlight> impossible = FlightPlausibility::check(repo_, *log);
    if (!impossible) return;
    // One warning per flight and user is enough; an existing one for this log ends the check, so
    // calling it again after a corrected landing does not repeat it.
    for (const AppNotification& warning : NotificationLookups::warningsOf(repo_, *user))
        if (warning.kind() == NotificationKind::impossible && warning.recordId() == id) return;
    const std::optional<Person> me = Lookups::person(repo_, *user);
    NotificationContent content;
    content.userId = *user;
    content.kind = NotificationKind::impossible;
    content.title = impossible->title();
    content.body = impossible->body();
    content.link = QStringLiteral("flight");
    content.recordId = id;
    // The user is both sender and receiver of the warning.
    content.by = *user;
    content.byName = me ? me->fullName() : QString();
    repo_.patch(AppNotification::recordType, AppNotification::newIdFor(), AppNotification::fields(content, now()));
}

// Asked by the detector through its options: true while the duty's last hoist cycle is down, and
// around its recorded time.
bool FlightRecorder::hoistOpen() const
{
    const std::optional<Duty> duty = currentDuty();
    if (!duty) return false;
    const QList<HoistCycle> cycles = HoistCycles::of(*duty);
    if (cycles.isEmpty()) return false;
    const HoistCycle& last = cycles.back();
    // A cycle at 10:00:00 that is no longer down still counts until just before 10:03:00.
    return last.down || recorderAbsMs(last.at, now()) < 180'000;
}

QCoro::Task<> FlightRecorder::engineStartFromChecklist(std::optional<QString> helicopterId)
{
    const LifeGuard::Token alive = guard_.token();
    std::optional<FlightLog> log = active();
    if (!log || log->finished()) {
        co_await start(helicopterId);
        if (!*alive) co_return;
    }
    // Read again because start has made a new log. An engine start that is already recorded is
    // kept.
    log = active();
    if (log && !log->recorded(FlightEvent::engineOn)) co_await press(FlightEvent::engineOn);
}

QCoro::Task<> FlightRecorder::engineShutdownFromChecklist()
{
    const std::optional<FlightLog> log = active();
    // Without an open flight the checklist step does nothing, so an old engine-off time is not
    // overwritten.
    if (log && !log->finished()) co_await press(FlightEvent::engineOff);
}

// --- Buttons, APU mode and fuel ----------------------------------------------------------

QCoro::Task<> FlightRecorder::press(FlightEvent event)
{
    const LifeGuard::Token alive = guard_.token();
    const std::optional<FlightLog> log = active();
    if (!log) co_return;
    // The id is held for the whole method, because another flight may become active during the
    // waits below.
    const QString id = log->id();
    const QDateTime time = now();
    // Null for the automatic mark makes the time a manual one, which turnaround and placeLanding
    // then respect.
    patchLog(id, {{FlightLog::timeKey(event), FlightTime::isoUtcJson(time)},
                  {FlightLog::autoKey(event), Json()},
                  {FlightLog::sourceKey(event), Json(FlightSource::manual(QStringLiteral("button"), repo_.userId()))}});

    if (event == FlightEvent::engineOn) {
        // The start fuel is proposed once. A value already in the log stays, and the log itself is
        // excluded from the search.
        if (!log->record().number("fuelStart")) {
            const std::optional<StartFuelSource> start = FlightFuel::startSource(
                repo_, log->helicopterId().value_or(QString()), {.before = time, .exceptLogId = id, .now = time});
            if (start) patchLog(id, {{"fuelStart", Json(start->kg)}, {"fuelStartSource", toJson(start->text)}});
        }
        // The engine start ends a running APU period.
        endApu();
    }
    // Keeps the detector in step with the button; otherwise it would go on judging fixes from the
    // old state.
    if (event == FlightEvent::takeoff) detector().setAirborne(true);
    if (event == FlightEvent::landing) detector().setAirborne(false);

    if (event == FlightEvent::takeoff || event == FlightEvent::landing) {
        std::optional<TrackPoint> fix = lastFix;
        // A fix up to 20 s old is used as it is. An older one is replaced by a new request if the
        // sensors are on.
        if ((!fix || recorderAbsMs(fix->time, time) > 20'000) && sensorsOn) {
            fix = co_await sensors_->current();
            if (!*alive) co_return;
        }
        // With the sensors off, a fix 45 s old is still accepted, one 70 s old is not; the event
        // then keeps its time without a new place.
        if (fix && recorderAbsMs(fix->time, time) <= 60'000) {
            FieldChanges place{{FlightLog::placeKey(event), fix->toPlace()}};
            for (const auto& [key, value] : siteFields(*fix, event)) place.set(key, value);
            patchLog(id, place);
            record(*fix, true);
        }
    }
    // Runs after the place has been written, so the check sees the landing with its position.
    if (event == FlightEvent::landing) checkPlausible(id);
    if (event == FlightEvent::engineOn) registerInOfp(id);
    syncLeg(id);
    if (event == FlightEvent::engineOff) {
        registerInOfp(id);
        // Engine off stops the sensors whoever wanted them; checkWatch below turns them on again
        // for a duty in automatic mode or an open readout.
        co_await stopSensors();
        if (!*alive) co_return;
    }
    checkWatch();
    notify();
}

QCoro::Task<> FlightRecorder::pressApu()
{
    const LifeGuard::Token alive = guard_.token();
    const std::optional<FlightLog> log = active();
    if (!log) co_return;
    const QString id = log->id();
    // Marks the flight as ended on the APU; startsFromApu reads this mark for the helicopter's
    // next flight.
    patchLog(id, {{"apuShutdown", Json(true)}, {"apuFrom", FlightTime::isoUtcJson(now())}});
    co_await press(FlightEvent::engineOff);
    if (!*alive) co_return;
    // Kept in meta too, so that load can close the period if the program ends before endApu runs.
    apuLogId = id;
    repo_.setMeta(kMetaApuLog, id);
    apuBeat();
    apuTimer_ = clock_->makeTimer();
    connect(apuTimer_.get(), &ServiceTimer::timeout, this, [this] {
        apuBeat();
        // The timer is started anew after each beat, and only if it still exists, as endApu
        // deletes it.
        if (apuTimer_) apuTimer_->start(apuBeatMillis);
    });
    apuTimer_->start(apuBeatMillis);
    notify();
}

// The last beat is the best known end of the APU period after an unexpected stop.
void FlightRecorder::apuBeat() { repo_.setMeta(kMetaApuSeen, FlightTime::isoUtc(now())); }

// Closes the APU period at the present time. With clearOnly it just forgets the period and writes
// no end, which clear needs when the engine-off event itself is withdrawn.
void FlightRecorder::endApu(bool clearOnly)
{
    if (!apuLogId) return;
    const QString id = *apuLogId;
    // Cleared before the writes and the notification, so a call made in response finds nothing
    // left to end.
    apuLogId.reset();
    apuTimer_.reset();
    repo_.removeMeta(kMetaApuLog);
    if (!clearOnly && logOf(id)) patchLog(id, {{"apuTo", FlightTime::isoUtcJson(now())}});
    notify();
}

bool FlightRecorder::startsFromApu(const std::optional<QString>& helicopterId, const QString& except) const
{
    if (!helicopterId || helicopterId->isEmpty()) return false;
    // The first log other than the excluded one decides, so the answer depends on the order in
    // which flightLogs lists them.
    for (const FlightLog& log : LandingSiteLookups::flightLogs(repo_, {.helicopterId = *helicopterId}))
        if (log.id() != except) return log.apuShutdown();
    return false;
}

void FlightRecorder::adjust(FlightEvent event, int minutes, const std::optional<QString>& log)
{
    const std::optional<FlightLog> flight = log ? logOf(log) : active();
    if (!flight) return;
    const std::optional<QDateTime> time = flight->time(event);
    if (!time) return;
    // Negative minutes move the time earlier: 10:05 with -3 becomes 10:02. The result is marked as
    // a manual edit, so it is no longer treated as automatic.
    patchLog(flight->id(), {{FlightLog::timeKey(event), FlightTime::isoUtcJson(time->addSecs(60LL * minutes))},
                            {FlightLog::autoKey(event), Json()},
                            {FlightLog::sourceKey(event), Json(FlightSource::manual(QStringLiteral("edit"), repo_.userId()))}});
    syncLeg(flight->id());
}

void FlightRecorder::clear(FlightEvent event, const std::optional<QString>& log)
{
    const std::optional<FlightLog> flight = log ? logOf(log) : active();
    if (!flight) return;
    // Done before the fields are cleared; without an engine-off there is no APU period to go on
    // counting.
    if (event == FlightEvent::engineOff && apuLogId == flight->id()) endApu(true);
    patchLog(flight->id(), FlightLog::clearEvent(event));
    syncLeg(flight->id());
}

void FlightRecorder::setFuel(FlightEvent event, std::optional<double> kg, const std::optional<QString>& log)
{
    const std::optional<FlightLog> flight = log ? logOf(log) : active();
    if (!flight) return;
    // No value clears the entry, and a negative one is stored as 0.
    patchLog(flight->id(), {{FlightLog::fuelKey(event), kg ? Json(std::max(0.0, *kg)) : Json()}});
}

void FlightRecorder::adjustFuel(FlightEvent event, int kg, const std::optional<QString>& log)
{
    const std::optional<FlightLog> flight = log ? logOf(log) : active();
    if (!flight) return;
    // Starts from the amount FlightFuel gives for the event, or 0 if it gives none. A step of -20
    // on 450 stores 430; a step of -50 on 10 stores 0 through setFuel.
    const FuelByEvent fuel = FlightFuel::of(repo_, *flight, now());
    const auto at = fuel.find(event);
    const double current = at == fuel.end() ? 0 : static_cast<double>(at->second.kg);
    setFuel(event, current + kg, flight->id());
}

void FlightRecorder::chooseSite(FlightEvent event, const std::optional<QString>& siteId, const std::optional<QString>& log)
{
    const std::optional<FlightLog> flight = log ? logOf(log) : active();
    if (!flight) return;
    // The list of possible sites is dropped once one has been chosen.
    patchLog(flight->id(), {{FlightLog::siteKey(event), recorderOptText(siteId)}, {FlightLog::choicesKey(event), Json()}});
}

void FlightRecorder::setHelicopter(const QString& helicopterId)
{
    const std::optional<FlightLog> flight = active();
    if (!flight) return;
    // The APU start depends on the helicopter's earlier flight, so it is worked out again for the
    // new one and nulled when it does not apply.
    patchLog(flight->id(), {{"helicopterId", toJson(helicopterId)},
                            {"apuStart", startsFromApu(helicopterId, flight->id()) ? Json(true) : Json()}});
}

// --- Fleet -------------------------------------------------------------------------------

void FlightRecorder::startFleetTimer()
{
    // Drives checkFleet while no fixes come in; stopSensors deletes the timer.
    fleetTimer_ = clock_->makeTimer();
    connect(fleetTimer_.get(), &ServiceTimer::timeout, this, [this] {
        if (fleetTimer_) fleetTimer_->start(fleetPeriodMillis);
        checkFleet();
    });
    fleetTimer_->start(fleetPeriodMillis);
}

// Looks for a take-off in the fleet positions that this device's own sensors have missed, and
// feeds it to autoEvent like a detected one.
QCoro::Task<> FlightRecorder::checkFleet()
{
    const LifeGuard::Token alive = guard_.token();
    if (airborne() || !autoMode) co_return;
    const std::int64_t local = localMillis();
    if (lastFleetCheck_ && local - *lastFleetCheck_ < fleetGapMillis) co_return;
    // Noted before the fetch, so fixes arriving during the wait do not start another one.
    lastFleetCheck_ = local;

    std::optional<QString> helicopterId;
    if (const std::optional<Duty> duty = currentDuty()) helicopterId = duty->helicopterId();
    // The duty's helicopter comes first, then that of the active flight; with neither, there is
    // nothing to look up.
    if (!helicopterId)
        if (const std::optional<FlightLog> log = active()) helicopterId = log->helicopterId();
    const std::optional<Helicopter> helicopter = Lookups::helicopter(repo_, helicopterId);
    if (!helicopter || !fetchPositions_) co_return;
    const QString registration = helicopter->record().str("registration").value_or(QString());

    std::optional<FleetPositions> positions;
    try {
        positions = co_await fetchPositions_();
    } catch (...) {
        // A failed fetch is left to the next check.
        co_return;
    }
    if (!*alive || !positions) co_return;
    const AircraftFix* fix = positions->fixOf(registration);
    // Flying means a live position off the ground, at 40 kt or more and with an altitude. A
    // missing speed counts as 0 and fails here, which is why speed and altitude can be read
    // without a check below.
    if (!fix || !positions->isLive(registration) || fix->onGround || fix->speedKt.value_or(0) < 40 || !fix->altitudeFt)
        co_return;
    if (recorderAbsMs(fix->at, now()) > 180'000) co_return;
    // Asked again because a button or a fix may have reported the take-off during the fetch.
    if (airborne()) co_return;

    detector().setAirborne(true);
    Detection detection;
    detection.event = FlightEvent::takeoff;
    // The take-off is put 30 s before the position was seen: seen at 10:05:00, recorded as
    // 10:04:30.
    detection.fix.time = fix->at.addSecs(-30);
    detection.fix.lat = fix->lat;
    detection.fix.lon = fix->lon;
    // Feet to metres: 1000 ft become 304.8 m.
    detection.fix.alt = static_cast<double>(*fix->altitudeFt) / 3.28084;
    detection.source["m"] = "fleet";
    detection.source["kt"] = static_cast<std::int64_t>(std::llround(*fix->speedKt));
    detection.source["alt"] = *fix->altitudeFt;
    detection.source["seen"] = FlightTime::isoUtcJson(fix->at);
    co_await autoEvent(std::move(detection));
}

// --- OFP ---------------------------------------------------------------------------------

std::optional<QString> FlightRecorder::registerInOfp(const QString& id)
{
    const std::optional<FlightLog> log = logOf(id);
    // A flight the user has taken out of the OFP carries this mark and is not entered again by
    // later events.
    if (!log || log->noOfp()) return std::nullopt;
    const std::optional<Duty> duty = currentDuty();
    if (!duty) return std::nullopt;
    const std::optional<QString> legId = OfpFlights::registerRecording(repo_, *duty, *log, now());
    if (legId) notify();
    return legId;
}

std::optional<QString> FlightRecorder::addToOfpAgain(const QString& id)
{
    if (!logOf(id)) return std::nullopt;
    // The mark must go first, or registerInOfp would return at once.
    patchLog(id, {{"noOfp", Json()}});
    return registerInOfp(id);
}

void FlightRecorder::unregisterFromOfp(const QString& id)
{
    const std::optional<FlightLog> log = logOf(id);
    if (!log) return;
    const JsonObject& ofp = log->ofp();
    std::optional<QString> legId;
    if (const Json* leg = ofp.if_contains("leg"); leg && leg->is_string()) legId = toQString(leg->as_string());
    // The leg noted at registration comes first, the log's own leg id stands in for it.
    if (!legId) legId = log->legId();
    std::optional<QString> flightId;
    if (const Json* flight = ofp.if_contains("flight"); flight && flight->is_string()) flightId = toQString(flight->as_string());
    const Json* createdValue = ofp.if_contains("created");
    const bool created = createdValue && createdValue->is_bool() && createdValue->as_bool();

    const std::optional<Leg> leg = Lookups::leg(repo_, legId);
    // The leg is removed only if it points back to this log; a leg that belongs to another
    // recording stays.
    if (leg && !leg->isDeleted() && leg->record().str("flightLogId") == id) {
        repo_.remove(Leg::recordType, leg->id());
        // Checked after the leg is gone: the flight form goes too if registration created it and
        // it has no legs left.
        if (created && flightId && !flightId->isEmpty() && Lookups::legsOf(repo_, *flightId).isEmpty())
            repo_.remove(FormRecord::recordType, *flightId);
    }
    // Besides dropping the links, the mark stops the next engine event from entering the flight
    // again.
    patchLog(id, {{"noOfp", Json(true)}, {"legId", Json()}, {"ofp", Json()}});
    notify();
}

void FlightRecorder::syncLeg(const QString& id)
{
    const std::optional<FlightLog> log = logOf(id);
    if (!log) return;
    const std::optional<Leg> leg = Lookups::leg(repo_, log->legId());
    if (!leg || leg->isDeleted()) return;
    if (const std::optional<FieldChanges> patch = LegLink::syncPatch(repo_, *leg)) repo_.patch(Leg::recordType, leg->id(), *patch);
    // The leg is read again so that the night figures are worked out from the times just written.
    if (const std::optional<Leg> fresh = Lookups::leg(repo_, leg->id()))
        if (const std::optional<FieldChanges> night = LegAuto::nightPatch(repo_, *fresh))
            repo_.patch(Leg::recordType, leg->id(), *night);
}

// --- Sample flights ----------------------------------------------------------------------

QCoro::Task<QString> FlightRecorder::generateSampleFlight(std::optional<QString> helicopterId)
{
    const std::optional<Duty> duty = currentDuty();
    if (!helicopterId && duty) helicopterId = duty->helicopterId();
    std::optional<QString> baseId;
    if (duty) baseId = duty->record().str("baseId").value_or(QString());
    const std::optional<SamplePlan> plan = SampleFlights::plan(repo_, baseId, helicopterId, now());
    // With no plan to follow, a single flight with fixed times is made instead.
    if (!plan || plan->flights.empty()) co_return co_await generateBareFlight(helicopterId);

    endApu();
    if (helicopterId) {
        lastHelicopterId = helicopterId;
        repo_.setMeta(kMetaLastHeli, *helicopterId);
    }
    QStringList people;
    // Skips empty and repeated ids. The user is added first and so gets index 0 below, if there is
    // one.
    const auto addPerson = [&people](const std::optional<QString>& id) {
        if (id && !id->isEmpty() && !people.contains(*id)) people << *id;
    };
    addPerson(repo_.userId());
    if (duty) {
        for (const CrewSeat& seat : duty->crew()) addPerson(seat.slot.userId);
        for (const CrewSlot& other : duty->others()) addPerson(other.userId);
    }
    // At least one entry is needed, or the inner loop would write no recording at all.
    if (people.isEmpty()) people << repo_.userId().value_or(QString());

    QString last;
    for (std::size_t f = 0; f < plan->flights.size(); ++f) {
        for (int j = 0; j < people.size(); ++j) {
            const QString id = writeSampleRecording(plan->flights[f], *plan, helicopterId, people[j], j, f == 0);
            // Each person gets a recording of each flight, but only the first person's become
            // active and go into the OFP: 2 flights with 3 people make 6 recordings, of which 2
            // are offered for registration.
            if (j == 0) {
                setActive(id);
                registerInOfp(id);
                last = id;
            }
        }
    }
    setActive(last);
    notify();
    co_return last;
}

QString FlightRecorder::writeSampleRecording(const SampleFlight& flight, const SamplePlan& plan,
                                             const std::optional<QString>& helicopterId, const QString& person, int j, bool first)
{
    const QString id = FlightLog::newId(newId());
    FieldChanges fields = SampleFlights::recordingFields(flight, helicopterId, {.person = person, .number = j, .firstFlight = first},
                                                         LandingSiteLookups::landingSites(repo_));
    // The sample marks are set last and win over a recording field with the same key.
    for (const auto& [key, value] : SampleFlights::sampleMarks(flight, plan)) fields.set(key, value);
    patchLog(id, fields);
    return id;
}

QCoro::Task<QString> FlightRecorder::generateBareFlight(std::optional<QString> helicopterId)
{
    const LifeGuard::Token alive = guard_.token();
    const QString id = co_await start(helicopterId);
    if (!*alive) co_return id;

    // After the latest end of the helicopter's flights (the one just started has none yet).
    const std::optional<QDateTime> lastEnd = helicopterId ? SampleFlights::lastEnd(repo_, *helicopterId) : std::nullopt;
    // Without an earlier flight the base lies 46 min back, so the engine-off time at 38 min is 8
    // min ago.
    const QDateTime base = lastEnd ? lastEnd->addSecs(600) : now().addSecs(-2760);
    // Offsets count from the base. After an earlier flight that ended at 10:00, the base is 10:10,
    // take-off 10:16, landing 10:44 and engine off 10:48.
    const auto at = [&](int seconds) { return FlightTime::isoUtcJson(base.addSecs(seconds)); };
    // Replaces the start time that start has just written, so the log agrees with its engine
    // times.
    patchLog(id, {{"startedAt", at(0)},
                  {FlightLog::timeKey(FlightEvent::engineOn), at(0)},
                  {FlightLog::timeKey(FlightEvent::takeoff), at(360)},
                  {FlightLog::timeKey(FlightEvent::landing), at(2040)},
                  {FlightLog::timeKey(FlightEvent::engineOff), at(2280)},
                  {"note", toJson(SampleData::label(QStringLiteral("demo flight")))},
                  {FlightLog::fuelKey(FlightEvent::engineOn), Json(700)},
                  {FlightLog::fuelKey(FlightEvent::takeoff), Json(690)},
                  {FlightLog::fuelKey(FlightEvent::landing), Json(450)},
                  {FlightLog::fuelKey(FlightEvent::engineOff), Json(440)}});
    // Registered after the times and fuel are in, since the log is read again by its id.
    registerInOfp(id);
    notify();
    co_return id;
}
