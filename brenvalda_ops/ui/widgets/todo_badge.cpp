/*
 * Draws a pill with a soft glow around a short text. Measuring and painting share textFont(), so
 * the size hint fits what is drawn, and mouse events pass through to the widget below.
 */
#include "ui/widgets/todo_badge.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/todo_tile.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

TodoBadge::TodoBadge(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    setObjectName(QStringLiteral("todo-badge"));
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(withOpacity(TodoTile::openOrange(), 0.45));
    glow->setBlurRadius(6);
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont TodoBadge::textFont() const { return sizedFont(font(), 10, 800); }

QSize TodoBadge::sizeHint() const
{
    const QFontMetricsF fm(textFont());
    // Leaves 7 pixels on either side of the text; the height is 11 for the line plus 4, so 15.
    return {static_cast<int>(std::ceil(fm.horizontalAdvance(text_))) + 14, static_cast<int>(std::ceil(10 * 1.1)) + 4};
}

void TodoBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(TodoTile::openOrange());
    // At a height of 15 the radius is 7.5, which makes both ends half circles.
    const double r = std::min(20.0, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.setFont(textFont());
    p.setPen(ScreenColours::now().ink);
    paintLabel(p, rect(), Qt::AlignCenter, text_);
}
