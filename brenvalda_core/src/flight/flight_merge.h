#pragma once

// Several crew members may record one flight on their own devices. The merge group gathers
// those recordings and gives one time per event; a recording yields the values of its leg.

#include "flight/flight_log.h"

#include <QHash>

#include <cstdint>
#include <vector>

class RecordLookup;

class FlightMerge
{
public:
    // The live recordings of each helicopter with the spans of their event times, read once
    // for callers that merge many recordings in a row.
    class Candidates
    {
    public:
        explicit Candidates(const RecordLookup& lookup);
        // Only these recordings.
        explicit Candidates(const std::vector<FlightLog>& logs);

    private:
        friend class FlightMerge;
        struct Entry
        {
            FlightLog log;
            qint64 first = 0; // ms since the epoch
            qint64 last = 0;
        };
        struct Helicopter
        {
            std::vector<Entry> entries;     // in the order they were added
            std::vector<std::uint32_t> byFirst; // entry positions by first time
            qint64 longest = 0;             // the longest span
        };
        Candidates() = default;
        void add(const FlightLog& log);
        // Orders each helicopter's entries by first time, after the last add.
        void index();
        QHash<QString, Helicopter> byHelicopter_;
    };

    // Recorded flights by helicopter and each UTC day their event times span:
    // "<helicopterId>|yyyy-MM-dd"; a span of more than a week is filed under
    // "<helicopterId>|long" alone.
    static const RecordIndexSpec& byHelicopterDay();
    // The live recordings of the helicopter whose span touches a UTC day of from..to (ms since
    // the epoch), and those filed as long, in the order of LandingSiteLookups::flightLogs.
    static std::vector<FlightLog> recordingsAround(const RecordLookup& lookup, const QString& helicopterId, qint64 from,
                                                   qint64 to);

    // Recordings of the same helicopter whose spans lie within 10 minutes of each other,
    // chained; always holds at least `flight`.
    static FlightMerge of(const RecordLookup& lookup, const FlightLog& flight);
    static FlightMerge of(const Candidates& candidates, const FlightLog& flight);

    // Oldest first by firstTime.
    const std::vector<FlightLog>& recordings() const { return recordings_; }

    // Hand-set times win over automatic ones; times more than 120 s from the median are left
    // out of the mean.
    std::optional<QDateTime> time(FlightEvent event) const;
    std::vector<FlightLog> outliers(FlightEvent event) const;
    int agreeing(FlightEvent event) const;

private:
    explicit FlightMerge(std::vector<FlightLog> recordings) : recordings_(std::move(recordings)) {}
    std::vector<QDateTime> candidates(FlightEvent event) const;

    std::vector<FlightLog> recordings_;
};

namespace FlightLogLeg {

// Where an event happened: the matched site's route name, else the stored place, else "".
QString placeName(const RecordLookup& lookup, const FlightLog& flight, FlightEvent event);
// The values of an OFP leg: "blockOff", "takeoff", "landing", "blockOn" as local "HH:MM"
// from the merged times, "from", "to" when known, and "flightLogId".
FieldChanges values(const RecordLookup& lookup, const FlightLog& flight);

} // namespace FlightLogLeg
