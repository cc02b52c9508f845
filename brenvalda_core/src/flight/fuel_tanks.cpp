#include "flight/fuel_tanks.h"

#include "flight/flight_log.h"
#include "model/access.h"
#include "model/base.h"
#include "model/record_lookup.h"
#include "model/sort_keys.h"
#include "util/dates.h"

#include <algorithm>

QString FuelTank::fuelType() const
{
    const QString type = trimmed("fuelType");
    return type.isEmpty() ? QStringLiteral("Jet A-1") : type;
}

TankLogKind parseTankLogKind(std::optional<QStringView> text)
{
    return text && *text == u"delivery" ? TankLogKind::delivery : TankLogKind::reading;
}

std::optional<QDateTime> TankLog::time() const
{
    const auto t = FlightTime::parse(record()["at"]);
    return t ? std::optional<QDateTime>(toLocal(*t)) : std::nullopt;
}

std::optional<double> TankLevel::fraction() const
{
    const auto capacity = tank.capacity();
    if (!liters || !capacity || *capacity <= 0) return std::nullopt;
    return std::clamp(*liters / *capacity, 0.0, 1.0);
}

bool TankLevel::low() const
{
    const auto f = fraction();
    return f && *f * 100 < tank.lowPercent();
}

namespace FuelTankLookups {

QList<FuelTank> fuelTanks(const RecordLookup& lookup, const std::optional<QString>& baseId)
{
    QList<FuelTank> out;
    for (const SyncRecord* rec : lookup.ofType(FuelTank::recordType)) {
        if (rec->isDeleted()) continue;
        if (baseId && rec->str("baseId").value_or(QString()) != *baseId) continue;
        out.append(FuelTank(*rec));
    }
    sortByKey(out, [](const FuelTank& t) { return std::pair(t.order(), t.name().toLower()); });
    return out;
}

std::optional<FuelTank> fuelTank(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    if (!rec || rec->type != FuelTank::recordType || rec->isDeleted()) return std::nullopt;
    return FuelTank(*rec);
}

QList<TankLog> tankLogs(const RecordLookup& lookup, const QString& tankId)
{
    static const RecordIndexSpec& byTank = RecordIndexSpec::field(TankLog::recordType, QStringLiteral("tankId"));
    QList<TankLog> out;
    for (const SyncRecord* rec : lookup.indexed(byTank, tankId)) {
        const TankLog log(*rec);
        if (!log.isDeleted() && log.tankId() == tankId && log.liters()) out.append(log);
    }
    sortByKey(out, [](const TankLog& l) { return l.at(); }, std::greater<>());
    return out;
}

std::optional<FuelTank> upliftTank(const RecordLookup& lookup, const FuelUplift& uplift)
{
    if (auto own = fuelTank(lookup, uplift.tankId())) return own;
    const QList<FuelTank> tanks = fuelTanks(lookup, uplift.baseId());
    if (tanks.isEmpty()) return std::nullopt;
    return tanks.front();
}

TankLevel tankLevel(const RecordLookup& lookup, const FuelTank& tank)
{
    TankLevel level{tank, std::nullopt, std::nullopt, std::nullopt, 0, 0};
    const QList<TankLog> logs = tankLogs(lookup, tank.id());
    const auto reading = std::find_if(logs.begin(), logs.end(), [](const TankLog& l) { return l.kind() == TankLogKind::reading; });
    if (reading == logs.end()) return level;
    level.reading = *reading;
    level.at = reading->time();
    const QString since = reading->at();
    const auto moveOn = [&level](const std::optional<QDateTime>& time) {
        if (time && (!level.at || *time > *level.at)) level.at = time;
    };

    for (const TankLog& log : logs) {
        if (log.kind() != TankLogKind::delivery || log.at() <= since) continue;
        level.delivered += *log.liters();
        moveOn(log.time());
    }
    for (const FuelUplift& uplift : Lookups::fuelUplifts(lookup)) {
        if (uplift.at() <= since) continue;
        std::optional<double> liters = uplift.liters();
        if (!liters) {
            const auto kg = uplift.record().real("kg");
            if (!kg || uplift.density() <= 0) continue;
            liters = *kg / uplift.density();
        } else if (uplift.density() <= 0) {
            continue;
        }
        const auto drawnFrom = upliftTank(lookup, uplift);
        if (!drawnFrom || drawnFrom->id() != tank.id()) continue;
        level.drawn += *liters;
        moveOn(uplift.time());
    }
    level.liters = *reading->liters() + level.delivered - level.drawn;
    return level;
}

} // namespace FuelTankLookups

bool FuelRules::canRecordFuel(const std::optional<Person>& viewer)
{
    return viewer && PersonAccess::can(viewer->record(), Access::recordFuel);
}

bool FuelRules::canReadTanks(const std::optional<Person>& viewer) { return BaseRules::canManage(viewer) || canRecordFuel(viewer); }
