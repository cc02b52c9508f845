#include "ui/checklists/cockpit_drawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// colour-data begin: the flight deck as built, in the colours a photograph of it shows.
namespace Deck {
// A panel: its face, its edge, the frame round a screen, the white of captions.
const QColor panelFace(0x2d, 0x31, 0x37);
const QColor panelEdge(0x55, 0x5b, 0x63);
const QColor bezel(0x1a, 0x1c, 0x20);
const QColor legend(0xe8, 0xea, 0xee);
// A toggle: the hole it stands in, its metal shaded, lit and dark.
const QColor switchWell(0x15, 0x16, 0x19);
const QColor metalShade(0x9a, 0xa0, 0xa8);
const QColor metalLight(0xf0, 0xf2, 0xf5);
const QColor metalDark(0x80, 0x86, 0x8e);
// A knob from its lit top to the shadow at its foot, and its rim.
const QColor knobTop(0x6a, 0x70, 0x78);
const QColor shadow(0x12, 0x13, 0x16);
const QColor knobRim(0x0a, 0x0a, 0x0c);
// The rim of a button or a key, a button's body, a key's body.
const QColor keyRim(0x0c, 0x0d, 0x10);
const QColor buttonBody(0x22, 0x24, 0x28);
const QColor keyBody(0x44, 0x48, 0x50);
// The lamps of buttons, and the green of displays.
const QColor lampWhite(0xf2, 0xf2, 0xe8);
const QColor lampGreen(0x3b, 0xe0, 0x7a);
// The breaker panel, a breaker's ring and cap.
const QColor breakerFace(0x24, 0x27, 0x2c);
const QColor breakerRing(0xd8, 0xdc, 0xe2);
const QColor breakerCap(0x0e, 0x0f, 0x11);
// The keys beside a screen.
const QColor screenKey(0x3a, 0x3e, 0x44);
// A flight display: sky, ground, the horizon and its ladder, the shade over its side tapes, the aircraft's symbol.
const QColor attitudeSky(0x1f, 0x6f, 0xd1);
const QColor attitudeGround(0x8a, 0x5a, 0x2b);
const QColor horizon(0xff, 0xff, 0xff);
const QColor tapeShade(0, 0, 0, 150);
const QColor aircraftSymbol(0xff, 0xd0, 0x30);
// A systems display: its glass, the map's grid, the route, the coast, an arc beyond its range, a needle.
const QColor systemsGlass(0x05, 0x07, 0x0a);
const QColor mapGrid(0x30, 0x70, 0x40);
const QColor route(0xff, 0x40, 0xd0);
const QColor coast(0x3b, 0xe0, 0xe0);
const QColor arcAmber(0xff, 0xb5, 0x47);
const QColor needle(0xff, 0xff, 0xff);
// A control display unit's glass.
const QColor unitGlass(0x04, 0x06, 0x05);
// The gear lever's handle, its wheel and the wheel's rim.
const QColor gearHandle(0xc8, 0xcc, 0xd2);
const QColor gearWheel(0xf5, 0xf5, 0xf0);
const QColor wheelRim(0x00, 0x00, 0x00);
// A guarded button's red cover and its rim (the parking brake's red too).
const QColor guardRim(0x50, 0x08, 0x08);
const QColor guardRed(0xd3, 0x1f, 0x1f);
// The stripes of the brake levers.
const QColor rotorBrakeYellow(0xff, 0xc5, 0x3d);
const QColor leverBlack(0x15, 0x15, 0x15);
const QColor leverWhite(0xe8, 0xe8, 0xe8);
// The cabin, the sky through the windshield down to the valley, the frame's posts.
const QColor cabin(0x2a, 0x2d, 0x33);
const QColor skyTop(0x6d, 0xa7, 0xe0);
const QColor skyHaze(0xbf, 0xd8, 0xee);
const QColor hills(0x9b, 0xae, 0x8c);
const QColor valley(0x6f, 0x80, 0x5e);
const QColor post(0x1b, 0x1d, 0x21);
// The overhead console and its edge.
const QColor overhead(0x26, 0x29, 0x2e);
const QColor overheadEdge(0x3e, 0x43, 0x4a);
// The glare shield and the instrument panel under it.
const QColor glareShield(0x10, 0x11, 0x13);
const QColor instrumentPanel(0x33, 0x37, 0x3d);
// The pedestal and its edge, the seats, the sticks.
const QColor pedestal(0x2a, 0x2d, 0x32);
const QColor pedestalEdge(0x40, 0x45, 0x4c);
const QColor seat(0x1c, 0x1e, 0x22);
const QColor stick(0x0d, 0x0e, 0x10);
} // namespace Deck
// colour-data end

