/*
 * Builds the built-in region list by joining fixed numbers and names with outlines read from an
 * embedded JSON resource. shippedOutlines parses the resource into a map by region number, and
 * table merges that map into the list on its first call. Problems in the data lead to regions
 * without outlines, not to an error.
 */
#include "planning/italy_regions.h"

#include "util/json.h"

#include <QFile>

#include <optional>

namespace {

// The simplified outlines that ship with the program (":/assets/regions/italy_regions.json",
// made once by scripts/simplify_italy_regions.py from the administrative limits of ISTAT, via
// Openpolis, CC BY 4.0), by region number; empty when the resource cannot be read.
QHash<int, QList<QList<double>>> shippedOutlines()
{
    QHash<int, QList<QList<double>>> out;
    QFile file(QStringLiteral(":/assets/regions/italy_regions.json"));
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = file.readAll();
    const std::optional<Json> parsed = JsonText::tryParse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const JsonObject* root = parsed ? parsed->if_object() : nullptr;
    const Json* regions = root ? root->if_contains("regions") : nullptr;
    // Unreadable JSON, a different root or a missing "regions" array all end here with an empty
    // map.
    if (!regions || !regions->is_array()) return out;
    for (const Json& entry : regions->get_array()) {
        const JsonObject* region = entry.if_object();
        const Json* number = region ? region->if_contains("number") : nullptr;
        const Json* rings = region ? region->if_contains("rings") : nullptr;
        // A malformed entry is skipped on its own, so the other regions still load.
        if (!number || !number->is_int64() || !rings || !rings->is_array()) continue;
        QList<QList<double>> outlines;
        for (const Json& ring : rings->get_array()) {
            if (!ring.is_array()) continue;
            QList<double> values;
            values.reserve(static_cast<qsizetype>(ring.get_array().size()));
            for (const Json& v : ring.get_array())
                if (v.is_number()) values.append(v.to_number<double>());
            // Six values are three points, the fewest that enclose an area.
            if (values.size() >= 6) outlines.append(values);
        }
        // If a number occurs twice, the later entry replaces the earlier one.
        out.insert(static_cast<int>(number->get_int64()), outlines);
    }
    return out;
}

} // namespace

// Region numbers and names of the national statistics institute, with the shipped outlines.
const QList<ItalyRegion>& ItalyRegions::table()
{
    // Built once, on first use, and then shared; the region pointers handed out by the lookups
    // point into this list, so it must stay unchanged.
    static const QList<ItalyRegion> regions = [] {
        const QHash<int, QList<QList<double>>> outlines = shippedOutlines();
        QList<ItalyRegion> list{
            {1, QStringLiteral("Piemonte"), {}},
            {2, QString::fromUtf8("Valle d'Aosta/Vallée d'Aoste"), {}},
            {3, QStringLiteral("Lombardia"), {}},
            {4, QString::fromUtf8("Trentino-Alto Adige/Südtirol"), {}},
            {5, QStringLiteral("Veneto"), {}},
            {6, QStringLiteral("Friuli-Venezia Giulia"), {}},
            {7, QStringLiteral("Liguria"), {}},
            {8, QStringLiteral("Emilia-Romagna"), {}},
            {9, QStringLiteral("Toscana"), {}},
            {10, QStringLiteral("Umbria"), {}},
            {11, QStringLiteral("Marche"), {}},
            {12, QStringLiteral("Lazio"), {}},
            {13, QStringLiteral("Abruzzo"), {}},
            {14, QStringLiteral("Molise"), {}},
            {15, QStringLiteral("Campania"), {}},
            {16, QStringLiteral("Puglia"), {}},
            {17, QStringLiteral("Basilicata"), {}},
            {18, QStringLiteral("Calabria"), {}},
            {19, QStringLiteral("Sicilia"), {}},
            {20, QStringLiteral("Sardegna"), {}},
        };
        // The number is the join key, so it must match the resource. A number absent from the map
        // gets an empty list, and such a region contains no point and is never the nearest.
        for (ItalyRegion& region : list) region.rings = outlines.value(region.number);
        return list;
    }();
    return regions;
}
