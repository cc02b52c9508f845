/*
 * Turns the taskings waiting in the store into map layers: a dashed route line and numbered point
 * markers for each flight, with the text and selection rules they share. plannedLayers filters the
 * flights, takes each line from plannedLine and each label from plannedWhen, and gives the markers
 * paint functions that run later, when the map draws. Because of that delay the paint functions
 * hold copies, while the marker menus keep the address of the lookup, which must outlive the
 * layers. The remaining functions pick the next flight per helicopter, report bad weather and
 * connect the Flight tab to the map screen.
 */
#include "ui/map/planned_layers.h"
#include "ui/theme/map_look.h"

#include "duty/flight_ops.h"
#include "duty/tasking.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/wx_brief.h"
#include "planning/fpl_filing.h"
#include "services/repo.h"
#include "ui/flight/preplanned_flights.h"
#include "ui/map/map_screen.h"
#include "ui/map/planned_parts.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>

namespace {

// The numbered dot of a planned flight's point.
void plannedLayersPaintDot(QPainter& p, const QPointF& centre, int number)
{
    // The circle is 20 px wide and its 2 px pen adds 1 px on each side, so it fits the 26 px box
    // of the later points with 2 px to spare.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(centre.x() - 10, centre.y() - 10, 20, 20);
    p.setBrush(MapLook::current().glass);
    p.setPen(QPen(PlannedParts::lilac(), 2));
    p.drawEllipse(circle);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(PlannedParts::text());
    paintLabel(p, circle, Qt::AlignCenter, QString::number(number));
}

// The first point: the registration and time on a dark plate, the dot just below it.
void plannedLayersPaintFirst(QPainter& p, const QRectF& box, const QString& text, bool selected)
{
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // The 14 px are 7 px of padding on either side of the text. In a 170 px box the text is cut at
    // 156 px, so the plate cannot grow wider than the box.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width() - 14);
    const double w = metrics.horizontalAdvance(shown) + 14;
    const QRectF plate(box.center().x() - w / 2, box.top() + 2, w, 22);
    p.setBrush(MapLook::current().glass);
    p.setPen(QPen(PlannedParts::lilac(), selected ? 2 : 1));
    p.drawRoundedRect(plate, 6, 6);
    p.setPen(PlannedParts::lilac());
    paintLabel(p, plate, Qt::AlignCenter, shown);
    // The plate ends 24 px down and the dot starts at 28, which leaves 4 px between them.
    plannedLayersPaintDot(p, QPointF(box.center().x(), box.top() + 38), 1);
}

} // namespace

