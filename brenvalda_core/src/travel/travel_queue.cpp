/*
 * Builds the travel desk's work list from stored trips and day records. travelQueue asks
 * travelTasks what is open on each trip in range, leaves out trips with nothing open, adds a
 * details row for each day that travelDaysWithoutTrip finds, and sorts the whole. travelAttention
 * is a separate yes-or-no check for one person. Days are compared as text, which for ISO days is
 * date order.
 */
#include "travel/travel_queue.h"

#include "model/day_status.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/sort_keys.h"
#include "travel/travel_allowances.h"

#include <algorithm>
#include <tuple>

namespace {

// An empty optional equals neither value, so a trip with no means set does not count as going by
// car.
bool byCar(std::optional<TravelMeans> means)
{
    return means == TravelMeans::ownCar || means == TravelMeans::companyCar;
}

} // namespace

QString label(TravelTask task)
{
    switch (task) {
    case TravelTask::answer: return QStringLiteral("Answer the proposal");
    case TravelTask::details: return QStringLiteral("Add the trip details");
    case TravelTask::book: return QStringLiteral("Book the transport");
    case TravelTask::hotel: return QStringLiteral("Book a hotel");
    case TravelTask::ticket: return QStringLiteral("Upload the ticket");
    case TravelTask::allowance: break;
    }
    return QStringLiteral("Set the allowance");
}

namespace TravelQueue {

QList<TravelTask> travelTasks(const RecordLookup& lookup, const Trip& trip)
{
    switch (trip.state()) {
    case TripState::denied: return {};
    // Until the proposal is answered nothing else is asked for, whatever bookings or hotel needs
    // the trip already has.
    case TripState::proposed: return {TravelTask::answer};
    case TripState::accepted:
    case TripState::booked: break;
    }
    const QList<TravelBooking> bookings = trip.bookings();
    const auto any = [&](auto pred) { return std::any_of(bookings.begin(), bookings.end(), pred); };
    QList<TravelTask> tasks;
    // A hotel booking is not transport: a trip with only a hotel still gets the book task, unless
    // it goes by car.
    if (!any([](const TravelBooking& b) { return b.means != TravelMeans::hotel; }) && !byCar(trip.means()))
        tasks.append(TravelTask::book);
    if (trip.needsHotel() && !any([](const TravelBooking& b) { return b.means == TravelMeans::hotel; }))
        tasks.append(TravelTask::hotel);
    // Hotel bookings count here too, so a hotel without a file also opens the ticket task.
    if (any([](const TravelBooking& b) { return b.files.isEmpty() && !byCar(b.means); })) tasks.append(TravelTask::ticket);
    // Without a preset for the traveller no allowance task appears, even though the allowance is
    // unset.
    if (!trip.allowance() && TravelLookups::travelAllowancePreset(lookup, Lookups::person(lookup, trip.userId())))
        tasks.append(TravelTask::allowance);
    return tasks;
}

QList<TravelQueueItem> travelQueue(const RecordLookup& lookup, const QString& firstDay, const QString& lastDay,
                                   const QueueOptions& options)
{
    QList<TravelQueueItem> items;
    for (const Trip& trip : TravelLookups::trips(lookup)) {
        // A trip that ends on firstDay itself stays in the queue, as does one that began earlier
        // and is still running.
        if (trip.date().isEmpty() || trip.endDate() < firstDay) continue;
        QList<TravelTask> tasks = travelTasks(lookup, trip);
        if (tasks.isEmpty()) continue;
        items.append({trip, trip.userId(), trip.date(), trip.requestedStamp(), std::move(tasks)});
    }
    for (const TravelDayWithoutTrip& day : TravelLookups::travelDaysWithoutTrip(lookup, firstDay, lastDay))
        items.append({std::nullopt, day.userId, day.date, QString(), {TravelTask::details}});

    // False sorts before true, so rows without a request stamp, among them the days without a
    // trip, come last and are ordered by date.
    if (options.order == TravelQueueOrder::requested)
        sortByKey(items, [](const TravelQueueItem& i) { return std::make_tuple(i.requested.isEmpty(), i.requested, i.date); });
    else
        sortByKey(items, [](const TravelQueueItem& i) { return i.date; });
    return items;
}

} // namespace TravelQueue

namespace TravelLookups {

QList<TravelDayWithoutTrip> travelDaysWithoutTrip(const RecordLookup& lookup, const QString& firstDay,
                                                  const QString& lastDay)
{
    // The full name is carried along only as the second sort key and dropped when the result is
    // copied out.
    QList<std::pair<TravelDayWithoutTrip, QString>> found;
    for (const SyncRecord* rec : lookup.indexedIn(DayStatus::byDay(), firstDay, lastDay)) {
        const DayStatus day(*rec);
        if (day.isDeleted()) continue;
        const QString date = day.day();
        if (date < firstDay || date > lastDay) continue;
        for (const QString& personId : day.peopleIn(DayState::travelling)) {
            const auto person = Lookups::person(lookup, personId);
            // People whose record is not found are left out, since there is no name to sort them
            // by.
            if (!person || !tripsOn(lookup, personId, date).isEmpty()) continue;
            found.append({{date, personId}, person->fullName()});
        }
    }
    sortByKey(found, [](const auto& f) { return std::make_pair(f.first.date, f.second); });
    QList<TravelDayWithoutTrip> out;
    for (const auto& f : found) out.append(f.first);
    return out;
}

// Proposals count for a manager only when they are someone else's; a manager without any still
// goes on to the check of their own trips. A change exactly at sinceMillis does not count.
bool travelAttention(const RecordLookup& lookup, const Person& person, qint64 sinceMillis)
{
    if (PersonTravel::canManageTravel(person)) {
        for (const Trip& trip : trips(lookup, {.states = QList<TripState>{TripState::proposed}}))
            if (trip.userId() != person.id()) return true;
    }
    for (const Trip& trip : trips(lookup, {.userId = person.id()}))
        if (trip.companyChangeMillis() > sinceMillis) return true;
    return false;
}

} // namespace TravelLookups
