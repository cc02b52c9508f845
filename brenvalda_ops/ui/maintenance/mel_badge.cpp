/*
 * Paints a MEL level as a pill: a rounded fill in the level's colour, with the icon and label in
 * an ink picked to be readable on it. Size and painting are worked out separately, so both must
 * use the same bold 11 pixel font and agree on the margins.
 */
#include "ui/maintenance/mel_badge.h"

#include "ui/maintenance/mx_common.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>

MelBadge::MelBadge(MelLevel level, QWidget* parent) : QWidget(parent), level_(level)
{
    setObjectName(QStringLiteral("mel-badge"));
    setToolTip(label(level));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MelBadge::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    // A label 60 wide gives 60 + 14 + 18 = 92. Painting takes 22 at the left and 6 at the right,
    // which leaves 64 for the text.
    return {QFontMetrics(f).horizontalAdvance(label(level_)) + 14 + 18, 20};
}

void MelBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor fill = MxColours::of(level_);
    p.setBrush(fill);
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    const QColor ink = readableOn(fill);
    paintMaterialIcon(p, QRectF(5, 3, 14, 14), MxColours::icon(level_), ink);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    paintLabel(p, rect().adjusted(22, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, label(level_));
}
