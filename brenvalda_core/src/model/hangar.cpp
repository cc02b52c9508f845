/*
 * Builds the display texts and positions of hangar aircraft and simulators, and finds them in the
 * store. The public lookups are thin wrappers over two templates, one for a single id and one for
 * a list, which share the record type check through each view's recordType; sorting is left to the
 * wrappers because each view has its own key.
 */
#include "model/hangar.h"

#include "model/record_lookup.h"
#include "model/sort_keys.h"

#include <QStringList>

QString Aircraft::label() const
{
    const QString m = model();
    return m.isEmpty() ? registration() : registration() + QStringLiteral(" (") + m + u')';
}

QString Simulator::label() const
{
    if (const QString n = name(); !n.isEmpty()) return n;
    if (const QString m = model(); !m.isEmpty()) return m + QStringLiteral(" simulator");
    return QStringLiteral("Simulator");
}

QString Simulator::place() const
{
    QStringList parts;
    // Trimming comes before the emptiness test, so a city of spaces leaves no stray comma: " " and
    // "Italy" give "Italy".
    for (const QString& part : {city().trimmed(), country().trimmed()})
        if (!part.isEmpty()) parts.append(part);
    return parts.join(u", ");
}

// Keeps the two sources apart instead of choosing one. With icao " libd " the linked point is
// 41.1389, 16.7606 and the source "LIBD"; an unknown code leaves both unset.
Linked<GeoPoint> Simulator::positionLink() const
{
    Linked<GeoPoint> out;
    const QString code = icao().trimmed().toUpper();
    out.linked = BuiltInAirports::pointOf(code);
    if (out.linked) out.source = code;
    const auto lat = record().real("lat");
    const auto lon = record().real("lon");
    // Half a position is no position: a lat without a lon gives no override, and the linked point
    // stays in force.
    if (lat && lon) out.override = GeoPoint{*lat, *lon};
    return out;
}

const QList<AirportPoint>& BuiltInAirports::all()
{
    static const QList<AirportPoint> table{
        {QStringLiteral("LIBF"), {41.4329, 15.535}}, {QStringLiteral("LIBA"), {41.5414, 15.7181}},
        {QStringLiteral("LIBD"), {41.1389, 16.7606}}, {QStringLiteral("LIBR"), {40.6576, 17.947}},
        {QStringLiteral("LIRN"), {40.886, 14.2908}}, {QStringLiteral("LIRI"), {40.6204, 14.9113}},
        {QStringLiteral("LICC"), {37.4668, 15.0664}}, {QStringLiteral("LICJ"), {38.176, 13.091}},
        {QStringLiteral("LIBP"), {42.4317, 14.1811}},
    };
    return table;
}

std::optional<GeoPoint> BuiltInAirports::pointOf(const QString& icao)
{
    const QString code = icao.trimmed().toUpper();
    for (const AirportPoint& a : all())
        if (a.icao == code) return a.point;
    return std::nullopt;
}

namespace {

template <typename View>
std::optional<View> liveOfType(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    // An id may belong to a record of another type, and wrapping that in this view would read
    // unrelated fields, so the type is checked as well as deletion.
    if (!rec || rec->type != View::recordType || rec->isDeleted()) return std::nullopt;
    return View(*rec);
}

template <typename View>
QList<View> listOf(const RecordLookup& lookup, const HangarListOptions& options)
{
    QList<View> out;
    for (const SyncRecord* rec : lookup.ofType(View::recordType)) {
        View v(*rec);
        // Deleted records are dropped whatever the options say; includeInactive lifts only the
        // second test.
        if (v.isDeleted() || (!options.includeInactive && !v.active())) continue;
        out.append(v);
    }
    return out;
}

} // namespace

std::optional<Aircraft> HangarLookups::aircraft(const RecordLookup& lookup, const std::optional<QString>& id)
{
    return liveOfType<Aircraft>(lookup, id);
}

std::optional<Simulator> HangarLookups::simulator(const RecordLookup& lookup, const std::optional<QString>& id)
{
    return liveOfType<Simulator>(lookup, id);
}

QList<Aircraft> HangarLookups::aircraftList(const RecordLookup& lookup, const HangarListOptions& options)
{
    QList<Aircraft> out = listOf<Aircraft>(lookup, options);
    sortByKey(out, [](const Aircraft& a) { return a.registration(); });
    return out;
}

QList<Simulator> HangarLookups::simulators(const RecordLookup& lookup, const HangarListOptions& options)
{
    QList<Simulator> out = listOf<Simulator>(lookup, options);
    // Sorts by the label, not the name, so unnamed simulators take their place by model or by the
    // fallback text.
    sortByKey(out, [](const Simulator& s) { return s.label(); });
    return out;
}
