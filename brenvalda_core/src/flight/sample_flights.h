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

// Who records a flight: the person and their number j among the flight's recorders (0 for the
// first), which gives the device, its sensors and how the times were taken.
struct SampleRecorder {
    QString person;
    int number = 0;
    // The person's first flight of the series: the fuel on board at engine on is noted.
    bool firstFlight = false;
};

// The fields of one recording of the flight as a crew member's device writes it: who and on
// which helicopter, device and sensors, the four engine and flight times (by button for the
// first two recorders, detected after them), the take-off and landing places with the sites
// they lie on, and the track. Without the note and the sample marks.
FieldChanges recordingFields(const SampleFlight& flight, const std::optional<QString>& helicopterId,
                             const SampleRecorder& recorder, const std::vector<LandingSite>& sites);
// The note of a sample recording ("[Sample] HEMS flight …") and its sample marks.
FieldChanges sampleMarks(const SampleFlight& flight, const SamplePlan& plan);

} // namespace SampleFlights
