/*
 * Builds the drawable pieces of the simulator's display, such as keys, tabs, labels, lamps, rings
 * and lines, and paints them. A builder returns a SimItem holding a rectangle, a kind and a
 * closure that draws it, plus text, colour or flags where they apply. The closures made here
 * capture their values by copy, so an item keeps the look it was built with and a changed value
 * needs a new item. paintSimItems later hands each closure its item's rectangle. Text passes
 * through edcuText, which takes its fonts from edcuFont.
 */
#include "ui/simulator/aw169_ui.h"

#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace Aw169Ui {

// The size is in pixels, rounded to a whole number and held to at least 1, because Qt rejects a
// pixel size of zero or less. Spacing is added in pixels after each character, not as a
// percentage.
QFont edcuFont(double size, int weight, double spacing)
{
    QFont f;
    f.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// Places the block of lines vertically by its own sums and leaves only the horizontal alignment to
// Qt. With shrink set, a block wider than the box is scaled down evenly: a widest line of 200 in a
// box of 100 gives a scale of 0.5. Text that already fits is never enlarged. With neither a centre
// nor a bottom flag the block starts at the top of the box.
void edcuText(QPainter& p, const QRectF& box, const QString& text, double size, const QColor& color, int align,
              int weight, double spacing, bool shrink, bool disabled)
{
    if (text.isEmpty()) return;
    const auto draw = [&p, disabled](const QRectF& r, int flags, const QString& line) {
        if (disabled) p.drawText(r, flags, line);
        else paintLabel(p, r, flags, line);
    };
    const QFont font = edcuFont(size, weight, spacing);
    const QFontMetricsF fm(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
    const double lineHeight = size * 1.05;
    const double blockHeight = lineHeight * double(lines.size());
    const double scale = shrink && widest > box.width() && widest > 0 ? box.width() / widest : 1.0;
    // Lay the block out in an unscaled box and scale it about the anchor the alignment names.
    const double w = box.width() / scale;
    double top = box.top();
    if (align & Qt::AlignVCenter) top = box.center().y() - blockHeight * scale / 2;
    else if (align & Qt::AlignBottom) top = box.bottom() - blockHeight * scale;
    double left = box.left();
    if (align & Qt::AlignHCenter) left = box.center().x() - w * scale / 2;
    else if (align & Qt::AlignRight) left = box.right() - w * scale;
    // Text wider than its box runs over the edges rather than being cut.
    const int h = int(align & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)) | Qt::AlignTop | Qt::TextDontClip;
    p.save();
    p.setPen(color);
    const QTransform outer = p.transform();
    // The shortcut holds only for translation plus one positive scale shared by both axes.
    // Rotated, mirrored or unevenly scaled painters take the other branch, where the painter's own
    // transform does the work.
    if (outer.type() <= QTransform::TxScale && outer.m11() > 0 && qFuzzyCompare(outer.m11(), outer.m22())) {
        // A scaled painter draws glyphs as paths; a font of the device's size under a plain
        // translation is drawn from the glyph cache, which keeps a 4K frame cheap.
        const double k = outer.m11() * scale;
        // With the scale gone from the painter, everything below is multiplied by hand: left and
        // top by the outer scale, line steps and widths by k. An outer scale of 2 with a shrink of
        // 0.5 gives k = 1, so size 20 stays a 20 pixel font.
        p.setTransform(QTransform::fromTranslate(outer.dx(), outer.dy()));
        QFont device = edcuFont(size * k, weight, spacing * k);
        // Whole pixel sizes do not scale evenly: a shrunk text takes a size smaller until it fits.
        for (double shown = size * k; shrink && scale < 1 && shown > 2; shown -= 1) {
            // Each pass measures the font now in hand and keeps it if the widest line fits the box
            // in device pixels. The loop gives up near 2 pixels, even if the text is still too
            // wide.
            const QFontMetricsF dm(device);
            double wide = 0;
            for (const QString& l : lines) wide = std::max(wide, dm.horizontalAdvance(l));
            if (wide <= box.width() * outer.m11()) break;
            device = edcuFont(shown - 1, weight, spacing * k);
        }
        p.setFont(device);
        const double x = left * outer.m11(), y = top * outer.m11();
        for (int i = 0; i < lines.size(); ++i)
            draw(QRectF(x, y + i * lineHeight * k, w * k, (lineHeight + size) * k), h, lines.at(i));
    } else {
        p.setFont(font);
        p.translate(left, top);
        p.scale(scale, scale);
        for (int i = 0; i < lines.size(); ++i)
            draw(QRectF(0, i * lineHeight, w, lineHeight + size), h, lines.at(i));
    }
    p.restore();
}

} // namespace Aw169Ui

