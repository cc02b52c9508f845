/*
 * Paints a small mark, a bolt icon and a label inside a thin rounded frame, in a normal or a
 * compact size. The constructor fixes label and size and hands the source text to the tooltip.
 * Measuring and painting share textFont() but repeat the icon and padding numbers, so a change in
 * sizeHint() must be made in paintEvent() too.
 */
#include "ui/widgets/auto_mark.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/rich_tooltip.h"

#include <QPainter>

AutoMark::AutoMark(const QString& label, bool compact, const QString& source, QWidget* parent)
    : QWidget(parent), label_(label), compact_(compact)
{
    setObjectName(QStringLiteral("auto-mark"));
    RichTooltip::attach(this, LinkedLook::sourceText(source));
}

QFont AutoMark::textFont() const
{
    QFont f = sizedFont(font(), compact_ ? 7 : 9, 800);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

QSize AutoMark::sizeHint() const
{
    // In the normal size 5 padding, 11 icon and 1 gap put the text at x = 17; compact gives 3 + 8
    // + 1 = 12.
    const QFontMetrics fm(textFont());
    const int icon = compact_ ? 8 : 11;
    const int padH = compact_ ? 3 : 5, padV = compact_ ? 0 : 1;
    return {padH + icon + 1 + fm.horizontalAdvance(label_) + padH, std::max(icon, fm.height()) + 2 * padV + 2};
}

void AutoMark::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(ScreenColours::now().ink, 0.26), 0.8));
    p.setBrush(Qt::NoBrush);
    // Inset by half the 0.8 pen width, so the widget's edge does not cut the stroke.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 6, 6);
    const int icon = compact_ ? 8 : 11;
    const int padH = compact_ ? 3 : 5;
    paintMaterialIcon(p, QRectF(padH, (height() - icon) / 2.0, icon, icon), QStringLiteral("bolt"), theme.look.warn);
    p.setFont(textFont());
    p.setPen(theme.scheme.onSurface);
    paintLabel(p, QRectF(padH + icon + 1, 0, width() - padH - icon - 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
}
