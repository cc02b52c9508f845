/*
 * Paints a small rounded "AUTO" badge whose size follows its text. The size hint and the painting
 * share one font, so the box fits the label in both the compact and the normal form.
 */
#include "ui/shell/auto_mark.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"

#include <QFontMetrics>
#include <QPainter>

namespace Shell {

AutoMark::AutoMark(bool compact, QWidget* parent) : QWidget(parent), compact_(compact)
{
    setObjectName(QStringLiteral("auto-tab"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont AutoMark::markFont() const
{
    QFont f = font();
    f.setPixelSize(compact_ ? 7 : 9);
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

// With a text 30 pixels wide the normal badge is 30 + 2 * 5 + 2 = 42 wide; the fixed size policy
// makes this the real size.
QSize AutoMark::sizeHint() const
{
    const QFontMetrics fm(markFont());
    const int padX = compact_ ? 3 : 5;
    const int padY = compact_ ? 0 : 1;
    return {fm.horizontalAdvance(QStringLiteral("AUTO")) + 2 * padX + 2, fm.height() + 2 * padY};
}

void AutoMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = displayThemeOf(this).scheme.primary;
    QColor fill = primary;
    fill.setAlphaF(0.16f);
    QColor border = primary;
    border.setAlphaF(0.7f);
    p.setPen(QPen(border, 0.8));
    p.setBrush(fill);
    // The inset is half the pen's 0.8 width, so the outline is not clipped at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 6, 6);
    p.setPen(primary);
    p.setFont(markFont());
    paintLabel(p, rect(), Qt::AlignCenter, QStringLiteral("AUTO"));
}

} // namespace Shell
