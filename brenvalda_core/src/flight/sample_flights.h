#pragma once

// Sample flights for demonstrations and training: a plan of flights after a helicopter's last
// recorded flight, each with a generated track. Only reads; the recorder writes them.

#include "flight/flight_log.h"
#include "model/field_changes.h"
#include "model/geo_point.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class RecordLookup;

struct SampleStop {
    GeoPoint point;
    double elevation = 0; // metres
};

struct SampleFlight {
    QString name;
    std::vector<SampleStop> stops; // take-off first, landing last
    QDateTime engineOn;
    QDateTime takeoff;
    QDateTime landing;
    QDateTime engineOff;
    std::optional<QString> sampleOf;
    std::optional<int> passengers;
    int sector = 1;

    const SampleStop& from() const { return stops.front(); }
    const SampleStop& to() const { return stops.back(); }
};

struct SamplePlan {
    QString mode;
    std::vector<SampleFlight> flights;
};

namespace SampleFlights {

// The engine-off (else landing) of the helicopter's latest recorded flight.
std::optional<QDateTime> lastEnd(const RecordLookup& lookup, const QString& helicopterId);
// A rescue round trip from the base to its nearest hospital site and back, after the
// helicopter's last flight (else three hours before now); none without a base position or a
// hospital site.
std::optional<SamplePlan> plan(const RecordLookup& lookup, const std::optional<QString>& baseId,
                               const std::optional<QString>& helicopterId, const QDateTime& now);
// Fixes every 4 s from engine-on to engine-off along the stops; the same seed, the same track.
std::vector<TrackPoint> track(const SampleFlight& flight, bool barometer, bool accelerometer, std::uint32_t seed);
// "trk.0000", "trk.0001", … of 60 rows each, rows timed from start.
FieldChanges trackFields(const QDateTime& start, const std::vector<TrackPoint>& points);

} // namespace SampleFlights
