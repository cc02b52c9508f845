#pragma once

// What the map view draws above its tiles: layers of polygons, circles in metres, polylines
// with dash patterns and markers, each layer drawn in that order, layers bottom to top. The
// colours are the layer's own, from the look of the screen that builds it: none is assumed.

#include "model/geo_point.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

struct MapPolyline {
    QList<GeoPoint> points;
    QColor colour{};
    double width = 2;
    // Dash and gap lengths in logical pixels; a solid line when empty.
    QList<double> dashes{};
    // Stretch the pattern so that a whole number of dashes fills the line.
    bool fitDashes = false;

    bool operator==(const MapPolyline&) const = default;
};

struct MapPolygon {
    // The outer ring first; the others are holes (even-odd).
    QList<QList<GeoPoint>> rings;
    QColor border{};
    double borderWidth = 1;
    QColor fill{Qt::transparent};
    QString label{};
    QColor labelColour{};
    // Drawn around the label's letters where it stands over the tiles; none when invalid.
    QColor labelHalo{};

    bool operator==(const MapPolygon&) const = default;
};

struct MapCircle {
    GeoPoint centre;
    double radiusMetres = 0;
    QColor fill{Qt::transparent};
    QColor border{};
    double borderWidth = 1;

    bool operator==(const MapCircle&) const = default;
};

struct MapMarker {
    GeoPoint point;
    QSizeF size{20, 20};
    // Which point of the box stands on the map point: the centre, or e.g. the bottom middle
    // (AlignBottom | AlignHCenter) for a pin with its tip on the point.
    Qt::Alignment alignment = Qt::AlignCenter;
    QPointF offset{};
    QString key{};
    std::function<void(QPainter&, const QRectF&)> paint{};
    // The part of the box that takes the pointer, in box coordinates; the whole box when empty.
    QRectF hitBox{};
    std::function<void()> onTap{};
    // Right click and the start of a long press, with the global pointer position.
    std::function<void(QPoint)> onOptions{};
    // A hit also goes on to the markers and the map beneath.
    bool passThrough = false;
    // A picture that beats with the map's pulse: how many pictures one beat has (none for a
    // still one) and the part of the box they change, in box coordinates (the whole box when
    // empty). Only that part is drawn again, and only when the pulse reaches its next picture.
    int pulseSteps = 0;
    QRectF pulseBox{};
};

// The picture of a marker that beats in `steps` pictures at a phase of the pulse in [0, 1).
inline int mapPulseStep(double phase, int steps)
{
    if (steps <= 0) return 0;
    const int step = int(phase * steps);
    return ((step % steps) + steps) % steps;
}

struct MapLayer {
    QString key{};
    QList<MapPolygon> polygons{};
    QList<MapCircle> circles{};
    QList<MapPolyline> lines{};
    QList<MapMarker> markers{};
    double opacity = 1;
    // Drawn only from this zoom on; it follows the camera without a new set of layers.
    double minZoom = 0;
};
