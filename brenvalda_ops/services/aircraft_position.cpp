/*
 * Finds who is recording a running flight of the helicopter, collects their live phone positions
 * beside the transponder fix and lets PositionFusion merge them. Whenever phones add nothing, at
 * whichever step, the given fix goes back unchanged with a count of 0, so a result with phones
 * above 0 is a fused one.
 */
#include "services/aircraft_position.h"

#include "flight/live_location.h"
#include "util/counted.h"

AircraftPosition aircraftPosition(const RecordLookup& lookup, const Helicopter& helicopter,
                                  const std::optional<AircraftFix>& fix, const QDateTime& now)
{
    QStringList people;
    for (const FlightLog& log : LandingSiteLookups::flightLogs(lookup, {.helicopterId = helicopter.id()})) {
        const std::optional<QDateTime> on = FlightTime::parse(log.record()[u"t.engineOn"]);
        if (!on || FlightTime::parse(log.record()[u"t.engineOff"])) continue;
        // Up to 12 hours (43,200,000 ms) after engine start, a log without a stop still counts as
        // running; one started 13 hours ago is passed over.
        if (on->msecsTo(now) > 12LL * 3600 * 1000) continue;
        if (!log.recordedBy().isEmpty() && !people.contains(log.recordedBy())) people << log.recordedBy();
    }
    if (people.isEmpty()) return {fix, 0};

    std::vector<PositionSample> samples;
    if (fix) samples.push_back({fix->point(), fix->at, 25.0, QStringLiteral("transponder")});
    // This is 1 with a transponder fix and 0 without, so the comparison below tells whether a
    // phone was added.
    const std::size_t fromPhones = samples.size();
    for (const QString& person : people) {
        const std::optional<LiveLocation> live = LiveLocationLookups::liveLocation(lookup, person);
        if (!live || !live->onAt(now)) continue;
        const std::optional<GeoPoint> point = live->point();
        const std::optional<QDateTime> at = live->at();
        if (!point || !at) continue;
        samples.push_back({*point, at->toUTC(), live->accuracy(), QStringLiteral("phone:") + person});
    }
    if (samples.size() == fromPhones) return {fix, 0};

    const std::optional<FusedPosition> fused = PositionFusion::fuse(samples, now, fix ? fix->speedKt : std::nullopt,
                                                                    fix ? fix->trackDeg : std::nullopt);
    if (!fused) return {fix, 0};
    int phones = 0;
    bool transponder = false;
    for (const PositionSample& used : fused->used) {
        if (used.source.startsWith(QLatin1String("phone:"))) ++phones;
        if (used.source == QLatin1String("transponder")) transponder = true;
    }
    // Fusion reports which samples it used; if it left out every phone, the plain fix is returned
    // with its own time and source.
    if (phones == 0) return {fix, 0};

    AircraftFix out;
    out.registration = helicopter.record().str("registration").value_or(QString());
    out.lat = fused->point.lat;
    out.lon = fused->point.lon;
    out.at = fused->at;
    // Phones supply none of these; without a fix they keep their defaults.
    if (fix) {
        out.hex = fix->hex;
        out.callsign = fix->callsign;
        out.altitudeFt = fix->altitudeFt;
        out.trackDeg = fix->trackDeg;
        out.speedKt = fix->speedKt;
        out.onGround = fix->onGround;
    }
    QStringList parts;
    if (transponder && fix && !fix->source.isEmpty()) parts << fix->source;
    parts << counted(phones, QStringLiteral("phone"));
    out.source = parts.join(QStringLiteral(" + "));
    return {out, phones};
}
