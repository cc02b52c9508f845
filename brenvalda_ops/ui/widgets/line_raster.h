#pragma once

#include <QColor>
#include <QList>
#include <QLineF>
#include <QPolygonF>
#include <QRect>

class QImage;

// Antialiased wide polylines drawn straight into a premultiplied image: round joins, round caps
// on solid lines and flat ones on dashes, and a line's own overlaps blended once, as a stroked
// path would be. Qt's stroker builds an outline per line and rasterises its coverage, about three
// times the cost for the map's thin lines; here each pixel near a segment takes its coverage
// from its distance to the segment.
namespace LineRaster {

struct Stroke {
    QColor colour;
    double width = 1;       // in the image's pixels
    QList<double> dashes;   // dash and gap lengths in the image's pixels; solid when empty
};

// `points` in the image's pixels; `opacity` multiplies the colour's alpha. Draws only into
// premultiplied 32-bit ARGB, as the map's pictures are.
void stroke(QImage& image, const QPolygonF& points, const Stroke& stroke, double opacity = 1);

// Whether segments draws into the image: premultiplied 32-bit ARGB or 32-bit RGB.
bool drawsSegmentsInto(const QImage& image);

// Segments of an opaque colour `width` pixels wide with square ends, each blended on its own,
// within `clip` (the whole image when empty), in the image's pixels: a vector tile's roads, which
// Qt's rasteriser draws alike at about one and a half times the cost. A colour that is not opaque
// draws nothing.
void segments(QImage& image, const QList<QLineF>& lines, QColor colour, double width, const QRect& clip = {});

// The shapes of an 8-bit alpha picture (map labels' glyphs) grown by a pixel in every direction
// and drawn in an opaque colour into a 32-bit RGB or premultiplied image, the picture's top left
// at `at`, within `clip`: the halo under labels in one pass, where drawing each text eight times
// over, a pixel out each way, costs eight times its glyphs. A colour that is not opaque, or a
// picture of another format, draws nothing.
void halo(QImage& image, const QImage& shapes, QPoint at, QColor colour, const QRect& clip);

}  // namespace LineRaster
