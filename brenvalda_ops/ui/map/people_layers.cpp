/*
 * Turns store records into map layers for people, trips and gear, and supplies the texts that
 * their menus show. Each layer builder first gathers what has a position, then makes markers whose
 * paint callbacks call the small painters at the top. The callbacks hold their labels, counts and
 * flags by value, so a marker shows the state at the time it was built and has to be built again
 * when records change. Menu callbacks are set only when the caller passes a handler. Places count
 * as the same only when their coordinates are equal, and both the trip and the gear code rest on
 * that test.
 */
#include "ui/map/people_layers.h"
#include "ui/theme/map_look.h"

#include "flight/live_location.h"
#include "model/base_places.h"
#include "model/hangar.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/sprite_cache.h"
#include "util/dates.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// Works on its own copy of the colour, so the theme colour passed in keeps its alpha. Alpha runs
// from 0 (clear) to 1 (solid).
QColor peopleAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// The box offset for an alignment given as fractions of the half box (x right, y down).
QPointF peopleAlign(const QSizeF& box, double x, double y) { return {x * box.width() / 2, y * box.height() / 2}; }

// Draws the disc with the initials at the top of the box and the name plate below it. In a box 58
// high the disc takes 0 to 26 and the plate 28 to 46, so the lowest 12 px stay empty.
void peoplePaintShared(QPainter& p, const QRectF& box, const QString& name, const QString& label)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = MapLook::current().green;
    const QRectF disc(box.center().x() - 13, box.top(), 26, 26);
    p.setBrush(MapLook::current().glass);
    p.setPen(QPen(green, 2));
    // The 2 px outline is centred on the ellipse's edge, so an inset of 1 keeps it inside the 26
    // px disc.
    p.drawEllipse(disc.adjusted(1, 1, -1, -1));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(MapLook::current().bright);
    paintLabel(p, disc, Qt::AlignCenter, MapPeople::initials(name));
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // The text is cut to the box width less 10 before it is measured, so the plate with 5 px of
    // padding on each side can't grow wider than the box.
    const QString shown = metrics.elidedText(label, Qt::ElideRight, box.width() - 10);
    const double w = metrics.horizontalAdvance(shown) + 10;
    const QRectF plate(box.center().x() - w / 2, disc.bottom() + 2, w, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(MapLook::current().glass);
    p.drawRoundedRect(plate, 5, 5);
    p.setPen(green);
    paintLabel(p, plate, Qt::AlignCenter, shown);
}

// The ring around the dot shows the sharing state: green while sharing, otherwise the bright
// colour. The inset of 1.5 is half the pen width and keeps the ring inside the box.
void peoplePaintMe(QPainter& p, const QRectF& box, bool sharing)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(MapLook::current().own);
    p.setPen(QPen(sharing ? MapLook::current().green : MapLook::current().bright, 3));
    p.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
}

void peoplePaintTrip(QPainter& p, const QRectF& box, const QString& label)
{
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // The same fitting as on a person's plate, with 8 px on each side: in a box 170 wide the text
    // gets at most 154 px. The corner radius of 11 is half the chip's height, which gives it round
    // ends.
    const QString shown = metrics.elidedText(label, Qt::ElideRight, box.width() - 16);
    const double w = metrics.horizontalAdvance(shown) + 16;
    const QRectF chip(box.center().x() - w / 2, box.center().y() - 11, w, 22);
    p.setBrush(MapLook::current().glass);
    p.setPen(QPen(MapLook::current().trip, 1.2));
    p.drawRoundedRect(chip, 11, 11);
    p.setPen(MapLook::current().text);
    paintLabel(p, chip, Qt::AlignCenter, shown);
}

void peoplePaintGear(QPainter& p, const QRectF& box, int count, const QColor& colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = box.adjusted(1, 1, -1, -1);
    p.setBrush(MapLook::current().glass);
    p.setPen(QPen(colour, 1.6));
    p.drawRoundedRect(chip, 8, 8);
    paintMaterialIcon(p, QRectF(chip.left() + 4, chip.center().y() - 8, 16, 16), QStringLiteral("inventory_2"), colour);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(MapLook::current().text);
    // The number starts after a 4 px margin, the 16 px icon and a 2 px gap, and stops 4 px before
    // the right edge. In a 54 px box the chip is 52 wide, which leaves 26 px for the count.
    paintLabel(p, QRectF(chip.left() + 22, chip.top(), chip.width() - 26, chip.height()), Qt::AlignCenter, QString::number(count));
}

} // namespace

