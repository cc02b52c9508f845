/*
 * Draws a preset route on the map and shows a banner with its name. routeLayers() makes one layer
 * of lines and one of markers, with numbers for the landings and smaller circles for the via
 * points. Each marker carries its own paint function, which calls routeLayerPaintPoint() with the
 * number and label worked out beforehand. The banner is independent of the layers and reports its
 * close button through a callback.
 */
#include "ui/map/route_layer.h"
#include "ui/theme/map_look.h"

#include "duty/preset_route.h"
#include "ui/map/tasking_layers.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {


// A landing of 0 means a via point, drawn as a small circle without a number. The circle touches
// the top of the box, and routeLayers() relies on that, and on the same two diameters, to set the
// marker's offset.
void routeLayerPaintPoint(QPainter& p, const QRectF& box, int landing, const QString& label)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor teal = MapLook::current().teal;
    const double d = landing > 0 ? 22 : 10;
    const QRectF circle(box.center().x() - d / 2, box.top(), d, d);
    p.setBrush(MapLook::current().glass);
    p.setPen(QPen(teal, 2));
    p.drawEllipse(circle);
    QFont font = p.font();
    font.setBold(true);
    if (landing > 0) {
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(MapLook::current().bright);
        paintLabel(p, circle, Qt::AlignCenter, QString::number(landing));
    }
    paintPointPinTag(p, box, circle, label, teal);
}

} // namespace

QList<GeoPoint> routeLine(const PresetRoute& route)
{
    QList<GeoPoint> line;
    for (const TaskPoint& p : route.points()) line << p.point();
    return line;
}

QString routePointLabel(const TaskPoint& point)
{
    // The parts follow a fixed order and absent ones are skipped, as in "via · LID 7 · Harbour"; a
    // point without a name shows its position instead.
    QStringList parts;
    if (point.via) parts << QStringLiteral("via");
    if (!point.lid.isEmpty()) parts << QStringLiteral("LID ") + point.lid;
    parts << (point.name.isEmpty() ? TaskPoint::shortPosition(point.point()) : point.name);
    return parts.join(QStringLiteral(" · "));
}

QList<MapLayer> routeLayers(const PresetRoute& route)
{
    const QList<TaskPoint> points = route.points();
    if (points.isEmpty()) return {};
    MapLayer lines{.key = QStringLiteral("route-lines")};
    const QList<GeoPoint> line = routeLine(route);
    // A route of one point gets its marker but no line; the lines layer is still returned, empty.
    if (line.size() >= 2) {
        QColor halo = MapLook::current().teal;
        halo.setAlphaF(0.25f);
        // The wide, faint line is added before the narrow one, so that the solid line lies over
        // its halo.
        lines.lines.append(MapPolyline{.points = line, .colour = halo, .width = 8});
        lines.lines.append(MapPolyline{.points = line, .colour = MapLook::current().teal, .width = 2.5});
    }
    MapLayer markers{.key = QStringLiteral("route-points")};
    int landings = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const TaskPoint& p = points[i];
        // Via points do not use up a number: a landing, a via point and a landing give 1, 0 and 2.
        const int landing = p.via ? 0 : ++landings;
        const QString label = routePointLabel(p);
        // The circle's centre stands on the point; the label hangs below it.
        const double d = landing > 0 ? 22 : 10;
        // Without an offset the middle of the 50-high box would stand on the point. The circle's
        // centre is d / 2 below the top, so the box moves down by 25 - d / 2: 14 for a landing, 20
        // for a via point.
        markers.markers.append(MapMarker{.point = p.point(), .size = {170, 50}, .offset = QPointF(0, 25 - d / 2),
                                         .key = QStringLiteral("route-point-%1-%2").arg(route.id()).arg(i),
                                         .paint = [landing, label](QPainter& painter, const QRectF& box) {
                                             routeLayerPaintPoint(painter, box, landing, label);
                                         },
                                         .passThrough = true});
    }
    return {lines, markers};
}

RouteBanner::RouteBanner(const PresetRoute& route, std::function<void()> onClose, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("route-banner"));
    setStyleSheet(mapSheet(QStringLiteral("#route-banner { background: @glass/f0; border: 1px solid @teal/88; border-radius: 16px; }"
                                          " QLabel { color: @text; }")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 4, 4);
    row->addWidget(new IconLabel(QStringLiteral("route"), 18, MapLook::current().teal, this));
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("route-banner-name"));
    // Cut to 260 pixels in the label's font, so that a long name does not stretch the banner.
    name->setText(name->fontMetrics().elidedText(route.name(), Qt::ElideRight, 260));
    row->addWidget(name, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("route-banner-close"));
    close->setToolTip(QStringLiteral("Hide the route"));
    close->setIcon(materialIcon(QStringLiteral("close"), MapLook::current().text));
    close->setAutoRaise(true);
    // The banner does not hide itself; removing it and the route is up to the callback, and
    // without one a click does nothing.
    connect(close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    row->addWidget(close);
}
