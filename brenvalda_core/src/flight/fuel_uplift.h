#pragma once

#include "model/entity.h"
#include "model/record_index.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

// A fuel uplift of a helicopter (record type "fuel"): what was loaded, where from, and the fuel
// on board around it.
class FuelUplift : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("fuel");

    std::optional<QString> helicopterId() const { return record().str("helicopterId"); }
    // The "at" text; "" when absent.
    QString at() const { return text("at"); }
    // "at" read as an instant, in local time.
    std::optional<QDateTime> time() const;
    std::optional<double> liters() const { return record().real("liters"); }
    // kg per litre; 0.8 when absent.
    double density() const { return record().real("density").value_or(0.8); }
    // "kg", else litres times the density.
    std::optional<double> kg() const;
    // "kg" is absent and the mass comes from the litres.
    bool kgComputed() const { return !record().real("kg") && liters().has_value(); }
    std::optional<double> fobBefore() const { return record().real("fobBefore"); }
    std::optional<double> fobAfter() const { return record().real("fobAfter"); }
    bool hasValues() const { return kg().has_value() || fobAfter().has_value(); }
    std::optional<QString> tankId() const { return nonEmpty("tankId"); }
    QString recordedBy() const { return text("recordedBy"); }
    std::optional<QString> photoId() const { return nonEmpty("photo"); }
    QString notes() const { return text("notes"); }
};

namespace Lookups {

struct FuelUpliftsOptions {
    std::optional<QString> helicopterId;
};
// Not deleted, of the helicopter when given, newest first by the "at" text.
QList<FuelUplift> fuelUplifts(const RecordLookup& lookup, const FuelUpliftsOptions& options = {});
// Uplifts by the UTC calendar day (ISO) of their "at"; none without a time.
const RecordIndexSpec& fuelUpliftsByUtcDay();
// The records of uplifts whose local day of "at" may lie from..to (ISO days, both included):
// every one that does, and some of the days beside, in store order, deleted ones included.
// Every uplift when a day does not read.
QList<const SyncRecord*> fuelUpliftsAround(const RecordLookup& lookup, const QString& fromDay, const QString& toDay);
// The uplift of a record of type "fuel", deleted ones included.
std::optional<FuelUplift> fuelUplift(const RecordLookup& lookup, const std::optional<QString>& id);

} // namespace Lookups
