#pragma once

// Replaying one recorded flight on the map: the longest track of the flight's merge group
// runs at a multiple of real time in 200 ms ticks, the flown part drawn over the whole track,
// the flight's events as markers and the same as features for the 3D view.

#include "flight/flight_log.h"
#include "ui/map/map_features.h"
#include "ui/widgets/map_layers.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class RecordLookup;
class ServiceClock;
class ServiceTimer;

struct ReplayEvent {
    FlightEvent event;
    QDateTime at;
    GeoPoint place;
};

class FlightTrackReplay : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t tickMillis = 200;

    FlightTrackReplay(std::optional<FlightLog> log, std::vector<TrackPoint> track, const ServiceClock& clock,
                      QObject* parent = nullptr);
    ~FlightTrackReplay() override;

    // The replay of a recorded flight: its own events over the longest track among the
    // recordings merged with it (the first of equally long ones); empty for an unknown id.
    static std::unique_ptr<FlightTrackReplay> of(const RecordLookup& lookup, const QString& flightId,
                                                 const ServiceClock& clock);

    const std::optional<FlightLog>& log() const { return log_; }
    const std::vector<TrackPoint>& track() const { return track_; }
    int speed() const { return speed_; }
    qsizetype index() const { return index_; }
    bool playing() const;
    const TrackPoint* current() const;
    QList<GeoPoint> line() const;
    // The events with a recorded time and a place, in event order.
    QList<ReplayEvent> events() const;
    // The line, then the events' places.
    QList<GeoPoint> bounds() const;

    void seek(qsizetype index);
    void toggle();
    void setSpeed(int speed);
    // The fix whose time lies nearest the event's (the first of equally near ones).
    std::optional<qsizetype> nearestTo(const QDateTime& time) const;
    // One tick of the timer.
    void step();

    // The bar's figures: local hh:mm:ss, feet, knots; "--" when missing.
    static QString timeText(const TrackPoint& fix);
    static QString altitudeText(const TrackPoint& fix);
    static QString speedText(const TrackPoint& fix);

Q_SIGNALS:
    void changed();

private:
    void schedule();

    std::optional<FlightLog> log_;
    std::vector<TrackPoint> track_;
    const ServiceClock& clock_;
    std::unique_ptr<ServiceTimer> timer_;
    bool playing_ = false;
    int speed_ = 30;
    qsizetype index_ = 0;
};

// The track halo, the whole track and the flown part; then the event markers and the arrow of
// the current fix. An event marker's options open its point menu over the context (none
// without a context), with "Replay from here" while there is a track.
QList<MapLayer> flightTrackLayers(QWidget* context, FlightTrackReplay& replay);

// The 3D view's share of the replay: the track, the flown part, the events and the current fix.
QList<MapFeature> replayFeatures(const FlightTrackReplay& replay);

