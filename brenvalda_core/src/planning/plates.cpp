/*
 * Converts aerodrome chart lists between JSON and structs, and builds the request paths and cache
 * keys for lists and single charts. Reading goes from AirportPlates down to each PlateChart, whose
 * kind is looked up by name in a static table that also supplies the labels. Writing goes back the
 * same way through the same kind names.
 */
#include "planning/plates.h"

#include "model/enum_table.h"
#include "model/json_members.h"

#include <QUrl>

#include <array>

namespace {

// Percent-encoding yields plain ASCII, so the Latin-1 conversion loses nothing. A slash becomes
// %2F, which keeps the part a single path segment.
QString encoded(const QString& part) { return QString::fromLatin1(QUrl::toPercentEncoding(part)); }

} // namespace

namespace {
struct ChartKindRow {
    const char* key;
    const char* label;
    const char* shortLabel;
};
// This list, the rows below and the enum share one order, and the rows are looked up by position.
// A new kind has to go in the same place in all three.
constexpr std::array allChartKinds{ChartKind::aerodrome, ChartKind::departure, ChartKind::arrival,
                                   ChartKind::approach,  ChartKind::visual,    ChartKind::other};
constexpr ChartKindRow chartKindRows[] = {
    {"aerodrome", "Aerodrome", "APT"}, {"departure", "Departures (SID)", "DP"}, {"arrival", "Arrivals (STAR)", "STAR"},
    {"approach", "Approaches", "IAP"}, {"visual", "Visual", "VFR"},             {"other", "Other", "OTHER"},
};
} // namespace

QString key(ChartKind kind) { return QString::fromLatin1(chartKindRows[EnumTable::row(kind)].key); }
QString label(ChartKind kind) { return QString::fromLatin1(chartKindRows[EnumTable::row(kind)].label); }
QString shortLabel(ChartKind kind) { return QString::fromLatin1(chartKindRows[EnumTable::row(kind)].shortLabel); }
ChartKind chartKindByName(const QString& name)
{
    // An unfamiliar kind keeps its chart in the list under "other", but its original name is lost
    // when the chart is written again.
    return EnumTable::byKey(name, allChartKinds, chartKindRows).value_or(ChartKind::other);
}

PlateChart PlateChart::fromJson(const JsonObject& o)
{
    return {JsonMembers::text(o, "id"), JsonMembers::text(o, "title"), chartKindByName(JsonMembers::text(o, "kind")),
            JsonMembers::text(o, "url"), JsonMembers::text(o, "page")};
}

Json PlateChart::toJson() const
{
    JsonObject o;
    // The leading :: is needed because the member toJson() hides the free function of that name
    // inside the class.
    o["id"] = ::toJson(id);
    o["title"] = ::toJson(title);
    o["kind"] = ::toJson(key(kind));
    o["url"] = ::toJson(url);
    if (!page.isEmpty()) o["page"] = ::toJson(page);
    return o;
}

AirportPlates AirportPlates::fromJson(const JsonObject& o)
{
    AirportPlates p;
    p.icao = JsonMembers::text(o, "icao");
    p.name = JsonMembers::text(o, "name");
    p.airac = JsonMembers::text(o, "airac");
    p.source = JsonMembers::text(o, "source");
    // A missing or unreadable time leaves fetchedAt empty. One with an offset is converted, so
    // 12:00 at +02:00 is kept as 10:00 UTC.
    const QDateTime at = QDateTime::fromString(JsonMembers::text(o, "fetchedAt"), Qt::ISODateWithMs);
    if (at.isValid()) p.fetchedAt = at.toUTC();
    // Entries that are not JSON objects are skipped without rejecting the rest of the list.
    for (const Json& c : JsonMembers::list(o, "charts"))
        if (const auto* m = c.if_object()) p.charts.append(PlateChart::fromJson(*m));
    return p;
}

Json AirportPlates::toJson() const
{
    JsonObject o;
    o["icao"] = ::toJson(icao);
    o["name"] = ::toJson(name);
    o["airac"] = ::toJson(airac);
    o["source"] = ::toJson(source);
    if (fetchedAt) o["fetchedAt"] = ::toJson(fetchedAt->toUTC().toString(Qt::ISODateWithMs));
    JsonArray list;
    for (const PlateChart& c : charts) list.push_back(c.toJson());
    o["charts"] = std::move(list);
    return o;
}

QList<PlateChart> AirportPlates::ofKind(ChartKind kind) const
{
    QList<PlateChart> out;
    for (const PlateChart& c : charts)
        if (c.kind == kind) out.append(c);
    return out;
}

PlateAirport PlateAirport::fromJson(const JsonObject& o)
{
    // The detail text is left empty here and is not written by toJson(), so it does not survive a
    // round trip.
    return {JsonMembers::text(o, "icao"), JsonMembers::text(o, "name"), QString(), JsonMembers::flag(o, "inAip")};
}

Json PlateAirport::toJson() const
{
    JsonObject o;
    o["icao"] = ::toJson(icao);
    o["name"] = ::toJson(name);
    o["inAip"] = inAip;
    return o;
}

namespace PlatesPaths {

QString listPath(const QString& icao) { return QStringLiteral("/api/plates/") + encoded(icao); }
// The code goes in unchanged, so "lirn" and "LIRN" are cached as two entries.
QString listKey(const QString& icao) { return QStringLiteral("plates:") + icao; }

// The chart id comes from the server's list; it is encoded like the code so that it can
// only ever name a file under the aerodrome's charts.
QString pdfPath(const QString& icao, const QString& chartId)
{
    return QStringLiteral("/api/plates/") + encoded(icao) + QLatin1Char('/') + encoded(chartId);
}

QString pdfKey(const QString& icao, const QString& airac, const QString& chartId)
{
    return QStringLiteral("plate:") + icao + QLatin1Char(':') + airac + QLatin1Char(':') + chartId;
}

} // namespace PlatesPaths
