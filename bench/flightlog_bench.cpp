// Hot paths of flight recording: the detector over a long track, and reading a long track
// back from its chunks.

#include "bench_support.h"
#include "flight/flight_log.h"
#include "model/field_copy.h"
#include "model/memory_lookup.h"
#include "model/packed_fields.h"
#include "flight/terrain_height.h"
#include "flight/tracking.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

// One fix a second for six hours is 21,600 fixes. The track builder, the items-processed figures
// and the fixed iteration count of the append benchmark share this number, so a change here moves
// them together.
constexpr int sixHours = 6 * 3600;

// Six hours at 1 Hz of a rescue day: cycles of ground time, climb, cruise, hover and landing.
std::vector<TrackPoint> sixHourTrack()
{
    // Position and altitude carry over from fix to fix, while speed and climb follow from the
    // second within the hour. The result is the same on every call, so the benchmarks work on
    // identical input.
    std::vector<TrackPoint> points;
    points.reserve(sixHours);
    QDateTime time = QDateTime::fromString(QStringLiteral("2024-05-01T06:00:00Z"), Qt::ISODate);
    double lat = 46.5, lon = 11.35, alt = 300;
    for (int i = 0; i < sixHours; ++i) {
        // The pattern repeats each hour: i = 3600 is phase 0 again, on the ground. The climb adds
        // 60 × 15 = 900 ft and the descent takes off 120 × 7.5 = 900 ft, so altitude returns to
        // about 300 m before the next cycle.
        const int phase = i % 3600;
        double knots = 0, climbFt = 0;
        if (phase < 600) knots = 0;
        else if (phase < 660) knots = 60, climbFt = 15;
        else if (phase < 2400) knots = 120;
        else if (phase < 2520) knots = 40, climbFt = -7.5;
        else if (phase < 3000) knots = 0; // hover
        else knots = phase < 3500 ? 100 : 0, climbFt = 0;
        // Rounding in the sums of climb and descent can leave altitude a hair under 300; this
        // stops such an error from building up over the cycles.
        if (alt < 300) alt = 300;
        // Knots to metres per second. At one fix a second this is also the distance covered since
        // the last fix, so it serves both the longitude step and the reported speed: 120 knots
        // gives about 61.7.
        const double step = knots / 1.943844;
        // Metres become degrees of longitude, which shrink with the cosine of the latitude.
        // Latitude stays at 46.5, so the flight runs due east.
        lon += step / (111'195.0 * std::cos(lat * std::numbers::pi / 180));
        alt += climbFt * 0.3048;
        TrackPoint fix;
        fix.time = time.addSecs(i);
        fix.lat = lat;
        fix.lon = lon;
        fix.alt = alt;
        fix.speed = step;
        fix.acc = 5;
        points.push_back(fix);
    }
    return points;
}

// Builds one PNG tile in memory whose encoded value rises by one per pixel column and is the same
// in every row.
QByteArray terrainTile()
{
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The value is split into a high byte in red and a low byte in green. Column 0 gives
            // 33018, red 128 and green 250; column 6 gives 33024, red 129 and green 0.
            const int metres = 32768 + 250 + x;
            image.setPixel(x, y, qRgb(metres / 256, metres % 256, 0));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so the two bytes come back exactly; a lossy format would alter the encoded
    // values.
    image.save(&buffer, "PNG");
    return bytes;
}

void BM_DetectSixHourTrack(benchmark::State& state)
{
    const std::vector<TrackPoint> track = sixHourTrack();
    TerrainTiles tiles;
    const QByteArray png = terrainTile();
    // The same image fills eight neighbouring columns, from one west of the start to six east. One
    // row is enough because the track keeps its latitude.
    for (int dx = -1; dx <= 6; ++dx) {
        const TileKey key = TerrainTiles::tileOf(46.5, 11.35);
        tiles.put(key.column + dx, key.row, png);
    }
    int detections = 0;
    for (auto _ : state) {
        // A new detector for each iteration, so no state from the end of one pass affects the
        // next. The tiles are shared and outlive it, as the lambda holds them by reference.
        AirborneDetector detector({.terrainMetres = [&](double lat, double lon) { return tiles.metresAt(lat, lon); }});
        for (const TrackPoint& fix : track)
            if (detector.add(fix)) ++detections;
        benchmark::DoNotOptimize(detections);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * sixHours);
    // The count runs on over all iterations, so it is divided to give detections per flight.
    state.counters["detections"] = static_cast<double>(detections) / static_cast<double>(state.iterations());
}

void BM_DecodeLongTrack(benchmark::State& state)
{
    const std::vector<TrackPoint> track = sixHourTrack();
    MemoryLookup lookup;
    const QString id = FlightLog::newId(QStringLiteral("bench"));
    lookup.patch(FlightLog::recordType, id, FieldChanges{{QStringLiteral("startedAt"), Json("2024-05-01T06:00:00.000Z")}});
    // Whole chunks at once: appending fix by fix only rewrites the last chunk anyway.
    const QDateTime start = track.front().time;
    FieldChanges chunks;
    // i moves in whole chunks, so i / rowsPerChunk is the exact chunk number; the inner bound lets
    // the last chunk be shorter.
    for (std::size_t i = 0; i < track.size(); i += FlightLog::rowsPerChunk) {
        JsonArray rows;
        for (std::size_t j = i; j < std::min(track.size(), i + FlightLog::rowsPerChunk); ++j)
            rows.push_back(track[j].toRow(start));
        chunks.set(FlightLog::chunkKey(static_cast<int>(i / FlightLog::rowsPerChunk)), Json(std::move(rows)));
    }
    lookup.patch(FlightLog::recordType, id, chunks);
    // Built once, after both patches and outside the loop, so the timing covers track() alone.
    const FlightLog flight(*lookup.get(id));
    for (auto _ : state) {
        const auto points = flight.track();
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * sixHours);
}

// The readers of a few fields of a flight (an index's keys, the maintenance sums) read it as
// the store holds it, packed, past its six hours of track: against reading it whole.
void BM_PeekAFewFieldsOfALongFlight(benchmark::State& state)
{
    const std::vector<TrackPoint> track = sixHourTrack();
    const QDateTime start = track.front().time;
    SyncRecord record(FlightLog::newId(QStringLiteral("bench")), FlightLog::recordType);
    record.setField(QStringLiteral("startedAt"), FieldValue{Json("2024-05-01T06:00:00.000Z"), QString()});
    for (std::size_t i = 0; i < track.size(); i += FlightLog::rowsPerChunk) {
        JsonArray rows;
        for (std::size_t j = i; j < std::min(track.size(), i + FlightLog::rowsPerChunk); ++j)
            rows.push_back(track[j].toRow(start));
        record.setField(FlightLog::chunkKey(static_cast<int>(i / FlightLog::rowsPerChunk)), FieldValue{Json(std::move(rows)), QString()});
    }
    record.setField(QStringLiteral("helicopterId"), FieldValue{Json("h1"), QString()});
    record.setField(QStringLiteral("t.takeoff"), FieldValue{Json("2024-05-01T06:10:00.000Z"), QString()});
    const QByteArray bytes = PackedFields::encode(record.fields());
    const SyncRecord packed = SyncRecord::fromPacked(record.id, record.type, 0, toStdView(bytes));
    // The record has no _deleted or mergedInto, so three fields must come back: helicopterId,
    // startedAt and t.takeoff, matched by t.*. A track chunk slipping through would also break the
    // count checked below.
    const FieldCopy::Names reads{"_deleted", "mergedInto", "helicopterId", "t.*", "startedAt"};
    const auto timed = [](const auto& fn) {
        const auto started = std::chrono::steady_clock::now();
        fn();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    std::vector<double> peeks, wholes;
    for (auto _ : state) {
        const auto peeked = timed([&] {
            const SyncRecord copy = FieldCopy::of(packed, reads);
            if (copy.fields().size() != 3) state.SkipWithError("the peek missed a field");
        });
        const auto whole = timed([&] { benchmark::DoNotOptimize(PackedFields::decode(toStdView(bytes)).size()); });
        peeks.push_back(peeked);
        wholes.push_back(whole);
        // Only the peek counts as the iteration's time; the full decode is reported through the
        // counters.
        state.SetIterationTime(peeked);
    }
    state.counters["peek_us"] = BenchSupport::median(peeks) * 1e6;
    state.counters["whole_us"] = BenchSupport::median(wholes) * 1e6;
    state.counters["peek/whole"] = BenchSupport::median(peeks) / BenchSupport::median(wholes);
}

void BM_AppendFixToALongFlight(benchmark::State& state)
{
    MemoryLookup lookup;
    const QString id = FlightLog::newId(QStringLiteral("append"));
    lookup.patch(FlightLog::recordType, id, FieldChanges{{QStringLiteral("startedAt"), Json("2024-05-01T06:00:00.000Z")}});
    const std::vector<TrackPoint> track = sixHourTrack();
    std::size_t i = 0;
    for (auto _ : state) {
        // Read again each time, since the patch of the previous iteration has changed the stored
        // record. The cost of this read is part of the measurement.
        const FlightLog flight(*lookup.get(id));
        lookup.patch(FlightLog::recordType, id, flight.appendPoint(track[i % track.size()]));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(BM_DetectSixHourTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLongTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeekAFewFieldsOfALongFlight)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(50);
// Exactly one iteration per fix, so the flight grows from empty to six hours and the mean covers
// its whole length. With a count chosen by the library, the mean would depend on how long the
// flight happened to get.
BENCHMARK(BM_AppendFixToALongFlight)->Iterations(sixHours);
BENCHMARK_MAIN();
