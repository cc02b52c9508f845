#pragma once

// The one flight recording service of the running program: keeps at most one recording
// ("flightLog" record) active, reads the device sensors into its track, finds take-off and
// landing, stamps engine, block and flight times with their source, runs the APU mode,
// checks the fleet's live positions and registers each flight as a leg of the duty's OFP.
// Every change goes through the store's patch. All work runs on the UI thread.

#include "flight/flight_log.h"
#include "flight/position_fusion.h"
#include "flight/sample_flights.h"
#include "flight/terrain_height.h"
#include "flight/tracking.h"
#include "model/duty.h"
#include "services/device_sensors.h"
#include "services/life_guard.h"

#include <QByteArray>
#include <QObject>
#include <QSet>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Repo;
class ServiceClock;
class ServiceTimer;

struct FlightRecorderOptions {
    // The platform's position source when not given.
    std::unique_ptr<DeviceSensors> sensors = nullptr;
    // Local intervals and timers; the system clock when not given.
    const ServiceClock* clock = nullptr;
    // What "device" says; the platform's name when empty.
    QString deviceName = {};
};

class FlightRecorder : public QObject {
    Q_OBJECT

public:
    // The fleet's live positions; nullopt without a signed-in server client. May throw.
    using FetchPositions = std::function<QCoro::Task<std::optional<FleetPositions>>()>;
    // The PNG of one terrain tile; nullopt when there is none. May throw.
    using FetchTerrainTile = std::function<QCoro::Task<std::optional<QByteArray>>(int zoom, int column, int row)>;

    using Options = FlightRecorderOptions;

    static constexpr std::int64_t fleetPeriodMillis = 60'000;
    static constexpr std::int64_t fleetGapMillis = 55'000;
    static constexpr std::int64_t apuBeatMillis = 60'000;
    static constexpr std::int64_t freshFixMillis = 20'000;
    static constexpr std::int64_t quietFixMillis = 8'000;
    static constexpr std::int64_t minRowGapMillis = 4'000;
    static constexpr std::int64_t stillRowGapMillis = 30'000;
    static constexpr double minRowMoveMetres = 25;

    FlightRecorder(Repo& repo, FetchPositions fetchPositions, FetchTerrainTile fetchTerrainTile, Options options = {});
    ~FlightRecorder() override;

    QCoro::Task<> load();

    std::optional<FlightLog> active() const;
    bool recording() const;
    bool watching() const { return sensorsOn && !recording(); }
    bool airborne() const { return detector_ && detector_->airborne(); }
    std::optional<QDateTime> apuSince() const;
    bool fixFresh() const;
    QDateTime now() const;
    QList<Duty> openDuties() const;
    std::optional<Duty> currentDuty() const;

    void readoutOn();
    void readoutOff();
    void pollIfQuiet();

    QCoro::Task<QString> start(std::optional<QString> helicopterId);
    QCoro::Task<> resume(QString id);
    QCoro::Task<> close();
    QCoro::Task<> setAuto(bool on);
    QCoro::Task<> setAutoShowFlight(bool on);

    QCoro::Task<> press(FlightEvent event);
    QCoro::Task<> pressApu();
    void adjust(FlightEvent event, int minutes, const std::optional<QString>& log = std::nullopt);
    void clear(FlightEvent event, const std::optional<QString>& log = std::nullopt);
    void setFuel(FlightEvent event, std::optional<double> kg, const std::optional<QString>& log = std::nullopt);
    void adjustFuel(FlightEvent event, int kg, const std::optional<QString>& log = std::nullopt);
    void chooseSite(FlightEvent event, const std::optional<QString>& siteId, const std::optional<QString>& log = std::nullopt);
    void setHelicopter(const QString& helicopterId);

    std::optional<QString> registerInOfp(const QString& id);
    std::optional<QString> addToOfpAgain(const QString& id);
    void unregisterFromOfp(const QString& id);

    QCoro::Task<> engineStartFromChecklist(std::optional<QString> helicopterId);
    QCoro::Task<> engineShutdownFromChecklist();

