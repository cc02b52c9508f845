// The map's Web Mercator sums: points through the screen and back, zoom about a pixel, panning,
// and the camera that fits a box inside the view less its insets.
#include "ui/widgets/map_projection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row of the round trip table; the name is printed when a check of that row fails.
struct RoundTrip {
    const char* name;
    GeoPoint point;
    MapCamera camera;
};

} // namespace

TEST(MapProjection, ScreenAndGeoRoundTrips)
{
    const QSizeF view(1600, 1000);
    // The rows take the sums to their edges: fractional and very low zooms, both hemispheres, a
    // latitude just inside the limit, and a point across the antimeridian from the camera.
    const RoundTrip cases[] = {
        {"centre of the view", {41.9, 12.5}, {{41.9, 12.5}, 10}},
        {"far corner at a fractional zoom", {46.5, 6.6}, {{41.4, 15.5}, 6.37}},
        {"deep zoom", {40.85123, 14.26811}, {{40.85, 14.268}, 18.5}},
        {"world view", {-33.9, 151.2}, {{0, 0}, 0.5}},
        {"near the pole limit", {84.9, -20}, {{80, -10}, 4}},
        {"west of the antimeridian from the east", {10, -179.5}, {{10, 179.5}, 8}},
    };
    for (const RoundTrip& c : cases) {
        const QPointF screen = MapProjection::toScreen(c.camera, view, c.point);
        const GeoPoint back = MapProjection::toGeo(c.camera, view, screen);
        EXPECT_NEAR(back.lat, c.point.lat, 1e-9) << c.name;
        // The last row also needs the longitude brought back into range: 180.5 is the same
        // meridian as -179.5 but would fail here.
        EXPECT_NEAR(back.lon, c.point.lon, 1e-9) << c.name;
    }
    // The camera centre is the middle of the view; latitude beyond the square world is clamped.
    EXPECT_EQ(MapProjection::toScreen({{41.9, 12.5}, 7.3}, view, {41.9, 12.5}), QPointF(800, 500));
    EXPECT_NEAR(MapProjection::unproject(MapProjection::project({89.9, 0}, 3), 3).lat, MapProjection::maxLatitude, 1e-6);
    // The antimeridian case lands one pixel-distance away, not a world away.
    const QPointF across = MapProjection::toScreen({{10, 179.5}, 8}, view, {10, -179.5});
    // The two longitudes are one degree apart the short way. The world is 256 * 2^8 = 65536 pixels
    // wide at zoom 8, so the point lies about 182 pixels right of the centre; the long way round
    // would put it some 65354 to the left.
    EXPECT_NEAR(across.x() - 800, MapProjection::worldSize(8) / 360, 1e-6);
}

TEST(MapProjection, KnownWorldPixels)
{
    // The world is a square of 256 pixels at zoom 0 and doubles with each level, so its middle is
    // 128,128 here and its right edge is 512 at zoom 1. Vertical pixels count down from the
    // northern limit, which is 0.
    EXPECT_EQ(MapProjection::project({0, 0}, 0), QPointF(128, 128));
    EXPECT_NEAR(MapProjection::project({0, 180}, 1).x(), 512, 1e-9);
    EXPECT_NEAR(MapProjection::project({MapProjection::maxLatitude, -180}, 2).y(), 0, 1e-6);
    // The length of the equator in metres divided by the 256 pixels of zoom 0.
    EXPECT_NEAR(MapProjection::metresPerPixel(0, 0), 156543.03392, 1e-3);
}

TEST(MapProjection, ZoomAboutAPixelKeepsItsPointAndPanFollowsTheDrag)
{
    const QSizeF view(800, 600);
    const MapCamera camera{{45.0, 9.0}, 8.25};
    for (const QPointF pixel : {QPointF(0, 0), QPointF(799, 599), QPointF(123.5, 456.25), QPointF(400, 300)}) {
        // Zooming out, by a hair (8.25 to 8.26) and far in, from two corners, an uneven pixel and
        // the centre.
        for (const double zoom : {3.0, 8.26, 12.9, 21.0}) {
            // The place under the pixel before the zoom must be under the same pixel after it, so
            // the camera's centre has to shift unless the pixel is the middle of the view.
            const GeoPoint under = MapProjection::toGeo(camera, view, pixel);
            const MapCamera next = MapProjection::zoomAbout(camera, view, pixel, zoom);
            EXPECT_DOUBLE_EQ(next.zoom, zoom);
            const QPointF again = MapProjection::toScreen(next, view, under);
            EXPECT_NEAR(again.x(), pixel.x(), 1e-6);
            EXPECT_NEAR(again.y(), pixel.y(), 1e-6);
        }
    }
    const GeoPoint point{45.2, 9.3};
    const QPointF before = MapProjection::toScreen(camera, view, point);
    // The content follows the drag: 100 right and 40 up on the screen, which means the camera's
    // centre moves the opposite way.
    const QPointF after = MapProjection::toScreen(MapProjection::panBy(camera, {100, -40}), view, point);
    EXPECT_NEAR(after.x() - before.x(), 100, 1e-6);
    EXPECT_NEAR(after.y() - before.y(), -40, 1e-6);
}

