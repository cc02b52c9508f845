#pragma once

// The flight recorder as the application services run it: the fleet positions and the terrain
// tiles come from the company server through the signed-in session.

#include "services/flight_recorder.h"

class AppServices;

namespace FlightRecorderSetup {

// GET "/api/positions"; nullopt while no one is signed in.
FlightRecorder::FetchPositions fleetPositions(AppServices& services);
// One tile of the terrain batch "/api/maps/terrain/batch"; nullopt while no one is signed in
// or the server has no such tile.
FlightRecorder::FetchTerrainTile terrainTiles(AppServices& services);
// A packed batch answer (per tile a 4-byte big-endian length, 0xFFFFFFFF for none, then the
// bytes): the first tile, nullopt when missing or cut short.
std::optional<QByteArray> firstPackedTile(const QByteArray& packed);

FlightRecorder* make(AppServices& services);

} // namespace FlightRecorderSetup
