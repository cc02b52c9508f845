/*
 * Converts between degrees, world pixels and screen pixels. project and unproject are inverses
 * within the latitude limit, and the camera functions are built from them: a screen position is a
 * world pixel relative to the camera's centre, shifted by half the view. Nothing is stored, so
 * calls can come in any order.
 */
#include "ui/widgets/map_projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace MapProjection {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double earthCircumference = 2 * pi * 6378137.0;

// Values in range pass unchanged, so 180 is not turned into -180. Adding 360 between the two fmod
// calls lifts a negative remainder: -190 gives -10, then 350, then 170.
double wrapLongitude(double lon)
{
    if (lon >= -180 && lon <= 180) return lon;
    return std::fmod(std::fmod(lon + 180, 360) + 360, 360) - 180;
}

} // namespace

double worldSize(double zoom) { return tileSize * std::exp2(zoom); }

QPointF project(const GeoPoint& point, double zoom)
{
    const double size = worldSize(zoom);
    // Towards the poles the logarithm below grows without bound; the clamp keeps y within the
    // square world.
    const double lat = std::clamp(point.lat, -maxLatitude, maxLatitude) * pi / 180;
    const double x = (point.lon + 180) / 360 * size;
    const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / pi) / 2 * size;
    return {x, y};
}

GeoPoint unproject(const QPointF& world, double zoom)
{
    const double size = worldSize(zoom);
    const double lon = world.x() / size * 360 - 180;
    // Runs from pi at the top edge through 0 at the equator to -pi at the bottom.
    const double n = pi * (1 - 2 * world.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180 / pi;
    return {lat, wrapLongitude(lon)};
}

QPointF toScreen(const MapCamera& camera, const QSizeF& view, const GeoPoint& point)
{
    const QPointF centre = project(camera.centre, camera.zoom);
    QPointF p = project(point, camera.zoom);
    // The nearer copy of the world across the antimeridian.
    const double size = worldSize(camera.zoom);
    // At zoom 0, with the centre at longitude 170 (x 248.9), a point at -170 (x 7.1) moves to
    // 263.1 and lands 14.2 pixels to the right, not 241.8 to the left.
    if (p.x() - centre.x() > size / 2) p.rx() -= size;
    else if (centre.x() - p.x() > size / 2) p.rx() += size;
    return p - centre + QPointF(view.width() / 2, view.height() / 2);
}

GeoPoint toGeo(const MapCamera& camera, const QSizeF& view, const QPointF& screen)
{
    const QPointF centre = project(camera.centre, camera.zoom);
    return unproject(centre + screen - QPointF(view.width() / 2, view.height() / 2), camera.zoom);
}

MapCamera zoomAbout(const MapCamera& camera, const QSizeF& view, const QPointF& screen, double zoom)
{
    const GeoPoint under = toGeo(camera, view, screen);
    const QPointF offset = screen - QPointF(view.width() / 2, view.height() / 2);
    // Puts the new centre where the point, projected at the new zoom, has the same offset from it
    // as before.
    const QPointF centre = project(under, zoom) - offset;
    return {unproject(centre, zoom), zoom};
}

MapCamera panBy(const MapCamera& camera, const QPointF& delta)
{
    const QPointF centre = project(camera.centre, camera.zoom) - delta;
    return {unproject(centre, camera.zoom), camera.zoom};
}

std::optional<MapCamera> fit(const QList<GeoPoint>& points, const QSizeF& view, const MapFitOptions& options)
{
    if (points.isEmpty()) return std::nullopt;
    const double width = view.width() - options.insets.left() - options.insets.right();
    const double height = view.height() - options.insets.top() - options.insets.bottom();
    if (width <= 0 || height <= 0) return std::nullopt;
    // Bounds in world pixels at zoom 0.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const GeoPoint& p : points) {
        const QPointF w = project(p, 0);
        x0 = std::min(x0, w.x()), x1 = std::max(x1, w.x());
        y0 = std::min(y0, w.y()), y1 = std::max(y1, w.y());
    }
    const double spanX = x1 - x0, spanY = y1 - y0;
    double zoom = options.maxZoom;
    // A single point, or several equal ones, has no span and keeps maxZoom. With one zero span the
    // infinity lets the other axis decide: 64 pixels into a width of 1024 gives zoom 4.
    if (spanX > 0 || spanY > 0) {
        const double zx = spanX > 0 ? std::log2(width / spanX) : INFINITY;
        const double zy = spanY > 0 ? std::log2(height / spanY) : INFINITY;
        zoom = std::min(zx, zy);
    }
    if (options.wholeZoom) zoom = std::floor(zoom);
    // std::clamp needs ordered limits, so minZoom wins when it is above maxZoom.
    zoom = std::clamp(zoom, options.minZoom, std::max(options.minZoom, options.maxZoom));
    // The middle of the box sits in the middle of the inset area.
    const double scale = std::exp2(zoom);
    const QPointF boxMiddle((x0 + x1) / 2 * scale, (y0 + y1) / 2 * scale);
    // A left inset of 100 alone gives 50: the camera centre goes 50 pixels west, and the box
    // appears 50 pixels right of the view's middle.
    const QPointF shift((options.insets.left() - options.insets.right()) / 2,
                        (options.insets.top() - options.insets.bottom()) / 2);
    return MapCamera{unproject(boxMiddle - shift, zoom), zoom};
}

double metresPerPixel(double latitude, double zoom)
{
    return earthCircumference * std::cos(latitude * pi / 180) / worldSize(zoom);
}

} // namespace MapProjection