namespace MapPeople {

QString timeText(const std::optional<QDateTime>& time)
{
    if (!time || !time->isValid()) return {};
    return hhmm(toLocal(*time));
}

QString initials(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Runs of blanks count as one separator and empty parts are dropped, so "anna  maria berg"
    // gives "AM", a single word gives one letter and a blank name gives an empty text.
    const QStringList parts = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i) out += parts[i].left(1).toUpper();
    return out;
}

QString colleagueName(const RecordLookup& store, const QString& userId)
{
    const auto person = Lookups::person(store, userId);
    return person ? person->fullName() : QStringLiteral("Colleague");
}

QString colleagueDetails(const LiveLocation& location)
{
    QStringList lines{QStringLiteral("Shares their location with the company.")};
    // The accuracy is part of the position line, so it is mentioned only when the position has a
    // time. It is rounded to whole metres: 12.6 reads "within 13 m".
    if (const auto at = location.at()) {
        QString line = QStringLiteral("Position of ") + timeText(at);
        if (const auto acc = location.accuracy()) line += QStringLiteral(", within %1 m").arg(std::llround(*acc));
        lines << line + QLatin1Char('.');
    }
    if (const auto until = location.until())
        lines << QStringLiteral("Sharing ends at ") + timeText(until) + QStringLiteral(" at the latest.");
    return lines.join(QLatin1Char('\n'));
}

QList<MapLayer> peopleLayers(const RecordLookup& store, const PeopleInputs& inputs)
{
    QList<MapLayer> out;
    const std::optional<TrackPoint>& own = inputs.ownFix;
    // A fix without an accuracy gets no circle, but its dot is still drawn below.
    if (own && own->acc && *own->acc > 0) {
        MapLayer circle{.key = QStringLiteral("people-accuracy")};
        circle.circles.append(MapCircle{.centre = own->point(), .radiusMetres = *own->acc, .fill = peopleAlpha(MapLook::current().own, 0.12),
                                        .border = peopleAlpha(MapLook::current().own, 0.5), .borderWidth = 1});
        out << circle;
    }
    MapLayer markers{.key = QStringLiteral("people")};
    const QString& me = inputs.me;
    for (const LiveLocation& location : LiveLocationLookups::sharedLocations(store, inputs.now)) {
        const QString userId = location.userId();
        // An empty user id means nobody is signed in as far as this loop is concerned, so no
        // record is skipped as the user's own.
        if (!me.isEmpty() && userId == me) continue;
        const std::optional<GeoPoint> point = location.point();
        if (!point) continue;
        const QString name = colleagueName(store, userId);
        const QString label = name + QLatin1Char(' ') + timeText(location.at());
        const QSizeF box(150, 58);
        // For a box of 150 by 58 the alignment gives an offset of 0 across and 5.8 upwards. The
        // hit box is narrower than the drawing: 80 px in the middle, from x 35 to 115, over the
        // full height.
        MapMarker marker{.point = *point, .size = box, .offset = peopleAlign(box, 0, -0.2),
                         .key = QStringLiteral("map-person-") + userId,
                         .paint =
                             [name, label, sprites = inputs.sprites](QPainter& p, const QRectF& r) {
                                 // One closure serves both the direct and the cached way of
                                 // painting. It refers to the name and label held by the paint
                                 // callback, so it has to run before that callback returns.
                                 const auto draw = [&](QPainter& sp, const QRectF& area) { peoplePaintShared(sp, area, name, label); };
                                 if (!sprites) return draw(p, r);
                                 // The key holds the name and the label, so a new position time
                                 // changes the label and asks for a new picture. The area starts
                                 // at the origin and has only the size of the target, which keeps
                                 // the pin's place on the map out of the picture.
                                 sprites->paint(p, QStringLiteral("person|") + name + u'|' + label, r, QRectF(QPointF(), r.size()),
                                                SpriteCache::Place::nearestPixel, draw);
                             },
                         .hitBox = QRectF(box.width() / 2 - 40, 0, 80, box.height())};
        // The callback keeps its own copy of the location, because the loop's one is gone by the
        // time a menu is opened.
        if (inputs.onOptions) marker.onOptions = [on = inputs.onOptions, location](QPoint global) { on(location, global); };
        markers.markers << marker;
    }
    if (own) {
        // Copied to a local so that the paint callback holds a plain bool and no reference to the
        // inputs, which may not live as long as the layer.
        const bool sharing = inputs.sharing;
        markers.markers << MapMarker{.point = own->point(), .size = {26, 26}, .key = QStringLiteral("map-me"),
                                     .paint = [sharing](QPainter& p, const QRectF& r) { peoplePaintMe(p, r, sharing); },
                                     .passThrough = true};
    }
    out << markers;
    return out;
}

