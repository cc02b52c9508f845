#pragma once

// The offline map packs the program offers (the whole country in two levels of detail, one
// pack per region, one corridor per active tasking), their sizes, and the packs of the
// operating regions that the periodic prefetch keeps on every signed-in device.

#include "services/offline_maps/offline_maps.h"

#include <QCoroTask>

#include <optional>

class AppServices;
class RecordLookup;
class Tasking;
struct GeoPoint;
struct ItalyRegion;

namespace MapPacks {

constexpr double defaultCorridorKm = 25;
constexpr std::int64_t terrainTileBytes = 35'000;
constexpr std::int64_t defaultVectorTileBytes = 2'000;

// One box per outline of more than three numbers, padded.
QList<GeoBox> ringBoxes(const ItalyRegion& region);
// "italy-overview" (vector 11, terrain 10) or "italy-detail" (15, 12) over every region.
MapPackSpec italy(bool detailed);
MapPackSpec region(const ItalyRegion& region);
// None for a tasking with fewer than two points.
std::optional<MapPackSpec> corridor(const Tasking& tasking, double widthKm);
// The corridors of the active taskings, newest sent first.
QList<MapPackSpec> corridors(const RecordLookup& lookup, double widthKm);
// The region specs of the regions holding the points, by region number.
QList<MapPackSpec> operatingSpecs(const QList<GeoPoint>& points);
// The map positions of the active bases.
QList<GeoPoint> basePositions(const RecordLookup& lookup);

} // namespace MapPacks

namespace OfflineMaps {

// Installs the packs of the operating regions not ready and not downloading; the number of
// installs started (0 while signed out).
QCoro::Task<int> ensureOperatingRegions(AppServices& services);
// Removes the packs not used for 30 days; their number.
QCoro::Task<int> cleanUp(AppServices& services);
// The periodic prefetch: clean-up, then the operating regions.
QCoro::Task<> prefetch(AppServices& services);

} // namespace OfflineMaps
