#pragma once

#include "model/entity.h"
#include "model/number.h"
#include "travel/paycheck_cost.h"
#include "util/json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Person;
class RecordLookup;

enum class TripState { proposed, accepted, denied, booked };
QString key(TripState state);
QString label(TripState state);

enum class TravelMeans { train, plane, bus, ferry, ownCar, companyCar, taxi, hotel, other };
QString key(TravelMeans means);
QString label(TravelMeans means);
namespace TravelMeansRules {
// The means whose key equals the value when it is a text.
std::optional<TravelMeans> parse(const Json& value);
// Every means but hotel, for the means of a trip.
QList<TravelMeans> transport();
} // namespace TravelMeansRules

// A ticket or document attached to a trip or a booking.
struct TravelFile {
    QString blob;
    QString name;
    bool pdf = false;

    static std::optional<TravelFile> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const TravelFile&) const = default;
};

// One booking inside a trip.
struct TravelBooking {
    QString id;
    TravelMeans means = TravelMeans::other;
    QString carrier, from, to, departs, arrives, reference, seat, address;
    std::optional<Number> nights;
    std::optional<Number> cost;
    QString notes;
    std::optional<QString> hotelId;
    QList<TravelFile> files;

    static std::optional<TravelBooking> fromJson(const Json& value);
    JsonObject toJson() const;
    QString title() const;
    bool operator==(const TravelBooking&) const = default;
};

// One business journey of one person (record type "trip").
class Trip : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("trip");

    QString userId() const { return text("userId"); }
    QString endTime() const { return text("endTime"); }
    QString fromPlace() const { return text("fromPlace"); }
    QString toPlace() const { return text("toPlace"); }
    QString reviewNote() const { return text("reviewNote"); }
    std::optional<QString> fromBaseId() const { return record().str("fromBaseId"); }
    std::optional<QString> fromSimId() const { return record().str("fromSimId"); }
    std::optional<QString> toBaseId() const { return record().str("toBaseId"); }
    std::optional<QString> toSimId() const { return record().str("toSimId"); }
    std::optional<QString> createdBy() const { return record().str("createdBy"); }
    std::optional<QString> reviewedAt() const { return record().str("reviewedAt"); }
    std::optional<QString> reviewedBy() const { return record().str("reviewedBy"); }

    // The last day: "endDate" when not before "date", else "date".
    QString endDate() const;
    std::optional<TravelMeans> means() const { return TravelMeansRules::parse(record()["means"]); }
    TripState state() const;
    QList<TravelBooking> bookings() const;
    QList<TravelFile> files() const;
    bool needsHotel() const;
    std::optional<Number> estimate() const { return record().number("estimate"); }
    std::optional<Number> allowance() const { return record().number("allowance"); }
    QStringList painted() const;
    // The ISO days of the trip, at most 62.
    QStringList days() const;
    // yyyy-mm of the day it leaves.
    QString month() const;

    // Other costs of the trip; entries that do not read are left out.
    QList<PaycheckCost> costs() const;
    // Sums without rounding; absent amounts count 0.
    double bookingsCost() const;
    double otherCost() const;
    // Bookings, other costs and the allowance.
    double total() const;
    // The earliest field stamp: when the trip was first entered; "" without stamped fields.
    QString requestedStamp() const;
    // Wall-clock milliseconds of requestedStamp; 0 when it is no stamp.
    qint64 requestedMillis() const;
    // The latest change of the answer, bookings or money by someone other than the
    // traveller, in wall-clock milliseconds; 0 when there is none.
    qint64 companyChangeMillis() const;
};

namespace TravelLookups {

struct TripsOptions {
    std::optional<QList<TripState>> states = std::nullopt;
    std::optional<QString> userId = std::nullopt;
};
std::optional<Trip> trip(const RecordLookup& lookup, const std::optional<QString>& id);
// Dated trips first by date and time, then undated ones by time.
QList<Trip> trips(const RecordLookup& lookup, const TripsOptions& options = {});
// Accepted and booked trips.
QList<Trip> countedTrips(const RecordLookup& lookup, const std::optional<QString>& userId = std::nullopt);
QList<Trip> tripsOn(const RecordLookup& lookup, const QString& userId, const QString& isoDay);
QList<Trip> currentAndUpcomingTrips(const RecordLookup& lookup, const QString& isoDay);
QString tripPlace(const RecordLookup& lookup, const std::optional<QString>& baseId, const QString& place,
                  const std::optional<QString>& simId);
QString tripRoute(const RecordLookup& lookup, const Trip& trip);

} // namespace TravelLookups

namespace PersonTravel {

bool isTravelDesk(const Person& person);
bool canManageTravel(const Person& person);

} // namespace PersonTravel
