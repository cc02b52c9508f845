/*
 * Paints a list of display items on a fixed canvas fitted into the widget, and turns mouse clicks
 * into the items' actions. Painting and hit testing share one scale and origin, so a tap lands on
 * what is drawn there. Replacing the list drops a press in progress.
 */
#include "ui/simulator/aw169_canvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

using namespace Aw169Ui;

Aw169Canvas::Aw169Canvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aw169-canvas"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(200, 150);
}

void Aw169Canvas::setItems(SimItems items)
{
    items_ = std::move(items);
    // The index refers to the old list, so a release after the swap must not match it.
    pressed_ = -1;
    update();
}

// The smaller ratio fits both sides: a widget of 2068 by 774 gives min(2, 1) = 1, with margins of
// 517 left and right.
double Aw169Canvas::scale() const { return std::min(width() / canvasWidth, height() / canvasHeight); }

QPointF Aw169Canvas::toWidget(const QPointF& c) const
{
    const double k = scale();
    const QPointF origin((width() - canvasWidth * k) / 2, (height() - canvasHeight * k) / 2);
    return origin + c * k;
}

QPointF Aw169Canvas::toCanvas(const QPointF& w) const
{
    const double k = scale();
    const QPointF origin((width() - canvasWidth * k) / 2, (height() - canvasHeight * k) / 2);
    return (w - origin) / k;
}

void Aw169Canvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const double k = scale();
    p.translate(toWidget(QPointF(0, 0)));
    p.scale(k, k);
    p.setClipRect(QRectF(0, 0, canvasWidth, canvasHeight));
    paintSimItems(p, items_);
}

int Aw169Canvas::itemAt(const QPointF& c) const
{
    // The topmost item under the point that takes taps.
    for (int i = int(items_.size()) - 1; i >= 0; --i)
        if (items_[std::size_t(i)].onTap && items_[std::size_t(i)].rect.contains(c)) return i;
    return -1;
}

void Aw169Canvas::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? itemAt(toCanvas(event->position())) : -1;
}

void Aw169Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const int at = itemAt(toCanvas(event->position()));
    const int pressed = std::exchange(pressed_, -1);
    // A tap needs press and release on the same item.
    if (at < 0 || at != pressed) return;
    // A copy: the action rebuilds the list it came from.
    const std::function<void()> tap = items_[std::size_t(at)].onTap;
    tap();
}
