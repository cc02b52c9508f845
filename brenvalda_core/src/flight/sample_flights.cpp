/*
 * Generates sample flights and the record fields that describe them. plan picks the route and lays
 * the sectors one after the other, starting from lastEnd when the helicopter has flown.
 * recordingFields takes one planned flight and one recorder, has track produce the points and
 * trackFields cut them into chunks, and merges it all into one set of changes. sampleMarks makes
 * the note and the sample fields separately, so a caller has to combine both sets for a complete
 * sample record.
 */
#include "flight/sample_flights.h"

#include "flight/flight_source.h"
#include "model/base_places.h"
#include "model/lookups.h"
#include "model/sample_data.h"

#include <cmath>
#include <random>

namespace {

constexpr double kCruiseMps = 60;
constexpr double kCruiseAglM = 300;
constexpr int kStepSeconds = 4;

double sampleBearing(const GeoPoint& a, const GeoPoint& b) { return TrackArrows::bearing(a, b); }

} // namespace

namespace SampleFlights {

// Compares the logs with each other, so their order does not matter. The landing stands in only
// for a log without an engine-off time, and a log with neither is ignored.
std::optional<QDateTime> lastEnd(const RecordLookup& lookup, const QString& helicopterId)
{
    std::optional<QDateTime> latest;
    for (const FlightLog& log : LandingSiteLookups::flightLogs(lookup, {.helicopterId = helicopterId})) {
        std::optional<QDateTime> end = log.time(FlightEvent::engineOff);
        if (!end) end = log.time(FlightEvent::landing);
        if (end && (!latest || *end > *latest)) latest = end;
    }
    return latest;
}

std::optional<SamplePlan> plan(const RecordLookup& lookup, const std::optional<QString>& baseId,
                               const std::optional<QString>& helicopterId, const QDateTime& now)
{
    const std::optional<Base> base = Lookups::base(lookup, baseId);
    if (!base) return std::nullopt;
    const std::optional<GeoPoint> home = BasePlaces::of(*base);
    if (!home) return std::nullopt;

    std::optional<LandingSite> hospital;
    double nearest = 0;
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup)) {
        if (site.kind() != LandingSiteKind::hospital) continue;
        const double metres = distanceMetres(*home, *site.point());
        // Sites closer than 2 km are passed over, so a hospital pad at or beside the base does not
        // become the destination.
        if (metres < 2000) continue;
        // `nearest` means nothing until a hospital is set, so the first candidate is taken
        // whatever its distance. On a tie the earlier site stays.
        if (!hospital || metres < nearest) {
            hospital = site;
            nearest = metres;
        }
    }
    if (!hospital) return std::nullopt;

    const SampleStop baseStop{*home, base->record().real("elevation").value_or(0)};
    const SampleStop siteStop{*hospital->point(), hospital->record().real("elevation").value_or(0)};
    // Flying time in seconds at cruise speed plus two minutes: 30 km gives 500 + 120 = 620 s. Both
    // sectors use it, as they cover the same distance.
    const qint64 airborne = std::llround(nearest / kCruiseMps) + 120;
    std::optional<QDateTime> after = helicopterId ? lastEnd(lookup, *helicopterId) : std::nullopt;
    // The first engine start comes ten minutes after the last recorded end, so the new flights do
    // not overlap the old ones.
    QDateTime t = after ? after->addSecs(600) : now.addSecs(-3 * 3600);

    const QString baseName = base->record().str("name").value_or(QStringLiteral("Base"));
    const QString siteName = hospital->routeName();
    SamplePlan out;
    out.mode = QStringLiteral("HEMS");
    int sector = 1;
    // `t` carries the clock from one sector to the next. With 620 s airborne and engine on at
    // 10:00:00, take-off is 10:04:00, landing 10:14:20, engine off 10:17:20, and the return starts
    // its engine at 10:37:20.
    for (const auto& [from, to, name] : {std::tuple{baseStop, siteStop, baseName + QStringLiteral(" – ") + siteName},
                                         std::tuple{siteStop, baseStop, siteName + QStringLiteral(" – ") + baseName}}) {
        SampleFlight flight;
        flight.name = name;
        flight.stops = {from, to};
        flight.engineOn = t.toUTC();
        flight.takeoff = flight.engineOn.addSecs(240);
        flight.landing = flight.takeoff.addSecs(airborne);
        flight.engineOff = flight.landing.addSecs(180);
        flight.sector = sector++;
        t = flight.engineOff.addSecs(20 * 60);
        out.flights.push_back(std::move(flight));
    }
    return out;
}