using namespace Aw169Ui;

namespace {

const QColor kUiGreyLabel{0x8A, 0x8A, 0x8A};
const QColor kUiBevelLight{0xEE, 0xEE, 0xEE};
const QColor kUiBevelDark{0x75, 0x75, 0x75};
const QColor kUiFace{0xCC, 0xCC, 0xCC};

// Qt centres a pen on its path, so the path is pulled in by half the width to keep the stroke
// within r. A width of 3 insets it by 1.5.
void uiStrokeInside(QPainter& p, const QRectF& r, const QColor& color, double width)
{
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

} // namespace

// List order is stacking order: a later item covers an earlier one where they overlap. The save
// and restore let a closure change the pen, clip or origin freely; uiPaintHeli moves the origin
// and relies on this to undo it.
void paintSimItems(QPainter& p, const SimItems& items)
{
    for (const SimItem& item : items) {
        if (!item.paint) continue;
        p.save();
        item.paint(p, item.rect);
        p.restore();
    }
}

// A key without a tap action is greyed like a disabled one unless it is lit. Disabled wins over
// lit.
QColor EdcuButton::labelColor() const
{
    if (disabled || (!onTap && !lit)) return kUiGreyLabel;
    return Qt::black;
}

void EdcuButton::paint(QPainter& p, const QRectF& r) const
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, Qt::white);
    uiStrokeInside(p, r, Qt::black, 3);
    // The face starts 4.5 units in: 3 for the black stroke, then 1.5 of the white fill left
    // showing around it.
    const QRectF face = r.adjusted(4.5, 4.5, -4.5, -4.5);
    p.fillRect(face, kUiFace);
    p.fillRect(QRectF(face.left(), face.top(), face.width(), 2), kUiBevelLight);
    p.fillRect(QRectF(face.left(), face.top(), 2, face.height()), kUiBevelLight);
    p.fillRect(QRectF(face.right() - 2, face.top(), 2, face.height()), kUiBevelDark);
    p.fillRect(QRectF(face.left(), face.bottom() - 2, face.width(), 2), kUiBevelDark);
    if (bar || lit) {
        const QRectF b(face.left() + 10, face.top() + 6, face.width() - 20, 7);
        p.fillRect(b, lit ? green : QColor(0x99, 0x99, 0x99));
        p.setPen(QPen(kUiBevelDark, 1));
        p.drawRect(b);
    }
    if (trailing) {
        p.save();
        trailing(p, face);
        p.restore();
    }
    if (!icon.isEmpty()) {
        // A label takes fs + 12 units from the icon's room. On a face 80 high with fs 20 the icon
        // has 80 - 32 - 6 = 42 units, and it gets the largest centred square that fits. The max
        // keeps a very low key from giving a negative height.
        const double bottom = label.isEmpty() ? face.bottom() - 6 : face.bottom() - (fs + 12);
        const QRectF space(face.left(), face.top() + 6, face.width(), std::max(0.0, bottom - face.top() - 6));
        const double side = std::min(space.width(), space.height());
        const QRectF box(space.center().x() - side / 2, space.center().y() - side / 2, side, side);
        QColor c = disabled ? kUiGreyLabel : iconColor.value_or(QColor(0, 0, 0, 222));
        p.setRenderHint(QPainter::Antialiasing, true);
        paintMaterialIcon(p, box, icon, c);
    }
    if (!label.isEmpty()) {
        const int lines = int(label.count(QLatin1Char('\n'))) + 1;
        const double h = fs * 1.05 * lines;
        const QRectF box(face.left() + 2, face.bottom() - 5 - h, face.width() - 4, h);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        edcuText(p, box, label, fs, labelColor(), Qt::AlignHCenter | Qt::AlignBottom, 400, 1, true, disabled);
    }
}