// A small stable number per zone, so that the same zone always gets the same details.
unsigned zoneSeed(const QString& id)
{
    unsigned h = 2166136261u;
    for (const QChar c : id) h = (h ^ c.unicode()) * 16777619u;
    return h;
}

QRectF unionOf(const QList<QRectF>& boxes)
{
    QRectF all;
    for (const QRectF& b : boxes) all = all.isNull() ? b : all.united(b);
    return all;
}

void panel(QPainter& p, const QRectF& r, const QColor& face = Deck::panelFace)
{
    const double radius = std::min(r.width(), r.height()) * 0.12;
    p.setPen(QPen(Deck::panelEdge, std::max(1.0, r.height() * 0.02)));
    p.setBrush(face);
    p.drawRoundedRect(r, radius, radius);
}

// The zone's name in small white capitals along its top edge, when it fits.
void caption(QPainter& p, const QRectF& r, const QString& id)
{
    QString text = id.toUpper();
    text.replace(u'-', u' ');
    QFont f = p.font();
    f.setPixelSize(std::clamp(int(r.height() * 0.22), 6, 13));
    f.setBold(true);
    p.setFont(f);
    const QRectF line(r.left() + 3, r.top() + 1, r.width() - 6, f.pixelSize() + 2);
    if (QFontMetricsF(f).horizontalAdvance(text) > line.width()) return;
    p.setPen(Deck::legend);
    p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, text);
}

void toggleSwitch(QPainter& p, const QPointF& c, double size, bool up)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Deck::switchWell);
    p.drawEllipse(c, size * 0.45, size * 0.45);
    QLinearGradient metal(c - QPointF(size * 0.2, 0), c + QPointF(size * 0.2, 0));
    metal.setColorAt(0, Deck::metalShade);
    metal.setColorAt(0.5, Deck::metalLight);
    metal.setColorAt(1, Deck::metalDark);
    p.setBrush(metal);
    const double dir = up ? -1 : 1;
    p.drawRoundedRect(QRectF(c.x() - size * 0.14, std::min(c.y(), c.y() + dir * size * 0.8), size * 0.28, size * 0.8), size * 0.1,
                      size * 0.1);
}

