/*
 * Builds the mission part of the map from the record store, keeping no state between calls.
 * layers() takes its missions from shownMissions, which drops those without a position, so the
 * later steps may dereference the mission and its point unchecked. The result is ordered: one
 * layer of approach lines, then the marks mission by mission, then one layer of pins. The pins'
 * callbacks carry their own copies of what they need, because they run after layers() has
 * returned.
 */
#include "ui/map/mission_layer.h"
#include "ui/theme/map_look.h"

#include "comms/comms_lookups.h"
#include "model/base_places.h"
#include "model/lookups.h"
#include "ui/mission/mission_map_layers.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

std::optional<GeoPoint> missionLayerPoint(const ChatMessage& message)
{
    const auto mission = message.mission();
    if (!mission || !mission->position) return std::nullopt;
    return GeoPoint{mission->position->lat, mission->position->lon};
}

std::optional<GeoPoint> missionLayerBase(const RecordLookup& store, const std::optional<QString>& baseId)
{
    const auto base = Lookups::base(store, baseId);
    return base ? BasePlaces::of(*base) : std::nullopt;
}

// With the 180 by 70 box used by layers(), the plate covers y 4 to 28 and the icon y 36 to 70. The
// text gets the box width less 14 of padding, so a label 60 wide has a plate of 74, and a long one
// is elided at 166.
void missionLayerPaintPin(QPainter& p, const QRectF& box, const QString& label, const QColor& plate)
{
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(12);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(label, Qt::ElideRight, box.width() - 14);
    const double w = metrics.horizontalAdvance(shown) + 14;
    const QRectF tag(box.center().x() - w / 2, box.top() + 4, w, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawRoundedRect(tag, 7, 7);
    // White on the darker priorities, black on the yellow and the grey.
    p.setPen(readableOn(plate));
    paintLabel(p, tag, Qt::AlignCenter, shown);
    // The icon's tip is its box's bottom middle, at the box's bottom: on the mission point.
    paintMaterialIcon(p, QRectF(box.center().x() - 17, box.bottom() - 34, 34, 34), QStringLiteral("place"),
                      MapLook::current().red);
}

} // namespace

namespace MissionLayer {

QList<ChatMessage> shownMissions(const RecordLookup& store, const QDateTime& now)
{
    QList<ChatMessage> out;
    for (const ChatMessage& m : OpenMissions::openMissions(store, now))
        if (missionLayerPoint(m)) out << m;
    return out;
}

// Each source falls through to the next when it gives nothing: a helicopter that isn't drawn and
// whose base has no place still leaves the mission's own base.
std::optional<GeoPoint> from(const RecordLookup& store, const ChatMessage& message, const QHash<QString, GeoPoint>& aircraft)
{
    const std::optional<QString> heliId = message.helicopterId();
    if (heliId && aircraft.contains(*heliId)) return aircraft.value(*heliId);
    if (const auto heli = Lookups::helicopter(store, heliId))
        if (const auto place = missionLayerBase(store, heli->record().str("baseId"))) return place;
    const auto mission = message.mission();
    if (!mission) return std::nullopt;
    return missionLayerBase(store, mission->baseId);
}

QString label(const RecordLookup& store, const ChatMessage& message)
{
    const auto mission = message.mission();
    if (!mission) return {};
    // The type comes first without a check. A patient count that is present but 0 still shows as
    // "0 pt"; an absent one leaves its part out.
    QStringList parts{mission->type};
    if (mission->patients) parts << QStringLiteral("%1 pt").arg(*mission->patients);
    if (const auto heli = Lookups::helicopter(store, message.helicopterId())) parts << heli->registration();
    return parts.join(QStringLiteral(" · "));
}

QColor labelColour(const CocMission& mission)
{
    const std::optional<quint32> priority = mission.priorityColor();
    QColor c = priority ? QColor::fromRgba(*priority) : MapLook::current().red;
    // Replaces any alpha the priority's colour came with, so the plates are equally translucent.
    c.setAlphaF(0.9f);
    return c;
}

QList<MapLayer> layers(const RecordLookup& store, const Inputs& inputs)
{
    const QList<ChatMessage> missions = shownMissions(store, inputs.now);
    if (missions.isEmpty()) return {};
    QList<MapLayer> out;
    MapLayer lines{.key = QStringLiteral("mission-lines")};
    // A mission without a start point gets no line here but still gets its pin below.
    for (const ChatMessage& m : missions)
        if (const auto start = from(store, m, inputs.aircraft))
            lines.lines << MapPolyline{.points = {*start, *missionLayerPoint(m)}, .colour = MapLook::current().red, .width = 2.4,
                                       .dashes = {10, 8}, .fitDashes = true};
    out << lines;
    for (const ChatMessage& m : missions) out << markLayers(m.mission()->marks);
    MapLayer pins{.key = QStringLiteral("mission-pins")};
    for (const ChatMessage& m : missions) {
        const QString text = label(store, m);
        const QColor plate = labelColour(*m.mission());
        // The box's bottom middle sits on the mission point, where the icon's tip is painted. The
        // hit box leaves out 40 at each side, so the ends of a long plate are outside it.
        MapMarker pin{.point = *missionLayerPoint(m), .size = {180, 70}, .alignment = Qt::AlignBottom | Qt::AlignHCenter,
                      .key = QStringLiteral("map-mission-") + m.id(),
                      .paint = [text, plate](QPainter& p, const QRectF& box) { missionLayerPaintPin(p, box, text, plate); },
                      .hitBox = QRectF(40, 0, 100, 70)};
        // The message is captured by value: the list it comes from ends with this call.
        if (inputs.onOptions) pin.onOptions = [on = inputs.onOptions, m](QPoint global) { on(m, global); };
        pins.markers << pin;
    }
    out << pins;
    return out;
}

} // namespace MissionLayer
