#pragma once

// Spherical (Web) Mercator with 256-pixel tiles at fractional zoom, and the camera sums of the
// map view: where a point lands on screen, which point lies under a pixel, and the camera that
// fits a set of points inside a view with insets.

#include "model/geo_point.h"

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>

#include <optional>

struct MapCamera {
    GeoPoint centre{39.6, 15.2};
    double zoom = 6.4;

    bool operator==(const MapCamera&) const = default;
};

struct MapFitOptions {
    QMarginsF insets{};  // left, top, right, bottom, in logical pixels
    double minZoom = 0;
    double maxZoom = 21;
    bool wholeZoom = false; // round the zoom down to a whole number
};

namespace MapProjection {

constexpr double tileSize = 256;
// The latitude where the square world ends.
constexpr double maxLatitude = 85.05112878;

// 256 × 2^zoom.
double worldSize(double zoom);
// World pixel of a point at a zoom (x to the east, y to the south, 0…worldSize).
QPointF project(const GeoPoint& point, double zoom);
GeoPoint unproject(const QPointF& world, double zoom);

// Screen position of a point in a view of the size with the camera, and back.
QPointF toScreen(const MapCamera& camera, const QSizeF& view, const GeoPoint& point);
GeoPoint toGeo(const MapCamera& camera, const QSizeF& view, const QPointF& screen);

// The camera at the new zoom that keeps the point under the screen position where it is.
MapCamera zoomAbout(const MapCamera& camera, const QSizeF& view, const QPointF& screen, double zoom);
// The camera moved so that the content follows a drag of delta pixels.
MapCamera panBy(const MapCamera& camera, const QPointF& delta);

// The camera that shows every point inside the view less the insets, at the largest zoom
// within the limits; nullopt for no points or a view without room.
std::optional<MapCamera> fit(const QList<GeoPoint>& points, const QSizeF& view, const MapFitOptions& options = {});

// Metres per logical pixel at a latitude and zoom.
double metresPerPixel(double latitude, double zoom);

} // namespace MapProjection
