/*
 * Turns mission marks into map layers and carries out what the user does to them while editing.
 * Marks are first sorted into lists of indexes by how they are drawn; shape layers and one layer
 * of painted markers are built from those lists, and the editing variant adds the controller's
 * preview, anchor and pin. Taps open a bottom sheet through a coroutine, whose answer goes back to
 * the controller. An index only fits the list it was drawn from, so removal uses the controller's
 * handles, and code that resumes after a sheet first checks that the controller still exists.
 */
#include "ui/mission/mission_map_layers.h"

#include "ui/mission/mission_map_controller.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

struct MarkLook {
    const char* icon;
    // A pointer to member instead of a colour, so that each lookup reads the palette in force at
    // that moment. A stored QColor would stay as it was when the entry was made.
    QColor ScreenColours::* colour;
};

// A kind not named here, an empty one included, falls through to the note look, so it still gets
// an icon and a colour. missionMarkGroups likewise puts such a mark among the points. A new kind
// needs a row here, and a branch there only if it is not drawn as a point.
MarkLook markLookOf(const QString& kind)
{
    if (kind == u"patient") return {"personal_injury", &ScreenColours::missionPatient};
    if (kind == u"area") return {"radio_button_off", &ScreenColours::missionArea};
    if (kind == u"arrow") return {"trending_flat", &ScreenColours::missionArrow};
    if (kind == u"lz") return {"flight_land", &ScreenColours::missionLz};
    if (kind == u"hazard") return {"warning_amber_rounded", &ScreenColours::missionHazard};
    if (kind == u"vehicle") return {"local_hospital", &ScreenColours::missionVehicle};
    if (kind == u"rescuers") return {"groups", &ScreenColours::missionRescuers};
    if (kind == u"meeting") return {"flag", &ScreenColours::missionMeeting};
    return {"sticky_note_2", &ScreenColours::missionNote};
}

// The label chip under a mark.
void paintMarkTag(QPainter& p, const QRectF& area, const QString& text, const QColor& colour)
{
    QFont font = p.font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    const QFontMetricsF fm(font);
    // The 12 px are the side padding, taken off before eliding and added back for the chip. In an
    // area 120 px wide the text may take 108 px; a text of 40 px gives a chip of 52 px, centred in
    // the area.
    const QString shown = fm.elidedText(text, Qt::ElideRight, area.width() - 12);
    const double w = std::min(area.width(), fm.horizontalAdvance(shown) + 12);
    const double h = fm.height() + 2;
    const QRectF chip(area.center().x() - w / 2, area.top(), w, h);
    p.setPen(QPen(colour, 1));
    p.setBrush(withOpacity(ScreenColours::now().stage, 178 / 255.0));
    // A stroke is centred on its path, so the half pixel inset keeps the 1 px outline inside the
    // chip.
    p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(ScreenColours::now().onStage);
    paintLabel(p, chip, Qt::AlignCenter, shown);
}

// The small map's pin reads the same emphasis colour directly in MissionMapView::refresh, so a new
// pin colour has to be set in both places.
QColor missionPinRed() { return ScreenColours::now().emphasis; }

QString missionLatLon(double lat, double lon)
{
    // Five decimals of a degree are about 1.1 m of latitude. QString::number ignores the user's
    // locale, so the decimal sign stays a point and can't be confused with the comma between the
    // two values: 41.4 and 14.8 give "41.40000, 14.80000".
    return QString::number(lat, 'f', 5) + QStringLiteral(", ") + QString::number(lon, 'f', 5);
}

