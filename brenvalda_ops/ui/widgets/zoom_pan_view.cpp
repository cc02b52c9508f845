/*
 * Shows a child widget through a graphics scene and turns wheel, touchpad, pinch and mouse input
 * into camera changes. viewportEvent sorts the input to a handler, which works out the new camera
 * and gives it to the controller; the controller's changed signal then runs applyMatrix, which
 * puts the matrix on the child's proxy. Resizes and the child's layout requests go through
 * layoutChild and measured, which queues a settle when keepInView is set. Drag and pinch share
 * scaleStart_ and scaleStartFocal_, so a starting pinch ends the drag.
 */
#include "ui/widgets/zoom_pan_view.h"

#include <QEvent>
#include <QGestureEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QInputDevice>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWheelEvent>

#include <cmath>

namespace {

// An angle delta of this size scales by e, so one notch of 120 gives exp(120 / 1050), about 1.12.
constexpr double kWheelUnitsPerE = 1050.0;
constexpr double kTapSlop = 18.0;
constexpr qint64 kDoubleTapMillis = 300;
constexpr double kDoubleTapDistance = 100.0;
// A drag starts a pan after this much movement: precise pointers move a little, fingers more.
constexpr double kMousePanSlop = 2.0;
constexpr double kTouchPanSlop = 18.0;

QPointF offsetOf(const QTransform& m) { return {m.dx(), m.dy()}; }

double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

bool fromTouchpad(const QWheelEvent* e)
{
    const QInputDevice* device = e->device();
    return device && device->type() == QInputDevice::DeviceType::TouchPad;
}

} // namespace

QPointF touchpadSlide(const TouchpadPanZoom& step) { return step.pan; }

ZoomPanView::ZoomPanView(ZoomPanController* controller, QWidget* child, ZoomPanOptions options, QWidget* parent)
    : QGraphicsView(parent), controller_(controller), child_(child), options_(std::move(options))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The camera sits on the proxy and the view's own transform stays the identity, so the view
    // must not shift the scene by itself on a resize.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    viewport()->grabGesture(Qt::PinchGesture);

    auto* scene = new QGraphicsScene(this);
    setScene(scene);
    if (child) {
        // QGraphicsScene::addWidget takes only a widget without a parent.
        child->setParent(nullptr);
        // Embedded, the child is a window of its own: it would fill itself with the window
        // colour unless it fills its background on purpose.
        if (!child->autoFillBackground()) child->setAttribute(Qt::WA_NoSystemBackground);
        proxy_ = scene->addWidget(child);
        child->installEventFilter(this);
        setSizePolicy(options_.sizeToChild && !options_.fitWidth ? child->sizePolicy()
                                                                  : QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    connect(controller_, &ZoomPanController::changed, this, &ZoomPanView::applyMatrix);
    // The controller may already hold a camera set before this view was connected.
    applyMatrix();
}

ZoomPanView::~ZoomPanView()
{
    // The QPointer is null if the child was deleted first.
    if (child_) child_->removeEventFilter(this);
}

QSize ZoomPanView::sizeHint() const { return child_ ? child_->sizeHint() : QSize(0, 0); }

QSize ZoomPanView::minimumSizeHint() const
{
    // In the other modes the minimum is zero, so a layout may make the view smaller than its
    // child.
    if (child_ && options_.sizeToChild && !options_.fitWidth) return child_->minimumSizeHint();
    return {0, 0};
}

void ZoomPanView::applyMatrix()
{
    if (proxy_) proxy_->setTransform(controller_->matrix());
}

void ZoomPanView::layoutChild()
{
    const QSizeF view = viewport()->size();
    // With the scene rectangle equal to the viewport and aligned top left, scene and view
    // coordinates coincide, and the controller's offset can be used as view pixels.
    scene()->setSceneRect(QRectF(QPointF(0, 0), view));
    QSizeF size = view;
    if (child_) {
        QSize hint = child_->sizeHint().expandedTo(child_->minimumSizeHint());
        // A widget without a layout may report -1 for its hints; that becomes 0 here.
        if (!hint.isValid()) hint = hint.expandedTo(QSize(0, 0));
        if (options_.fitWidth) {
            const int w = qRound(view.width());
            size = QSizeF(w, child_->hasHeightForWidth() ? child_->heightForWidth(w) : hint.height());
        } else if (options_.sizeToChild) {
            // The view is laid out like its child, so the child takes the view's size.
            size = view;
        } else {
            size = hint;
        }
        proxy_->resize(size);
        // The proxy holds the size within the child's minimum and maximum, so the size it really
        // took is read back for settling.
        size = proxy_->size();
    }
    measured(view, size);
}

void ZoomPanView::measured(const QSizeF& viewport, const QSizeF& content)
{
    if (viewport == viewportSize_ && content == contentSize_) return;
    viewportSize_ = viewport;
    contentSize_ = content;
    // Several size changes before the event loop runs again share one queued settle, which uses
    // the latest sizes because they are stored above.
    if (!options_.keepInView || settleQueued_) return;
    settleQueued_ = true;
    // After the layout pass, and not at all once the view is gone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            settleQueued_ = false;
            settleNow();
        },
        Qt::QueuedConnection);
}

