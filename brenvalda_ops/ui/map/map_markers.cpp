/*
 * Paints the aircraft and base markers and works out the boxes in which they can be hit. The still
 * part of a marker is a picture in the sprite cache, found by a key built from its look, while the
 * pulsing rings are pictures of their own drawn beneath it, so that a beat does not repaint the
 * marker. The label rectangles come from the same helpers for painting, for the area kept in the
 * cache and for the hit boxes; change a size there and all three follow.
 */
#include "ui/map/map_markers.h"
#include "ui/theme/map_look.h"

#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/widgets/map_layers.h"

#include "services/repo.h"
#include "services/store_state.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/sprite_cache.h"

#include <QHash>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

struct MapMarkers::Pictures::Kept {
    // Some 600 markers' pictures.
    SpriteCache sprites{4'000'000};
    // Text widths by key. Registrations are stored as they are and base lines behind "base|",
    // since the two are measured in different fonts.
    QHash<QString, double> advances;
};

MapMarkers::Pictures::Pictures() : kept_(std::make_unique<Kept>()) {}

MapMarkers::Pictures::~Pictures() = default;

MapMarkers::Pictures& MapMarkers::Pictures::of(const Repo& store) { return StoreState::of<Pictures>(store); }

SpriteCache& MapMarkers::Pictures::sprites() { return kept_->sprites; }

