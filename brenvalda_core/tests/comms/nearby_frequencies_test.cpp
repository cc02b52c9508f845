/*
 * Checks which aerodromes around a position are offered with their frequencies, and in what order.
 * The helpers build aerodromes at known distances due north of one centre as JSON, which goes
 * through AeroData::fromJson before NearbyFrequencies::around sees it. The tests then look at the
 * distance limit, the cap of six, and the sorting by service rank.
 */
#include "comms/nearby_frequencies.h"
#include "flight/flight_log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const GeoPoint kCentre{46.0, 11.0};

// A point due north of the centre at that distance.
GeoPoint northBy(double metres)
{
    // Distance divided by the earth's mean radius gives an angle in radians, then degrees. Going
    // due north leaves the longitude alone, so 50,000 m becomes about 0.44966 degrees of latitude.
    return {kCentre.lat + metres / 6371008.8 * 180.0 / M_PI, kCentre.lon};
}

JsonObject airport(const char* icao, const GeoPoint& at, JsonArray freqs)
{
    return JsonObject{{"ident", icao}, {"icao", icao}, {"name", icao}, {"lat", at.lat}, {"lon", at.lon}, {"freqs", std::move(freqs)}};
}

JsonObject freq(const char* type, double mhz)
{
    return JsonObject{{"type", type}, {"description", type}, {"mhz", mhz}};
}

} // namespace

TEST(NearbyFrequencies, TakesSixAerodromesWithFrequenciesWithinFiftyKilometresNearestFirst)
{
    JsonArray airports;
    airports.push_back(airport("EDGE", northBy(50'000), {freq("TWR", 118.1)}));
    airports.push_back(airport("OUTS", northBy(50'002), {freq("TWR", 118.2)}));
    // At 100 m this is the nearest of all, so it would come first if aerodromes without
    // frequencies were let in.
    airports.push_back(airport("MUTE", northBy(100), {}));
    for (int i = 1; i <= 6; ++i) airports.push_back(airport(QStringLiteral("AP%1").arg(i).toUtf8().constData(), northBy(i * 1000), {freq("TWR", 120)}));
    const AeroData data = AeroData::fromJson(JsonObject{{"airports", airports}});
    // Confirms that the helper and distanceMetres agree to half a metre. The 2 m between EDGE and
    // OUTS would mean nothing otherwise.
    ASSERT_NEAR(distanceMetres(kCentre, northBy(50'000)), 50'000, 0.5);

    const QList<AeroCluster> near = NearbyFrequencies::around(data, kCentre);
    ASSERT_EQ(near.size(), 6) << "the one without frequencies does not count towards the six";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(near[i].airport->icao, QStringLiteral("AP%1").arg(i + 1));

    // With fewer close ones, the aerodrome exactly at 50 km is in and the one beyond it is not.
    JsonArray edge;
    // Placed 0.1 m inside the limit, so that floating-point rounding in the conversion to degrees
    // cannot push it outside.
    edge.push_back(airport("EDGE", northBy(49'999.9), {freq("TWR", 118.1)}));
    edge.push_back(airport("OUTS", northBy(50'002), {freq("TWR", 118.2)}));
    const QList<AeroCluster> atEdge = NearbyFrequencies::around(AeroData::fromJson(JsonObject{{"airports", edge}}), kCentre);
    ASSERT_EQ(atEdge.size(), 1);
    EXPECT_EQ(atEdge.front().airport->icao, QStringLiteral("EDGE"));
    EXPECT_TRUE(NearbyFrequencies::around(AeroData{}, kCentre).isEmpty());
}

TEST(NearbyFrequencies, OrdersFrequenciesByServiceThenMegahertz)
{
    // The types mix upper and lower case and come unsorted. APP at 120.1 and app at 127.3 share a
    // rank, so the megahertz decide between them.
    JsonArray freqs{freq("", 122.0), freq("app", 127.3), freq("RDO", 130.0), freq("APP", 120.1), freq("twr", 118.7),
                    freq("ATIS", 126.0), freq("MIL", 121.0)};
    JsonArray airports;
    airports.push_back(airport("LIPB", northBy(10), freqs));
    const QList<AeroCluster> near = NearbyFrequencies::around(AeroData::fromJson(JsonObject{{"airports", airports}}), kCentre);
    ASSERT_EQ(near.size(), 1);
    QStringList order;
    // The default number format drops trailing zeros, hence "ATIS 126" for 126.0.
    for (const AeroFrequency& f : near.front().sortedFrequencies) order << QStringLiteral("%1 %2").arg(f.type).arg(f.mhz);
    EXPECT_EQ(order, (QStringList{"ATIS 126", "twr 118.7", "APP 120.1", "app 127.3", "RDO 130", "MIL 121", " 122"}));
    EXPECT_EQ(near.front().airport->freqs.front().type, QString()) << "the aerodrome's own list stays as it was";
    // An unlisted type such as VOLMET shares the last rank, 12, with the empty type. That is why
    // MIL at 121 precedes the empty one at 122 above.
    const std::pair<const char*, int> ranks[] = {{"atis", 0}, {"Twr", 1}, {"a/d", 6}, {"UNICOM", 10}, {"RDO", 11}, {"", 12}, {"VOLMET", 12}};
    for (const auto& [type, rank] : ranks) EXPECT_EQ(NearbyFrequencies::rank(QString::fromLatin1(type)), rank) << type;
}