void knob(QPainter& p, const QPointF& c, double radius)
{
    QRadialGradient g(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
    g.setColorAt(0, Deck::knobTop);
    g.setColorAt(1, Deck::shadow);
    p.setPen(QPen(Deck::knobRim, 1));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    p.setPen(QPen(Deck::legend, std::max(1.0, radius * 0.18), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(radius * 0.55, -radius * 0.55));
}

void pushButton(QPainter& p, const QRectF& r, const QColor& light)
{
    p.setPen(QPen(Deck::keyRim, 1));
    p.setBrush(Deck::buttonBody);
    p.drawRoundedRect(r, r.height() * 0.15, r.height() * 0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.3, r.width() * 0.6, r.height() * 0.18));
}

// Rows of toggles, knobs and lit buttons across a panel.
void switchPanel(QPainter& p, const QRectF& r, unsigned seed)
{
    panel(p, r);
    const double top = r.top() + std::min(r.height() * 0.3, 14.0);
    const int rows = std::clamp(int((r.bottom() - top) / 28), 1, 4);
    const double rowHeight = (r.bottom() - top) / rows;
    for (int row = 0; row < rows; ++row) {
        const double cy = top + rowHeight * (row + 0.55);
        const double size = std::min(rowHeight * 0.7, 18.0);
        const int count = std::max(1, int(r.width() / (size * 1.9)));
        for (int k = 0; k < count; ++k) {
            const double cx = r.left() + r.width() * (k + 0.5) / count;
            const unsigned pick = (seed >> ((row * 5 + k) % 29)) % 5;
            if (pick == 0) knob(p, {cx, cy}, size * 0.42);
            else if (pick == 1)
                pushButton(p, QRectF(cx - size * 0.55, cy - size * 0.4, size * 1.1, size * 0.8),
                           (seed + unsigned(k)) % 3 ? Deck::lampWhite : Deck::lampGreen);
            else toggleSwitch(p, {cx, cy}, size, (seed + unsigned(k + row)) % 2);
        }
    }
}

// A grid of breaker caps.
void breakerPanel(QPainter& p, const QRectF& r)
{
    panel(p, r, Deck::breakerFace);
    const double pitch = std::max(7.0, std::min(r.width(), r.height()) / 9);
    for (double y = r.top() + pitch; y < r.bottom() - pitch * 0.4; y += pitch)
        for (double x = r.left() + pitch * 0.8; x < r.right() - pitch * 0.4; x += pitch) {
            p.setPen(QPen(Deck::breakerRing, 1));
            p.setBrush(Deck::breakerCap);
            p.drawEllipse(QPointF(x, y), pitch * 0.28, pitch * 0.28);
        }
}

void screen(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Deck::bezel);
    p.drawRoundedRect(r, 4, 4);
    for (int k = 0; k < 6; ++k) {
        const double y = r.top() + r.height() * (0.15 + 0.14 * k);
        p.setBrush(Deck::screenKey);
        p.drawEllipse(QPointF(r.left() + r.width() * 0.035, y), 2.2, 2.2);
        p.drawEllipse(QPointF(r.right() - r.width() * 0.035, y), 2.2, 2.2);
    }
}

// A primary flight display: sky over ground, the horizon, the tapes at the sides.
void flightDisplay(QPainter& p, const QRectF& r)
{
    screen(p, r);
    const QRectF glass = r.adjusted(r.width() * 0.08, r.height() * 0.06, -r.width() * 0.08, -r.height() * 0.06);
    p.save();
    p.setClipRect(glass);
    const double horizon = glass.top() + glass.height() * 0.52;
    p.fillRect(QRectF(glass.left(), glass.top(), glass.width(), horizon - glass.top()), Deck::attitudeSky);
    p.fillRect(QRectF(glass.left(), horizon, glass.width(), glass.bottom() - horizon), Deck::attitudeGround);
    p.setPen(QPen(Deck::horizon, 1.5));
    p.drawLine(QPointF(glass.left(), horizon), QPointF(glass.right(), horizon));
    for (int k = -2; k <= 2; ++k) {
        if (k == 0) continue;
        const double y = horizon + k * glass.height() * 0.09, half = glass.width() * (k % 2 ? 0.08 : 0.14);
        p.drawLine(QPointF(glass.center().x() - half, y), QPointF(glass.center().x() + half, y));
    }
    p.fillRect(QRectF(glass.left(), glass.top(), glass.width() * 0.16, glass.height()), Deck::tapeShade);
    p.fillRect(QRectF(glass.right() - glass.width() * 0.16, glass.top(), glass.width() * 0.16, glass.height()), Deck::tapeShade);
    p.setPen(QPen(Deck::aircraftSymbol, 2));
    const QPointF c(glass.center().x(), horizon);
    p.drawLine(c - QPointF(glass.width() * 0.18, 0), c - QPointF(glass.width() * 0.06, 0));
    p.drawLine(c + QPointF(glass.width() * 0.06, 0), c + QPointF(glass.width() * 0.18, 0));
    p.restore();
}