std::vector<TrackPoint> track(const SampleFlight& flight, bool barometer, bool accelerometer, std::uint32_t seed)
{
    // All noise comes from this one generator, so the number and order of draws are part of the
    // result: an added draw changes every value after it. The accelerometer takes a draw per fix
    // and the barometer none, so switching the accelerometer changes the positions for the same
    // seed.
    std::mt19937 random(seed);
    std::normal_distribution<double> jitter(0, 1);
    std::vector<TrackPoint> points;
    const SampleStop& a = flight.from();
    const SampleStop& b = flight.to();
    const double course = sampleBearing(a.point, b.point);
    // At least 1, since it is the divisor for the flown fraction below.
    const qint64 airborne = std::max<qint64>(1, flight.takeoff.secsTo(flight.landing));
    // Engine off gets a fix of its own only when the span is a multiple of 4 s: 1040 s gives 261
    // fixes, the last exactly at engine off.
    for (qint64 s = 0; s <= flight.engineOn.secsTo(flight.engineOff); s += kStepSeconds) {
        const QDateTime at = flight.engineOn.addSecs(s);
        TrackPoint fix;
        fix.time = at;
        fix.acc = 4 + std::abs(jitter(random));
        // Before take-off and after landing the aircraft stands at a stop with about a metre of
        // scatter and speed 0, and no course is set.
        if (at <= flight.takeoff || at >= flight.landing) {
            const SampleStop& stop = at <= flight.takeoff ? a : b;
            fix.lat = stop.point.lat + jitter(random) * 0.00001;
            fix.lon = stop.point.lon + jitter(random) * 0.00001;
            fix.alt = stop.elevation + 47 + jitter(random);
            fix.speed = 0;
        } else {
            const double f = static_cast<double>(flight.takeoff.secsTo(at)) / static_cast<double>(airborne);
            fix.lat = a.point.lat + (b.point.lat - a.point.lat) * f + jitter(random) * 0.00005;
            fix.lon = a.point.lon + (b.point.lon - a.point.lon) * f + jitter(random) * 0.00005;
            const double ground = a.elevation + (b.elevation - a.elevation) * f;
            // Height above ground ramps up over the first sixth of the flight and down over the
            // last: at f = 0.05 it is 0.3 of 300 m, so 90 m. Speed ramps over an eighth, giving 24
            // m/s at the same moment. The 47 is also added on the ground and in recordingFields,
            // which keeps the altitudes consistent.
            fix.alt = ground + 47 + kCruiseAglM * std::min(1.0, std::min(f, 1 - f) * 6) + jitter(random) * 3;
            fix.speed = kCruiseMps * std::min(1.0, std::min(f, 1 - f) * 8) + std::abs(jitter(random));
            // Adding 360 first keeps the remainder from going negative: a course of 0.3 with a
            // jitter of -1 gives 359.3.
            fix.course = std::fmod(course + jitter(random) + 360, 360);
        }
        // Standard atmosphere formula in hPa; 347 m gives about 972. It reads the altitude, so it
        // has to follow both branches above.
        if (barometer) fix.pressure = 1013.25 * std::pow(1 - 2.25577e-5 * *fix.alt, 5.25588);
        if (accelerometer) fix.accelPeak = 1.0 + std::abs(jitter(random)) * 0.08;
        points.push_back(fix);
    }
    return points;
}

FieldChanges trackFields(const QDateTime& start, const std::vector<TrackPoint>& points)
{
    FieldChanges fields;
    JsonArray chunk;
    int n = 0;
    for (const TrackPoint& point : points) {
        chunk.push_back(point.toRow(start));
        if (static_cast<int>(chunk.size()) == FlightLog::rowsPerChunk) {
            fields.set(FlightLog::chunkKey(n++), Json(std::move(chunk)));
            // The moved-from array is in no defined state, so it is replaced before the next row.
            chunk = JsonArray();
        }
    }
    // The remainder gets the next number, and no empty chunk is written: 261 points at 60 rows
    // fill "trk.0000" to "trk.0003" and leave 21 rows for "trk.0004".
    if (!chunk.empty()) fields.set(FlightLog::chunkKey(n), Json(std::move(chunk)));
    return fields;
}

