#pragma once

// A person's monthly pay claim ("paycheck", one record per person and month): the days with
// their services, notes, costs and trips, the month's extra costs, and its review status; and
// the person's own vehicles, kept in the person record.

#include "model/entity.h"
#include "model/number.h"
#include "model/record_index.h"
#include "travel/paycheck_cost.h"
#include "util/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class Person;
class RecordLookup;

enum class PaycheckStatus { draft, sent, accepted, denied };
QString key(PaycheckStatus status);
QString label(PaycheckStatus status);
// draft for an unknown key.
PaycheckStatus parsePaycheckStatus(const QString& key);

// A drive with a private vehicle.
struct PaycheckTrip {
    QString id;
    std::optional<QString> vehicleId;
    QString from;
    QString to;
    std::optional<Number> km;

    static std::optional<PaycheckTrip> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const PaycheckTrip&) const = default;
};

// A service the roster plans for a day: a roster, or "dayStatus:" + date for a travel day.
struct PlannedService {
    QString rosterId;
    QString label;

    static std::optional<PlannedService> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const PlannedService&) const = default;
};

// One day of a paycheck, stored under "d." + date.
struct PaycheckDay {
    QString key; // the ISO date
    QStringList services; // service type ids added by hand
    QStringList skipped;  // roster ids of planned services removed
    QString notes;
    QList<PaycheckCost> costs;
    QList<PaycheckTrip> trips;

    static PaycheckDay fromJson(const QString& key, const Json& value);
    JsonObject toJson() const;
    bool isEmpty() const;
    Number costTotal() const;
    Number km() const;
    bool operator==(const PaycheckDay&) const = default;
};

// A kind of service a person adds to a day by hand (record type "serviceType").
class ServiceType : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("serviceType");
};

class Paycheck : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("paycheck");
    // Paychecks by the key of their status as read (an unknown or missing one is a draft).
    static const RecordIndexSpec& byStatus();

    static QString idFor(const QString& userId, const QString& month);
    // The two key fields every write carries.
    static JsonObject keyFields(const QString& userId, const QString& month);
    static QString monthOf(const QString& isoDate) { return isoDate.left(7); }
    // "March 2024" for "2024-03"; any other text unchanged.
    static QString monthLabel(const QString& month);
    // Every ISO date of the month; none when the key is no YYYY-MM.
    static QStringList datesOf(const QString& month);
    // "€ 12.50".
    static QString formatEuro(double amount);

    QString userId() const { return text("userId"); }
    QString month() const { return text("month"); }
    PaycheckStatus status() const { return parsePaycheckStatus(text("status")); }
    PaycheckDay day(const QString& date) const;
    // The non-empty days, by date.
    QList<PaycheckDay> days() const;
    QList<PaycheckCost> extraCosts() const;
    Number extraCostTotal() const;
    Number costTotal() const;
    Number km() const;
    // nullopt when "planned" is no map.
    std::optional<QMap<QString, QList<PlannedService>>> plannedSnapshot() const;
    std::optional<QString> pdfAt() const { return nonEmpty("pdfAt"); }
    std::optional<QString> sentSignature() const { return nonEmpty("sentSignature"); }
    QString reviewNote() const { return text("reviewNote"); }
    // Accepted, with a PDF made for this very acceptance.
    bool hasPdf() const;
};

// A person's own vehicle, kept in the person record under "vehicle." + id.
struct Vehicle {
    QString id;
    QString plate; // upper case
    QString type;
    QString model;

    static QString key(const QString& id) { return QStringLiteral("vehicle.") + id; }
    static std::optional<Vehicle> fromJson(const QString& id, const Json& value);
    JsonObject toJson() const;
    // Plate, then model (or the kind without one), joined by " · ".
    QString label() const;
    bool operator==(const Vehicle&) const = default;
};

namespace PersonVehicles {

// By plate.
QList<Vehicle> vehicles(const Person& person);
std::optional<Vehicle> vehicle(const Person& person, const std::optional<QString>& id);

} // namespace PersonVehicles

// The paycheck rights: the owner while draft or denied, a reviewer (manageBases) while not
// accepted; nobody without a signed-in person.
namespace PaycheckRules {

bool canEditDays(const std::optional<Person>& signedIn, const QString& ownerId, PaycheckStatus status);
bool isReviewer(const std::optional<Person>& person);
// A person's months: the person and the reviewers.
bool canSee(const std::optional<Person>& viewer, const QString& ownerId);
// The owner sends a draft or denied month and takes a sent one back; a reviewer accepts a sent
// month and denies a sent or accepted one. Staying the same is no change.
bool canChangeStatus(const std::optional<Person>& signedIn, const QString& ownerId, PaycheckStatus from, PaycheckStatus to);
// Written only by the company server.
bool isServerField(QStringView key);

} // namespace PaycheckRules

namespace PaycheckLookups {

struct PaychecksOptions {
    std::optional<QString> userId;
    std::optional<PaycheckStatus> status;
};
// Newest month first, then by user id.
QList<Paycheck> paychecks(const RecordLookup& lookup, const PaychecksOptions& options = {});
std::optional<Paycheck> paycheck(const RecordLookup& lookup, const QString& userId, const QString& month);
// By order, then by name ignoring case.
QList<ServiceType> serviceTypes(const RecordLookup& lookup);
// The rosters the person is on that day, and a travel day, by label.
QList<PlannedService> plannedServices(const RecordLookup& lookup, const QString& userId, const QString& date);
// The paycheck's frozen plan when it holds the date, else the live roster.
QList<PlannedService> plannedFor(const RecordLookup& lookup, const std::optional<Paycheck>& paycheck,
                                 const QString& userId, const QString& date);
// The planned labels not skipped, then the names of the services added by hand.
QStringList dayServiceLabels(const RecordLookup& lookup, const std::optional<Paycheck>& paycheck,
                             const QString& userId, const QString& date);

} // namespace PaycheckLookups
