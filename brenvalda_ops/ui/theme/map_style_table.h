#pragma once

// Map colours taken from conventions and data rather than the display look, the same in every
// look (the look's own map colours are in map_look.h).

#include <QColor>

namespace MapStyleTable {
// Base buildings by kind, and the one being edited.
inline constexpr QRgb buildingMain = 0xFF38D6F5;
inline constexpr QRgb buildingHangar = 0xFFB388FF;
inline constexpr QRgb buildingCrew = 0xFF69F0AE;
inline constexpr QRgb buildingStorage = 0xFFFFAB40;
inline constexpr QRgb buildingParking = 0xFF90A4AE;
inline constexpr QRgb buildingApron = 0xFFC6FF00;
inline constexpr QRgb buildingOther = 0xFFFF80AB;
inline constexpr QRgb buildingEdited = 0xFFFFB547;
// The colours a vector style uses where a layer sets none, as the style format defines them
// (the halo is drawn white where none is set).
inline constexpr QRgb styleDefault = 0xFF000000;
inline constexpr QRgb styleHaloDefault = 0xFFFFFFFF;
// The shipped KML routes, and a company waypoint without a colour of its own.
inline constexpr QRgb kmlRoute = 0xFFFF2BD6;
inline constexpr QRgb waypointDefault = 0xFF38D6F5;
// The 3D view's own base map, by day and by night: ground, water, the regions' fill and line.
struct Terrain3dColours {
    QRgb ground, water, regionsFill, regionsLine;
};
inline constexpr Terrain3dColours terrain3dDay{0xFFE8E4DC, 0xFF3F86BE, 0xFFDCD6C8, 0xFF8A7F6A};
inline constexpr Terrain3dColours terrain3dNight{0xFF0A1424, 0xFF0C3563, 0xFF10213A, 0xFF22395C};
// Woods, where no landing is possible.
inline constexpr QRgb woods = 0xFFB71C1C;
// Highs and lows of sea-level pressure, as weather charts draw them.
inline constexpr QRgb pressureHigh = 0xFF4DA3FF;
inline constexpr QRgb pressureLow = 0xFFFF6B6B;
} // namespace MapStyleTable