// The closure owns a copy of the whole button, so the item stays usable after the button is gone.
// The tap action is passed on only for an enabled key; otherwise the item's onTap stays unset.
SimItem EdcuButton::at(const QRectF& r) const
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("key");
    item.text = label;
    item.lit = lit;
    item.enabled = onTap && !disabled;
    if (item.enabled) item.onTap = onTap;
    const EdcuButton copy = *this;
    item.paint = [copy](QPainter& p, const QRectF& rect) { copy.paint(p, rect); };
    return item;
}

void FreqTab::paint(QPainter& p, const QRectF& r) const
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    // Only the bottom corners are rounded, by 14 units on the left and 4 on the right, with the
    // rectangle's own corner as each curve's control point.
    const double bl = 14, br = 4;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.bottomRight(), QPointF(r.right() - br, r.bottom()));
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bl));
    path.closeSubpath();
    // A darker top than the unit's grey, so that the white title and the cyan mode on it read.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x5A, 0x5A, 0x5A));
    g.setColorAt(1, QColor(0x0A, 0x0A, 0x0A));
    p.fillPath(path, g);
    p.setPen(QPen(Qt::white, 2));
    p.drawPath(path);
    const QRectF in = r.adjusted(10, 6, -10, -6);
    edcuText(p, in, title, 19, Qt::white, Qt::AlignLeft | Qt::AlignTop, 500);
    if (!subtitle.isEmpty()) edcuText(p, QRectF(r.left() + 10, r.top() + 26, r.width() - 20, 22), subtitle, 18, Qt::white, Qt::AlignLeft);
    if (!mode.isEmpty()) edcuText(p, QRectF(r.left(), r.top() + 6, r.width() - 10, 22), mode, 19, QColor(0x00, 0xE5, 0xFF), Qt::AlignRight);
    edcuText(p, QRectF(r.left(), r.top() + 28, r.width() - 6, 40), value, 32, green, Qt::AlignRight, 600, -1, true);
    edcuText(p, QRectF(r.left(), r.top(), r.width() - 10, r.height() - 6), standby, 19, Qt::white,
             Qt::AlignRight | Qt::AlignBottom);
}

// The value and standby are joined with a bar, as in 118.100|121.500, so both can be read from the
// item without painting it. The bar is there even when one of them is empty.
SimItem FreqTab::at(const QRectF& r) const
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("tab");
    item.text = title;
    item.detail = value + QLatin1Char('|') + standby;
    item.enabled = bool(onTap);
    item.onTap = onTap;
    const FreqTab copy = *this;
    item.paint = [copy](QPainter& p, const QRectF& rect) { copy.paint(p, rect); };
    return item;
}

SimItem simPanel(const QRectF& r, const QColor& color)
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("box");
    item.color = color;
    item.paint = [color](QPainter& p, const QRectF& rect) {
        p.fillRect(rect, color);
        uiStrokeInside(p, rect, QColor(0xDD, 0xDD, 0xDD), 3);
    };
    return item;
}

SimItem simTitleBar(const QRectF& r, const QString& title)
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("title");
    item.text = title;
    item.paint = [title](QPainter& p, const QRectF& rect) {
        QLinearGradient g(rect.topLeft(), rect.bottomLeft());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, kUiFace);
        p.fillRect(rect, g);
        uiStrokeInside(p, rect, kUiBevelDark, 1);
        edcuText(p, rect.adjusted(12, 0, -12, 0), title, 21, Qt::black, Qt::AlignLeft | Qt::AlignVCenter);
    };
    return item;
}

SimItem simGreyBar(const QRectF& r, const QString& text)
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("bar");
    item.text = text;
    item.paint = [text](QPainter& p, const QRectF& rect) {
        p.fillRect(rect, QColor(0x99, 0x99, 0x99));
        uiStrokeInside(p, rect, Qt::white, 2);
        edcuText(p, rect, text, 22, Qt::white, Qt::AlignCenter, 400, 1, true);
    };
    return item;
}

