#include "flight/fuel_uplift.h"

#include "flight/flight_log.h"
#include "model/record_lookup.h"
#include "model/sort_keys.h"
#include "util/dates.h"

std::optional<QDateTime> FuelUplift::time() const
{
    const auto t = FlightTime::parse(record()["at"]);
    return t ? std::optional<QDateTime>(toLocal(*t)) : std::nullopt;
}

std::optional<double> FuelUplift::kg() const
{
    if (const auto kg = record().real("kg")) return kg;
    if (const auto l = liters()) return *l * density();
    return std::nullopt;
}

QList<FuelUplift> Lookups::fuelUplifts(const RecordLookup& lookup, const FuelUpliftsOptions& options)
{
    QList<FuelUplift> out;
    for (const SyncRecord* rec : lookup.ofType(FuelUplift::recordType)) {
        if (rec->isDeleted()) continue;
        if (options.helicopterId && rec->str("helicopterId") != *options.helicopterId) continue;
        out.append(FuelUplift(*rec));
    }
    sortByKey(out, [](const FuelUplift& u) { return u.at(); }, std::greater<>());
    return out;
}

std::optional<FuelUplift> Lookups::fuelUplift(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    if (!rec || rec->type != FuelUplift::recordType) return std::nullopt;
    return FuelUplift(*rec);
}
