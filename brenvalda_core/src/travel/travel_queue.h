#pragma once

#include "travel/travel.h"

#include <QList>
#include <QString>

#include <optional>

class Person;
class RecordLookup;

// An open piece of work on a trip, in the order the desk does it.
enum class TravelTask { answer, details, book, hotel, ticket, allowance };
QString label(TravelTask task);

enum class TravelQueueOrder { travelDate, requested };

// One row of the travel desk's queue; a travelling day without a trip has no trip.
struct TravelQueueItem {
    std::optional<Trip> trip;
    QString userId;
    QString date;
    QString requested;
    QList<TravelTask> tasks;
};

// A day on which a person is travelling without a trip that explains it.
struct TravelDayWithoutTrip {
    QString date;
    QString userId;
    bool operator==(const TravelDayWithoutTrip&) const = default;
};

namespace TravelQueue {

QList<TravelTask> travelTasks(const RecordLookup& lookup, const Trip& trip);

struct QueueOptions {
    TravelQueueOrder order = TravelQueueOrder::travelDate;
};
// Trips with open tasks that have not ended before the first day (the last day does not
// limit trips), and travelling days without a trip between the two days.
QList<TravelQueueItem> travelQueue(const RecordLookup& lookup, const QString& firstDay, const QString& lastDay,
                                   const QueueOptions& options = {});

} // namespace TravelQueue

namespace TravelLookups {

// Travelling days between the two days (both included) of people with no counted trip on
// them; by date, then by the person's full name.
QList<TravelDayWithoutTrip> travelDaysWithoutTrip(const RecordLookup& lookup, const QString& firstDay,
                                                  const QString& lastDay);
// A desk member has proposals of others to answer, or someone else changed one of the
// person's own trips after the given time (milliseconds since the epoch).
bool travelAttention(const RecordLookup& lookup, const Person& person, qint64 sinceMillis);

} // namespace TravelLookups