namespace {

QColor withAlpha(QColor c, double opacity)
{
    // Scales the alpha the colour already has: 0.5 taken at 0.5 gives 0.25.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

void markerGlow(QPainter& p, const QPointF& centre, double radius, const QColor& colour)
{
    // Fades to nothing at the radius. The painter is left without a pen and with the gradient as
    // brush, so a caller sets both again before its next shape.
    QRadialGradient g(centre, radius);
    g.setColorAt(0, colour);
    g.setColorAt(1, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

QFont markerFont(double pixels, bool bold)
{
    QFont f;
    // Sized in pixels, like the label rectangles the text has to fit.
    f.setPixelSize(int(pixels));
    f.setBold(bold);
    return f;
}

// Label lines of the base pin.
QStringList baseLines(const BaseMarkerLook& look)
{
    QStringList lines{look.name.toUpper()};
    // A compact pin has its name alone. A full one with callsign X1 and activity hems gets the
    // second line "X1 · HEMS", or no second line when both are empty.
    if (!look.compact) {
        QStringList second;
        if (!look.callsign.isEmpty()) second << look.callsign;
        for (const QString& a : look.activities)
            if (!a.isEmpty()) second << a.toUpper();
        if (!second.isEmpty()) lines << second.join(QStringLiteral(" · "));
    }
    return lines;
}

// A diameter: 22 in full and 16 compact, or 26.4 and 19.2 while the base is being moved.
double baseDisc(const BaseMarkerLook& look) { return (look.compact ? 16 : 22) * (look.moving ? 1.2 : 1.0); }

// pictures: where the lines' widths are kept once measured (every pin asks at every beat of its
// rings); measured each time without.
QRectF baseLabelRect(const QRectF& box, const BaseMarkerLook& look, MapMarkers::Pictures* pictures = nullptr)
{
    const double d = baseDisc(look);
    const QStringList lines = baseLines(look);
    // The second line is drawn smaller and plain but measured in this font too, which errs on the
    // wide side.
    const QFontMetricsF fm(markerFont(10, true));
    double w = 0;
    for (const QString& l : lines) {
        if (!pictures) {
            w = std::max(w, fm.horizontalAdvance(l));
            continue;
        }
        QHash<QString, double>& advances = pictures->kept().advances;
        const QString key = QStringLiteral("base|") + l;
        auto it = advances.constFind(key);
        if (it == advances.constEnd()) {
            // Emptied as a whole to bound its size. The iterator is taken from the insert that
            // follows, so the clearing does not leave it dangling.
            if (advances.size() > 2000) advances.clear();
            it = advances.insert(key, fm.horizontalAdvance(l));
        }
        w = std::max(w, *it);
    }
    // A text 50 wide asks for 64, but a full pin with tanks gets 150 for the bar and its figure.
    // The box's width less 4 caps it, and longer lines are elided when drawn.
    w = std::min(box.width() - 4, std::max(w + 14, look.tanks.isEmpty() ? 0.0 : (look.compact ? 60.0 : 150.0)));
    // Two lines and one tank make 26 + 12 + 8 = 46; the painting steps down by the same 13 and 12.
    const double h = lines.size() * 13 + look.tanks.size() * 12 + 8;
    return {box.center().x() - w / 2, box.center().y() + d / 2 + 3, w, h};
}

// content: the part of the box that holds anything, in box coordinates; only it is kept and
// blended, since most of a marker's box is empty.
template <typename Draw>
void markerSprite(QPainter& p, MapMarkers::Pictures& pictures, const QRectF& box, const QRectF& content, const QString& key, Draw draw)
{
    pictures.kept().sprites.paint(p, key, box, content, SpriteCache::Place::nearestPixel, [&](QPainter& sp, const QRectF& area) {
        sp.setRenderHint(QPainter::Antialiasing);
        // The drawing must lay itself out from the area it is handed and not from the marker's box
        // on the map, as the picture is reused wherever the marker stands.
        draw(sp, area);
    });
}

// The rings at one of 30 phases per cycle, as pictures: stroked rings are slow to draw and
// every marker has them on every frame.
void pulseSprite(QPainter& p, MapMarkers::Pictures& pictures, const QRectF& area, double ringPhase, const QColor& colour, double minRadius)
{
    const int step = mapPulseStep(ringPhase, MapMarkers::basePulseSteps);
    // The width alone stands for the size, because the pulse areas of aircraft and bases are both
    // square.
    const QString key = QStringLiteral("pulse|%1|%2|%3|%4").arg(colour.name()).arg(area.width()).arg(minRadius).arg(step);
    markerSprite(p, pictures, area, QRectF(QPointF(0, 0), area.size()), key, [&](QPainter& sp, const QRectF& box) {
        MapMarkers::paintPulse(sp, box.adjusted(0.5, 0.5, -0.5, -0.5), step / 30.0, colour, minRadius);
    });
}

QRectF craftLabelRect(MapMarkers::Pictures& pictures, const QString& registration)
{
    // Every craft asks on every frame of the pulse: the text is measured once.
    QHash<QString, double>& advances = pictures.kept().advances;
    auto it = advances.constFind(registration);
    if (it == advances.constEnd()) {
        if (advances.size() > 2000) advances.clear();
        it = advances.insert(registration, QFontMetricsF(markerFont(11, true)).horizontalAdvance(registration));
    }
    // Of the 60 beside the text, 33 go to the left inset of 17, a gap of 4 and the duty mark of
    // 12. A registration 45 wide gives a label of 105.
    const double w = std::min(200.0, std::max(70.0, *it + 60));
    const QSizeF box = MapMarkers::craftBox;
    // In the coordinates of a box of craftBox size: the label ends 21 above the centre, clear of
    // the symbol. With the centre at y 100 it runs from 45 to 79.
    return {box.width() / 2 - w / 2, box.height() / 2 - 17 - 4 - 34, w, 34};
}

} // namespace

QColor MapTankLook::colour() const
{
    // A low tank is in the alert colour whatever its fraction. Otherwise exactly half is still
    // green, 0.49 is amber, and an unknown fraction is green.
    if (low) return MapLook::current().alert;
    if (!fraction || *fraction >= 0.5) return MapLook::current().green;
    return MapLook::current().amber;
}

QString MapTankLook::text() const
{
    // An estimate of 412.6 litres at 0.55 reads "413 L · 55% · est.".
    if (!litres) return QStringLiteral("no reading");
    QStringList parts{QString::number(std::llround(*litres)) + QStringLiteral(" L")};
    if (fraction) parts << QString::number(std::llround(*fraction * 100)) + QStringLiteral("%");
    if (estimated) parts << QStringLiteral("est.");
    return parts.join(QStringLiteral(" · "));
}

namespace MapMarkers {

void paintHelicopter(QPainter& p, const QRectF& area, const QColor& colour, double rotorPhase, double trackDeg)
{
    // Every length below is a share of h, half the shorter side. The shape is drawn nose up round
    // the origin, so a track can be used as the angle directly: 90 turns the nose to the right.
    const double h = std::min(area.width(), area.height()) / 2;
    const QPointF C = area.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(C);
    p.rotate(trackDeg);
    markerGlow(p, {0, 0}, 0.55 * h * 2, withAlpha(colour, 0.35));
    const QPointF hub(0, -0.05 * h);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colour, 0.1));
    p.drawEllipse(hub, 0.9 * h, 0.9 * h);
    p.setPen(QPen(withAlpha(colour, 0.45), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(hub, 0.9 * h, 0.9 * h);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(-0.4 * h, 0.5 * h - 0.07 * h, 0.8 * h, 0.14 * h), 0.07 * h, 0.07 * h);
    p.drawRoundedRect(QRectF(-0.05 * h, 0.86 * h - 0.25 * h, 0.1 * h, 0.5 * h), 0.05 * h, 0.05 * h);
    p.drawEllipse(QPointF(0, -0.1 * h), 0.43 * h, 0.21 * h);
    p.setBrush(withAlpha(MapLook::current().glass, 0.75));
    p.drawEllipse(QPointF(0, -0.3 * h), 0.15 * h, 0.13 * h);
    p.setPen(QPen(withAlpha(MapLook::current().text, 0.9), 0.07 * h, Qt::SolidLine, Qt::RoundCap));
    // Five blades 72 degrees apart; a phase of 1 is a whole turn, and 0.2 already looks like 0
    // again.
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * std::numbers::pi / 5 + 2 * std::numbers::pi * rotorPhase;
        p.drawLine(hub, hub + 0.88 * h * QPointF(std::cos(a), std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(MapLook::current().glass);
    p.drawEllipse(hub, 0.09 * h, 0.09 * h);
    p.restore();
}

void paintPulse(QPainter& p, const QRectF& area, double ringPhase, const QColor& colour, double minRadius)
{
    const double half = std::min(area.width(), area.height()) / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Two rings half a cycle apart, each growing from minRadius to the edge as it fades, so its
    // jump back to the start is not seen. With half 20, minRadius 9 and phase 0.25 they have radii
    // 11.75 and 17.25.
    for (double k : {0.0, 0.5}) {
        const double t = std::fmod(k + ringPhase, 1.0);
        p.setPen(QPen(withAlpha(colour, (1 - t) * 0.55), 1.5));
        const double r = minRadius + (half - minRadius) * t;
        p.drawEllipse(area.center(), r, r);
    }
    p.restore();
}

QRectF craftPulseArea(const QRectF& box)
{
    const QPointF c = box.center();
    return {c.x() - 20, c.y() - 20, 40, 40};
}

QRectF basePulseArea(const QRectF& box, const BaseMarkerLook& look)
{
    const double d = baseDisc(look);
    const QPointF c = box.center();
    // Leaves the rings room to grow from the disc's rim to 1.2 times its diameter: from 11 to 26.4
    // for a disc of 22.
    return {c.x() - 1.2 * d, c.y() - 1.2 * d, 2.4 * d, 2.4 * d};
}

void paintCraftMarker(QPainter& p, Pictures& pictures, const QRectF& box, const CraftMarkerLook& look, double pulse)
{
    const Craft& craft = *look.craft;
    const QColor colour = craft.colour();
    // Doubled, so an aircraft's rings beat twice while a base's beat once.
    if (craft.signal == CraftSignal::live)
        pulseSprite(p, pictures, craftPulseArea(box), std::fmod(2 * pulse, 1.0), colour, 9);
    const bool airborneLive = craft.signal == CraftSignal::live && craft.fix && !craft.fix->onGround;
    // Rounded to twentieths of a turn to limit the number of pictures: 0.07 becomes 0.05. Aircraft
    // on the ground or not live keep the rotor at 0 and need just one.
    const double rotor = airborneLive ? std::round(look.rotorPhase * 20) / 20 : 0;
    const double track = craft.fix && craft.fix->trackDeg ? *craft.fix->trackDeg : 0;
    const QString reg = craft.helicopter.registration();
    // Joined without arg(): it is made for every craft on every frame.
    QString key;
    key.reserve(reg.size() + look.secondLine.size() + 48);
    key.append(u"craft|").append(reg).append(u'|').append(QString::number(colour.rgba(), 16)).append(u'|').append(look.secondLine);
    key.append(u'|').append(QString::number(int(look.onDuty) * 2 + int(look.selected))).append(u'|').append(QString::number(rotor));
    // Whole degrees, so that tracks of 90.2 and 90.4 share a picture.
    key.append(u'|').append(QString::number(std::lround(track))).append(u'|').append(QString::number(box.width()));
    const QPointF mid(box.width() / 2, box.height() / 2);
    // The label with a margin, joined with 28 on each side of the centre, which holds the duty
    // glow of radius 26.
    const QRectF content = craftLabelRect(pictures, reg).adjusted(-8, -8, 8, 8).united(QRectF(mid.x() - 28, mid.y() - 28, 56, 56));
    markerSprite(p, pictures, box, content, key, [&](QPainter& sp, const QRectF& area) {
        const QPointF m = area.center();
        if (look.onDuty) {
            markerGlow(sp, m, 26, withAlpha(MapLook::current().duty, 0.6));
            sp.setPen(QPen(MapLook::current().duty, 2.5));
            sp.setBrush(Qt::NoBrush);
            sp.drawEllipse(m, 19, 19);
        }
        paintHelicopter(sp, QRectF(m.x() - 9, m.y() - 9, 18, 18), colour, rotor, track);
        const QRectF label = craftLabelRect(pictures, reg);
        // Selection goes before duty in the frame's colour; the frame's width still tells the
        // duty.
        const QColor frame = look.selected ? MapLook::current().text : look.onDuty ? MapLook::current().duty : withAlpha(colour, 0.7);
        markerGlow(sp, label.center(), label.width() / 2 + 6, withAlpha(colour, 0.15));
        sp.setPen(QPen(frame, look.onDuty ? 2 : 1));
        sp.setBrush(withAlpha(MapLook::current().glass, 0.92));
        sp.drawRoundedRect(label, 6, 6);
        sp.setPen(Qt::NoPen);
        sp.setBrush(colour);
        sp.drawEllipse(QPointF(label.left() + 10, label.top() + 10), 3, 3);
        sp.setFont(markerFont(11, true));
        sp.setPen(MapLook::current().text);
        const QRectF regBox(label.left() + 17, label.top() + 2, label.width() - 20, 16);
        paintLabel(sp, regBox, Qt::AlignLeft | Qt::AlignVCenter, reg);
        if (look.onDuty) {
            // The duty mark after the registration.
            const double after = regBox.left() + QFontMetricsF(sp.font()).horizontalAdvance(reg) + 4;
            paintMaterialIcon(sp, QRectF(after, regBox.center().y() - 6, 12, 12), QStringLiteral("verified"), DutyHeliMark::color());
        }
        sp.setFont(markerFont(9, true));
        sp.setPen(colour);
        // The label is sized by the registration alone, so a long second line is cut to fit and
        // does not widen it.
        paintLabel(sp, QRectF(label.left() + 6, label.top() + 17, label.width() - 12, 14), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(sp.font()).elidedText(look.secondLine, Qt::ElideRight, label.width() - 12));
    });
}

void paintCraftDot(QPainter& p, const QRectF& box, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(MapLook::current().glass, 1.2));
    p.setBrush(colour);
    p.drawEllipse(box.center(), 5, 5);
    p.restore();
}

void paintBaseMarker(QPainter& p, Pictures& pictures, const QRectF& box, const BaseMarkerLook& look, double pulse)
{
    const double d = baseDisc(look);
    // Drawn first, so that the pin lies over its rings, which start at the disc's rim.
    pulseSprite(p, pictures, basePulseArea(box, look), pulse, MapLook::current().accent, d / 2);
    QString key = QStringLiteral("base|%1|%2|%3|%4").arg(look.name, look.callsign, look.activities.join(QLatin1Char(',')))
                      .arg(int(look.moving) * 4 + int(look.compact) * 2 + int(look.selected));
    // A tank enters as its rounded text and its colour, so a change from 412.1 to 412.3 litres
    // alone keeps the picture.
    for (const MapTankLook& t : look.tanks) key += QLatin1Char('|') + t.text() + t.colour().name();
    const QRectF local(QPointF(0, 0), box.size());
    // One and a half diameters on each side of the centre hold the widest glow, 1.4 diameters
    // while moving.
    const QRectF content = baseLabelRect(local, look, &pictures).adjusted(-2, -2, 2, 2).united(
        QRectF(local.center().x() - 1.5 * d, local.center().y() - 1.5 * d, 3 * d, 3 * d));
    // Inside, p and box are the picture's own painter and area and hide the outer ones of the same
    // names.
    markerSprite(p, pictures, box, content, key, [&](QPainter& p, const QRectF& box) {
    const QPointF c = box.center();
    const QColor rim = look.moving ? MapLook::current().amber : look.selected ? MapLook::current().text : MapLook::current().accent;
    markerGlow(p, c, d * (look.moving ? 1.4 : 1.1), withAlpha(look.moving ? MapLook::current().amber : MapLook::current().accent, 0.45));
    p.setPen(QPen(rim, 2));
    p.setBrush(MapLook::current().glass);
    p.drawEllipse(c, d / 2, d / 2);
    paintMaterialIcon(p, QRectF(c.x() - 0.3 * d, c.y() - 0.3 * d, 0.6 * d, 0.6 * d), QStringLiteral("location_city"),
                      MapLook::current().accent);

    const QRectF label = baseLabelRect(box, look);
    p.setPen(QPen(withAlpha(look.selected ? MapLook::current().text : MapLook::current().accent, 0.5), 1));
    p.setBrush(withAlpha(MapLook::current().glass, 0.9));
    p.drawRoundedRect(label, 5, 5);
    const QStringList lines = baseLines(look);
    const Qt::Alignment align = (look.compact ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    // Runs on from the text lines into the tank rows, so the order of the two loops is the order
    // on the label.
    double y = label.top() + 4;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        p.setFont(markerFont(i == 0 ? 10 : 9, i == 0));
        p.setPen(i == 0 ? MapLook::current().text : MapLook::current().accent);
        const QRectF row(label.left() + 7, y, label.width() - 14, 13);
        paintLabel(p, row, align, QFontMetricsF(p.font()).elidedText(lines[i], Qt::ElideRight, row.width()));
        y += 13;
    }
    for (const MapTankLook& tank : look.tanks) {
        const QColor colour = tank.colour();
        paintMaterialIcon(p, QRectF(label.left() + 6, y + 1, 10, 10), QStringLiteral("local_gas_station"), colour);
        const double barWidth = look.compact ? 34 : 54;
        const QRectF bar(label.left() + 19, y + 3, barWidth, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(MapLook::current().text, 0.15));
        p.drawRoundedRect(bar, 3, 3);
        // An unknown fraction leaves the empty trough; 0.5 in a full pin fills 27 of 54.
        if (tank.fraction) {
            p.setBrush(colour);
            p.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(barWidth * *tank.fraction, 6)), 3, 3);
        }
        // In the narrowest full label, 150 wide, the bar ends at 73 and the figure has 69 from 78
        // on. A compact label has no room for it.
        if (!look.compact) {
            p.setFont(markerFont(9, false));
            // The bar keeps the tank's colour; its figure the shade of it that reads on the plate,
            // as it is over the palest tiles.
            p.setPen(legibleOn(tank.litres ? colour : MapLook::current().muted, blendOver(withAlpha(MapLook::current().glass, 0.9), MapLook::current().bright)));
            paintLabel(p, QRectF(bar.right() + 5, y, label.right() - bar.right() - 8, 12), Qt::AlignLeft | Qt::AlignVCenter,
                       tank.text());
        }
        y += 12;
    }
    });
}

QRectF craftHitBox(Pictures& pictures, const QString& registration)
{
    const QRectF label = craftLabelRect(pictures, registration);
    const QRectF symbol(craftBox.width() / 2 - 17, craftBox.height() / 2 - 17, 34, 34);
    // In box coordinates. The union is one rectangle, so the gap between label and symbol can be
    // hit too.
    return label.united(symbol);
}

QRectF baseHitBox(const BaseMarkerLook& look)
{
    const QRectF box(QPointF(0, 0), baseBox);
    const double d = baseDisc(look);
    const QRectF disc(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    // Assumes a box of baseBox size, and measures the label each time as it has no pictures to
    // keep the widths in.
    return disc.united(baseLabelRect(box, look));
}

} // namespace MapMarkers
