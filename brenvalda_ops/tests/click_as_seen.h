#pragma once

// A click where the person sees a control. A control drawn inside a graphics view (a zoomed
// and panned canvas) is clicked on the view, through its transform, as the pointer would: a
// click sent straight to the embedded control would pass even where the view never lets one
// through.

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>
#include <QWidget>

#include <optional>

namespace UiTest {

// The view's viewport and the point on it where the control's point is shown; the control
// itself when it is not inside a graphics view.
inline std::pair<QWidget*, QPoint> whereSeen(QWidget* widget, QPoint at)
{
    QWidget* top = widget->window();
    QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty()) return {widget, at};
    const QPointF onScene = proxy->mapToScene(QPointF(widget->mapTo(top, at)));
    QGraphicsView* view = proxy->scene()->views().first();
    return {view->viewport(), view->mapFromScene(onScene)};
}

// Clicks the control at the point (its centre when none is given) where it is seen.
inline void clickAsSeen(QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    const auto [target, point] = whereSeen(widget, at.value_or(widget->rect().center()));
    QTest::mouseClick(target, Qt::LeftButton, {}, point);
}

} // namespace UiTest
