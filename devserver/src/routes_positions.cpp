// GET /api/positions: the fleet's live positions, here fed from the recordings the devices
// synchronise (the last track row of each helicopter's running recording).

#include "http_routes.h"
#include "server.h"
#include "server_routes.h"
#include "store_lookup.h"

#include "flight/flight_log.h"
#include "flight/position_fusion.h"
#include "model/lookups.h"

#include <cmath>

namespace DevServer {

namespace {

// Builds the fleet's positions afresh on each request from the unfinished recordings in the store.
// Each helicopter gives at most one fix, converted to feet and knots; helicopters without a fix or
// a registration are left out. A fix within this span of the server's clock also puts its
// registration on the live list, while older ones are still sent as fixes.
constexpr qint64 kLiveForMs = 180'000;

// The newest fix of the helicopter's running recording, if any.
std::optional<AircraftFix> positionsFixOf(const RecordLookup& lookup, const Helicopter& helicopter)
{
    for (const FlightLog& log : LandingSiteLookups::flightLogs(lookup, {.helicopterId = helicopter.id()})) {
        if (log.finished()) continue;
        const std::vector<TrackPoint> track = log.track();
        // A recording that has no points yet doesn't end the search; the next unfinished one is
        // tried.
        if (track.empty()) continue;
        const TrackPoint& last = track.back();
        AircraftFix fix;
        fix.registration = helicopter.record().str("registration").value_or(QString());
        fix.lat = last.lat;
        fix.lon = last.lon;
        fix.at = last.time;
        // Metres to feet: 1000 m becomes 3281 ft. Without an altitude the field stays unset.
        if (last.alt) fix.altitudeFt = std::llround(*last.alt / 0.3048);
        // Metres per second to knots with one decimal: 50 becomes 97.2.
        if (last.speed) fix.speedKt = JsonNumber::rounded(*last.speed * 1.943844, 1);
        fix.trackDeg = last.course;
        // On the ground before a take-off is recorded and again once a landing is.
        fix.onGround = !log.recorded(FlightEvent::takeoff) || log.recorded(FlightEvent::landing);
        fix.source = QStringLiteral("devices");
        return fix;
    }
    return std::nullopt;
}

} // namespace

void addPositionRoutes(Routes& routes, Server& server)
{
    routes.get("/api/positions", Access::signedIn, [&server](const Request&) {
        const qint64 now = server.clock().nowMillis();
        JsonArray fixes;
        JsonArray live;
        {
            // The lock covers only the reading and is released before the answer is put together.
            auto db = server.database().lock();
            StoreLookup lookup(db);
            for (const Helicopter& helicopter : Lookups::helicopters(lookup, {.baseId = std::nullopt, .includeInactive = true})) {
                const std::optional<AircraftFix> fix = positionsFixOf(lookup, helicopter);
                if (!fix || fix->registration.isEmpty()) continue;
                fixes.push_back(fix->toJson());
                // The distance counts both ways, so a device clock running up to three minutes
                // ahead still counts as live.
                if (std::llabs(now - fix->at.toMSecsSinceEpoch()) <= kLiveForMs)
                    live.push_back(toJson(AircraftFix::normReg(fix->registration)));
            }
        }
        JsonObject answer;
        answer["fixes"] = std::move(fixes);
        answer["live"] = std::move(live);
        answer["polledAt"] = FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC));
        answer["source"] = "devices";
        answer["attribution"] = "";
        answer["enabled"] = true;
        return Reply::json(answer);
    });
}

} // namespace DevServer
