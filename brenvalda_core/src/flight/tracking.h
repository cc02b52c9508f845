#pragma once

// Take-off and landing from the stream of GPS fixes of the device on board.

#include "flight/flight_log.h"

#include <deque>
#include <functional>
#include <optional>

// What the detector found: the fix whose time is the event time, the event, and the source map
// the recorder stores as "src." + event key.
struct Detection
{
    TrackPoint fix;
    FlightEvent event = FlightEvent::takeoff;
    JsonObject source;
};

class AirborneDetector
{
public:
    struct Options
    {
        // True while the hoist is in use: a hover then is no landing.
        std::function<bool()> hoistOpen = {};
        // Terrain height in metres under a position, nullopt when its tile is not at hand.
        std::function<std::optional<double>(double lat, double lon)> terrainMetres = {};
        // Asks for the terrain tiles under two positions; returns at once.
        std::function<void(const TrackPoint&, const TrackPoint&)> loadTerrain = {};
    };

    static constexpr qint64 windowMs = 240'000;
    static constexpr qint64 climbSpanMs = 45'000;
    static constexpr qint64 landingStopMs = 60'000;
    static constexpr qint64 fallbackLeadMs = 30'000;
    static constexpr double feetPerMetre = 1 / 0.3048;
    static constexpr double knotsPerMps = 1.943844;
    static constexpr int missesBeforePlainHeight = 5;

    AirborneDetector();
    explicit AirborneDetector(Options options);

    // Feeds one fix; a fix without altitude changes nothing.
    std::optional<Detection> add(const TrackPoint& fix);

    bool airborne() const { return airborne_; }
    // Set by the recorder on button presses and live tracking; the window is kept.
    void setAirborne(bool airborne) { airborne_ = airborne; }

    // The last fix taken on the ground: the place of a take-off.
    const std::optional<TrackPoint>& groundFix() const { return groundFix_; }
    std::optional<double> groundAltitude() const { return groundAlt_; }
    // Whether the last lift-off search found no fix near the ground.
    bool fellBack() const { return fellBack_; }
    int terrainMisses() const { return terrainMisses_; }
    std::size_t windowSize() const { return window_.size(); }

private:
    std::optional<Detection> whileAirborne(const TrackPoint& fix, double knots,
                                           std::optional<double> heightFt);
    std::optional<Detection> onGround(const TrackPoint& fix, double knots,
                                      std::optional<double> heightFt);
    std::optional<double> gateHeight(const TrackPoint& fix);
    std::optional<double> windowHeight(const TrackPoint& fix) const;
    std::optional<double> terrainCorrected(const TrackPoint& fix, double terrain,
                                           double groundTerrain) const;
    std::optional<double> plainHeight(const TrackPoint& fix) const;
    TrackPoint liftOff(const TrackPoint& trigger);
    double climb(const TrackPoint& fix) const;
    bool climbing(const TrackPoint& fix) const;
    void resetRun();

    Options options_;
    bool airborne_ = false;
    std::deque<TrackPoint> window_;
    std::optional<double> groundAlt_;
    std::optional<TrackPoint> groundFix_;
    std::optional<TrackPoint> slowSince_;
    std::optional<TrackPoint> lowFix_;
    int terrainMisses_ = 0;
    bool fellBack_ = false;
};
