/*
 * Reads the report, outcome, files and flight figures of a maintenance flight out of its duty
 * record. The figures are not stored: they are derived from the duty's legs whenever they are
 * asked for, and a typed value is kept beside the derived one. fromLegs() expects the legs in
 * flight order, since the route and both fuel figures depend on which leg comes first and last.
 */
#include "maintenance/maintenance_flight.h"

#include "duty/generic_mission.h"
#include "model/enum_table.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <cmath>

namespace {

struct MaintenanceOutcomeRow {
    const char* key;
    const char* label;
};
// Same order as MaintenanceOutcome, because key() and label() select the row by the outcome's
// position.
constexpr MaintenanceOutcomeRow maintenanceOutcomeRows[] = {
    {"ok", "Serviceable"}, {"defects", "Defects found"}, {"further", "Further checks needed"}};

// The sum of the legs' minutes between the two times; nullopt when no leg gives any.
template <typename From, typename To>
std::optional<qint64> maintenanceFlightMinutes(const QList<Leg>& legs, From from, To to)
{
    // Stays unset until a leg gives minutes, which keeps a total of 0 distinct from no times at
    // all. A leg lacking a time is passed over: 40 minutes, none and 25 minutes add up to 65.
    std::optional<qint64> sum;
    for (const Leg& leg : legs)
        if (const auto m = minutesBetween((leg.*from)(), (leg.*to)())) sum = sum.value_or(0) + *m;
    return sum;
}

} // namespace

QString key(MaintenanceOutcome outcome) { return QString::fromLatin1(maintenanceOutcomeRows[EnumTable::row(outcome)].key); }
QString label(MaintenanceOutcome outcome)
{
    return QString::fromLatin1(maintenanceOutcomeRows[EnumTable::row(outcome)].label);
}

QString MaintenanceFlight::report() const { return duty_.record().str("mxf.report").value_or(QString()); }

std::optional<MaintenanceOutcome> MaintenanceFlight::outcome() const
{
    const auto text = jsonText(duty_.record()["mxf.outcome"]);
    if (!text) return std::nullopt;
    return EnumTable::byKey(*text, allMaintenanceOutcomes, maintenanceOutcomeRows);
}

QList<MaintenanceFlightFile> MaintenanceFlight::files() const
{
    QList<MaintenanceFlightFile> out;
    for (const Json& entry : duty_.record().list("mxf.files")) {
        const auto* m = entry.if_object();
        if (!m) continue;
        const auto blob = jsonText(JsonMembers::member(*m, "blob"));
        // Without a blob the entry points to no content, so it is dropped; a missing name is
        // tolerated.
        if (!blob) continue;
        const QString name = JsonMembers::text(*m, "name");
        out.append({*blob, name.isEmpty() ? QStringLiteral("File") : name});
    }
    return out;
}

Linked<QString> MaintenanceFlight::data(const RecordLookup& lookup, const QString& key) const
{
    Linked<QString> value;
    const auto derived = fromLegs(Lookups::legsOfDuty(lookup, duty_.id()));
    // Linked and typed values are filled independently, so a typed value does not erase what the
    // legs say. A key the legs give no value for leaves linked as it was.
    if (const auto it = derived.constFind(key); it != derived.constEnd()) value.linked = *it;
    if (const auto typed = jsonText(duty_.record()[dataKey(key)]); typed && !typed->isEmpty()) value.override = *typed;
    value.source = dataSource;
    return value;
}

bool MaintenanceFlight::isVideo(const MaintenanceFlightFile& file)
{
    const QString name = file.name.toLower();
    // Decided by the file name's ending alone, in any letter case; the content is not looked at.
    for (const char* ext : {".mp4", ".mov", ".m4v", ".webm", ".3gp", ".avi"})
        if (name.endsWith(QLatin1StringView(ext))) return true;
    return false;
}

QMap<QString, QString> MaintenanceFlight::fromLegs(const QList<Leg>& legs)
{
    QMap<QString, QString> out;
    if (legs.isEmpty()) return out;
    QStringList places;
    for (const Leg& leg : legs) {
        // A departure is added only if it differs from the last place, so A to B and B to C give A
        // → B → C. Arrivals are added regardless, which shows a local flight as A → A.
        if (!leg.from().isEmpty() && (places.isEmpty() || places.last() != leg.from())) places.append(leg.from());
        if (!leg.to().isEmpty()) places.append(leg.to());
    }
    if (!places.isEmpty()) out.insert(QStringLiteral("route"), places.join(QStringLiteral(" \u2192 ")));
    if (const auto block = maintenanceFlightMinutes(legs, &Leg::blockOff, &Leg::blockOn))
        out.insert(QStringLiteral("block"), hm(*block));
    if (const auto air = maintenanceFlightMinutes(legs, &Leg::takeoff, &Leg::landing)) out.insert(QStringLiteral("air"), hm(*air));
    // Only legs with complete times count. If there are none the key is left out, while complete
    // legs without a landing give "0".
    std::optional<int> landings;
    for (const Leg& leg : legs)
        if (leg.timesComplete()) landings = landings.value_or(0) + leg.landings();
    if (landings) out.insert(QStringLiteral("landings"), QString::number(*landings));
    // Fuel at the start comes from the first leg and fuel at the end from the last, with no search
    // in other legs if that one has no figure. Both are rounded to whole numbers, 612.5 to "613".
    if (const auto fob = legs.first().fob()) out.insert(QStringLiteral("fuelStart"), QString::number(qint64(std::round(*fob))));
    if (const auto fob = legs.last().fobEnd()) out.insert(QStringLiteral("fuelEnd"), QString::number(qint64(std::round(*fob))));
    return out;
}

QList<MaintenanceFlight> MaintenanceFlight::all(const RecordLookup& lookup)
{
    QList<MaintenanceFlight> out;
    GenericMissionLookups::GenericMissionsOptions options;
    // Restricts the query to this one kind of generic mission; the result keeps the order in which
    // the lookup returns the duties.
    options.type = GenericMission::maintenanceFlight;
    for (Duty& duty : GenericMissionLookups::genericMissions(lookup, options)) out.append(MaintenanceFlight(std::move(duty)));
    return out;
}

QString MaintenanceFlight::hm(qint64 minutes) { return formatDuration(minutes); }
