#include "ui/base/heli_tag_paint.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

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

HeliTagParts heliTagParts(const HeliTag& tag)
{
    HeliTagParts parts;
    parts.margin = tag.small ? 2 : 4;
    // Fractional pixel sizes, as points at 96 dots per inch.
    parts.font.setPointSizeF((tag.small ? 8.5 : 10) * 0.75);
    parts.font.setWeight(tag.isMove() ? QFont::ExtraBold : QFont::Bold);
    parts.countFont = parts.font;
    parts.countFont.setPointSizeF((tag.small ? 8 : 9) * 0.75);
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

} // namespace

namespace HeliTagPaint {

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
    QColor bg, fg;
    if (tag.isMove()) {
        bg = ScreenColours::now().darkChip;
        fg = ScreenColours::now().onFill;
    } else if (tag.maintenance) {
        bg = s.errorContainer;
        fg = s.onErrorContainer;
    } else {
        bg = s.secondaryContainer;
        fg = s.onSecondaryContainer;
    }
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

} // namespace HeliTagPaint
