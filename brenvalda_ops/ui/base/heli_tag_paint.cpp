/*
 * Measures and draws one helicopter tag on a single line. Measuring and painting both start from
 * the same resolved text, icon, count, fonts and margin, so a caller can ask for the size first
 * and place the painted box by it. Colours depend on the kind of tag and on the current theme. The
 * sprite form hands the direct form over as its drawing step and identifies the picture by a key
 * made of what affects the look.
 */
#include "ui/base/heli_tag_paint.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/sprite_cache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

struct HeliTagParts {
    QString icon;  // full forms of plain and maintenance tags only
    QString text;
    QString count; // "+n" of a plain tag with changes
    QFont font;
    QFont countFont;
    double margin = 4;
};

// The full font size of 10 becomes 7.5 points, the small one of 8.5 becomes 6.375.
HeliTagParts heliTagParts(const HeliTag& tag)
{
    HeliTagParts parts;
    parts.margin = tag.small ? 2 : 4;
    // Fractional pixel sizes, as points at 96 dots per inch.
    parts.font.setPointSizeF((tag.small ? 8.5 : 10) * 0.75);
    parts.font.setWeight(tag.isMove() ? QFont::ExtraBold : QFont::Bold);
    parts.countFont = parts.font;
    parts.countFont.setPointSizeF((tag.small ? 8 : 9) * 0.75);
    // A move leaves early with text alone, so it gets neither icon nor count, whatever its changes
    // or maintenance state.
    if (tag.isMove()) {
        parts.text = tag.text();
        return parts;
    }
    parts.text = tag.shownLabel();
    if (!tag.small) parts.icon = tag.maintenance ? QStringLiteral("build") : QStringLiteral("flight");
    if (!tag.maintenance && !tag.changes.isEmpty()) parts.count = QStringLiteral("+") + QString::number(tag.changes.size());
    return parts;
}

constexpr double kHeliTagIcon = 10;

struct HeliTagColours {
    QColor bg, fg;
};

// A move is tested first, so a move that is also in maintenance takes the move colours.
HeliTagColours heliTagColours(const HeliTag& tag, const ColorScheme& s)
{
    if (tag.isMove()) return {ScreenColours::now().darkChip, ScreenColours::now().onFill};
    if (tag.maintenance) return {s.errorContainer, s.onErrorContainer};
    return {s.secondaryContainer, s.onSecondaryContainer};
}

} // namespace

namespace HeliTagPaint {

// The width adds up exactly what the painting lays out: margins, icon with its gap of 2, text, and
// count with its gap of 2. A change to a gap in one place must be made in the other too.
QSizeF size(const HeliTag& tag, double maxWidth)
{
    const HeliTagParts parts = heliTagParts(tag);
    const QFontMetricsF fm(parts.font);
    double w = 2 * parts.margin + fm.horizontalAdvance(parts.text);
    if (!parts.icon.isEmpty()) w += kHeliTagIcon + 2;
    if (!parts.count.isEmpty()) w += 2 + QFontMetricsF(parts.countFont).horizontalAdvance(parts.count);
    return {std::min(w, maxWidth), fm.height() + 2};
}

QRectF paint(QPainter& p, const QPointF& topLeft, double maxWidth, const HeliTag& tag, const ColorScheme& s)
{
    const HeliTagParts parts = heliTagParts(tag);
    const QRectF box(topLeft, size(tag, maxWidth));
    const auto [bg, fg] = heliTagColours(tag, s);
    p.save();
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    p.fillPath(path, bg);
    if (tag.isMove()) {
        p.setPen(QPen(ScreenColours::now().orange, 1));
        p.drawPath(path);
    }
    double x = box.left() + parts.margin;
    const double right = box.right() - parts.margin;
    if (!parts.icon.isEmpty()) {
        paintMaterialIcon(p, QRectF(x, box.center().y() - kHeliTagIcon / 2, kHeliTagIcon, kHeliTagIcon), parts.icon, fg);
        x += kHeliTagIcon + 2;
    }
    const double countWidth = parts.count.isEmpty() ? 0 : 2 + QFontMetricsF(parts.countFont).horizontalAdvance(parts.count);
    p.setPen(fg);
    p.setFont(parts.font);
    // The text gives way first: icon and count keep their widths and the text is elided into what
    // is left, down to zero in a very narrow tag.
    const QRectF textBox(x, box.top(), std::max(0.0, right - x - countWidth), box.height());
    paintLabel(p, textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(parts.font).elidedText(parts.text, Qt::ElideRight, textBox.width()));
    if (!parts.count.isEmpty()) {
        p.setFont(parts.countFont);
        paintLabel(p, QRectF(textBox.right() + 2, box.top(), countWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter, parts.count);
    }
    p.restore();
    return box;
}

void paint(QPainter& p, SpriteCache& sprites, const QPointF& topLeft, double maxWidth, const HeliTag& tag, const ColorScheme& s)
{
    const HeliTagParts parts = heliTagParts(tag);
    const auto [bg, fg] = heliTagColours(tag, s);
    // The picture spans the room the tag may take, and the pixel around for the move's outline;
    // the tag fills its left part.
    const QMarginsF outline(1, 1, 1, 1);
    const QRectF room = QRectF(topLeft, QSizeF(maxWidth, QFontMetricsF(parts.font).height() + 2)) + outline;
    // Whatever changes the pixels has to be part of the key, or tags that look different would
    // share one picture. The position is left out because it does not change the look.
    const QString key = QStringLiteral("tag|") + parts.icon + u'|' + parts.text + u'|' + parts.count + u'|' + QString::number(int(tag.small) | int(tag.isMove()) << 1) + u'|' +
                        QString::number(maxWidth) + u'|' + QString::number(bg.rgba(), 16) + u'|' + QString::number(fg.rgba(), 16) + u'|' +
                        QString::number(ScreenColours::now().orange.rgba(), 16) + u'|' + parts.font.key();
    // The area includes the outline pixel, so it is taken off again to find the tag's own corner.
    sprites.paint(p, key, room, QRectF(QPointF(0, 0), room.size()), SpriteCache::Place::exact,
                  [&](QPainter& sp, const QRectF& area) { paint(sp, (area - outline).topLeft(), maxWidth, tag, s); });
}

} // namespace HeliTagPaint
