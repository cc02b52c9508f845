#pragma once

// Pictures of small painted pieces a view draws many times over (a map's marker, a board's
// chip), kept by a key that names everything they show, so that each is painted once and then
// only copied. The labels painted into a picture are told again wherever it is drawn, as if
// painted there.

#include "ui/widgets/paint_kit.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

class SpriteCache {
public:
    // Where a picture goes when its box lies between whole pixels.
    enum class Place {
        // The nearest whole pixel: one picture however the box moves (a moving marker).
        nearestPixel,
        // Where the box is, to a quarter of a pixel (a picture for each quarter it takes):
        // pieces that meet their neighbours, as the days of a zoomed board.
        exact,
    };
    using Draw = std::function<void(QPainter&, const QRectF&)>;

    // maxPixels: the pixels of the pictures kept at most.
    explicit SpriteCache(qsizetype maxPixels);

    // Draws the picture of key for box: what draw paints, with the painter's render hints, into
    // a box of box's size at (0, 0), of which only `content` (in those coordinates) is kept and
    // blended. The key names all that the picture shows; the painter's opacity applies.
    void paint(QPainter& painter, const QString& key, const QRectF& box, const QRectF& content, Place place, const Draw& draw);

private:
    struct Sprite {
        QImage image;
        QList<PaintedLabels::Label> labels;
    };
    QCache<QString, Sprite> sprites_;
};