namespace {

// Finds one end of a trip, trying the base before the simulator. A base that is found but has no
// place does not end the search: the simulator is still tried.
std::optional<GeoPoint> peopleTripEnd(const RecordLookup& store, const std::optional<QString>& baseId, const std::optional<QString>& simId)
{
    if (const auto base = Lookups::base(store, baseId))
        if (const auto place = BasePlaces::of(*base)) return place;
    if (const auto sim = HangarLookups::simulator(store, simId)) return sim->position();
    return std::nullopt;
}

// Exact comparison without a tolerance: two places that differ in the last digit are two places,
// for trips as well as for gear groups.
bool peopleSamePlace(const GeoPoint& a, const GeoPoint& b) { return a.lat == b.lat && a.lon == b.lon; }

} // namespace

QList<MapTrip> mapTrips(const RecordLookup& store, const QString& today)
{
    QList<MapTrip> out;
    for (const Trip& trip : TravelLookups::currentAndUpcomingTrips(store, today)) {
        const auto from = peopleTripEnd(store, trip.fromBaseId(), trip.fromSimId());
        const auto to = peopleTripEnd(store, trip.toBaseId(), trip.toSimId());
        // Both ends are needed to draw a line, and equal ends would give one of no length.
        if (!from || !to || peopleSamePlace(*from, *to)) continue;
        out << MapTrip{*from, *to, trip};
    }
    return out;
}

// Counts the earlier trips that touch both ends of this one, whichever way they run. With A to B,
// B to A and A to B again, the offsets are 0, -0.06 and -0.12 degrees of latitude. The index must
// be valid, and the two ends must differ, as mapTrips ensures, or a trip sharing just one place
// would count too.
double labelOffset(const QList<MapTrip>& trips, qsizetype index)
{
    const MapTrip& t = trips[index];
    const auto holds = [](const MapTrip& o, const GeoPoint& p) { return peopleSamePlace(o.from, p) || peopleSamePlace(o.to, p); };
    int n = 0;
    for (qsizetype i = 0; i < index; ++i)
        if (holds(trips[i], t.from) && holds(trips[i], t.to)) ++n;
    return -0.06 * n;
}

bool underWay(const Trip& trip, const QString& today)
{
    const QString start = trip.date();
    // The dates are compared as text, which follows the calendar only for a form with year, month
    // and day in that order and fixed widths. The first and the last day both count as under way.
    return !start.isEmpty() && start <= today && today <= trip.endDate();
}

QString tripLabel(const RecordLookup& store, const Trip& trip)
{
    const auto person = Lookups::person(store, trip.userId());
    const QString name = person ? person->fullName() : QStringLiteral("?");
    return name + QStringLiteral(" · ") + formDate(trip.date()).left(5);
}

QString tripTitle(const RecordLookup& store, const Trip& trip)
{
    const auto person = Lookups::person(store, trip.userId());
    return person ? person->fullName() : QStringLiteral("Trip");
}

QList<MapLayer> travelLayers(const RecordLookup& store, const QString& today, std::function<void(const Trip&, QPoint)> onOptions)
{
    const QList<MapTrip> trips = mapTrips(store, today);
    // Without trips there are no layers at all, unlike peopleLayers, which returns its marker
    // layer even when that is empty.
    if (trips.isEmpty()) return {};
    MapLayer lines{.key = QStringLiteral("travel-lines")};
    MapLayer labels{.key = QStringLiteral("travel-labels")};
    for (qsizetype i = 0; i < trips.size(); ++i) {
        const MapTrip& t = trips[i];
        // Every trip adds two lines over the same path: this wide, faint band first, then the thin
        // line in full colour.
        lines.lines << MapPolyline{.points = {t.from, t.to}, .colour = peopleAlpha(MapLook::current().trip, 0.18), .width = 7};
        MapPolyline line{.points = {t.from, t.to}, .colour = MapLook::current().trip, .width = 2};
        // A solid line means that the trip is under way; one still to come is dashed.
        if (!underWay(t.trip, today)) {
            line.dashes = {6, 6};
            line.fitDashes = true;
        }
        lines.lines << line;
        // The label sits at the mean of the two ends, moved in latitude only. From 60, 10 to 62,
        // 14 with one earlier trip on the same route, that is 61 - 0.06 = 60.94 and 12.
        const GeoPoint middle{(t.from.lat + t.to.lat) / 2 + labelOffset(trips, i), (t.from.lon + t.to.lon) / 2};
        const QString label = tripLabel(store, t.trip);
        MapMarker marker{.point = middle, .size = {170, 30}, .key = QStringLiteral("map-trip-") + t.trip.id(),
                         .paint = [label](QPainter& p, const QRectF& r) { peoplePaintTrip(p, r, label); }};
        if (onOptions) marker.onOptions = [onOptions, trip = t.trip](QPoint global) { onOptions(trip, global); };
        labels.markers << marker;
    }
    return {lines, labels};
}