// The lines are joined once, and the same string becomes the item's text and the closure's copy,
// so the two cannot differ. If the widest line is too long, the whole block shrinks with it.
SimItem simMsgBox(const QRectF& r, const QStringList& lines)
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("msg");
    item.text = lines.join(QLatin1Char('\n'));
    item.color = amber;
    item.paint = [text = item.text](QPainter& p, const QRectF& rect) {
        p.fillRect(rect, amber);
        edcuText(p, rect, text, 21, Qt::black, Qt::AlignCenter, 400, 1, true);
    };
    return item;
}

SimItem simBox(const QRectF& r, const QColor& fill, std::optional<QColor> border, double borderWidth)
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("box");
    item.color = fill;
    item.paint = [fill, border, borderWidth](QPainter& p, const QRectF& rect) {
        p.fillRect(rect, fill);
        if (border) uiStrokeInside(p, rect, *border, borderWidth);
    };
    return item;
}

// With horizontal set, top is the left colour and bottom the right one. The item's color records
// top alone.
SimItem simGradient(const QRectF& r, const QColor& top, const QColor& bottom, bool horizontal)
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("box");
    item.color = top;
    item.paint = [top, bottom, horizontal](QPainter& p, const QRectF& rect) {
        QLinearGradient g(rect.topLeft(), horizontal ? rect.topRight() : rect.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillRect(rect, g);
    };
    return item;
}

// Without a width the rectangle is measured from the text: the widest line plus 2, and 1.05 times
// the size per line plus 4, so two lines of size 20 are 46 high. With page set, x and y are
// counted from the page's offset instead of the canvas origin.
SimItem simLabel(double x, double y, const QString& text, double size, const QColor& color, std::optional<double> width,
                 int align, bool page, int weight)
{
    const QFontMetricsF fm(edcuFont(size, weight));
    double w = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    SimItem item;
    item.rect = QRectF(page ? x + pageDx : x, page ? y + pageDy : y, width.value_or(w + 2), size * 1.05 * double(lines.size()) + 4);
    item.kind = QStringLiteral("text");
    item.text = text;
    item.color = color;
    // Laid out in a width, it shrinks to it where the machine's monospace face is wider than
    // the unit's.
    const bool shrink = width.has_value();
    item.paint = [text, size, color, align, weight, shrink](QPainter& p, const QRectF& rect) {
        p.setRenderHint(QPainter::TextAntialiasing, true);
        edcuText(p, rect, text, size, color, align | Qt::AlignTop, weight, 1, shrink);
    };
    return item;
}

