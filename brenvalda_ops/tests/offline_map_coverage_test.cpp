// What the offered offline packs cover: counting tiles without listing them, the size
// estimate, the whole country and region boxes, corridors of active taskings, and the packs of
// the regions the company's bases lie in.
#include "app_services_fixture.h"
#include "service_test_support.h"
#include "services/offline_maps/map_pack.h"
#include "shell_test_support.h"
#include "ui/map/vector_tile_source.h"

#include "duty/tasking.h"
#include "planning/italy_regions.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

std::int64_t coverageListed(const MapPackSpec& spec)
{
    return spec.tiles(QStringLiteral("vector")).size() + spec.tiles(QStringLiteral("terrain")).size();
}

void coverageTasking(Repo& repo, const QString& id, const QList<TaskPoint>& points, const char* status = "active")
{
    JsonObject fields = Tasking::fields(QStringLiteral("h1"), points, true, std::nullopt);
    fields["status"] = status;
    FieldChanges changes;
    for (const auto& [k, v] : fields) changes.set(QString::fromStdString(std::string(k)), v);
    repo.patch(Tasking::recordType, id, changes);
}

} // namespace

TEST(OfflineMapCoverage, CountMatchesTheListAndTheEstimateWeighsBothKinds)
{
    MapPackSpec boxes;
    boxes.boxes = {GeoBox{40.5, 14.0, 41.0, 14.5}, GeoBox{40.7, 14.3, 41.4, 15.0}, GeoBox{40.0, 15.0, 41.0, 14.0}};
    boxes.vz = 12;
    boxes.tz = 9;
    MapPackSpec corridor;
    corridor.line = {{40.85, 14.27}, {40.85, 14.27}, {41.12, 16.87}, {40.64, 17.94}};
    corridor.corridorKm = 15;
    corridor.vz = 11;
    corridor.tz = 8;
    MapPackSpec both = corridor;
    both.boxes = boxes.boxes;
    for (const MapPackSpec& spec : {boxes, corridor, both, MapPacks::italy(false)}) {
        SCOPED_TRACE(spec.vz);
        EXPECT_EQ(spec.tileCount(), coverageListed(spec));
        const std::int64_t vector = spec.tiles(QStringLiteral("vector")).size();
        const std::int64_t terrain = spec.tiles(QStringLiteral("terrain")).size();
        EXPECT_EQ(spec.estimateBytes(2000), 2000 * vector + 35'000 * terrain);
    }
    // Zoom 0 only: the single world tile, once per kind.
    MapPackSpec world = boxes;
    world.vz = world.tz = 0;
    EXPECT_EQ(world.tileCount(), 2);
    // 1,000 vector tiles and 400 terrain tiles at 2,000 bytes each.
    EXPECT_EQ(2000 * 1000 + MapPacks::terrainTileBytes * 400, 16'000'000);
}

TEST(OfflineMapCoverage, BuiltInCountryAndRegionSpecs)
{
    ItalyRegion island{99, QStringLiteral("Test"), {{40.0, 14.0, 40.5, 14.8, 40.2, 14.3}, {41.0, 15.0}, {}}};
    const QList<GeoBox> rings = MapPacks::ringBoxes(island);
    ASSERT_EQ(rings.size(), 1); // a single point gives no box
    EXPECT_NEAR(rings[0].south, 39.94, 1e-9);
    EXPECT_NEAR(rings[0].west, 13.94, 1e-9);
    EXPECT_NEAR(rings[0].north, 40.56, 1e-9);
    EXPECT_NEAR(rings[0].east, 14.86, 1e-9);

    const MapPackSpec overview = MapPacks::italy(false), detail = MapPacks::italy(true);
    EXPECT_EQ(overview.id, QStringLiteral("italy-overview"));
    EXPECT_EQ(overview.name, QStringLiteral("All Italy, overview"));
    EXPECT_EQ(std::tuple(overview.vz, overview.tz), std::tuple(11, 10));
    EXPECT_EQ(detail.id, QStringLiteral("italy-detail"));
    EXPECT_EQ(detail.name, QStringLiteral("All Italy, detailed"));
    EXPECT_EQ(std::tuple(detail.vz, detail.tz), std::tuple(15, 12));
    EXPECT_EQ(detail.kind, PackKind::italy);
    qsizetype boxes = 0;
    for (const ItalyRegion& r : ItalyRegions::table()) boxes += MapPacks::ringBoxes(r).size();
    EXPECT_EQ(detail.boxes.size(), boxes);
    EXPECT_TRUE(detail.line.isEmpty());

    ASSERT_EQ(ItalyRegions::table().size(), 20);
    const ItalyRegion& campania = ItalyRegions::table()[14];
    const MapPackSpec region = MapPacks::region(campania);
    EXPECT_EQ(region.id, QStringLiteral("region-15"));
    EXPECT_EQ(region.name, QStringLiteral("Campania"));
    EXPECT_EQ(region.kind, PackKind::region);
    EXPECT_EQ(region.boxes, MapPacks::ringBoxes(campania));
    EXPECT_EQ(std::tuple(region.vz, region.tz, region.corridorKm), std::tuple(15, 12, 0.0));
}

TEST(OfflineMapCoverage, CorridorsOfActiveTaskingsOnly)
{
    ShellTest::Store store;
    const TaskPoint naples{.lat = 40.85, .lon = 14.27, .name = QStringLiteral("Napoli")};
    const TaskPoint bari{.lat = 41.12, .lon = 16.87, .name = QStringLiteral("Bari")};
    const TaskPoint unnamed{.lat = 40.64, .lon = 17.94};
    coverageTasking(*store.repo, QStringLiteral("t-one"), {naples, bari, unnamed});
    coverageTasking(*store.repo, QStringLiteral("t-single"), {naples});
    coverageTasking(*store.repo, QStringLiteral("t-done"), {naples, bari}, "done");

    const QList<MapPackSpec> specs = MapPacks::corridors(*store.repo, 15);
    ASSERT_EQ(specs.size(), 1);
    const MapPackSpec& c = specs[0];
    EXPECT_EQ(c.id, QStringLiteral("corridor-t-one"));
    EXPECT_EQ(c.name, QStringLiteral("Flight plan: Napoli → Bari → ") + unnamed.routeName());
    EXPECT_EQ(c.kind, PackKind::corridor);
    EXPECT_EQ(c.line, (QList<std::pair<double, double>>{{40.85, 14.27}, {41.12, 16.87}, {40.64, 17.94}}));
    EXPECT_EQ(c.corridorKm, 15);
    EXPECT_TRUE(c.boxes.isEmpty());
    EXPECT_EQ(std::tuple(c.vz, c.tz), std::tuple(15, 12));

    // Widths outside 2 to 200 km draw as their limits.
    MapPackSpec narrow = c, two = c, wide = c, limit = c;
    narrow.corridorKm = 1;
    two.corridorKm = 2;
    wide.corridorKm = 500;
    limit.corridorKm = 200;
    narrow.vz = two.vz = wide.vz = limit.vz = 6;
    narrow.tz = two.tz = wide.tz = limit.tz = 4;
    EXPECT_EQ(narrow.corridorPoints().size(), two.corridorPoints().size());
    EXPECT_EQ(narrow.tileCount(), two.tileCount());
    EXPECT_EQ(wide.tileCount(), limit.tileCount());
    EXPECT_EQ(wide.corridorPoints().size(), limit.corridorPoints().size());
}

TEST(OfflineMapCoverage, OperatingRegionsFromTheBasePositions)
{
    ShellTest::Store store;
    Repo& r = *store.repo;
    r.patch(QStringLiteral("base"), QStringLiteral("b-nap"), {{QStringLiteral("name"), toJson(QStringLiteral("Napoli"))},
                                                             {QStringLiteral("lat"), Json(40.884)}, {QStringLiteral("lon"), Json(14.29)}});
    r.patch(QStringLiteral("base"), QStringLiteral("b-sal"), {{QStringLiteral("name"), toJson(QStringLiteral("Salerno"))},
                                                             {QStringLiteral("lat"), Json(40.62)}, {QStringLiteral("lon"), Json(14.92)}});
    r.patch(QStringLiteral("base"), QStringLiteral("b-rom"), {{QStringLiteral("name"), toJson(QStringLiteral("Roma"))},
                                                             {QStringLiteral("lat"), Json(41.9)}, {QStringLiteral("lon"), Json(12.5)}});
    r.patch(QStringLiteral("base"), QStringLiteral("b-old"), {{QStringLiteral("name"), toJson(QStringLiteral("Milano"))},
                                                             {QStringLiteral("lat"), Json(45.46)}, {QStringLiteral("lon"), Json(9.19)},
                                                             {QStringLiteral("active"), Json(false)}});
    r.patch(QStringLiteral("base"), QStringLiteral("b-nowhere"), {{QStringLiteral("name"), toJson(QStringLiteral("Nowhere"))}});
    const QList<GeoPoint> points = MapPacks::basePositions(r);
    EXPECT_EQ(points.size(), 3);
    QStringList ids;
    for (const MapPackSpec& s : MapPacks::operatingSpecs(points)) ids << s.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("region-12"), QStringLiteral("region-15")}));
}