// A systems display: engine arcs or a map with the route.
void systemsDisplay(QPainter& p, const QRectF& r, bool map)
{
    screen(p, r);
    const QRectF glass = r.adjusted(r.width() * 0.08, r.height() * 0.06, -r.width() * 0.08, -r.height() * 0.06);
    p.fillRect(glass, Deck::systemsGlass);
    p.save();
    p.setClipRect(glass);
    if (map) {
        p.setPen(QPen(Deck::mapGrid, 1));
        for (int k = 1; k < 4; ++k)
            p.drawEllipse(QPointF(glass.center().x(), glass.bottom()), glass.height() * 0.3 * k, glass.height() * 0.3 * k);
        p.setPen(QPen(Deck::route, 2));
        p.drawLine(QPointF(glass.center().x(), glass.bottom()), QPointF(glass.center().x() + glass.width() * 0.2, glass.top() + glass.height() * 0.2));
        p.setPen(QPen(Deck::coast, 1.5));
        p.drawLine(QPointF(glass.center().x() + glass.width() * 0.2, glass.top() + glass.height() * 0.2),
                   QPointF(glass.right() - glass.width() * 0.1, glass.top() + glass.height() * 0.1));
    } else {
        const double radius = std::min(glass.width() / 4.6, glass.height() / 2.6);
        for (int k = 0; k < 2; ++k) {
            const QPointF c(glass.left() + glass.width() * (0.27 + 0.46 * k), glass.top() + radius * 1.25);
            p.setPen(QPen(Deck::lampGreen, 2.5));
            p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 200 * 16, -160 * 16);
            p.setPen(QPen(Deck::arcAmber, 2.5));
            p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 40 * 16, -15 * 16);
            p.setPen(QPen(Deck::needle, 2));
            p.drawLine(c, c + QPointF(radius * 0.8 * std::cos(0.5), -radius * 0.8 * std::sin(0.5)));
        }
        p.setPen(QPen(Deck::lampGreen, 1));
        for (int k = 0; k < 4; ++k) {
            const double y = glass.top() + glass.height() * (0.62 + 0.09 * k);
            p.drawLine(QPointF(glass.left() + glass.width() * 0.1, y), QPointF(glass.left() + glass.width() * (0.45 + 0.08 * k), y));
        }
    }
    p.restore();
}

// A control display unit: a small green-on-black page above rows of keys.
void displayUnit(QPainter& p, const QRectF& r, unsigned seed)
{
    panel(p, r);
    const QRectF glass(r.left() + r.width() * 0.1, r.top() + r.height() * 0.08, r.width() * 0.8, r.height() * 0.42);
    p.fillRect(glass, Deck::unitGlass);
    p.setPen(QPen(Deck::lampGreen, 1));
    for (int k = 0; k < 5; ++k) {
        const double y = glass.top() + glass.height() * (0.15 + 0.17 * k);
        p.drawLine(QPointF(glass.left() + 4, y), QPointF(glass.left() + glass.width() * (0.4 + ((seed >> k) % 5) * 0.1), y));
    }
    const int columns = 6, rows = 4;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            const double w = r.width() * 0.8 / columns, h = r.height() * 0.4 / rows;
            const QRectF key(r.left() + r.width() * 0.1 + col * w + 1, r.top() + r.height() * 0.55 + row * h + 1, w - 2, h - 2);
            p.setPen(QPen(Deck::keyRim, 1));
            p.setBrush(Deck::keyBody);
            p.drawRoundedRect(key, 2, 2);
        }
}

void lever(QPainter& p, const QRectF& r, const QColor& a, const QColor& b)
{
    panel(p, r);
    const QRectF handle(r.center().x() - r.width() * 0.15, r.top() + r.height() * 0.15, r.width() * 0.3, r.height() * 0.7);
    p.setPen(Qt::NoPen);
    const int stripes = 6;
    for (int k = 0; k < stripes; ++k)
        p.fillRect(QRectF(handle.left(), handle.top() + handle.height() * k / stripes, handle.width(), handle.height() / stripes + 0.5),
                   k % 2 ? a : b);
}

// A gear lever: the handle with a wheel at its end.
void gearLever(QPainter& p, const QRectF& r)
{
    panel(p, r);
    p.setPen(QPen(Deck::gearHandle, std::max(2.0, r.width() * 0.08), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.center().x(), r.bottom() - r.height() * 0.15), QPointF(r.center().x(), r.top() + r.height() * 0.35));
    p.setPen(QPen(Deck::wheelRim, 1));
    p.setBrush(Deck::gearWheel);
    const double radius = std::min(r.width(), r.height()) * 0.22;
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.3), radius, radius);
}