// A sheet of the mark or pin menu: a heading row and the two choices; gives "centre", "remove"
// or none.
QCoro::Task<std::optional<QString>> missionMenuSheet(QWidget* context, const QString& icon, const QColor& colour,
                                                    const QString& title, const QString& subtitle)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("mission-menu"));
    auto* v = new QVBoxLayout(content);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(icon, 28, colour));
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("mission-menu-title"));
    QFont bold = t->font();
    bold.setBold(true);
    t->setFont(bold);
    texts->addWidget(t);
    auto* s = new QLabel(subtitle);
    s->setObjectName(QStringLiteral("mission-menu-subtitle"));
    texts->addWidget(s);
    head->addLayout(texts, 1);
    v->addLayout(head);
    // Created before the buttons because their click handlers close it through this pointer; the
    // rows still reach it through the content's layout. It is also the context object of both
    // connections, which therefore end with it.
    auto* sheet = new BottomSheet(context, content, {.maxHeightFraction = 0.5});
    auto* centre = new QPushButton(materialIcon(QStringLiteral("adjust")), QStringLiteral("Centre the map here"));
    centre->setObjectName(QStringLiteral("mark-centre"));
    centre->setFlat(true);
    QObject::connect(centre, &QPushButton::clicked, sheet, [sheet] { sheet->close(QStringLiteral("centre")); });
    v->addWidget(centre);
    auto* remove = new QPushButton(materialIcon(QStringLiteral("delete_outline"), ScreenColours::now().red), QStringLiteral("Remove"));
    remove->setObjectName(QStringLiteral("mark-remove"));
    remove->setFlat(true);
    QObject::connect(remove, &QPushButton::clicked, sheet, [sheet] { sheet->close(QStringLiteral("remove")); });
    v->addWidget(remove);
    // The arguments taken by reference and the context have all been read by now. The coroutine
    // does not keep them alive, so code added after this wait must not touch them.
    const std::optional<QVariant> result = co_await sheet->open();
    // An empty result means that the sheet ended without a choice; the callers then change
    // nothing.
    if (!result) co_return std::nullopt;
    co_return result->toString();
}

} // namespace

QString markIcon(const QString& kind) { return QString::fromLatin1(markLookOf(kind).icon); }

// The colour is looked up at the call. The layer painters capture the result, so marks already
// laid out keep their colour until the layers are built again.
QColor markColor(const QString& kind) { return ScreenColours::now().*markLookOf(kind).colour; }

QString radiusText(double metres)
{
    // 1999 m gives "1 km" and 2000 m gives "2 km", while 249.6 m is rounded to "250 m".
    if (metres >= 1000) return QString::number(static_cast<qint64>(std::trunc(metres / 1000))) + QStringLiteral(" km");
    return QString::number(static_cast<qint64>(std::round(metres))) + QStringLiteral(" m");
}

double arrowHeadAngle(const MapMark& mark)
{
    if (!mark.endLat || !mark.endLon) return 0;
    // East goes first and north second, so 0 is north and the angle grows clockwise. A degree of
    // longitude shrinks with the cosine of the latitude: at 60° an end 0.02° east and 0.01° north
    // counts as 0.01 by 0.01, which is 45° and not 63°.
    return std::atan2((*mark.endLon - mark.lon) * std::cos(mark.lat * std::numbers::pi / 180), *mark.endLat - mark.lat);
}

namespace {

// The indexes of the marks by how they are drawn; an arrow without an end is not drawn.
struct MissionMarkGroups {
    // Positions in the list given to missionMarkGroups, not copies of the marks. They also serve
    // as marker keys and tap arguments, so the builders must get that same list, unchanged. A mark
    // lands in at most one group, which keeps the "mark-" keys of areas and points distinct.
    QList<qsizetype> areas, arrows, points;
};

MissionMarkGroups missionMarkGroups(const QList<MapMark>& marks)
{
    MissionMarkGroups g;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const MapMark& m = marks[i];
        if (m.kind == u"area")
            g.areas.append(i);
        else if (m.kind == u"arrow") {
            // The builders of shafts and heads dereference both end values without a further test
            // and rely on this one. An arrow with only one of them is left out as well.
            if (m.endLat && m.endLon) g.arrows.append(i);
        } else
            g.points.append(i);
    }
    return g;
}