namespace {

// One row of the fit table. Insets are given as left, top, right, bottom.
struct FitCase {
    const char* name;
    QList<GeoPoint> points;
    QSizeF view;
    MapFitOptions options;
};

} // namespace

TEST(MapProjection, FitToBoundsTable)
{
    const QList<GeoPoint> italy{{36.6, 6.6}, {47.1, 18.5}};
    const QList<GeoPoint> campania{{40.0, 13.8}, {41.5, 15.8}};
    const FitCase cases[] = {
        {"no insets", italy, {1600, 1000}, {}},
        {"wide insets of the map screen", italy, {1600, 1000}, {.insets = {90, 200, 370, 70}, .maxZoom = 10}},
        {"narrow insets of the map screen", campania, {600, 900}, {.insets = {50, 210, 50, 160}, .maxZoom = 10}},
        {"maximum zoom holds a small box", {{41.0, 14.0}, {41.0001, 14.0001}}, {800, 600}, {.maxZoom = 11}},
        {"minimum zoom holds a huge box", {{-60, -80}, {70, 80}}, {400, 300}, {.minZoom = 4}},
        {"whole zoom rounds down", campania, {1000, 700}, {.wholeZoom = true}},
    };
    for (const FitCase& c : cases) {
        const auto camera = MapProjection::fit(c.points, c.view, c.options);
        ASSERT_TRUE(camera) << c.name;
        EXPECT_GE(camera->zoom, c.options.minZoom) << c.name;
        EXPECT_LE(camera->zoom, c.options.maxZoom) << c.name;
        if (c.options.wholeZoom) {
            EXPECT_EQ(camera->zoom, std::floor(camera->zoom)) << c.name;
        }
        // The part of the view the insets leave free. For the wide case it is 1600 - 90 - 370 =
        // 1140 by 1000 - 200 - 70 = 730, with its centre at 660,565 and not at the view's 800,500.
        const QRectF inner(c.options.insets.left(), c.options.insets.top(),
                           c.view.width() - c.options.insets.left() - c.options.insets.right(),
                           c.view.height() - c.options.insets.top() - c.options.insets.bottom());
        // Starting from the infinities lets the first point set all four edges.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const GeoPoint& p : c.points) {
            const QPointF s = MapProjection::toScreen(*camera, c.view, p);
            x0 = std::min(x0, s.x()), x1 = std::max(x1, s.x()), y0 = std::min(y0, s.y()), y1 = std::max(y1, s.y());
        }
        const QRectF box(QPointF(x0, y0), QPointF(x1, y1));
        // The box is centred in the inset area.
        EXPECT_NEAR(box.center().x(), inner.center().x(), 1e-6) << c.name;
        EXPECT_NEAR(box.center().y(), inner.center().y(), 1e-6) << c.name;
        // Exact comparison is meant: a zoom stopped by a limit equals that limit. Rounding down to
        // a whole zoom also leaves a gap around the box, so such a row need not touch a side.
        const bool limited = camera->zoom == c.options.maxZoom || camera->zoom == c.options.minZoom || c.options.wholeZoom;
        // At the minimum zoom the box may be larger than the area. In the huge row 160 degrees of
        // longitude at zoom 4 take 160 / 360 * 4096, about 1820 pixels, in a view 400 wide.
        if (camera->zoom != c.options.minZoom) {
            // Inside the inset area, and touching it on one side unless a limit stopped the zoom.
            EXPECT_LE(box.width(), inner.width() + 1e-6) << c.name;
            EXPECT_LE(box.height(), inner.height() + 1e-6) << c.name;
        }
        if (!limited) {
            EXPECT_TRUE(std::abs(box.width() - inner.width()) < 1e-6 || std::abs(box.height() - inner.height()) < 1e-6)
                << c.name;
        }
    }
    // No camera without points, and none when the insets leave no room: 60 + 60 is more than the
    // 100 of width.
    EXPECT_FALSE(MapProjection::fit({}, {800, 600}));
    EXPECT_FALSE(MapProjection::fit(italy, {100, 100}, {.insets = {60, 0, 60, 0}}));
    // A single point goes to the maximum zoom, centred.
    const auto single = MapProjection::fit({{41, 14}}, {800, 600}, {.maxZoom = 9});
    ASSERT_TRUE(single);
    // A point has no extent and would fit at every zoom, so the maximum alone decides.
    EXPECT_EQ(single->zoom, 9);
    EXPECT_NEAR(single->centre.lat, 41, 1e-9);
}
