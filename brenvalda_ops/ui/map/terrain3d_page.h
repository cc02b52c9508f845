#pragma once

// The 3D terrain page as the web view is handed it: the page text, its scripts, the map
// library shipped with the program, the base map styles and the tiles of the offline packs.

#include "model/geo_point.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace Terrain3d {

// A tile of an offline pack by kind ("vector" or "terrain"); none when no pack has it.
using TileSource = std::function<std::optional<QByteArray>(const QString& kind, int z, int x, int y)>;

struct PageFile {
    QByteArray mimeType;
    QByteArray data;
};

// The page, for the first camera and the day and planning switches.
QString html(const GeoPoint& center, bool day, bool planning, double bearing, double pitch, double zoom);
// The base map style: "liberty" by day, "dark" by night.
QByteArray style(bool day);
// A file of the page by its path; none for anything else.
std::optional<PageFile> pageFile(const QString& path, const QString& pageHtml, const TileSource& tiles);

} // namespace Terrain3d