SimItem simLed(const QRectF& r, bool lit)
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("led");
    item.lit = lit;
    item.color = lit ? green : QColor(0x2A, 0x4A, 0x2A);
    item.paint = [lit](QPainter& p, const QRectF& rect) {
        p.setRenderHint(QPainter::Antialiasing, true);
        if (lit) {
            // The glow: a soft green halo of about eight units around the lamp.
            const double radius = rect.width() / 2 + 8;
            QRadialGradient glow(rect.center(), radius);
            // The gradient keeps its first colour up to the lamp's edge and fades out from there.
            // A lamp 16 wide has a glow radius of 16, which puts this stop at 0.5. The halo
            // reaches 8 units outside the item's rectangle, so items painted later can cover it.
            glow.setColorAt(rect.width() / 2 / radius, QColor(0, 255, 0, 150));
            glow.setColorAt(1, QColor(0, 255, 0, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(rect.center(), radius, radius);
        }
        p.setBrush(lit ? green : QColor(0x2A, 0x4A, 0x2A));
        p.setPen(QPen(QColor(0, 0, 0, 138), 2));
        p.drawEllipse(rect.adjusted(1, 1, -1, -1));
    };
    return item;
}

// An explicit colour wins, then dashed gives amber, and only then does live choose between white
// and dead. A dashed ring is therefore amber whether live or not. simLine follows the same order.
QColor simRingColor(bool live, bool dashed, std::optional<QColor> color)
{
    if (color) return *color;
    if (dashed) return amber;
    return live ? QColor(Qt::white) : dead;
}

SimItem simRing(const QRectF& r, bool live, bool dashed, std::optional<QColor> color)
{
    SimItem item;
    item.rect = r;
    item.kind = QStringLiteral("ring");
    item.color = simRingColor(live, dashed, color);
    item.dashed = dashed;
    item.lit = live;
    item.paint = [c = item.color, dashed](QPainter& p, const QRectF& rect) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(c, 4, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // Half of the 4 unit pen falls outside the path, so the diameter gives up 4 units: a 40 by
        // 40 box gives a radius of 18 and a stroke from 16 to 20. Using the shorter side keeps the
        // ring round in an oblong box.
        const double radius = (std::min(rect.width(), rect.height()) - 4) / 2;
        const QRectF circle(rect.center().x() - radius, rect.center().y() - radius, 2 * radius, 2 * radius);
        if (!dashed) {
            p.drawEllipse(circle);
            return;
        }
        // Fourteen arcs, each six tenths of its fourteenth, clockwise from the right.
        constexpr double kSweep = 0.26927914285714283;
        for (int k = 0; k < 14; ++k) {
            const double start = k * 2 * 3.14159 / 14;
            // Qt counts angles anticlockwise in sixteenths of a degree.
            p.drawArc(circle, int(std::lround(-start * 180 / M_PI * 16)), int(std::lround(-kSweep * 180 / M_PI * 16)));
        }
    };
    return item;
}

// The ends may come in either order. The box grows by half the thickness on every side, so lines
// meeting at a right angle fill their shared corner. From (10, 20) to (110, 20) with t = 4 it
// starts at (8, 18) and measures 104 by 4.
QRectF simLineBox(double x1, double y1, double x2, double y2, double t)
{
    return {std::min(x1, x2) - t / 2, std::min(y1, y2) - t / 2, std::abs(x2 - x1) + t, std::abs(y2 - y1) + t};
}

// Gives start and end offsets for dashes of 11 with gaps of 7, the last one cut at the length: 40
// yields 0 to 11, 18 to 29 and 36 to 40. A length of zero or less yields none.
std::vector<std::pair<double, double>> simDashes(double length)
{
    std::vector<std::pair<double, double>> out;
    for (double start = 0; start < length; start += 18) out.emplace_back(start, std::min(start + 11, length));
    return out;
}

// The ends must share an x or a y: a solid line fills its whole bounding box, so a slanted one
// would come out as a filled rectangle. The page offset is always added here, while simLabel makes
// it optional.
SimItem simLine(double x1, double y1, double x2, double y2, double thickness, bool live, bool dashed, std::optional<QColor> color)
{
    const QRectF box = simLineBox(x1, y1, x2, y2, thickness).translated(pageDx, pageDy);
    SimItem item;
    item.rect = box;
    item.kind = QStringLiteral("line");
    item.dashed = dashed;
    item.lit = live;
    item.color = color ? *color : dashed ? amber : live ? QColor(Qt::white) : dead;
    item.paint = [c = item.color, dashed, thickness](QPainter& p, const QRectF& rect) {
        if (!dashed) {
            p.fillRect(rect, c);
            return;
        }
        // The direction is read back from the longer side of the rectangle. The length includes
        // the thickness simLineBox added, so a 100 unit line of thickness 4 is dashed over 104
        // units.
        const bool vertical = rect.height() > rect.width();
        const double length = vertical ? rect.height() : rect.width();
        p.setPen(QPen(c, thickness, Qt::SolidLine, Qt::FlatCap));
        for (const auto& [a, b] : simDashes(length)) {
            if (vertical) p.drawLine(QPointF(rect.center().x(), rect.top() + a), QPointF(rect.center().x(), rect.top() + b));
            else p.drawLine(QPointF(rect.left() + a, rect.center().y()), QPointF(rect.left() + b, rect.center().y()));
        }
    };
    return item;
}

namespace {

// Points are fractions of the rectangle, and shapes go down from back to front, so the order of
// calls decides what covers what. Pen widths and the windows' corner radii are fixed and do not
// scale. The moved origin is not undone here, so the caller must save and restore the painter.
void uiPaintHeli(QPainter& p, const QRectF& r)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(r.topLeft());
    const double W = r.width(), H = r.height();
    const auto pt = [W, H](double x, double y) { return QPointF(x * W, y * H); };
    const auto oval = [&](double x1, double y1, double x2, double y2, const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(pt(x1, y1), pt(x2, y2)));
    };
    const auto poly = [&](std::initializer_list<QPointF> points, const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygonF(QList<QPointF>(points)));
    };
    oval(0.10, 0.88, 0.90, 0.99, QColor(0x2A, 0x2A, 0x2A));
    oval(0.20, 0.91, 0.80, 0.97, QColor(0x11, 0x11, 0x11));
    oval(0.14, 0.14, 0.94, 0.30, QColor(255, 255, 255, 33));
    p.setPen(QPen(QColor(0xD0, 0xD6, 0xE0), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pt(0.10, 0.27), pt(0.98, 0.17));
    p.drawLine(pt(0.30, 0.15), pt(0.78, 0.30));
    p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 6));
    p.drawLine(pt(0.54, 0.36), pt(0.54, 0.24));
    const QColor body(0xF4, 0xF6, 0xFA), stripe(0xD7, 0x26, 0x3D), glass(0x1B, 0x22, 0x30);
    poly({pt(0.02, 0.30), pt(0.09, 0.26), pt(0.12, 0.30), pt(0.12, 0.56), pt(0.30, 0.62), pt(0.30, 0.70), pt(0.10, 0.66)}, body);
    poly({pt(0.02, 0.30), pt(0.09, 0.26), pt(0.10, 0.40), pt(0.05, 0.38)}, stripe);
    QPainterPath fuselage(pt(0.22, 0.62));
    fuselage.quadTo(pt(0.30, 0.42), pt(0.56, 0.40));
    fuselage.quadTo(pt(0.86, 0.42), pt(0.97, 0.66));
    fuselage.quadTo(pt(0.80, 0.80), pt(0.50, 0.80));
    fuselage.quadTo(pt(0.26, 0.80), pt(0.22, 0.62));
    fuselage.closeSubpath();
    p.fillPath(fuselage, body);
    p.save();
    // The clip lets the band and stripe be loose shapes trimmed to the body: the band runs down to
    // 1.0, while the fuselage ends at 0.80. It has to be lifted before the last ellipses, which
    // reach below the body.
    p.setClipPath(fuselage);
    QPainterPath band(pt(0.20, 0.72));
    band.quadTo(pt(0.55, 0.84), pt(1.0, 0.70));
    band.lineTo(pt(1.0, 1.0));
    band.lineTo(pt(0.20, 1.0));
    band.closeSubpath();
    p.fillPath(band, QColor(0x8F, 0xA0, 0xBC));
    QPainterPath s(pt(0.38, 0.52));
    s.quadTo(pt(0.60, 0.64), pt(0.90, 0.58));
    s.lineTo(pt(0.90, 0.62));
    s.quadTo(pt(0.60, 0.72), pt(0.38, 0.58));
    s.closeSubpath();
    p.fillPath(s, stripe);
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    for (int k = 0; k < 4; ++k) p.drawRoundedRect(QRectF(pt(0.42 + 0.075 * k, 0.50), QSizeF(0.055 * W, 0.08 * H)), 3, 3);
    QPainterPath cockpit(pt(0.76, 0.50));
    cockpit.quadTo(pt(0.90, 0.52), pt(0.94, 0.64));
    cockpit.lineTo(pt(0.78, 0.60));
    cockpit.closeSubpath();
    p.fillPath(cockpit, glass);
    // Both radii come from the height, so these stay circles in a rectangle of any proportions.
    p.drawEllipse(pt(0.60, 0.84), 0.04 * H, 0.04 * H);
    p.drawEllipse(pt(0.86, 0.80), 0.03 * H, 0.03 * H);
    p.drawEllipse(pt(0.28, 0.76), 0.03 * H, 0.03 * H);
}

} // namespace

SimItem simHeliPicture(const QRectF& r) { return simPainted(r, QStringLiteral("picture"), uiPaintHeli); }

// Wraps a ready-made closure as an item and sets no text or colour. The closure runs later, when
// the items are painted, so whatever it refers to must live as long as the item does.
SimItem simPainted(const QRectF& r, const QString& kind, SimPaint paint, bool active)
{
    SimItem item;
    item.rect = r;
    item.kind = kind;
    item.lit = active;
    item.paint = std::move(paint);
    return item;
}
