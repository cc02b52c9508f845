#pragma once

// What the cockpit picture, its close-up and the box editor share: the geometry of the picture
// and its boxes, the picture itself and how the boxes are painted on it.

#include "maintenance/cockpit.h"

#include <QImage>
#include <QRectF>
#include <QTransform>

#include <optional>

class QColor;
class QPainter;

namespace CockpitGeometry {

// The picture's size in a space of width × height.
QSizeF pictureSize(double width, double height);
// The transform that shows the boxes at 60 % of the viewport (scale 1 to 5), or the picture
// centred at the top without boxes.
QTransform fit(const QSizeF& viewport, const QSizeF& picture, const QList<CockpitArea>& boxes);
// The cut-out (fractions of the picture) around a non-empty list of boxes.
QRectF closeUp(const QList<CockpitArea>& boxes);
// The box a drag between two points (fractions, clamped to the picture) spans; none for a tap
// or a stroke 0.004 or less wide or high.
std::optional<CockpitArea> boxFromDrag(QPointF start, QPointF end);

} // namespace CockpitGeometry

// The picture shipped with the application, or a drawn stand-in of the same proportions.
QImage cockpitPicture(const CockpitMap& map);

namespace CockpitParts {

// The boxes (and the one being drawn) on a picture of pw × ph.
void paintBoxes(QPainter& p, double pw, double ph, const QList<CockpitArea>& boxes, const std::optional<CockpitArea>& pending,
                const QColor& colour);

} // namespace CockpitParts
