/*
 * Turns the active taskings and the plan being drawn into two map layers, one with route lines and
 * one with numbered points. Both sources are first brought into a common entry form, with taskings
 * amber and dashed and the plan in the accent colour and solid, so a single loop draws them. The
 * markers carry their own paint function, which draws the numbered circle and the name tag under
 * it.
 */
#include "ui/map/tasking_layers.h"
#include "ui/theme/map_look.h"

#include "duty/tasking.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/paint_kit.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// The line may hold one position more than the points: the helicopter's start, when known, goes in
// front and gets no numbered marker.
struct TaskingLayerEntry {
    QColor colour;
    QString key;
    QList<GeoPoint> line;
    QList<TaskPoint> points;
    bool dashed = false;
};

// The circle sits in the middle of the box and the tag hangs below it. In a box 54 high the circle
// spans 15 to 39 and the tag starts at 41.
void taskingLayersPaintPoint(QPainter& p, const QRectF& box, int number, const QString& label, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(box.center().x() - 12, box.center().y() - 12, 24, 24);
    QColor glow = colour;
    glow.setAlphaF(0.3f);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(circle.adjusted(-3, -3, 3, 3));
    p.setBrush(MapLook::current().glass);
    p.setPen(QPen(colour, 2));
    p.drawEllipse(circle);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(MapLook::current().bright);
    paintLabel(p, circle, Qt::AlignCenter, QString::number(number));
    paintPointPinTag(p, box, circle, label, colour);
}

} // namespace

void paintPointPinTag(QPainter& p, const QRectF& box, const QRectF& circle, const QString& label, const QColor& colour)
{
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // Eliding to the width less 8 leaves room for the padding added next: in a box 160 wide the
    // text gets 152 and the tag at most 160.
    const QString text = metrics.elidedText(label, Qt::ElideRight, box.width() - 8);
    const double w = metrics.horizontalAdvance(text) + 8;
    const QRectF tag(box.center().x() - w / 2, circle.bottom() + 2, w, metrics.height() + 2);
    p.setPen(Qt::NoPen);
    p.setBrush(MapLook::current().glass);
    p.drawRoundedRect(tag, 4, 4);
    p.setPen(colour);
    paintLabel(p, tag, Qt::AlignCenter, text);
}

QList<MapLayer> taskingLayers(const RecordLookup& lookup, const TaskingPlan& plan, const TaskingStart& startOf,
                              const QDateTime& now, bool withTaskings)
{
    QList<TaskingLayerEntry> entries;
    for (const Tasking& t : withTaskings ? TaskingLookups::taskings(lookup, {.activeOnly = true}) : QList<Tasking>{}) {
        // Taskings still waiting at now are left out. So are those of the plan's own helicopter,
        // whose route is shown by the plan entry instead.
        if (t.waitingAt(now) || (plan.helicopterId() && *plan.helicopterId() == t.helicopterId())) continue;
        TaskingLayerEntry e{MapLook::current().amber, t.id(), {}, t.points(), true};
        // Without a start function or a known position the line simply begins at the first point.
        if (const std::optional<GeoPoint> start = startOf ? startOf(t.helicopterId()) : std::nullopt) e.line.append(*start);
        for (const TaskPoint& p : e.points) e.line.append(p.point());
        entries.append(e);
    }
    if (plan.active()) {
        TaskingLayerEntry e{MapLook::current().accent, QStringLiteral("plan"), {}, plan.points(), false};
        if (plan.helicopterId() && startOf)
            if (const std::optional<GeoPoint> start = startOf(*plan.helicopterId())) e.line.append(*start);
        for (const TaskPoint& p : e.points) e.line.append(p.point());
        entries.append(e);
    }
    if (entries.isEmpty()) return {};

    MapLayer lines{.key = QStringLiteral("tasking-lines")};
    MapLayer markers{.key = QStringLiteral("tasking-points")};
    for (const TaskingLayerEntry& e : entries) {
        // A single point without a known start has nothing to connect, so it gets a marker and no
        // line.
        if (e.line.size() >= 2) {
            QColor glow = e.colour;
            glow.setAlphaF(0.25f);
            // The wide, faint line is added before the narrow one that shares its path.
            lines.lines.append(MapPolyline{.points = e.line, .colour = glow, .width = 8});
            MapPolyline line{.points = e.line, .colour = e.colour, .width = 2.5};
            if (e.dashed) {
                line.dashes = {10, 6};
                line.fitDashes = true;
            }
            lines.lines.append(line);
        }
        for (qsizetype i = 0; i < e.points.size(); ++i) {
            const TaskPoint& p = e.points[i];
            // An unnamed point is labelled with its position.
            const QString label = p.name.isEmpty() ? TaskPoint::shortPosition(p.point()) : p.name;
            const QColor colour = e.colour;
            const int number = int(i + 1);
            // The key joins the entry's key and the index, as in "task-point-plan-0", so equal
            // indexes of different routes do not clash.
            markers.markers.append(MapMarker{
                .point = p.point(), .size = {160, 54}, .key = QStringLiteral("task-point-%1-%2").arg(e.key).arg(i),
                .paint = [number, label, colour](QPainter& painter, const QRectF& box) {
                    taskingLayersPaintPoint(painter, box, number, label, colour);
                },
                .passThrough = true});
        }
    }
    return {lines, markers};
}
