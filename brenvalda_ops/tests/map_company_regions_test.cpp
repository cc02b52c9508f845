// The company's regions on the map: the regions of the bases with one label each (on the
// largest outline of a region with islands), the lookup kept until a base moves, and the
// outline the map frames a duty's region with.
#include "ui/map/company_regions.h"

#include <gtest/gtest.h>

TEST(MapCompanyRegions, RegionsOfTheBasesWithOneLabelEach)
{
    // Napoli (Campania, with Capri and Ischia), Palermo (Sicily) and a base at sea far from any.
    const QList<GeoPoint> bases{{40.884, 14.29}, {38.1157, 13.3615}, {40.0, 13.0}};
    CompanyRegions::Cache cache;
    const QList<MapLayer> layers = CompanyRegions::layers(cache, bases);
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0].key, QStringLiteral("company-regions"));
    QStringList labels;
    for (const MapPolygon& p : layers[0].polygons)
        if (!p.label.isEmpty()) labels << p.label;
    EXPECT_EQ(labels, (QStringList{"CAMPANIA", "SICILIA"})) << "by region number, one label each";
    EXPECT_EQ(layers[0].polygons.size(), layers[1].lines.size());
    for (const MapPolyline& l : layers[1].lines) EXPECT_EQ(l.points.first(), l.points.last()) << "closed glow lines";

    EXPECT_TRUE(CompanyRegions::layers(cache, {{40.0, 13.0}}).isEmpty()) << "no base in or near a region";
}

TEST(MapCompanyRegions, TheLookupIsKeptUntilABaseChanges)
{
    const QList<GeoPoint> bases{{45.4642, 9.19}, {41.9028, 12.4964}};
    CompanyRegions::Cache cache;
    CompanyRegions::cached(cache, bases);
    const int before = cache.lookups;
    CompanyRegions::layers(cache, bases);
    CompanyRegions::layers(cache, bases);
    EXPECT_EQ(cache.lookups, before) << "rebuilding without a base change reuses the regions";
    CompanyRegions::layers(cache, {{45.4642, 9.2}, {41.9028, 12.4964}});
    EXPECT_EQ(cache.lookups, before + 1) << "a base moved within its region";
    CompanyRegions::layers(cache, {{41.9028, 12.4964}, {45.4642, 9.2}});
    EXPECT_EQ(cache.lookups, before + 2) << "the order changed";
}

TEST(MapCompanyRegions, RegionFrame)
{
    const QList<GeoPoint> lazio = CompanyRegions::regionFrame(GeoPoint{41.9028, 12.4964});
    const ItalyRegion* region = ItalyRegions::of({41.9028, 12.4964});
    ASSERT_NE(region, nullptr);
    qsizetype vertices = 0;
    for (const QList<double>& ring : region->rings) vertices += ring.size() / 2;
    EXPECT_EQ(lazio.size(), vertices);
    qsizetype all = 0;
    for (const ItalyRegion& r : ItalyRegions::table())
        for (const QList<double>& ring : r.rings) all += ring.size() / 2;
    EXPECT_EQ(CompanyRegions::regionFrame(std::nullopt).size(), all);
    EXPECT_EQ(CompanyRegions::regionFrame(GeoPoint{47.3769, 8.5417}).size(), all) << "a point in no region frames them all";
}
