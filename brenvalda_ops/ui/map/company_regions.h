#pragma once

// The regions the company works in: the outlines of the Italian regions that hold (or lie
// within 8 km of) a base, labelled with their names, and the outline the map fits to when it
// frames a duty's region.

#include "planning/italy_regions.h"
#include "ui/widgets/map_layers.h"

#include <optional>

namespace CompanyRegions {

// The regions of the base points last looked up, kept for every map of a store.
struct Cache {
    std::optional<QString> key;
    QList<const ItalyRegion*> last;
    // How often the regions were looked up (tests).
    int lookups = 0;
};

// The regions of the base points, looked up again only when a point changes, is added or
// removed, or the order changes.
QList<const ItalyRegion*> cached(Cache& cache, const QList<GeoPoint>& basePoints);

// The outline vertices of the point's region; of every region without a point or a region.
QList<GeoPoint> regionFrame(const std::optional<GeoPoint>& point);

// The filled outlines with their names, then the glow along their borders; empty when no base
// lies in or near a region.
QList<MapLayer> layers(Cache& cache, const QList<GeoPoint>& basePoints);

} // namespace CompanyRegions