// Compares each item's place with the groups found so far. A group is created only together with
// its first item, so none is ever empty, and gearLayers relies on that when it reads the first
// item.
QList<GearGroup> mapGear(const RecordLookup& store)
{
    QList<GearGroup> out;
    for (const GearItem& item : GearLookups::gearItems(store)) {
        const auto at = GearLookups::gearPoint(store, item);
        if (!at) continue;
        // Looked up afresh for each item: appending to the list can move its elements, so a
        // pointer kept from an earlier round could dangle.
        GearGroup* group = nullptr;
        for (GearGroup& g : out)
            if (peopleSamePlace(g.at, *at)) group = &g;
        if (!group) {
            out << GearGroup{*at, {}};
            group = &out.last();
        }
        group->items << item;
    }
    return out;
}

// Looks only at the first flag of each item, so the result is the worst one only if
// GearRules::flags puts the most severe flag first. Items without a known type are passed over.
std::optional<GearSeverity> worst(const RecordLookup& store, const QList<GearItem>& items, const QString& today)
{
    std::optional<GearSeverity> out;
    for (const GearItem& item : items) {
        const auto type = GearLookups::gearType(store, item.typeId());
        if (!type) continue;
        const QList<GearFlag> flags = GearRules::flags(*type, item, today);
        if (flags.isEmpty()) continue;
        // Compares the enum values as numbers, so the enumerators have to be declared in rising
        // severity.
        if (!out || int(flags.first().severity) > int(*out)) out = flags.first().severity;
    }
    return out;
}

QColor gearColour(std::optional<GearSeverity> severity)
{
    if (!severity) return MapLook::current().gear;
    // Any severity other than alert is shown in amber.
    return *severity == GearSeverity::alert ? MapLook::current().alert : MapLook::current().amber;
}

QString gearTitle(const RecordLookup& store, const QList<GearItem>& items)
{
    // The set merges equal type names, and an item without a type counts as "Gear". Two items of
    // one type give that type's name, while one of them beside an untyped item makes two names and
    // so the general title, as does an empty list.
    QSet<QString> names;
    for (const GearItem& item : items) {
        const auto type = GearLookups::gearType(store, item.typeId());
        names.insert(type ? type->name() : QStringLiteral("Gear"));
    }
    return names.size() == 1 ? names.begin()->toUpper() : QStringLiteral("GEAR");
}

QString gearItemLabel(const RecordLookup& store, const GearItem& item)
{
    const auto type = GearLookups::gearType(store, item.typeId());
    return type ? item.label(*type) : QStringLiteral("Item");
}

QList<MapLayer> gearLayers(const RecordLookup& store, bool zoomedOut, const QString& today,
                           std::function<void(const GearGroup&, QPoint)> onOptions)
{
    // Leaves before any lookup, so a zoomed-out map doesn't pay for grouping and checking the
    // gear.
    if (zoomedOut) return {};
    const QList<GearGroup> groups = mapGear(store);
    if (groups.isEmpty()) return {};
    MapLayer layer{.key = QStringLiteral("gear")};
    for (const GearGroup& g : groups) {
        const int count = int(g.items.size());
        const QColor colour = gearColour(worst(store, g.items, today));
        const QSizeF box(54, 26);
        // The offset is 37.8 to the right and 28.6 down, more than half the box in both
        // directions. The key comes from the group's first item, so it changes when another item
        // takes that position.
        MapMarker marker{.point = g.at, .size = box, .offset = peopleAlign(box, 1.4, 2.2),
                         .key = QStringLiteral("map-gear-") + g.items.first().id(),
                         .paint = [count, colour](QPainter& p, const QRectF& r) { peoplePaintGear(p, r, count, colour); }};
        if (onOptions) marker.onOptions = [onOptions, g](QPoint global) { onOptions(g, global); };
        layer.markers << marker;
    }
    return {layer};
}

} // namespace MapPeople
