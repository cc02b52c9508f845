#pragma once

// Day or night colours of a map: chosen, or by the sun at the map centre.

#include "model/geo_point.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>

enum class MapStyleMode { automatic, day, night };

namespace MapStyle {

// "auto", "day", "night".
QString key(MapStyleMode mode);
// "Auto", "Day", "Night".
QString label(MapStyleMode mode);
// The mode whose name equals the text; automatic for anything else.
MapStyleMode parse(const QString& text);
const QList<MapStyleMode>& all();

} // namespace MapStyle

// Night gives false, day true; automatic is day unless the sun is below -6° at the point.
bool mapIsDay(MapStyleMode mode, const GeoPoint& point, const QDateTime& time);
// The colour under the map's tiles.
QColor mapBackground(bool day);
// The night look of a raster tile (every map with the server's tiles draws night this way).
QImage mapNightTile(const QImage& tile);
