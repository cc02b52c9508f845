#pragma once

// The rooms of a plan in the 3D view, in two styles that also answer taps: translucent floor
// outlines over the model (RoomOverlay) or solid shaded boxes looked into from outside
// (RoomShells).

#include "scan/room_plan.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>

#include <optional>
#include <utility>

class Projection;
class QPainter;

struct RoomLabelStyle {
    QColor color{0x1c, 0x1b, 0x1f};
    QColor shadow{Qt::white};
    double shadowBlur = 3; // pixels
};

namespace RoomOverlay {

void paint(QPainter& canvas, const Projection& projection, const RoomPlan& plan, const std::optional<QString>& selectedId,
           const QColor& color, const QColor& selectedColor, const RoomLabelStyle& labelStyle);
// None when any corner is not visible.
std::optional<QPolygonF> floorOutline(const Projection& projection, const ScanRoom& room, bool ceiling = false);
// The smallest room whose floor or ceiling outline holds the screen point; the earlier of equal ones.
const ScanRoom* hit(const Projection& projection, const RoomPlan& plan, QPointF point);
bool inside(const QPolygonF& points, QPointF point);
// The room's name centred on its floor centroid, when that is visible.
void paintLabel(QPainter& canvas, const Projection& projection, const ScanRoom& room, const RoomLabelStyle& labelStyle);

} // namespace RoomOverlay

class RoomShells {
public:
    static constexpr QRgb kFloor = 0xFFC4B293;
    static constexpr QRgb kCeiling = 0xFFF4F1EA;
    static constexpr QRgb kWall = 0xFFE9E2D6;

    // Refills the hit list with what it draws.
    void paint(QPainter& canvas, const Projection& projection, const RoomPlan& plan, const std::optional<QString>& selectedId,
               const QColor& selectedColor, const RoomLabelStyle& labelStyle);
    // The room of the face drawn last under the point.
    std::optional<QString> hit(QPointF point) const;
    static QColor tint(QColor base, std::optional<QColor> selected, double factor);

    const QList<std::pair<QPolygonF, QString>>& hits() const { return hits_; }

private:
    QList<std::pair<QPolygonF, QString>> hits_;
};
