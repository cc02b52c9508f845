/*
 * Finds the region of a position by testing outlines, with a nearest-vertex search for points just
 * off them. The contains method asks inside for each ring, of goes through the regions, and
 * containing gathers the results for many points. Returned pointers lead into the list passed in,
 * which must outlive them.
 */
#include "planning/italy_regions.h"

#include <QMap>

#include <cmath>
#include <limits>

namespace {

// Even-odd rule with latitude as the vertical axis.
bool inside(const QList<double>& ring, const GeoPoint& p)
{
    const qsizetype n = ring.size() / 2;
    if (n == 0) return false;
    bool in = false;
    qsizetype j = n - 1;
    for (qsizetype i = 0; i < n; ++i) {
        const double latI = ring[2 * i], lonI = ring[2 * i + 1];
        const double latJ = ring[2 * j], lonJ = ring[2 * j + 1];
        // The strict comparison on both ends counts a shared vertex once and skips level edges,
        // which would divide by zero below.
        if ((latI > p.lat) != (latJ > p.lat)) {
            const double crossLon = lonI + (lonJ - lonI) * (p.lat - latI) / (latJ - latI);
            // Counts crossings east of the point; an odd number means inside.
            if (p.lon < crossLon) in = !in;
        }
        j = i;
    }
    return in;
}

} // namespace

QList<QList<GeoPoint>> ItalyRegion::outlines() const
{
    QList<QList<GeoPoint>> out;
    for (const QList<double>& ring : rings) {
        QList<GeoPoint> points;
        for (qsizetype i = 0; i + 1 < ring.size(); i += 2) points.append({ring[i], ring[i + 1]});
        out.append(points);
    }
    return out;
}

bool ItalyRegion::contains(const GeoPoint& point) const
{
    for (const QList<double>& ring : rings)
        if (inside(ring, point)) return true;
    return false;
}

namespace ItalyRegions {

const ItalyRegion* of(const GeoPoint& point, const QList<ItalyRegion>& regions)
{
    for (const ItalyRegion& r : regions)
        if (r.contains(point)) return &r;

    // Kilometres per degree of longitude, smaller away from the equator.
    const double kx = 111.2 * std::cos(point.lat * M_PI / 180);
    const ItalyRegion* best = nullptr;
    double bestD2 = std::numeric_limits<double>::infinity();
    for (const ItalyRegion& r : regions) {
        for (const QList<double>& ring : r.rings) {
            for (qsizetype i = 0; i + 1 < ring.size(); i += 2) {
                const double dy = (ring[i] - point.lat) * 111.2;
                const double dx = (ring[i + 1] - point.lon) * kx;
                const double d2 = dx * dx + dy * dy;
                if (d2 < bestD2) {
                    bestD2 = d2;
                    best = &r;
                }
            }
        }
    }
    // Squared kilometres, so 64 is 8 km. With no vertices the distance stays infinite and the
    // result is null.
    return bestD2 <= 64 ? best : nullptr;
}

const ItalyRegion* of(const GeoPoint& point) { return of(point, table()); }

QList<const ItalyRegion*> containing(const QList<GeoPoint>& points, const QList<ItalyRegion>& regions)
{
    // Keyed by number, which drops repeats and sorts the result.
    QMap<int, const ItalyRegion*> byNumber;
    for (const GeoPoint& p : points)
        if (const ItalyRegion* r = of(p, regions)) byNumber.insert(r->number, r);
    return byNumber.values();
}

QList<const ItalyRegion*> containing(const QList<GeoPoint>& points) { return containing(points, table()); }

} // namespace ItalyRegions
