/*
 * Draws the outlines of the regions around the company's bases and yields the vertices a map can
 * be fitted to. layers() asks cached() for the regions and turns their rings into labelled
 * polygons and a wide glow line; regionFrame() reads the region table without the cache.
 */
#include "ui/map/company_regions.h"
#include "ui/theme/map_look.h"
#include "ui/map/map_markers.h"

namespace {

// A ring is a flat list of latitude, longitude, latitude and so on. The bound i + 1 drops a last
// number without a partner: five numbers give two points.
QList<GeoPoint> companyRegionsRing(const QList<double>& ring)
{
    QList<GeoPoint> out;
    out.reserve(ring.size() / 2);
    for (qsizetype i = 0; i + 1 < ring.size(); i += 2) out.append({ring[i], ring[i + 1]});
    return out;
}

} // namespace

namespace CompanyRegions {

QList<const ItalyRegion*> cached(Cache& cache, const QList<GeoPoint>& basePoints)
{
    QStringList parts;
    // 17 significant digits tell any two different doubles apart, so even the smallest move of a
    // base changes the key.
    for (const GeoPoint& p : basePoints) parts << QString::number(p.lat, 'g', 17) + QLatin1Char(',') + QString::number(p.lon, 'g', 17);
    const QString key = parts.join(QLatin1Char(';'));
    if (cache.key != key) {
        cache.last = ItalyRegions::containing(basePoints);
        cache.key = key;
        ++cache.lookups;
    }
    return cache.last;
}

QList<GeoPoint> regionFrame(const std::optional<GeoPoint>& point)
{
    const ItalyRegion* region = point ? ItalyRegions::of(*point) : nullptr;
    QList<GeoPoint> out;
    auto addRegion = [&out](const ItalyRegion& r) {
        for (const QList<double>& ring : r.rings) out.append(companyRegionsRing(ring));
    };
    if (region) addRegion(*region);
    else
        for (const ItalyRegion& r : ItalyRegions::table()) addRegion(r);
    return out;
}

QList<MapLayer> layers(Cache& cache, const QList<GeoPoint>& basePoints)
{
    const QList<const ItalyRegion*> regions = cached(cache, basePoints);
    if (regions.isEmpty()) return {};
    const QColor cyan = MapLook::current().accent;
    QColor fill = cyan, border = cyan, label = cyan, glow = cyan;
    fill.setAlphaF(0.07f);
    border.setAlphaF(0.75f);
    // Stronger than the faint cyan of the outlines, on a halo of the markers' navy, so that the
    // name reads over light tiles as over dark ones.
    label.setAlphaF(0.8f);
    const QColor halo = MapLook::current().glass;
    glow.setAlphaF(0.16f);
    MapLayer polygons{.key = QStringLiteral("company-regions")};
    MapLayer lines{.key = QStringLiteral("company-region-glow")};
    for (const ItalyRegion* region : regions) {
        // Only the ring with the most numbers carries the name, so a region with several rings is
        // labelled once. On a tie the first wins: sizes 8, 120, 120 give index 1.
        qsizetype labelled = -1, most = -1;
        for (qsizetype i = 0; i < region->rings.size(); ++i)
            if (region->rings[i].size() > most) {
                most = region->rings[i].size();
                labelled = i;
            }
        for (qsizetype i = 0; i < region->rings.size(); ++i) {
            QList<GeoPoint> ring = companyRegionsRing(region->rings[i]);
            polygons.polygons.append(MapPolygon{.rings = {ring}, .border = border, .borderWidth = 1.4, .fill = fill,
                                                .label = i == labelled ? region->name.toUpper() : QString(),
                                                .labelColour = label,
                                                .labelHalo = halo});
            // The polygon took its copy before this; the glow is a polyline and needs the first
            // point again to close the border.
            if (!ring.isEmpty()) ring.append(ring.first());
            lines.lines.append(MapPolyline{.points = ring, .colour = glow, .width = 7});
        }
    }
    return {polygons, lines};
}

} // namespace CompanyRegions
