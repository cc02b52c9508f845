/*
 * Decides from successive GPS fixes when the aircraft took off or landed, and dates each event
 * back to the fix where it really began. Each fix with an altitude enters a four-minute window and
 * then goes to the check for the current state, on ground or airborne. The ground check keeps the
 * reference altitude and fix fresh, and both feed the height tests that gate a take-off. A
 * detection flips the state and empties the window, so fixes must arrive in time order and one
 * event's fixes do not count towards the next.
 */
#include "flight/tracking.h"

#include <algorithm>
#include <cmath>

namespace {

// Serves three tests: how near the ground a fix must be to become the ground reference or the
// landing fix, and how much climb counts as climbing.
constexpr double groundBandFt = 150;
constexpr double slowGroundKt = 15;
constexpr double slowAirKt = 3;
constexpr double takeoffGateFt = 200;
constexpr double liftOffBandFt = 50;

Json whole(double value) { return static_cast<std::int64_t>(std::llround(value)); }

} // namespace

AirborneDetector::AirborneDetector() = default;

AirborneDetector::AirborneDetector(Options options) : options_(std::move(options)) {}

std::optional<Detection> AirborneDetector::add(const TrackPoint& fix)
{
    // The window therefore holds only fixes with an altitude, which climbing and climb read
    // without a check.
    if (!fix.alt) return std::nullopt;

    window_.push_back(fix);
    while (window_.front().time.msecsTo(fix.time) > windowMs) window_.pop_front();

    // A fix without speed counts as 0 knots, which is slow in both states.
    const double knots = fix.speed.value_or(0) * knotsPerMps;
    const std::optional<double> heightFt = plainHeight(fix);
    return airborne_ ? whileAirborne(fix, knots, heightFt) : onGround(fix, knots, heightFt);
}

void AirborneDetector::resetRun()
{
    slowSince_.reset();
    lowFix_.reset();
}

std::optional<Detection> AirborneDetector::whileAirborne(const TrackPoint& fix, double knots,
                                                         std::optional<double> heightFt)
{
    // One fix at 3 knots or more, or an open hoist, ends the run, so the 60 seconds of standing
    // still must be unbroken.
    if (knots >= slowAirKt || (options_.hoistOpen && options_.hoistOpen())) {
        resetRun();
        return std::nullopt;
    }
    if (!slowSince_) slowSince_ = fix;
    // The first slow fix may still be high in a hover, so the first one near the ground is kept
    // apart and preferred as the landing fix. An unknown height counts as near.
    if (!lowFix_ && (!heightFt || *heightFt < groundBandFt)) lowFix_ = fix;

    const qint64 stoppedMs = slowSince_->time.msecsTo(fix.time);
    if (stoppedMs < landingStopMs) return std::nullopt;

    // Slow and low from 10:00:00 until a fix at 10:01:00 gives a landing at 10:00:00, with
    // "stopped" 60 and "seen" 10:01:00.
    Detection detection;
    detection.event = FlightEvent::landing;
    detection.fix = lowFix_ ? *lowFix_ : *slowSince_;
    detection.source["m"] = "gps";
    detection.source["kt"] = whole(knots);
    if (heightFt) detection.source["ft"] = whole(*heightFt);
    detection.source["stopped"] = stoppedMs / 1000;
    detection.source["seen"] = FlightTime::isoUtcJson(fix.time);

    airborne_ = false;
    resetRun();
    window_.clear();
    // Heights now count from the landing site. After landing 500 ft above the old reference,
    // onGround would otherwise see 500 ft and never accept a new ground fix.
    if (detection.fix.alt) groundAlt_ = detection.fix.alt;
    return detection;
}

