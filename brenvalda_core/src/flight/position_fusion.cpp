/*
 * Reads the fleet tracking answer into fixes and writes it back, and merges position samples of
 * one aircraft into a single point. Registrations are compared in normalised form when the answer
 * is read and again in fixOf and isLive, so the spelling a caller uses does not matter. fuse runs
 * in a fixed order: pick samples by time, shift them to the newest sample's time, drop outliers,
 * then average by accuracy. The shift has to come before the outlier test, or a moving aircraft's
 * older samples would look wrong merely for being old.
 */
#include "flight/position_fusion.h"

#include "model/json_members.h"
#include "model/procedures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 oldestSampleMs = 45'000;
constexpr qint64 newestSampleMs = 5'000;
constexpr double metresPerSecondPerKnot = 0.514444;
constexpr double minMovingKt = 5;
constexpr double defaultAccuracy = 60;
constexpr double minGateMetres = 150;

// Sorts its own copy, because fuse needs its distances to stay in sample order. Needs at least one
// value; an even count gives the mean of the middle two, so 1, 2, 4, 9 gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double weightingAccuracy(const PositionSample& sample)
{
    // A missing, zero, negative or NaN accuracy counts as 60 m. The clamp then bounds the weight:
    // a claimed 1 m counts as 3 m, so one sample cannot swamp the rest, and the divisor in fuse is
    // never zero.
    const double accuracy = sample.accuracy && *sample.accuracy > 0 ? *sample.accuracy : defaultAccuracy;
    return std::clamp(accuracy, 3.0, 5000.0);
}

} // namespace

QString AircraftFix::normReg(const QString& registration)
{
    QString norm;
    for (QChar c : registration.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) norm += c;
    return norm;
}

std::optional<AircraftFix> AircraftFix::fromJson(const Json& value)
{
    const JsonObject* object = value.if_object();
    if (!object) return std::nullopt;
    const auto registration = JsonMembers::string(*object, "registration");
    const auto lat = JsonMembers::real(*object, "lat");
    const auto lon = JsonMembers::real(*object, "lon");
    const auto at = FlightTime::parse(JsonMembers::member(*object, "at"));
    // Registration, position and time are required; a fix that lacks one of the other members is
    // still accepted.
    if (!registration || !lat || !lon || !at) return std::nullopt;

    AircraftFix fix;
    fix.registration = *registration;
    fix.lat = *lat;
    fix.lon = *lon;
    fix.at = *at;
    fix.hex = JsonMembers::string(*object, "hex");
    fix.callsign = JsonMembers::string(*object, "callsign");
    // Infinity and NaN must be ruled out before the cast, which is undefined for them. The
    // fraction is cut toward zero: 1250.9 becomes 1250.
    if (const auto altitude = JsonMembers::real(*object, "altitudeFt"); altitude && std::isfinite(*altitude))
        fix.altitudeFt = static_cast<qint64>(std::trunc(*altitude));
    fix.onGround = JsonMembers::flag(*object, "onGround");
    fix.trackDeg = JsonMembers::real(*object, "trackDeg");
    fix.speedKt = JsonMembers::real(*object, "speedKt");
    fix.source = JsonMembers::stringOr(*object, "source");
    return fix;
}

Json AircraftFix::toJson() const
{
    JsonObject object;
    object["registration"] = ::toJson(registration);
    object["lat"] = lat;
    object["lon"] = lon;
    object["at"] = FlightTime::isoUtcJson(at);
    if (hex) object["hex"] = ::toJson(*hex);
    // An empty callsign is left out like an absent one, so it reads back as absent.
    if (callsign && !callsign->isEmpty()) object["callsign"] = ::toJson(*callsign);
    if (altitudeFt) object["altitudeFt"] = *altitudeFt;
    if (onGround) object["onGround"] = true;
    if (trackDeg) object["trackDeg"] = *trackDeg;
    if (speedKt) object["speedKt"] = *speedKt;
    object["source"] = ::toJson(source);
    return object;
}

FleetPositions FleetPositions::fromJson(const Json& value)
{
    FleetPositions positions;
    const JsonObject* object = value.if_object();
    if (!object) return positions;

    for (const Json& entry : JsonMembers::list(*object, "fixes")) {
        auto fix = AircraftFix::fromJson(entry);
        // One unreadable entry is skipped without losing the others.
        if (!fix) continue;
        const QString norm = AircraftFix::normReg(fix->registration);
        auto same = std::find_if(positions.fixes_.begin(), positions.fixes_.end(), [&](const AircraftFix& f) {
            return AircraftFix::normReg(f.registration) == norm;
        });
        // A later fix of the same aircraft replaces the earlier one in its place.
        if (same != positions.fixes_.end())
            *same = std::move(*fix);
        else
            positions.fixes_.push_back(std::move(*fix));
    }
    for (const QString& registration : JsonMembers::strings(*object, "live")) {
        const QString norm = AircraftFix::normReg(registration);
        if (!positions.live_.contains(norm)) positions.live_.append(norm);
    }
    positions.polledAt = FlightTime::parse(JsonMembers::member(*object, "polledAt"));
    positions.source = JsonMembers::stringOr(*object, "source");
    positions.attribution = JsonMembers::stringOr(*object, "attribution");
    positions.error = JsonMembers::string(*object, "error");
    const Json* enabled = object->if_contains("enabled");
    // Only an explicit boolean false switches this off; a missing key, null or a text leaves it
    // on.
    positions.enabled = !(enabled && enabled->is_bool() && !enabled->get_bool());
    return positions;
}

