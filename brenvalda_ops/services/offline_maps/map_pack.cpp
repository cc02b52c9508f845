/*
 * Builds map pack specs from region outlines and taskings, and counts the distinct tiles a spec
 * covers. For a count, boxes and corridor points become tile rectangles at each zoom, which are
 * merged column by column; the size estimate multiplies the counts by bytes per tile. The prefetch
 * first removes unused packs, then goes from the base positions to the regions holding them and
 * passes those specs to ensure() on the store's manager.
 */
#include "services/offline_maps/map_pack.h"

#include "duty/tasking.h"
#include "model/base_places.h"
#include "model/lookups.h"
#include "planning/italy_regions.h"
#include "services/app_services.h"
#include "services/session.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double mapPackPi = 3.14159265358979323846;

// All four bounds are inclusive. Rows grow southwards, so y0 is the northern edge.
struct MapPackRect {
    int x0, y0, x1, y1;
};

// Tiles in the union of rectangles: per column, the merged row ranges.
std::int64_t mapPackUnionCount(std::vector<MapPackRect>& rects)
{
    // Shared tiles count once: rows 2 to 5 and 4 to 8 of one column merge into 2 to 8, which is 7
    // tiles and not 9.
    std::map<int, std::vector<std::pair<int, int>>> columns;
    for (const MapPackRect& r : rects)
        for (int x = r.x0; x <= r.x1; ++x) columns[x].push_back({r.y0, r.y1});
    std::int64_t count = 0;
    for (auto& [x, ranges] : columns) {
        std::sort(ranges.begin(), ranges.end());
        int from = ranges.front().first, to = ranges.front().second;
        for (const auto& [a, b] : ranges) {
            // Only a real gap ends a run: 6 to 8 directly after 2 to 5 is joined to it. The
            // sorting by first row makes one pass enough.
            if (a > to + 1) {
                count += to - from + 1;
                from = a;
                to = b;
            } else {
                to = std::max(to, b);
            }
        }
        // The last run is still open when the loop ends.
        count += to - from + 1;
    }
    return count;
}

std::int64_t mapPackCount(const MapPackSpec& spec, int top)
{
    const std::vector<std::pair<double, double>> dense = spec.corridorPoints();
    const double k = spec.clampedCorridorKm();
    std::int64_t count = 0;
    // Tiles of different zooms are different tiles, so the levels are summed; merging happens
    // within one level only.
    for (int z = 0; z <= top; ++z) {
        std::vector<MapPackRect> rects;
        auto add = [&](double s, double w, double n, double e) {
            const auto [x0, y0] = tileOf(z, n, w);
            const auto [x1, y1] = tileOf(z, s, e);
            // A box whose corners come out in reverse order adds nothing.
            if (x0 <= x1 && y0 <= y1) rects.push_back({x0, y0, x1, y1});
        };
        for (const GeoBox& b : spec.boxes) add(b.south, b.west, b.north, b.east);
        for (const auto& [lat, lon] : dense) {
            // A degree of longitude shrinks with the cosine of the latitude. For 25 km at latitude
            // 45 the box reaches 25 / 111 = 0.225 degrees north and south, but 25 / 78.5 = 0.318
            // east and west. The lower bound of 0.1 keeps the division finite near the poles.
            const double c = std::clamp(std::abs(std::cos(lat * mapPackPi / 180.0)), 0.1, 1.0);
            add(lat - k / 111, lon - k / (111 * c), lat + k / 111, lon + k / (111 * c));
        }
        if (!rects.empty()) count += mapPackUnionCount(rects);
    }
    return count;
}

} // namespace

GeoBox GeoBox::padded() const { return {south - 0.06, west - 0.06, north + 0.06, east + 0.06}; }

std::int64_t MapPackSpec::tileCount() const { return mapPackCount(*this, vz) + mapPackCount(*this, tz); }

std::int64_t MapPackSpec::tileCount(const QString& kind) const
{
    // Any kind other than "terrain" is counted to the vector zoom.
    return mapPackCount(*this, kind == QLatin1String("terrain") ? tz : vz);
}

std::int64_t MapPackSpec::estimateBytes(std::int64_t bytesPerVectorTile) const
{
    return bytesPerVectorTile * mapPackCount(*this, vz) + MapPacks::terrainTileBytes * mapPackCount(*this, tz);
}