namespace PlannedMap {

QList<GeoPoint> plannedLine(const RecordLookup& lookup, const Tasking& tasking)
{
    QList<GeoPoint> line;
    const TaskPoint start = FplFiling::plannedStart(lookup, tasking.helicopterId());
    // A start at exactly 0, 0 counts as unknown and is left out; a start with only one zero, such
    // as 0, 5, is kept.
    if (!(start.lat == 0 && start.lon == 0)) line << start.point();
    for (const TaskPoint& p : tasking.points()) line << p.point();
    return line;
}

// Empty when the tasking has no planned time.
QString plannedWhen(const Tasking& tasking)
{
    const std::optional<QDateTime> at = tasking.plannedAt();
    if (!at) return {};
    const QDateTime local = toLocal(*at);
    return (tasking.anyTime() ? QStringLiteral("any time") : hhmm(local)) + QLatin1Char(' ') + local.toString(QStringLiteral("dd/MM"));
}

// Stops at the first match; taskings without a briefing count as no warning.
bool weatherWarning(const RecordLookup& lookup)
{
    for (const Tasking& t : TaskingLookups::taskings(lookup, {.activeOnly = true}))
        if (const std::optional<WxBrief> brief = FlightOpsTasking::wxBrief(t))
            if (brief->verdict == WxVerdict::noGo || brief->verdict == WxVerdict::marginal) return true;
    return false;
}

// Takes the first flight met for each helicopter, so "earliest" rests on plannedTaskings giving
// them in time order. With A at 10:00, A at 14:00 and B at 11:00 while B is flying, only A's 10:00
// flight is returned.
QSet<QString> nextPlannedIds(const RecordLookup& lookup, const QDateTime& now)
{
    QSet<QString> out;
    QSet<QString> seen;
    for (const Tasking& t : TaskingLookups::plannedTaskings(lookup, now)) {
        const QString heli = t.helicopterId();
        if (seen.contains(heli)) continue;
        seen.insert(heli);
        if (!TaskingLookups::activeTasking(lookup, heli, now)) out.insert(t.id());
    }
    return out;
}

QList<MapLayer> plannedLayers(const RecordLookup& lookup, const LayerInputs& inputs)
{
    QList<Tasking> flights;
    for (const Tasking& t : TaskingLookups::plannedTaskings(lookup, inputs.now)) {
        // An empty editingId equals no id, so nothing is skipped then.
        if (inputs.editingId == t.id()) continue;
        // No keep set means all flights, but a set that is present and empty hides them all.
        if (inputs.keep && !inputs.keep->contains(t.id())) continue;
        flights << t;
    }
    if (flights.isEmpty()) return {};
    MapLayer lines{.key = QStringLiteral("planned-lines")};
    MapLayer markers{.key = QStringLiteral("planned-points")};
    for (const Tasking& t : flights) {
        const bool selected = inputs.selected == t.id();
        // A flight with one point and no known start has no line, yet its marker is still added
        // below.
        if (const QList<GeoPoint> line = plannedLine(lookup, t); line.size() >= 2) {
            // Each route is two polylines over the same points: a wide pale band first, then the
            // thin dashes. Selection widens both, from 7 and 2 to 10 and 3.
            lines.lines << MapPolyline{.points = line, .colour = PlannedParts::lilac(selected ? 0.35 : 0.18), .width = selected ? 10.0 : 7.0};
            lines.lines << MapPolyline{.points = line, .colour = PlannedParts::lilac(), .width = selected ? 3.0 : 2.0,
                                       .dashes = {4, 6}, .fitDashes = true};
        }
        const QString title = PlannedParts::registration(lookup, t) + QStringLiteral("  ") + plannedWhen(t);
        const QList<TaskPoint> points = t.points();
        for (qsizetype i = 0; i < points.size(); ++i) {
            // Keys count from 0 while the dots count from 1. The helicopter's start belongs to the
            // line only and gets no marker.
            MapMarker m{.point = points[i].point(), .key = QStringLiteral("planned-point-%1-%2").arg(t.id()).arg(i)};
            if (i == 0) {
                // The box's centre is 26 px down and the dot 38, so the dot sits 12 px too low
                // without the offset; the height, the dot's position and the offset must change
                // together.
                m.size = {170, 52};
                // The dot, 38 px down the box, stands on the point.
                m.offset = QPointF(0, -12);
                m.paint = [title, selected](QPainter& p, const QRectF& box) { plannedLayersPaintFirst(p, box, title, selected); };
            } else {
                const int number = int(i + 1);
                m.size = {26, 26};
                m.paint = [number](QPainter& p, const QRectF& box) { plannedLayersPaintDot(p, box.center(), number); };
            }
            // The record is read again when asked: the store may have replaced it meanwhile.
            if (inputs.onMenu)
                m.onOptions = [menu = inputs.onMenu, store = &lookup, id = t.id()](QPoint global) {
                    // A record that is gone or deleted by then opens no menu.
                    if (const SyncRecord* r = store->get(id); r && !r->isDeleted()) menu(Tasking(*r), global);
                };
            markers.markers << m;
        }
    }
    return {lines, markers};
}

void installFlightTabHook(Repo& repo)
{
    // The callback holds the repo by reference, so the repo must outlive the hook.
    PreplannedMap::setShowPlanned(repo, [&repo](QWidget* from, const QString& taskingId, bool edit) {
        MapScreen::showPlanned(from, repo, taskingId, edit);
    });
}

} // namespace PlannedMap