void guardedButtons(QPainter& p, const QRectF& r)
{
    panel(p, r);
    const int count = std::max(2, int(r.width() / (r.height() * 1.6)));
    for (int k = 0; k < count; ++k) {
        const double w = r.width() / count;
        const QRectF b(r.left() + k * w + w * 0.2, r.top() + r.height() * 0.2, w * 0.6, r.height() * 0.6);
        p.setPen(QPen(Deck::guardRim, 1));
        p.setBrush(Deck::guardRed);
        p.drawRoundedRect(b, 2, 2);
    }
}

void drawZone(QPainter& p, const CockpitZone& zone, const QRectF& r)
{
    const QString& id = zone.id;
    const unsigned seed = zoneSeed(id);
    if (id.startsWith(u"pfd") || id == u"esis") return flightDisplay(p, r);
    if (id.startsWith(u"mfd") || id.startsWith(u"edcu")) return systemsDisplay(p, r, id == u"mfd-c" || id.startsWith(u"edcu"));
    if (id == u"ovhd-cb") return breakerPanel(p, r);
    if (id.startsWith(u"mcdu")) return displayUnit(p, r, seed);
    if (id == u"rotor-brake") return lever(p, r, Deck::rotorBrakeYellow, Deck::leverBlack);
    if (id == u"park-brake") return lever(p, r, Deck::guardRed, Deck::leverWhite);
    if (id == u"gear") return gearLever(p, r);
    if (id == u"fire" || id == u"floats" || id == u"elt") {
        guardedButtons(p, r);
        return caption(p, r, id);
    }
    switchPanel(p, r, seed);
    caption(p, r, id);
}

// Where the three parts of the deck stand, from the zones they hold.
struct CockpitDeck {
    QRectF over;
    QRectF inst;
    QRectF ped;
};

CockpitDeck cockpitDeck(const CockpitMap& map, const std::function<QRectF(const CockpitZone&)>& box)
{
    QList<QRectF> overhead, instruments, pedestal;
    for (const CockpitZone& z : map.zones()) {
        const double centreX = z.x + z.w / 2;
        if (z.y + z.h <= 0.36) {
            if (centreX > 0.3 && centreX < 0.7) overhead << box(z);
        } else if (z.y < 0.58 && (z.id.startsWith(u"pfd") || z.id.startsWith(u"mfd") || z.id == u"esis" || z.id == u"fire"
                                  || z.id.startsWith(u"sel") || z.id.startsWith(u"baro"))) {
            instruments << box(z);
        } else if (z.y >= 0.55) {
            pedestal << box(z);
        }
    }
    return {unionOf(overhead), unionOf(instruments), unionOf(pedestal)};
}

// The cabin around everything, then the sky through the windshield and the frame's posts.
void cockpitCabin(QPainter& p, const QRect& all, double W, double H, double panelTop)
{
    QLinearGradient cabin(0, 0, 0, H);
    cabin.setColorAt(0, Deck::cabin);
    cabin.setColorAt(1, Deck::shadow);
    p.fillRect(all, cabin);
    QLinearGradient sky(0, 0, 0, panelTop);
    sky.setColorAt(0, Deck::skyTop);
    sky.setColorAt(0.75, Deck::skyHaze);
    sky.setColorAt(0.92, Deck::hills);
    sky.setColorAt(1, Deck::valley);
    QPainterPath glass;
    glass.moveTo(0.02 * W, panelTop);
    glass.quadTo(0.0, 0.15 * H, 0.18 * W, 0.02 * H);
    glass.lineTo(0.82 * W, 0.02 * H);
    glass.quadTo(W, 0.15 * H, 0.98 * W, panelTop);
    glass.closeSubpath();
    p.fillPath(glass, sky);
    // The frame: the posts beside the overhead console and at the sides.
    p.setPen(QPen(Deck::post, 0.025 * W, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0.2 * W, 0.03 * H), QPointF(0.1 * W, panelTop));
    p.drawLine(QPointF(0.8 * W, 0.03 * H), QPointF(0.9 * W, panelTop));
}