class OfflineMapCoverageServicesTest : public ServiceTest::AppServicesOnServerTest {};

TEST_F(OfflineMapCoverageServicesTest, SignedOutChecksNoRegion)
{
    std::unique_ptr<AppServices> services = build();
    services->repo().patch(QStringLiteral("base"), QStringLiteral("b-nap"),
                           {{QStringLiteral("lat"), Json(40.884)}, {QStringLiteral("lon"), Json(14.29)}});
    auto started = ServiceTest::finish(OfflineMaps::ensureOperatingRegions(*services));
    ASSERT_TRUE(started->done);
    EXPECT_EQ(started->get(), 0);
}

TEST(OfflineMapCoverage, TheMapsVectorTilesComeFromReadyPacks)
{
    auto manager = std::make_unique<PackManager>(
        std::make_unique<MemoryPackBackend>(),
        [](QString kind, QList<PackTileKey> tiles) -> QCoro::Task<QByteArray> {
            QByteArray reply;
            for (const PackTileKey& t : tiles) {
                const QByteArray bytes = kind == QLatin1String("vector") ? QStringLiteral("tile %1/%2/%3").arg(t.z).arg(t.x).arg(t.y).toLatin1() : QByteArray();
                char length[4];
                qToBigEndian<qint32>(bytes.isEmpty() ? -1 : qint32(bytes.size()), length);
                reply += QByteArray(length, 4) + bytes;
            }
            co_return reply;
        },
        [] { return QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC); });
    MapPackSpec spec;
    spec.id = QStringLiteral("region-15");
    spec.boxes = {GeoBox{40.5, 14.0, 41.0, 14.5}};
    spec.vz = 3;
    spec.tz = 1;
    const PackVectorProvider::PackLookup lookup = PackVectorProvider::fromPacks(manager.get());
    EXPECT_FALSE(lookup({3, 4, 3})); // nothing installed yet
    auto done = ServiceTest::finish(manager->install(spec));
    ASSERT_TRUE(ServiceTest::spinUntil([&] { return done->done; }));
    ASSERT_TRUE(done->get());
    const auto [x, y] = tileOf(3, 40.7, 14.2);
    EXPECT_EQ(lookup({3, x, y}), QStringLiteral("tile 3/%1/%2").arg(x).arg(y).toLatin1());
    EXPECT_FALSE(lookup({3, 0, 0})); // outside every pack
    manager.reset();
    EXPECT_FALSE(lookup({3, x, y}));
}