namespace MapPacks {

QList<GeoBox> ringBoxes(const ItalyRegion& region)
{
    QList<GeoBox> out;
    for (const QList<double>& ring : region.rings) {
        if (ring.size() <= 3) continue;
        GeoBox box{ring[0], ring[1], ring[0], ring[1]};
        // A ring is a flat list of latitude, longitude, latitude and so on; the condition leaves
        // out an unpaired last number.
        for (qsizetype i = 0; i + 1 < ring.size(); i += 2) {
            box.south = std::min(box.south, ring[i]);
            box.north = std::max(box.north, ring[i]);
            box.west = std::min(box.west, ring[i + 1]);
            box.east = std::max(box.east, ring[i + 1]);
        }
        out << box.padded();
    }
    return out;
}

MapPackSpec italy(bool detailed)
{
    MapPackSpec spec;
    spec.id = detailed ? QStringLiteral("italy-detail") : QStringLiteral("italy-overview");
    spec.name = detailed ? QStringLiteral("All Italy, detailed") : QStringLiteral("All Italy, overview");
    spec.kind = PackKind::italy;
    for (const ItalyRegion& r : ItalyRegions::table()) spec.boxes << ringBoxes(r);
    spec.vz = detailed ? 15 : 11;
    spec.tz = detailed ? 12 : 10;
    return spec;
}

MapPackSpec region(const ItalyRegion& region)
{
    MapPackSpec spec;
    spec.id = QStringLiteral("region-%1").arg(region.number);
    spec.name = region.name;
    spec.kind = PackKind::region;
    spec.boxes = ringBoxes(region);
    spec.vz = 15;
    spec.tz = 12;
    return spec;
}

std::optional<MapPackSpec> corridor(const Tasking& tasking, double widthKm)
{
    const QList<TaskPoint> points = tasking.points();
    if (points.size() < 2) return std::nullopt;
    MapPackSpec spec;
    // Derived from the tasking's id alone, so the same tasking gives the same pack id whatever the
    // width or the points.
    spec.id = QStringLiteral("corridor-") + tasking.id();
    // A record id that cannot name a file gets no pack.
    if (!isSafePackName(spec.id)) return std::nullopt;
    QStringList names;
    for (const TaskPoint& p : points) {
        names << p.routeName();
        spec.line.append({p.lat, p.lon});
    }
    spec.name = QStringLiteral("Flight plan: ") + names.join(QStringLiteral(" → "));
    spec.kind = PackKind::corridor;
    spec.corridorKm = widthKm;
    spec.vz = 15;
    spec.tz = 12;
    return spec;
}

QList<MapPackSpec> corridors(const RecordLookup& lookup, double widthKm)
{
    QList<MapPackSpec> out;
    for (const Tasking& t : TaskingLookups::taskings(lookup, {.activeOnly = true}))
        if (std::optional<MapPackSpec> spec = corridor(t, widthKm)) out << *spec;
    return out;
}

QList<MapPackSpec> operatingSpecs(const QList<GeoPoint>& points)
{
    QList<MapPackSpec> out;
    // Points outside the regions bring no pack, and a region's whole pack is used even for a
    // single point.
    for (const ItalyRegion* r : ItalyRegions::containing(points)) out << region(*r);
    return out;
}

QList<GeoPoint> basePositions(const RecordLookup& lookup)
{
    QList<GeoPoint> out;
    for (const Base& base : Lookups::bases(lookup))
        if (std::optional<GeoPoint> p = BasePlaces::of(base)) out << *p;
    return out;
}

} // namespace MapPacks

namespace OfflineMaps {

QCoro::Task<int> ensureOperatingRegions(AppServices& services)
{
    if (!services.session().client()) co_return 0;
    // Worked out before the first wait, so the repo is not read after it.
    const QList<MapPackSpec> specs = MapPacks::operatingSpecs(MapPacks::basePositions(services.repo()));
    PackManager* manager = co_await of(services);
    const int started = co_await ensure(*manager, specs);
    co_return started;
}

QCoro::Task<int> cleanUp(AppServices& services)
{
    PackManager* manager = co_await of(services);
    const int removed = static_cast<int>(manager->removeUnused().size());
    co_return removed;
}

QCoro::Task<> prefetch(AppServices& services)
{
    // An exception here ends the prefetch before any install is started.
    co_await cleanUp(services);
    co_await ensureOperatingRegions(services);
}

} // namespace OfflineMaps