std::optional<Detection> AirborneDetector::onGround(const TrackPoint& fix, double knots,
                                                    std::optional<double> heightFt)
{
    // The height was measured against the previous reference, so the reference follows slow
    // altitude drift but not a jump of 150 ft or more.
    if (knots < slowGroundKt && (!heightFt || *heightFt < groundBandFt)) {
        groundAlt_ = fix.alt;
        groundFix_ = fix;
    }
    if (knots < slowGroundKt || !climbing(fix)) {
        terrainMisses_ = 0;
        return std::nullopt;
    }
    const std::optional<double> gate = gateHeight(fix);
    if (!gate || *gate < takeoffGateFt) return std::nullopt;

    Detection detection;
    detection.event = FlightEvent::takeoff;
    // The search needs the window and sets fellBack_, so it has to run before the window is
    // cleared and before "fb" is written.
    detection.fix = liftOff(fix);
    detection.source["m"] = "gps";
    detection.source["kt"] = whole(knots);
    detection.source["ft"] = whole(*gate);
    detection.source["climb"] = whole(climb(fix));
    detection.source["seen"] = FlightTime::isoUtcJson(fix.time);
    if (fellBack_) detection.source["fb"] = true;

    airborne_ = true;
    terrainMisses_ = 0;
    slowSince_.reset();
    window_.clear();
    return detection;
}

bool AirborneDetector::climbing(const TrackPoint& fix) const
{
    return std::any_of(window_.begin(), window_.end(), [&](const TrackPoint& earlier) {
        return earlier.time.msecsTo(fix.time) <= climbSpanMs
            && (*fix.alt - *earlier.alt) * feetPerMetre >= groundBandFt;
    });
}

double AirborneDetector::climb(const TrackPoint& fix) const
{
    double best = 0;
    for (const TrackPoint& earlier : window_)
        if (earlier.time.msecsTo(fix.time) <= climbSpanMs)
            best = std::max(best, (*fix.alt - *earlier.alt) * feetPerMetre);
    return best;
}

std::optional<double> AirborneDetector::plainHeight(const TrackPoint& fix) const
{
    if (!groundAlt_ || !fix.alt) return std::nullopt;
    return (*fix.alt - *groundAlt_) * feetPerMetre;
}

// Takes the rise of the ground from the rise of the aircraft: 100 m higher over terrain 40 m
// higher leaves 60 m, about 197 ft, still below the take-off gate. Only differences are used, so a
// constant offset between GPS and tile altitudes cancels out.
std::optional<double> AirborneDetector::terrainCorrected(const TrackPoint& fix, double terrain,
                                                         double groundTerrain) const
{
    if (!fix.alt || !groundFix_->alt) return std::nullopt;
    return ((*fix.alt - *groundFix_->alt) - (terrain - groundTerrain)) * feetPerMetre;
}

std::optional<double> AirborneDetector::gateHeight(const TrackPoint& fix)
{
    if (!options_.terrainMetres || !groundFix_) return plainHeight(fix);

    const auto terrain = options_.terrainMetres(fix.lat, fix.lon);
    const auto groundTerrain = options_.terrainMetres(groundFix_->lat, groundFix_->lon);
    if (terrain && groundTerrain) return terrainCorrected(fix, *terrain, *groundTerrain);

    if (options_.loadTerrain) options_.loadTerrain(fix, *groundFix_);
    // Four tries without terrain give no height and the fifth uses the plain one; onGround
    // restarts the count when the aircraft is slow or no longer climbing.
    ++terrainMisses_;
    // Without tiles for a while the plain altitude gain decides, so a take-off is never held
    // back for long.
    return terrainMisses_ >= missesBeforePlainHeight ? plainHeight(fix) : std::nullopt;
}

// Same height as gateHeight, but it neither asks for tiles nor counts misses, so the search back
// through the window leaves the take-off gate's state alone.
std::optional<double> AirborneDetector::windowHeight(const TrackPoint& fix) const
{
    if (options_.terrainMetres && groundFix_) {
        const auto terrain = options_.terrainMetres(fix.lat, fix.lon);
        const auto groundTerrain = options_.terrainMetres(groundFix_->lat, groundFix_->lon);
        if (terrain && groundTerrain) return terrainCorrected(fix, *terrain, *groundTerrain);
    }
    return plainHeight(fix);
}

// Walks back from the trigger to the latest fix at most 50 ft up. If there is none, the trigger's
// position is returned with a time 30 seconds earlier.
TrackPoint AirborneDetector::liftOff(const TrackPoint& trigger)
{
    // The newest window fix is the trigger itself.
    for (auto it = std::next(window_.rbegin()); it != window_.rend(); ++it) {
        const auto height = windowHeight(*it);
        if (height && *height <= liftOffBandFt) {
            fellBack_ = false;
            return *it;
        }
    }
    fellBack_ = true;
    TrackPoint copy = trigger;
    copy.time = trigger.time.addMSecs(-fallbackLeadMs);
    return copy;
}
