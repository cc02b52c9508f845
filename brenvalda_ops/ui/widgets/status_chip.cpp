/*
 * Draws a small pill whose size follows its content. The size hint and the painting rely on the
 * same paddings and the same label font, so a change to one has to be made in the other. New
 * content goes through setLook(), which asks for a new layout as well as a repaint.
 */
#include "ui/widgets/status_chip.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>

namespace {
constexpr int kPadX = 8, kPadY = 3, kIcon = 14, kGap = 4;
}

StatusChip::StatusChip(const QColor& colour, const QString& label, const QString& icon, QWidget* parent)
    : QWidget(parent), colour_(colour), label_(label), icon_(icon)
{
    setObjectName(QStringLiteral("status-chip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont StatusChip::labelFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize StatusChip::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    const int iconPart = icon_.isEmpty() ? 0 : kIcon + kGap;
    // A label 40 wide and 15 high gives 56 by 21 without an icon and 74 by 21 with one. The larger
    // of text and icon sets the height, so neither is cut.
    return {2 * kPadX + iconPart + fm.horizontalAdvance(label_), 2 * kPadY + qMax(fm.height(), icon_.isEmpty() ? 0 : kIcon)};
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour_;
    fill.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A radius of half the height makes the ends full half circles.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // A status colour made for the dark looks takes a deeper shade on the day's white.
    const QColor ink = legibleText(colour_, displayThemeOf(this));
    int x = kPadX;
    if (!icon_.isEmpty()) {
        paintMaterialIcon(p, QRectF(x, (height() - kIcon) / 2.0, kIcon, kIcon), icon_, ink);
        x += kIcon + kGap;
    }
    p.setFont(labelFont());
    p.setPen(ink);
    // The extra 1 gives the label a pixel more than its measured width. In the 74 wide example x
    // is 26, which leaves 74 - 26 - 8 + 1 = 41 for a text of 40.
    paintLabel(p, QRect(x, 0, width() - x - kPadX + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

void StatusChip::setLook(const QColor& colour, const QString& label, const QString& icon)
{
    colour_ = colour;
    label_ = label;
    icon_ = icon;
    // The size policy is fixed, so the layout must ask for the size hint again or a longer label
    // would be cut.
    updateGeometry();
    update();
}
