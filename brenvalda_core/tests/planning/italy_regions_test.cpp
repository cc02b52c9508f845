#include "planning/italy_regions.h"

#include <gtest/gtest.h>

namespace {

// Two squares sharing the border at longitude 10, and an island ring.
const QList<ItalyRegion> kRegions{
    {1, "West", {{44, 9, 45, 9, 45, 10, 44, 10}}},
    {2, "East", {{44, 10, 45, 10, 45, 11, 44, 11}}},
    {3, "Isle", {{40, 8, 41, 8, 41, 9, 40, 9}, {39, 8, 39.5, 8, 39.5, 8.5}}},
};

int numberOf(const GeoPoint& p)
{
    const ItalyRegion* r = ItalyRegions::of(p, kRegions);
    return r ? r->number : 0;
}

} // namespace

TEST(ItalyRegionsOf, InsideNearAndFar)
{
    EXPECT_EQ(numberOf({44.5, 9.5}), 1);
    EXPECT_EQ(numberOf({44.5, 10.5}), 2);
    EXPECT_EQ(numberOf({40.5, 8.5}), 3);
    EXPECT_EQ(numberOf({39.2, 8.2}), 3); // the second ring
    // Off the coast within 8 km of a vertex: 0.05 degrees of latitude is 5.6 km.
    EXPECT_EQ(numberOf({45.05, 9.0}), 1);
    // 0.08 degrees is 8.9 km: too far.
    EXPECT_EQ(numberOf({45.08, 9.0}), 0);
    EXPECT_EQ(numberOf({30, 30}), 0);
    // On the shared corner both are equally near; the earlier region wins.
    EXPECT_EQ(numberOf({45.03, 10.0}), 1);
}

TEST(ItalyRegionsOf, ContainingListsEachRegionOnceByNumber)
{
    EXPECT_TRUE(ItalyRegions::containing({}, kRegions).isEmpty());
    const auto regions = ItalyRegions::containing({{40.5, 8.5}, {44.5, 10.5}, {44.2, 10.2}, {30, 30}, {44.5, 9.5}}, kRegions);
    ASSERT_EQ(regions.size(), 3);
    EXPECT_EQ(regions[0]->number, 1);
    EXPECT_EQ(regions[1]->number, 2);
    EXPECT_EQ(regions[2]->number, 3);
}

TEST(ItalyRegionsTable, NumbersNamesAndOutlines)
{
    const auto& table = ItalyRegions::table();
    ASSERT_EQ(table.size(), 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(table[i].number, i + 1);
    EXPECT_EQ(table[1].name, QString::fromUtf8("Valle d'Aosta/Vallée d'Aoste"));
    EXPECT_EQ(table[3].name, QString::fromUtf8("Trentino-Alto Adige/Südtirol"));
    const auto outlines = kRegions[2].outlines();
    ASSERT_EQ(outlines.size(), 2);
    EXPECT_EQ(outlines[1].size(), 3);
    EXPECT_EQ(outlines[1][2], (GeoPoint{39.5, 8.5}));
}

// The shipped outlines, with real places: one inside each region, and points near borders and
// coasts where the 8 km rule decides.
TEST(ItalyRegionsTable, RealPlacesFindTheirRegions)
{
    struct Place {
        const char* name;
        GeoPoint point;
        int region;
    } places[] = {
        {"Torino", {45.0703, 7.6869}, 1},
        {"Aosta", {45.7372, 7.3206}, 2},
        {"Milano", {45.4642, 9.19}, 3},
        {"Trento", {46.0664, 11.1242}, 4},
        {"Bolzano", {46.4983, 11.3548}, 4},
        {"Venezia Mestre", {45.4903, 12.2433}, 5},
        {"Trieste", {45.6495, 13.7768}, 6},
        {"Genova", {44.4056, 8.9463}, 7},
        {"Bologna", {44.4949, 11.3426}, 8},
        {"Firenze", {43.7696, 11.2558}, 9},
        {"Perugia", {43.1107, 12.3908}, 10},
        {"Ancona", {43.6158, 13.5189}, 11},
        {"Roma", {41.9028, 12.4964}, 12},
        {"L'Aquila", {42.3498, 13.3995}, 13},
        {"Campobasso", {41.5603, 14.6627}, 14},
        {"Napoli", {40.8518, 14.2681}, 15},
        {"Bari", {41.1171, 16.8719}, 16},
        {"Potenza", {40.6404, 15.8056}, 17},
        {"Catanzaro", {38.9098, 16.5877}, 18},
        {"Palermo", {38.1157, 13.3615}, 19},
        {"Cagliari", {39.2238, 9.1217}, 20},
        {"Portoferraio on Elba", {42.8131, 10.3144}, 9},
        {"Capri", {40.5507, 14.2426}, 15},
        // Across the Po from Piacenza (Emilia-Romagna) lies Lombardy.
        {"Piacenza", {45.0526, 9.693}, 8},
        {"San Rocco al Porto, across the Po", {45.0822, 9.6977}, 3},
        // On the coast or just off it: inside, or the nearest outline within 8 km.
        {"Naples bay, 3 km out", {40.81, 14.2}, 15},
        {"Off Rimini, 5 km out", {44.09, 12.63}, 8},
        // Lugano is no region's, but the border of Lombardy is within 8 km of it.
        {"Lugano, Switzerland", {46.0037, 8.9511}, 3},
    };
    for (const Place& p : places) {
        const ItalyRegion* found = ItalyRegions::of(p.point);
        ASSERT_TRUE(found) << p.name;
        EXPECT_EQ(found->number, p.region) << p.name << " found in " << found->name.toStdString();
    }
    for (const auto& [name, point] : {std::pair("the open Tyrrhenian, 60 km from land", GeoPoint{40.0, 13.0}),
                                      std::pair("Nice, France", GeoPoint{43.7102, 7.262}),
                                      std::pair("Zurich, Switzerland", GeoPoint{47.3769, 8.5417}),
                                      std::pair("Ljubljana", GeoPoint{46.0569, 14.5058})})
        EXPECT_EQ(ItalyRegions::of(point), nullptr) << name;

    for (const ItalyRegion& region : ItalyRegions::table()) {
        EXPECT_FALSE(region.rings.isEmpty()) << region.name.toStdString();
        for (const QList<double>& ring : region.rings) EXPECT_EQ(ring.size() % 2, 0) << region.name.toStdString();
    }
    // The first ring of Piemonte starts where the source's outline starts.
    EXPECT_EQ(ItalyRegions::table()[0].outlines()[0][0], (GeoPoint{45.28, 7.136}));
}
