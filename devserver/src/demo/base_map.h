#pragma once

// The base map of the demo area, read once from the shipped open data (land and borders from
// Natural Earth, lakes and rivers from GSHHG, places from GeoNames, the region outlines): what
// the raster tiles draw and the vector tiles carry. Positions are in world units of zoom 0,
// 0 to 1 across the Web Mercator square.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace DevServer {

struct BaseMapShape {
    QPolygonF points;
    QRectF bounds;
    int kind = 0;  // a river's class: 1 permanent major river … 4 minor, 5-7 intermittent, 8-10 canals
    QString name;  // a region's
};

struct BaseMapPlace {
    QString name;
    QPointF at;
    int people = 0;
    // "city", "town" or "village", by the number of people.
    const char* kind() const;
};

class BaseMap {
public:
    static constexpr int maxZoom = 17;
    static constexpr unsigned extent = 4096;

    // The shipped base map; empty layers where a file cannot be read.
    static const BaseMap& shared();

    static QPointF world(double lat, double lon);
    // The tile's square in world units.
    static QRectF tileBox(int z, int x, int y);

    const std::vector<BaseMapShape>& land() const { return land_; }
    const std::vector<BaseMapShape>& borders() const { return borders_; }
    const std::vector<BaseMapShape>& regionRings() const { return regionRings_; }
    // The resolution that suits the zoom: the coarse one up to zoom 8, the full one after.
    const std::vector<BaseMapShape>& lakes(int z) const;
    const std::vector<BaseMapShape>& rivers(int z) const;
    // Whether a river of the class is drawn at the zoom: the major ones first.
    static bool riverShown(int kind, int z);
    // The places labelled at the zoom: the larger first, none whose label would crowd a larger
    // one's; the same choice for every tile, so labels match across tile edges.
    const std::vector<const BaseMapPlace*>& places(int z) const;

    // One vector tile (layers "earth", "water", "boundaries", "places" and "regions"); empty
    // bytes when nothing of the map reaches it.
    std::string vectorTile(int z, int x, int y) const;

private:
    BaseMap();

    std::vector<BaseMapShape> land_, borders_, regionRings_;
    std::vector<BaseMapShape> lakesCoarse_, lakesFull_, riversCoarse_, riversFull_;
    std::vector<BaseMapPlace> places_;
    mutable std::array<std::once_flag, maxZoom + 1> placesOnce_;
    mutable std::array<std::vector<const BaseMapPlace*>, maxZoom + 1> placesAt_;
};

namespace BaseMapClip {

// A ring cut to the box (Sutherland-Hodgman: a ring that leaves and comes back keeps a run
// along the edge, which fills as it should).
QPolygonF ring(const QPolygonF& ring, const QRectF& box);
// The runs of a line inside the box.
std::vector<QPolygonF> line(const QPolygonF& line, const QRectF& box);

} // namespace BaseMapClip

} // namespace DevServer
