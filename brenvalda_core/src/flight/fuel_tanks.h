#pragma once

// The fuel tanks of a base: readings of their level and deliveries into them, and the level
// worked out from the latest reading, the deliveries since and the uplifts drawn since.

#include "model/entity.h"
#include "model/person.h"
#include "flight/fuel_uplift.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

// A tank (record type "fuelTank").
class FuelTank : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("fuelTank");

    // Trimmed; "Jet A-1" when empty.
    QString fuelType() const;
    // Litres.
    std::optional<double> capacity() const { return record().real("capacity"); }
    // Warning level in percent; 25 when unset.
    double lowPercent() const { return record().real("lowPercent").value_or(25); }
};

enum class TankLogKind { reading, delivery };
// delivery for "delivery", reading for anything else.
TankLogKind parseTankLogKind(std::optional<QStringView> text);

// A reading of a tank's level or a delivery into it (record type "tankLog").
class TankLog : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("tankLog");

    QString tankId() const { return text("tankId"); }
    TankLogKind kind() const { return parseTankLogKind(record().str("kind")); }
    std::optional<double> liters() const { return record().real("liters"); }
    QString at() const { return text("at"); }
    // "at" read as an instant, in local time.
    std::optional<QDateTime> time() const;
};

struct TankLevel {
    FuelTank tank;
    std::optional<double> liters;
    // The time of the latest event counted.
    std::optional<QDateTime> at;
    // The reading the estimate starts from.
    std::optional<TankLog> reading;
    double delivered = 0;
    double drawn = 0;

    // More than a plain reading: something was delivered or drawn since.
    bool estimated() const { return delivered != 0 || drawn != 0; }
    // Litres over capacity, within 0 … 1; none without both or with no capacity.
    std::optional<double> fraction() const;
    // Below the tank's warning level.
    bool low() const;
};

namespace FuelTankLookups {

// Not deleted, of the base when given; by "order", then by name ignoring case.
QList<FuelTank> fuelTanks(const RecordLookup& lookup, const std::optional<QString>& baseId = std::nullopt);
std::optional<FuelTank> fuelTank(const RecordLookup& lookup, const std::optional<QString>& id);
// Not deleted, of the tank, with litres; the newest "at" first.
QList<TankLog> tankLogs(const RecordLookup& lookup, const QString& tankId);
// The uplift's own tank, else the first tank of its base.
std::optional<FuelTank> upliftTank(const RecordLookup& lookup, const FuelUplift& uplift);
TankLevel tankLevel(const RecordLookup& lookup, const FuelTank& tank);

} // namespace FuelTankLookups

// Fuel: uplifts are recorded by those with the right recordFuel; the tanks are set up by those
// who manage the bases (BaseRules::canManage); tank readings are taken by either.
namespace FuelRules {
bool canRecordFuel(const std::optional<Person>& viewer);
bool canReadTanks(const std::optional<Person>& viewer);
} // namespace FuelRules