FieldChanges recordingFields(const SampleFlight& flight, const std::optional<QString>& helicopterId,
                             const SampleRecorder& recorder, const std::vector<LandingSite>& sites)
{
    const int j = recorder.number;
    QString device = QStringLiteral("windows");
    QStringList sensors{QStringLiteral("GPS"), QStringLiteral("Barometer"), QStringLiteral("Accelerometer")};
    if (j > 0) {
        // Number 0 keeps the Windows device with all three sensors. Number 1 is iOS with all
        // three, 2 Android without a barometer, 3 web with GPS only, 4 Android with all three, and
        // then the pattern repeats.
        switch (j % 4) {
        case 0: device = QStringLiteral("android"); break;
        case 1: device = QStringLiteral("iOS"); break;
        case 2: device = QStringLiteral("android"); sensors = {QStringLiteral("GPS"), QStringLiteral("Accelerometer")}; break;
        default: device = QStringLiteral("web"); sensors = {QStringLiteral("GPS")}; break;
        }
    }
    // The take-off time and the recorder's number make the seed, so recorders of one flight get
    // different noise while a repeated call gives the same track.
    const std::uint32_t seed = static_cast<std::uint32_t>(flight.takeoff.toSecsSinceEpoch() + 7919LL * j);
    const std::vector<TrackPoint> points = track(flight, sensors.contains(QStringLiteral("Barometer")),
                                                 sensors.contains(QStringLiteral("Accelerometer")), seed);
    // Recorder 1 notes its event times 14 s later than the others, so two recordings of one flight
    // differ slightly.
    const qint64 offset = j == 1 ? 14 : 0;
    const auto at = [offset](const QDateTime& t) { return t.addSecs(offset).toUTC(); };
    const auto stopPoint = [&](const SampleStop& stop, const QDateTime& time) {
        TrackPoint p;
        p.time = at(time);
        p.lat = stop.point.lat;
        p.lon = stop.point.lon;
        p.alt = stop.elevation + 47;
        p.acc = 5;
        return p;
    };
    const TrackPoint takeoffPoint = stopPoint(flight.from(), flight.takeoff);
    const TrackPoint landingPoint = stopPoint(flight.to(), flight.landing);

    FieldChanges fields;
    fields.set("recordedBy", recorder.person);
    fields.set("helicopterId", helicopterId ? toJson(*helicopterId) : Json());
    fields.set("startedAt", FlightTime::isoUtcJson(at(flight.engineOn)));
    fields.set("device", device);
    fields.set("sensors", toJson(sensors));
    const std::pair<FlightEvent, QDateTime> times[] = {{FlightEvent::engineOn, flight.engineOn},
                                                        {FlightEvent::takeoff, flight.takeoff},
                                                        {FlightEvent::landing, flight.landing},
                                                        {FlightEvent::engineOff, flight.engineOff}};
    for (const auto& [event, time] : times) fields.set(FlightLog::timeKey(event), FlightTime::isoUtcJson(at(time)));
    // From number 2 on, times carry a GPS source and the automatic flag, with a take-off speed
    // that varies by recorder: 44 kt for number 2, 47 kt for number 3. The button branch sets no
    // automatic flag.
    if (j >= 2) {
        JsonObject takeoff{{"m", "gps"}, {"kt", 3 * j + 38}, {"ft", 200}, {"climb", 90}};
        JsonObject landing{{"m", "gps"}, {"kt", 4}, {"ft", 0}, {"stopped", 20}};
        fields.set(FlightLog::sourceKey(FlightEvent::takeoff), Json(takeoff));
        fields.set(FlightLog::sourceKey(FlightEvent::landing), Json(landing));
        fields.set(FlightLog::sourceKey(FlightEvent::engineOn), Json(FlightSource::derivedFrom(FlightEvent::takeoff, -5)));
        fields.set(FlightLog::sourceKey(FlightEvent::engineOff), Json(FlightSource::derivedFrom(FlightEvent::landing, 2)));
        for (const auto& [event, time] : times) fields.set(FlightLog::autoKey(event), Json(true));
    } else {
        for (const auto& [event, time] : times)
            fields.set(FlightLog::sourceKey(event), Json(FlightSource::manual(QStringLiteral("button"), recorder.person)));
    }
    fields.set(FlightLog::placeKey(FlightEvent::takeoff), takeoffPoint.toPlace());
    fields.set(FlightLog::placeKey(FlightEvent::landing), landingPoint.toPlace());
    // Matches the same points that were written as places, so place and site cannot disagree.
    for (const auto& [key, value] : SiteMatch::at(takeoffPoint, sites).fields(FlightEvent::takeoff)) fields.set(key, value);
    for (const auto& [key, value] : SiteMatch::at(landingPoint, sites).fields(FlightEvent::landing)) fields.set(key, value);
    if (j == 0 && recorder.firstFlight) fields.set(FlightLog::fuelKey(FlightEvent::engineOn), Json(700));
    // The chunks start from the same instant as "startedAt", the zero their rows are timed from.
    for (const auto& [key, value] : trackFields(at(flight.engineOn), points)) fields.set(key, value);
    return fields;
}

FieldChanges sampleMarks(const SampleFlight& flight, const SamplePlan& plan)
{
    FieldChanges fields;
    // Both arguments go in with one call, so a "%1" inside a flight name is not replaced. Modes
    // other than "line" read as HEMS here, while "sampleMode" keeps the mode as it is.
    QString note = QStringLiteral("%1 flight %2").arg(plan.mode == QLatin1String("line") ? QStringLiteral("line") : QStringLiteral("HEMS"), flight.name);
    if (flight.passengers) note += QStringLiteral(" · %1 passengers booked").arg(*flight.passengers);
    fields.set("note", SampleData::label(note));
    fields.set("sampleMode", plan.mode);
    if (flight.sampleOf) fields.set("sampleOf", *flight.sampleOf);
    fields.set("sampleSector", Json(static_cast<std::int64_t>(flight.sector)));
    return fields;
}

} // namespace SampleFlights