    QCoro::Task<QString> generateSampleFlight(std::optional<QString> helicopterId);

    DeviceSensors& deviceSensors() const { return *sensors_; }
    const TerrainTiles& terrain() const { return terrain_; }
    // A terrain tile the detector asked for is on its way.
    bool loadingTerrain() const { return terrainLoader_ && terrainLoader_->fetchingAny(); }

    // Read by the screens; written only by the recorder.
    bool autoMode = true;
    std::optional<QString> apuLogId;
    std::optional<QString> lastHelicopterId;
    std::optional<QString> activeId;
    std::optional<TrackPoint> lastFix;
    std::optional<std::int64_t> lastFixAt; // local clock
    std::optional<double> lastPressure;
    std::optional<QString> locationError;
    bool sensorsOn = false;
    int readouts = 0;
    int autoEvents = 0;
    bool autoShowFlight = true;

    // Brings the leg the recording is registered in up to date with it.
    void syncLeg(const QString& id);

Q_SIGNALS:
    void changed();

private:
    class TileSource;

    void notify() { Q_EMIT changed(); }
    std::int64_t localMillis() const;
    std::optional<FlightLog> logOf(const std::optional<QString>& id) const;
    void patchLog(const QString& id, const FieldChanges& changes);
    void setActive(const std::optional<QString>& id);
    void checkWatch();
    AirborneDetector& detector();

    // Sensors and track.
    QCoro::Task<> startSensors();
    QCoro::Task<> stopSensors();
    void onFix(const TrackPoint& fix);
    QCoro::Task<> pollPosition();
    void record(const TrackPoint& fix, bool force = false);
    void noteSensor(const QString& name);
    void loadTerrain(const TrackPoint& fix, const TrackPoint& ground);

    // Automatic events.
    QCoro::Task<> autoEvent(Detection detection);
    FieldChanges autoPlace(FlightEvent event, const TrackPoint& place, const QDateTime& time, const JsonObject& source) const;
    std::optional<QDateTime> turnaround(const FlightLog& previous, const QDateTime& takeoff) const;
    void placeLanding(const TrackPoint& fix);
    void checkPlausible(const QString& id);
    bool hoistOpen() const;
    FieldChanges siteFields(const TrackPoint& fix, FlightEvent event) const;

    // Buttons and APU mode.
    bool startsFromApu(const std::optional<QString>& helicopterId, const QString& except) const;
    void endApu(bool clearOnly = false);
    void apuBeat();

    // Fleet.
    QCoro::Task<> checkFleet();
    void startFleetTimer();

    // OFP.

    QCoro::Task<QString> generateBareFlight(std::optional<QString> helicopterId);
    QString writeSampleRecording(const SampleFlight& flight, const SamplePlan& plan,
                                 const std::optional<QString>& helicopterId, const QString& person, int j, bool first);

    Repo& repo_;
    FetchPositions fetchPositions_;
    FetchTerrainTile fetchTerrainTile_;
    std::unique_ptr<DeviceSensors> sensors_;
    const ServiceClock* clock_;
    QString deviceName_;

    TerrainTiles terrain_;
    std::unique_ptr<TileSource> tileSource_;
    std::unique_ptr<TerrainLoader> terrainLoader_;
    std::unique_ptr<AirborneDetector> detector_;
    std::unique_ptr<ServiceTimer> fleetTimer_;
    std::optional<std::int64_t> lastFleetCheck_;
    std::unique_ptr<ServiceTimer> apuTimer_;
    double peakAcceleration_ = 0;
    bool accelerometerSeen_ = false;
    std::optional<TrackPoint> lastStored_;
    std::vector<QMetaObject::Connection> subscriptions_;
    // Each start and stop of the sensors counts up, so a start that waited on the platform
    // knows whether it is still the latest.
    std::uint64_t sensorTurn_ = 0;
    bool watchBusy_ = false;
    bool landingPlacePending_ = false;
    QMetaObject::Connection storeConnection_;
    LifeGuard guard_;
};