Json FleetPositions::toJson() const
{
    JsonObject object;
    object["enabled"] = enabled;
    object["source"] = ::toJson(source);
    object["attribution"] = ::toJson(attribution);
    if (polledAt) object["polledAt"] = FlightTime::isoUtcJson(*polledAt);
    if (error) object["error"] = ::toJson(*error);
    object["live"] = ::toJson(live_);
    JsonArray fixes;
    for (const AircraftFix& fix : fixes_) fixes.push_back(fix.toJson());
    object["fixes"] = std::move(fixes);
    return object;
}

// The pointer leads into fixes_, so it must not outlive this object or an assignment to it. Null
// when the aircraft has no fix.
const AircraftFix* FleetPositions::fixOf(const QString& registration) const
{
    const QString norm = AircraftFix::normReg(registration);
    for (const AircraftFix& fix : fixes_)
        if (AircraftFix::normReg(fix.registration) == norm) return &fix;
    return nullptr;
}

bool FleetPositions::isLive(const QString& registration) const
{
    return live_.contains(AircraftFix::normReg(registration));
}

namespace PositionFusion {

std::optional<FusedPosition> fuse(const std::vector<PositionSample>& samples, const QDateTime& time,
                                  std::optional<double> speedKt, std::optional<double> trackDeg)
{
    std::vector<const PositionSample*> kept;
    for (const PositionSample& sample : samples) {
        // Negative for samples older than `time`: one 30 s old gives -30000 and stays, one 46 s
        // old gives -46000 and goes. Samples up to 5 s ahead are accepted too.
        const qint64 ahead = time.msecsTo(sample.at);
        if (ahead >= -oldestSampleMs && ahead <= newestSampleMs) kept.push_back(&sample);
    }
    if (kept.empty()) return std::nullopt;

    QDateTime latest = kept.front()->at;
    // As the maximum over the kept samples, this makes each dt below zero or more, so points only
    // move forward. It also becomes the time of the result, which can differ from `time`.
    for (const PositionSample* sample : kept) latest = std::max(latest, sample->at);

    const bool moving = speedKt && trackDeg && *speedKt >= minMovingKt;
    std::vector<GeoPoint> moved;
    std::vector<double> accuracy;
    for (const PositionSample* sample : kept) {
        const double dt = static_cast<double>(sample->at.msecsTo(latest)) / 1000.0;
        // At 100 kt a sample 10 s older than the newest moves about 514 m along the track. Gaps of
        // up to half a second are left alone.
        moved.push_back(moving && dt > 0.5
                            ? destinationPoint(sample->point, *trackDeg, *speedKt * metresPerSecondPerKnot * dt)
                            : sample->point);
        accuracy.push_back(weightingAccuracy(*sample));
    }

    std::vector<bool> use(kept.size(), true);
    if (kept.size() >= 3) {
        std::vector<double> lats, lons;
        for (const GeoPoint& p : moved) {
            lats.push_back(p.lat);
            lons.push_back(p.lon);
        }
        // Medians instead of means, so one stray sample cannot drag the reference: latitudes
        // 45.000, 45.001 and 47.000 give 45.001.
        const GeoPoint reference{median(lats), median(lons)};
        std::vector<double> distances;
        for (const GeoPoint& p : moved) distances.push_back(distanceMetres(p, reference));
        // 1.4826 scales a median deviation to a standard deviation for normally distributed
        // errors, so this is a three sigma gate. A median distance of 20 m gives 89 m and is
        // raised to 150 m; 50 m gives 222 m. Each sample's own accuracy is added on top, which
        // gives coarse samples more slack.
        const double limit = std::max(minGateMetres, 3 * 1.4826 * median(distances));
        bool any = false;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            use[i] = distances[i] <= accuracy[i] + limit;
            any = any || use[i];
        }
        // Something has to remain, or the division at the end would be 0 by 0.
        if (!any) use.assign(kept.size(), true);
    } else if (kept.size() == 2) {
        // Two samples have no majority, so they conflict only beyond both accuracies plus 150 m:
        // with 10 m and 60 m, beyond 220 m. The coarser one is dropped, and the second when both
        // are equal.
        if (distanceMetres(moved[0], moved[1]) > accuracy[0] + minGateMetres + accuracy[1]) {
            const std::size_t worse = accuracy[1] < accuracy[0] ? 0 : 1;
            use[worse] = false;
        }
    }

    FusedPosition fused;
    fused.at = latest;
    double weights = 0, lat = 0, lon = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!use[i]) continue;
        // Inverse square weights: a 5 m sample counts four times as much as a 10 m one.
        const double weight = 1.0 / (accuracy[i] * accuracy[i]);
        weights += weight;
        lat += moved[i].lat * weight;
        lon += moved[i].lon * weight;
        // Reports the sample as it was given, not its shifted point.
        fused.used.push_back(*kept[i]);
    }
    fused.point = {lat / weights, lon / weights};
    return fused;
}

} // namespace PositionFusion
