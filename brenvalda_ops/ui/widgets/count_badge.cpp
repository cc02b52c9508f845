/*
 * Draws short text on a pill whose width follows the text and whose ends are half circles.
 */
#include "ui/widgets/count_badge.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>

CountBadge::CountBadge(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("count-badge"));
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setAlignment(Qt::AlignCenter);
}

// 99 stays "99"; 100 becomes "99+".
QString CountBadge::countText(int count) { return count > 99 ? QStringLiteral("99+") : QString::number(count); }

QSize CountBadge::sizeHint() const
{
    const int h = 16;
    // Never narrower than high: text 6 wide would give 14 and is raised to 16, a circle, while
    // text 20 wide gives 28.
    return {qMax(h, fontMetrics().horizontalAdvance(text()) + 8), h};
}

void CountBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ScreenColours::now().badge);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setPen(ScreenColours::now().onFill);
    p.setFont(font());
    paintLabel(p, rect(), Qt::AlignCenter, text());
}