// The area circles and the arrow shafts, each a layer of its own when there are any.
void missionShapeLayers(QList<MapLayer>& layers, const QList<MapMark>& marks, const MissionMarkGroups& g, const QColor& areaColour,
                        const QColor& arrowColour)
{
    if (!g.areas.isEmpty()) {
        MapLayer circles{.key = QStringLiteral("mission-areas")};
        for (qsizetype i : g.areas) {
            QColor fill = areaColour;
            fill.setAlphaF(0.22f);
            // An area without a radius is drawn with 100 m. MissionMapView::pointsOf uses the same
            // fallback to frame it, so the two numbers must change together.
            circles.circles.append({.centre = {marks[i].lat, marks[i].lon}, .radiusMetres = marks[i].radiusM.value_or(100),
                                    .fill = fill, .border = areaColour, .borderWidth = 2.5});
        }
        layers.append(circles);
    }
    if (!g.arrows.isEmpty()) {
        MapLayer lines{.key = QStringLiteral("mission-arrows")};
        for (qsizetype i : g.arrows)
            lines.lines.append({.points = {{marks[i].lat, marks[i].lon}, {*marks[i].endLat, *marks[i].endLon}},
                                .colour = arrowColour, .width = 4});
        layers.append(lines);
    }
}

// The arrow heads, the areas' tags and the point marks with their labels.
MapLayer missionMarkersLayer(const QList<MapMark>& marks, const MissionMarkGroups& g, const std::function<void(qsizetype index)>& onTapMark,
                             const QColor& areaColour, const QColor& arrowColour)
{
    MapLayer markers{.key = QStringLiteral("mission-marks")};
    // Gives an empty function when there is no tap handler, which leaves the marker without a tap
    // action. Otherwise the handler and the index are copied into the result, because the marker
    // outlives this call.
    const auto tapOf = [&](qsizetype i) -> std::function<void()> {
        if (!onTapMark) return {};
        return [onTapMark, i] { onTapMark(i); };
    };
    for (qsizetype i : g.arrows) {
        const double angle = arrowHeadAngle(marks[i]);
        markers.markers.append({.point = {*marks[i].endLat, *marks[i].endLon}, .size = {34, 34},
                                .key = QStringLiteral("mark-head-") + QString::number(i),
                                .paint = [angle, arrowColour](QPainter& p, const QRectF& box) {
                                    p.save();
                                    p.translate(box.center());
                                    // The angle is in radians and QPainter turns in degrees,
                                    // clockwise on screen. The origin was moved to the centre of
                                    // the box first, so the glyph turns about its own middle.
                                    p.rotate(angle * 180 / std::numbers::pi);
                                    paintMaterialIcon(p, QRectF(-15, -15, 30, 30), QStringLiteral("navigation"), arrowColour);
                                    p.restore();
                                },
                                .onTap = tapOf(i)});
    }
    for (qsizetype i : g.areas) {
        const QString label = marks[i].label;
        // An unlabelled area has nothing to show on a map that is only looked at. Where marks can
        // be tapped it keeps its marker, painted as a small dot, so that there is something to
        // hit.
        if (label.isEmpty() && !onTapMark) continue;
        markers.markers.append({.point = {marks[i].lat, marks[i].lon}, .size = {120, 28},
                                .key = QStringLiteral("mark-") + QString::number(i),
                                .paint = [label, areaColour](QPainter& p, const QRectF& box) {
                                    if (!label.isEmpty())
                                        paintMarkTag(p, box.adjusted(0, 6, 0, 0), label, areaColour);
                                    else
                                        paintMaterialIcon(p, QRectF(box.center().x() - 8, box.center().y() - 8, 16, 16),
                                                          QStringLiteral("circle"), areaColour);
                                },
                                .onTap = tapOf(i)});
    }
    for (qsizetype i : g.points) {
        const QString label = marks[i].label;
        const QString icon = markIcon(marks[i].kind);
        const QColor colour = markColor(marks[i].kind);
        markers.markers.append({.point = {marks[i].lat, marks[i].lon}, .size = {120, 62},
                                .alignment = Qt::AlignBottom | Qt::AlignHCenter,
                                .key = QStringLiteral("mark-") + QString::number(i),
                                .paint = [label, icon, colour](QPainter& p, const QRectF& box) {
                                    // The box is 62 px high: the glyph takes the top 32, and the
                                    // tag starts at 34 and may use 26, ending at 60. A larger
                                    // glyph or tag needs a larger box.
                                    const QRectF glyph(box.center().x() - 16, box.top(), 32, 32);
                                    // Painted before the glyph and shifted by 1 and 2 px, it
                                    // serves as a shadow that sets the icon off from the tiles.
                                    paintMaterialIcon(p, glyph.translated(1, 2), icon, withOpacity(ScreenColours::now().stage, 90 / 255.0));
                                    paintMaterialIcon(p, glyph, icon, colour);
                                    if (!label.isEmpty()) paintMarkTag(p, QRectF(box.left(), box.top() + 34, box.width(), 26), label, colour);
                                },
                                .onTap = tapOf(i)});
    }
    return markers;
}

} // namespace

