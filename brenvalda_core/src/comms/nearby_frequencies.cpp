#include "comms/nearby_frequencies.h"

#include "flight/flight_log.h"

#include <algorithm>

namespace {

std::optional<double> aeroNumber(const JsonObject& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    if (it->value().is_double()) return it->value().as_double();
    if (it->value().is_int64()) return static_cast<double>(it->value().as_int64());
    if (it->value().is_uint64()) return static_cast<double>(it->value().as_uint64());
    return std::nullopt;
}

QString aeroText(const JsonObject& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->value().is_string() ? toQString(it->value().as_string()) : QString();
}

} // namespace

AeroData AeroData::fromJson(const JsonObject& json)
{
    AeroData data;
    const auto list = json.find("airports");
    if (list == json.end() || !list->value().is_array()) return data;
    for (const Json& entry : list->value().as_array()) {
        if (!entry.is_object()) continue;
        const JsonObject& a = entry.as_object();
        const std::optional<double> lat = aeroNumber(a, "lat");
        const std::optional<double> lon = aeroNumber(a, "lon");
        if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180) continue;
        AeroAirport airport{aeroText(a, "ident"), aeroText(a, "icao"), aeroText(a, "name"), aeroText(a, "type"), {*lat, *lon}, {}};
        if (const auto freqs = a.find("freqs"); freqs != a.end() && freqs->value().is_array())
            for (const Json& f : freqs->value().as_array()) {
                if (!f.is_object()) continue;
                const std::optional<double> mhz = aeroNumber(f.as_object(), "mhz");
                if (!mhz) continue;
                airport.freqs.push_back({aeroText(f.as_object(), "type"), aeroText(f.as_object(), "description"), *mhz});
            }
        data.airports.push_back(std::move(airport));
    }
    return data;
}

QList<std::pair<const AeroAirport*, double>> AeroData::airportsNear(const GeoPoint& point, double km) const
{
    QList<std::pair<const AeroAirport*, double>> out;
    for (const AeroAirport& a : airports) {
        const double d = distanceMetres(point, a.position);
        if (d <= km * 1000) out.push_back({&a, d});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    return out;
}

namespace NearbyFrequencies {

int rank(const QString& type)
{
    static const QStringList order{QStringLiteral("ATIS"), QStringLiteral("TWR"),  QStringLiteral("GND"),
                                   QStringLiteral("CLD"),  QStringLiteral("APP"),  QStringLiteral("DEP"),
                                   QStringLiteral("A/D"),  QStringLiteral("CTAF"), QStringLiteral("AFIS"),
                                   QStringLiteral("FSS"),  QStringLiteral("UNICOM"), QStringLiteral("RDO")};
    const qsizetype at = order.indexOf(type.toUpper());
    return at < 0 ? 12 : static_cast<int>(at);
}

QList<AeroCluster> around(const AeroData& data, const GeoPoint& point)
{
    QList<AeroCluster> out;
    for (const auto& [airport, distance] : data.airportsNear(point, radiusKm)) {
        if (airport->freqs.isEmpty()) continue;
        QList<AeroFrequency> sorted = airport->freqs;
        std::stable_sort(sorted.begin(), sorted.end(), [](const AeroFrequency& a, const AeroFrequency& b) {
            const int ra = rank(a.type), rb = rank(b.type);
            return ra != rb ? ra < rb : a.mhz < b.mhz;
        });
        out.push_back({airport, distance, std::move(sorted)});
        if (out.size() == maxClusters) break;
    }
    return out;
}

} // namespace NearbyFrequencies