// The overhead console down the middle of the roof.
void cockpitOverhead(QPainter& p, const QRectF& over, double W, double H)
{
    const QRectF o = over.adjusted(-0.02 * W, 0, 0.02 * W, 0.015 * H);
    QPainterPath console;
    console.moveTo(o.left() - 0.03 * W, 0);
    console.lineTo(o.right() + 0.03 * W, 0);
    console.lineTo(o.right(), o.bottom());
    console.lineTo(o.left(), o.bottom());
    console.closeSubpath();
    p.fillPath(console, Deck::overhead);
    p.setPen(QPen(Deck::overheadEdge, 2));
    p.drawPath(console);
}

// The glare shield over the instrument panel, and the panel itself.
void cockpitPanel(QPainter& p, double W, double H, double panelTop, double panelBottom)
{
    QPainterPath shield;
    shield.moveTo(0.01 * W, panelTop + 0.012 * H);
    shield.quadTo(0.5 * W, panelTop - 0.05 * H, 0.99 * W, panelTop + 0.012 * H);
    shield.lineTo(0.99 * W, panelTop + 0.02 * H);
    shield.lineTo(0.01 * W, panelTop + 0.02 * H);
    shield.closeSubpath();
    p.fillPath(shield, Deck::glareShield);
    p.fillRect(QRectF(0.02 * W, panelTop + 0.015 * H, 0.96 * W, panelBottom - panelTop - 0.015 * H), Deck::instrumentPanel);
}

// The pedestal between the seats, wider towards the floor, with the seats and the cyclic sticks on both sides.
void cockpitPedestal(QPainter& p, const QRectF& ped, double W, double H, double panelBottom)
{
    const QRectF c = ped.adjusted(-0.015 * W, -0.01 * H, 0.015 * W, 0);
    QPainterPath console;
    console.moveTo(c.left(), c.top());
    console.lineTo(c.right(), c.top());
    console.lineTo(c.right() + 0.04 * W, H);
    console.lineTo(c.left() - 0.04 * W, H);
    console.closeSubpath();
    p.fillPath(console, Deck::pedestal);
    p.setPen(QPen(Deck::pedestalEdge, 2));
    p.drawPath(console);

    for (const double side : {-1.0, 1.0}) {
        const double inner = side < 0 ? c.left() - 0.06 * W : c.right() + 0.06 * W;
        const double outer = side < 0 ? 0.02 * W : 0.98 * W;
        const QRectF seat(std::min(inner, outer), 0.8 * H, std::abs(outer - inner), 0.22 * H);
        p.setPen(Qt::NoPen);
        p.setBrush(Deck::seat);
        p.drawRoundedRect(seat, 0.04 * W, 0.04 * W);
        const double stickX = (inner + outer) / 2;
        p.setPen(QPen(Deck::stick, 0.018 * W, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(stickX, 0.8 * H), QPointF(stickX + side * 0.01 * W, panelBottom + 0.1 * H));
        p.setBrush(Deck::stick);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(stickX + side * 0.01 * W - 0.02 * W, panelBottom + 0.07 * H, 0.04 * W, 0.06 * H), 0.015 * W, 0.015 * W);
    }
}

} // namespace

namespace CockpitDrawing {

QImage picture(const CockpitMap& map, int height)
{
    const double H = height, W = std::round(height * CockpitMap::aspect);
    QImage image(int(W), int(H), QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto box = [&](const CockpitZone& z) { return QRectF(z.x * W, z.y * H, z.w * W, z.h * H); };

    const CockpitDeck deck = cockpitDeck(map, box);
    const QRectF& inst = deck.inst;
    const double panelTop = (inst.isNull() ? 0.42 * H : inst.top()) - 0.018 * H;
    const double panelBottom = (inst.isNull() ? 0.57 * H : inst.bottom()) + 0.02 * H;

    cockpitCabin(p, image.rect(), W, H, panelTop);
    if (!deck.over.isNull()) cockpitOverhead(p, deck.over, W, H);
    cockpitPanel(p, W, H, panelTop, panelBottom);
    if (!deck.ped.isNull()) cockpitPedestal(p, deck.ped, W, H, panelBottom);

    for (const CockpitZone& z : map.zones()) drawZone(p, z, box(z));
    p.end();
    return image;
}

} // namespace CockpitDrawing
