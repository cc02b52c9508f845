#pragma once

// A view that shows one child under a movable, zoomable camera: the child is drawn scaled by a
// uniform factor and shifted by an offset (a child point p lands at p × scale + offset), and
// the user changes both with the wheel, a touchpad, the middle button, a drag or a pinch. The
// camera lives in a controller the owning screen reads, sets and resets. The child is laid
// out, painted and hit-tested through the transform, so it stays fully interactive.

#include "ui/widgets/zoom_pan_controller.h"

#include <QGraphicsView>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTransform>

#include <functional>
#include <optional>

class QGraphicsProxyWidget;
class QNativeGestureEvent;

// A touchpad pan-zoom step: the pan the gesture made so far, the position of the pointer and
// the scale so far.
struct TouchpadPanZoom {
    QPointF pan;
    QPointF position;
    double scale = 1.0;
};

// The pan of a touchpad pan-zoom step apart from its zoom around the pointer. The platform
// reports the pan on its own here (the zoom's shift is not folded into it), so the slide is
// the pan itself.
QPointF touchpadSlide(const TouchpadPanZoom& step);

struct ZoomPanOptions {
    double minScale = 1.0;
    double maxScale = 6.0;
    // Without fitWidth: the view takes the child's size within its space (the child laid out
    // within that space); with neither flag the view fills its space and the child takes its
    // own size without limit.
    bool sizeToChild = false;
    std::function<void()> onDoubleTap = {};
    // Pull the content back into view after each gesture step and change of size.
    bool keepInView = false;
    // The view fills its space and the child takes exactly its width, with free height.
    bool fitWidth = false;
    // The wheel zooms only while Ctrl is held; without Ctrl it pans.
    bool ctrlToZoom = false;
};

class ZoomPanView : public QGraphicsView {
    Q_OBJECT
public:
    // The controller belongs to the caller and must outlive the view; the view takes the child.
    ZoomPanView(ZoomPanController* controller, QWidget* child, ZoomPanOptions options, QWidget* parent = nullptr);
    ~ZoomPanView() override;

    ZoomPanController* controller() const { return controller_; }
    QWidget* child() const { return child_; }
    const ZoomPanOptions& options() const { return options_; }
    // The sizes last measured: the view's own and the child's, unscaled.
    QSizeF viewportSize() const { return viewportSize_; }
    QSizeF contentSize() const { return contentSize_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutChild();
    void measured(const QSizeF& viewport, const QSizeF& content);
    void settleNow();
    void applyMatrix();
    bool wheel(class QWheelEvent* event);
    bool nativeGesture(QNativeGestureEvent* event);
    bool pinch(class QGestureEvent* event);
    void press(class QMouseEvent* event);
    bool move(class QMouseEvent* event);
    bool release(class QMouseEvent* event);
    void cancelChildPress();

    ZoomPanController* controller_;
    QPointer<QWidget> child_;
    ZoomPanOptions options_;
    QGraphicsProxyWidget* proxy_ = nullptr;
    bool settleQueued_ = false;

    QTransform scaleStart_;
    QPointF scaleStartFocal_;
    QSizeF viewportSize_{0, 0};
    QSizeF contentSize_{0, 0};
    std::optional<qint64> lastTapTime_;
    std::optional<QPointF> lastTapPosition_;
    std::optional<QPointF> pressPosition_;
    QTransform touchpadStart_;
    TouchpadPanZoom touchpad_;

    // The primary-button drag: where it went down and whether it has become a pan.
    std::optional<QPointF> dragDown_;
    bool dragging_ = false;
    QPointF lastMove_;
};
