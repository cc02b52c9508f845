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