QList<MapLayer> markLayers(const QList<MapMark>& marks, std::function<void(qsizetype index)> onTapMark)
{
    const MissionMarkGroups groups = missionMarkGroups(marks);
    QList<MapLayer> layers;
    const QColor areaColour = markColor(QStringLiteral("area"));
    const QColor arrowColour = markColor(QStringLiteral("arrow"));
    missionShapeLayers(layers, marks, groups, areaColour, arrowColour);
    layers.append(missionMarkersLayer(marks, groups, onTapMark, areaColour, arrowColour));
    return layers;
}

QList<MapLayer> missionEditLayers(QWidget* context, MissionMapController& controller)
{
    QList<MapMark> marks = controller.marks();
    // Counted before the preview is appended. With three stored marks the preview gets index 3,
    // and the tap handler turns away any index from 3 on, since the preview has no handle in the
    // controller.
    const qsizetype stored = marks.size();
    if (const std::optional<MapMark> preview = controller.preview()) marks.append(*preview);
    // Only this tool makes marks and pin tappable. With the others the handler stays empty, so a
    // marker does not take the tap meant to place something.
    const bool pan = controller.tool() == u"pan";
    QPointer<QWidget> ctx(context);
    QPointer<MissionMapController> ctl(&controller);
    std::function<void(qsizetype)> onTap;
    if (pan)
        onTap = [ctx, ctl, stored](qsizetype i) {
            // The layers can outlive the page or the controller, so both are held weakly and
            // tested at the moment of the tap.
            if (!ctx || !ctl || i >= stored) return;
            // The index becomes a handle before the menu opens, because the list may change while
            // the sheet is up. The returned task is dropped on purpose: a QCoro task starts at
            // once and runs on without its owner.
            showMarkMenu(ctx, ctl, ctl->handleOf(i));
        };
    QList<MapLayer> layers = markLayers(marks, onTap);
    MapLayer top{.key = QStringLiteral("mission-edit")};
    if (const std::optional<GeoPoint> anchor = controller.anchor())
        top.markers.append({.point = *anchor, .size = {20, 20}, .key = QStringLiteral("mission-edit-anchor"),
                            .paint = [](QPainter& p, const QRectF& box) {
                                paintMaterialIcon(p, box, QStringLiteral("adjust"), ScreenColours::now().amber);
                            }});
    if (const std::optional<ChatPosition> pos = controller.position()) {
        MapMarker pin{.point = {pos->lat, pos->lon}, .size = {40, 40}, .alignment = Qt::AlignBottom | Qt::AlignHCenter,
                      .key = QStringLiteral("mission-edit-pin"),
                      .paint = [](QPainter& p, const QRectF& box) { paintMaterialIcon(p, box, QStringLiteral("place"), missionPinRed()); }};
        if (pan)
            pin.onTap = [ctx, ctl] {
                if (ctx && ctl) showPositionMenu(ctx, ctl);
            };
        top.markers.append(pin);
    }
    layers.append(top);
    return layers;
}

QString missionEditHint(const MissionMapController& controller)
{
    const QString& tool = controller.tool();
    if (tool == u"pan") return {};
    if (tool == u"position") return QStringLiteral("Tap the map: the mission position");
    if (tool == u"arrow")
        return controller.anchor() ? QStringLiteral("Move, then tap where the arrow points to") : QStringLiteral("Tap where the arrow starts");
    if (tool == u"area") {
        // An area takes two taps. Until the anchor is set the hint asks for the centre; afterwards
        // it asks for the radius and shows the preview's value if there is one, as in "Move to set
        // the radius (250 m), tap to fix it".
        if (!controller.anchor()) return QStringLiteral("Tap the centre of the area");
        QString hint = QStringLiteral("Move to set the radius");
        if (const std::optional<MapMark> preview = controller.preview(); preview && preview->radiusM)
            hint += QStringLiteral(" (") + radiusText(*preview->radiusM) + QLatin1Char(')');
        return hint + QStringLiteral(", tap to fix it");
    }
    return QStringLiteral("Tap the map to add: ") + MapMark::nameOf(tool) + QStringLiteral(". Keep tapping for more.");
}

