#pragma once

// What a helicopter is expected to fly: where the signed-in person's next flight is likely to
// go, and the planned flights (taskings) of a helicopter with what was flown for each.

#include "flight/flight_log.h"
#include "duty/tasking.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class RecordLookup;

struct ExpectedPlace {
    // A landing site's route name, a base name, a typed place or a short position.
    QString name;
    bool operator==(const ExpectedPlace&) const = default;
};

struct ExpectedFlight {
    ExpectedPlace from;
    std::optional<ExpectedPlace> to;
    bool operator==(const ExpectedFlight&) const = default;

    // From the open leg of the person's newest OFP flight, else the helicopter's tasking, else
    // the roster's preset route, else the base; index 0 is the day's first flight.
    static std::optional<ExpectedFlight> of(const RecordLookup& lookup, const QString& userId, int index,
                                            const QDateTime& now = QDateTime::currentDateTime());
};

struct ExpectedEntry {
    Tasking tasking;
    // The recordings of the tasking's legs, each once, in leg order.
    std::vector<FlightLog> logs;
};

namespace ExpectedFlights {

// Without a helicopter id the taskings of every helicopter.

// The day's taskings of the helicopter and those still waiting for their time, earliest first.
QList<ExpectedEntry> of(const RecordLookup& lookup, const QString& day, const std::optional<QString>& helicopterId,
                        const QDateTime& now = QDateTime::currentDateTimeUtc());
QList<ExpectedEntry> onDay(const RecordLookup& lookup, const QString& day, const std::optional<QString>& helicopterId);
// The taskings of the days before, latest first.
QList<ExpectedEntry> before(const RecordLookup& lookup, const QString& day, const std::optional<QString>& helicopterId);

} // namespace ExpectedFlights
