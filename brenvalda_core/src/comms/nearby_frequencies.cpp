/*
 * Reads aerodromes and their frequencies from JSON and lists those near a point. fromJson fills
 * AeroData, airportsNear filters by distance and sorts, and around turns the nearest ones into
 * clusters with ordered frequencies. The results hold pointers into AeroData::airports, so the
 * data must outlive them and its list must not change meanwhile.
 */
#include "comms/nearby_frequencies.h"

#include "flight/flight_log.h"
#include "model/json_members.h"

#include <algorithm>

AeroData AeroData::fromJson(const JsonObject& json)
{
    AeroData data;
    for (const Json& entry : JsonMembers::list(json, "airports")) {
        if (!entry.is_object()) continue;
        const JsonObject& a = entry.as_object();
        const std::optional<double> lat = JsonMembers::real(a, "lat");
        const std::optional<double> lon = JsonMembers::real(a, "lon");
        // Exactly 90 and 180 degrees still pass; a position beyond them drops the whole aerodrome
        // with its frequencies.
        if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180) continue;
        AeroAirport airport{JsonMembers::stringOr(a, "ident"), JsonMembers::stringOr(a, "icao"), JsonMembers::stringOr(a, "name"),
                            JsonMembers::stringOr(a, "type"), {*lat, *lon}, {}};
        for (const Json& freq : JsonMembers::list(a, "freqs")) {
            // if_object gives null for an entry that is not an object. mhz then stays empty and
            // the entry is skipped, so f is never null where it is read below.
            const auto* f = freq.if_object();
            const std::optional<double> mhz = f ? JsonMembers::real(*f, "mhz") : std::nullopt;
            if (!mhz) continue;
            airport.freqs.push_back({JsonMembers::stringOr(*f, "type"), JsonMembers::stringOr(*f, "description"), *mhz});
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
        // The address is that of the element in airports, which is why the loop must run by
        // reference: the address of a copy would dangle.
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
    // 12 is the length of the list above, so it has to grow with the list to keep unknown types
    // last.
    return at < 0 ? 12 : static_cast<int>(at);
}

QList<AeroCluster> around(const AeroData& data, const GeoPoint& point)
{
    QList<AeroCluster> out;
    for (const auto& [airport, distance] : data.airportsNear(point, radiusKm)) {
        if (airport->freqs.isEmpty()) continue;
        // data is const and shared, so the sort works on a copy.
        QList<AeroFrequency> sorted = airport->freqs;
        std::stable_sort(sorted.begin(), sorted.end(), [](const AeroFrequency& a, const AeroFrequency& b) {
            const int ra = rank(a.type), rb = rank(b.type);
            // TWR 119.7, ATIS 127.5, TWR 118.1 become ATIS 127.5, TWR 118.1, TWR 119.7.
            return ra != rb ? ra < rb : a.mhz < b.mhz;
        });
        out.push_back({airport, distance, std::move(sorted)});
        // Aerodromes without frequencies were skipped before this count and use up no place. As
        // the input is nearest first, stopping here keeps the nearest ones.
        if (out.size() == maxClusters) break;
    }
    return out;
}

} // namespace NearbyFrequencies