void removeMissionItemNear(const std::function<QPointF(const GeoPoint&)>& camera, MissionMapController& controller,
                           const GeoPoint& point)
{
    constexpr double reach = 28;
    // The tap and the items go through the same projection, so the reach is a distance on screen
    // and covers more ground when zoomed out. An arrow is measured at its start and an area at its
    // centre.
    const QPointF tap = camera(point);
    const auto distance = [&](double lat, double lon) {
        const QPointF d = camera({lat, lon}) - tap;
        return std::hypot(d.x(), d.y());
    };
    qsizetype candidate = -1;
    double best = reach;
    for (qsizetype i = 0; i < controller.marks().size(); ++i) {
        const double d = distance(controller.marks()[i].lat, controller.marks()[i].lon);
        // A strict comparison: an item at exactly 28 px is out of reach, and of two marks equally
        // far away the earlier one is kept.
        if (d < best) {
            best = d;
            candidate = i;
        }
    }
    // The pin competes with the nearest mark and wins only when strictly nearer. With a mark at 12
    // px, a pin at 10 px is cleared and the mark stays; a pin at 12 px stays and the mark goes.
    // One call removes one item at most.
    if (const std::optional<ChatPosition> pos = controller.position(); pos && distance(pos->lat, pos->lon) < best) {
        controller.setPosition(std::nullopt);
        return;
    }
    if (candidate >= 0) controller.removeMark(controller.handleOf(candidate));
}

QCoro::Task<> showMarkMenu(QWidget* context, MissionMapController* controller, quint64 handle)
{
    QPointer<MissionMapController> ctl(controller);
    qsizetype at = -1;
    for (qsizetype i = 0; i < controller->marks().size(); ++i)
        if (controller->handleOf(i) == handle) at = i;
    // The handle may belong to a mark that has gone since the tap was wired; then no sheet opens.
    if (at < 0) co_return;
    // A copy, since the controller's list may change during the wait. "Centre" goes to the place
    // the sheet showed, while "remove" uses the handle and not the index found above.
    const MapMark mark = controller->marks()[at];
    QString subtitle = missionLatLon(mark.lat, mark.lon);
    if (mark.radiusM) subtitle += QStringLiteral("  ·  radius ") + radiusText(*mark.radiusM);
    const QString title = mark.label.isEmpty() ? MapMark::nameOf(mark.kind) : mark.label;
    const std::optional<QString> choice = co_await missionMenuSheet(context, markIcon(mark.kind), markColor(mark.kind), title, subtitle);
    // The controller may have been destroyed while the sheet was open, so the raw pointer must not
    // be used from here on.
    if (!ctl || !choice) co_return;
    if (*choice == u"centre") ctl->focusOn({mark.lat, mark.lon});
    if (*choice == u"remove") ctl->removeMark(handle);
}

QCoro::Task<> showPositionMenu(QWidget* context, MissionMapController* controller)
{
    QPointer<MissionMapController> ctl(controller);
    // Copied before the wait, so "centre" goes to the coordinates shown in the sheet. "Remove"
    // clears whatever position the controller holds by then.
    const std::optional<ChatPosition> pos = controller->position();
    if (!pos) co_return;
    const std::optional<QString> choice = co_await missionMenuSheet(context, QStringLiteral("place"), missionPinRed(),
                                                                   QStringLiteral("Mission position"), missionLatLon(pos->lat, pos->lon));
    if (!ctl || !choice) co_return;
    if (*choice == u"centre") ctl->focusOn({pos->lat, pos->lon});
    if (*choice == u"remove") ctl->setPosition(std::nullopt);
}