void ZoomPanView::settleNow()
{
    if (!options_.keepInView || viewportSize_.isEmpty()) return;
    controller_->settle(viewportSize_, contentSize_);
}

bool ZoomPanView::eventFilter(QObject* watched, QEvent* event)
{
    // The child gets this event when its layout or size hints change. It is only observed here and
    // still reaches the child.
    if (watched == child_ && event->type() == QEvent::LayoutRequest) layoutChild();
    return QGraphicsView::eventFilter(watched, event);
}

bool ZoomPanView::event(QEvent* event)
{
    // A wheel event the viewport left alone goes on to the enclosing views.
    if (event->type() == QEvent::Wheel) {
        event->ignore();
        return false;
    }
    return QGraphicsView::event(event);
}

bool ZoomPanView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize: {
        const bool r = QGraphicsView::viewportEvent(event);
        layoutChild();
        return r;
    }
    case QEvent::Wheel: {
        auto* wheelEvent = static_cast<QWheelEvent*>(event);
        // A child that scrolls itself (a list inside) handles its own wheel first.
        QGraphicsView::viewportEvent(event);
        if (event->isAccepted()) return true;
        return wheel(wheelEvent);
    }
    case QEvent::NativeGesture:
        if (nativeGesture(static_cast<QNativeGestureEvent*>(event))) return true;
        break;
    case QEvent::Gesture:
        if (pinch(static_cast<QGestureEvent*>(event))) return true;
        break;
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click; it must set pressPosition_ too,
    // or release would not count the second tap.
    case QEvent::MouseButtonDblClick:
        press(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        if (move(static_cast<QMouseEvent*>(event))) return true;
        break;
    case QEvent::MouseButtonRelease:
        if (release(static_cast<QMouseEvent*>(event))) return true;
        break;
    default:
        break;
    }
    return QGraphicsView::viewportEvent(event);
}

bool ZoomPanView::wheel(QWheelEvent* e)
{
    // Scroll delta with "down" positive; wheels report 120 units a notch, touchpads pixels.
    const bool touchpad = fromTouchpad(e);
    const QPointF raw = touchpad && !e->pixelDelta().isNull() ? QPointF(e->pixelDelta()) : QPointF(e->angleDelta());
    const QPointF delta = -raw;
    if (delta.isNull()) {
        e->ignore();
        return true;
    }
    e->accept();
    if (touchpad) {
        controller_->panBy(-delta);
    } else if (!options_.ctrlToZoom || e->modifiers().testFlag(Qt::ControlModifier)) {
        controller_->zoomAt(e->position(), std::exp(-delta.y() / kWheelUnitsPerE), options_.minScale, options_.maxScale);
    } else {
        QPointF d = delta;
        // Shift turns a purely vertical wheel sideways: a notch of +120 moves the content 120
        // pixels to the right. An event with a horizontal part keeps its direction.
        if (e->modifiers().testFlag(Qt::ShiftModifier) && d.x() == 0) d = QPointF(d.y(), 0);
        controller_->panBy(-d);
    }
    settleNow();
    return true;
}

bool ZoomPanView::nativeGesture(QNativeGestureEvent* e)
{
    switch (e->gestureType()) {
    case Qt::BeginNativeGesture:
        // Each step is computed from the camera at the start and the totals since then, not from
        // the last result. A zoom pushed to 8 with a maximum of 6 is held at 6, and shows 5 once
        // the total is back at 5.
        touchpadStart_ = controller_->matrix();
        touchpad_ = {QPointF(), e->position(), 1.0};
        return true;
    case Qt::ZoomNativeGesture:
        // The value is a relative change, so steps multiply: two of 0.1 give 1.21.
        touchpad_.scale *= 1.0 + e->value();
        break;
    case Qt::PanNativeGesture:
        touchpad_.pan += e->delta();
        break;
    case Qt::EndNativeGesture:
        return true;
    default:
        return false;
    }
    touchpad_.position = e->position();
    const double s0 = touchpadStart_.m11();
    const QPointF o0 = offsetOf(touchpadStart_);
    const double s = ZoomPanController::clampScale(touchpad_.scale * s0, options_.minScale, options_.maxScale);
    const QPointF p = touchpad_.position;
    // The child point that lay under the pointer at the start camera. With start scale 1, offset
    // 0, pointer at 100 and new scale 2, the offset becomes -100, plus the pan. The division holds
    // because the controller refuses scales of 0 or less.
    const QPointF anchor = (p - o0) / s0;
    controller_->set(p + touchpadSlide(touchpad_) - anchor * s, s);
    settleNow();
    return true;
}

