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
    static const RecordIndexSpec& byHelicopter = RecordIndexSpec::field(FuelUplift::recordType, QStringLiteral("helicopterId"));
    QList<FuelUplift> out;
    const QList<const SyncRecord*> records = options.helicopterId ? lookup.indexed(byHelicopter, *options.helicopterId)
                                                                  : lookup.ofType(FuelUplift::recordType);
    for (const SyncRecord* rec : records) {
        if (rec->isDeleted()) continue;
        if (options.helicopterId && rec->str("helicopterId") != *options.helicopterId) continue;
        out.append(FuelUplift(*rec));
    }
    sortByKey(out, [](const FuelUplift& u) { return u.at(); }, std::greater<>());
    return out;
}

const RecordIndexSpec& Lookups::fuelUpliftsByUtcDay()
{
    static const RecordIndexSpec spec(FuelUplift::recordType, {"at"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        if (const auto t = FlightTime::parse(record["at"]))
            keys.push_back(t->toUTC().date().toString(Qt::ISODate).toStdString());
    });
    return spec;
}

QList<const SyncRecord*> Lookups::fuelUpliftsAround(const RecordLookup& lookup, const QString& fromDay, const QString& toDay)
{
    // A local day is at most one calendar day off the UTC day.
    const QDate from = QDate::fromString(fromDay, Qt::ISODate).addDays(-1);
    const QDate to = QDate::fromString(toDay, Qt::ISODate).addDays(1);
    const auto iso = [](const QDate& day) { return day.isValid() && day.year() >= 1 && day.year() <= 9999; };
    if (!iso(from) || !iso(to)) return lookup.ofType(FuelUplift::recordType);
    return lookup.indexedIn(fuelUpliftsByUtcDay(), from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}

std::optional<FuelUplift> Lookups::fuelUplift(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    if (!rec || rec->type != FuelUplift::recordType) return std::nullopt;
    return FuelUplift(*rec);
}