bool ZoomPanView::pinch(QGestureEvent* e)
{
    auto* gesture = static_cast<QPinchGesture*>(e->gesture(Qt::PinchGesture));
    if (!gesture) return false;
    const QPointF focal = viewport()->mapFromGlobal(gesture->centerPoint().toPoint());
    if (gesture->state() == Qt::GestureStarted) {
        scaleStart_ = controller_->matrix();
        scaleStartFocal_ = focal;
        // The first finger may have begun a drag through synthesized mouse events; left armed, it
        // would overwrite the start values saved here.
        dragDown_.reset();
        dragging_ = false;
    } else if (gesture->state() == Qt::GestureUpdated) {
        const double s0 = scaleStart_.m11();
        const double s = ZoomPanController::clampScale(gesture->totalScaleFactor() * s0, options_.minScale, options_.maxScale);
        // The child point under the starting focal point is kept under the current one, so moving
        // both fingers pans while their spread zooms.
        const QPointF anchor = (scaleStartFocal_ - offsetOf(scaleStart_)) / s0;
        controller_->set(focal - anchor * s, s);
        settleNow();
    }
    e->accept(gesture);
    return true;
}

void ZoomPanView::press(QMouseEvent* e)
{
    const QPointF at = e->position();
    pressPosition_ = at;
    lastMove_ = at;
    // Any button can begin a tap, but only the left one arms a drag.
    if (e->button() == Qt::LeftButton) {
        dragDown_ = at;
        dragging_ = false;
    }
}

bool ZoomPanView::move(QMouseEvent* e)
{
    const QPointF at = e->position();
    if (e->buttons().testFlag(Qt::MiddleButton)) {
        // This pan goes step by step from the previous position, so lastMove_ may be updated only
        // afterwards.
        controller_->panBy(at - lastMove_);
        settleNow();
    }
    lastMove_ = at;
    // Once the pointer has gone too far the press is no tap, even if it comes back.
    if (pressPosition_ && distance(at, *pressPosition_) > kTapSlop) pressPosition_.reset();

    if (!dragDown_ || !e->buttons().testFlag(Qt::LeftButton)) return false;
    if (!dragging_) {
        const double slop = e->source() == Qt::MouseEventNotSynthesized ? kMousePanSlop : kTouchPanSlop;
        if (distance(at, *dragDown_) <= slop) return false;
        dragging_ = true;
        scaleStart_ = controller_->matrix();
        // The pan starts from here and not from the press, so the content does not jump by the
        // slop distance.
        scaleStartFocal_ = at;
        cancelChildPress();
    }
    // A one-pointer drag is a scale gesture of factor 1.
    const double s0 = scaleStart_.m11();
    // The controller's set checks no limits, so a scale set from outside the range is brought into
    // it by the drag.
    const double s = ZoomPanController::clampScale(s0, options_.minScale, options_.maxScale);
    const QPointF anchor = (scaleStartFocal_ - offsetOf(scaleStart_)) / s0;
    controller_->set(at - anchor * s, s);
    settleNow();
    return true;
}

bool ZoomPanView::release(QMouseEvent* e)
{
    if (pressPosition_ && e->buttons() == Qt::NoButton) {
        const QPointF at = e->position();
        pressPosition_.reset();
        const qint64 time = static_cast<qint64>(e->timestamp());
        // Time and position are set and cleared together, so testing the time covers both.
        // Releases at 1000 and 1250 ms close together make a double tap; at 1400 the second one
        // starts a new pair.
        if (lastTapTime_ && time - *lastTapTime_ < kDoubleTapMillis && distance(at, *lastTapPosition_) < kDoubleTapDistance) {
            // Cleared so that a third quick tap begins a new pair instead of completing another.
            lastTapTime_.reset();
            lastTapPosition_.reset();
            if (options_.onDoubleTap) options_.onDoubleTap();
        } else {
            lastTapTime_ = time;
            lastTapPosition_ = at;
        }
    }
    if (e->button() != Qt::LeftButton) return false;
    const bool wasDragging = dragging_;
    dragDown_.reset();
    dragging_ = false;
    // After a pan the release is kept from the child, which already got one from cancelChildPress.
    return wasDragging;
}

void ZoomPanView::cancelChildPress()
{
    // The child saw the press; a release far outside it lets the press end without a click.
    const QPointF away(-1e6, -1e6);
    QMouseEvent release(QEvent::MouseButtonRelease, away, viewport()->mapToGlobal(away), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Calling the base handler directly bypasses viewportEvent, so release does not see this event
    // and the drag that has just begun stays active.
    QGraphicsView::mouseReleaseEvent(&release);
}
