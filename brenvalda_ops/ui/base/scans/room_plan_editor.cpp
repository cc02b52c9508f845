/*
 * Turns mouse, touch and wheel input into view changes or plan edits and paints the result. Mouse
 * and single-finger events feed the same pointerDown, pointerMove and pointerUp, which settle on a
 * tap, a long press or a drag; a second finger switches to pinching. Edits go to the controller,
 * whose listener triggers the repaint, while pan and zoom change the scale and origin held here.
 * toScreen and toWorld link the two spaces, and in a QPointF holding a world position y() carries
 * z.
 */
#include "ui/base/scans/room_plan_editor.h"

#include "scan/room_edit_controller.h"
#include "scan/scan_model.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// In screen pixels, so handles are equally easy to grab at any zoom.
constexpr double kPlanEditorHitRadius = 20;
constexpr double kPlanEditorDragSlop = 3;

double planEditorDistance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

// Neither pointer is owned. The controller must outlive the editor, since the destructor calls it,
// and fit() reads the model again, so a model must stay valid until setModel replaces it.
RoomPlanEditor::RoomPlanEditor(RoomEditController* controller, const ScanModel* model, bool editable, QWidget* parent)
    : QWidget(parent), controller_(controller), model_(model), editable_(editable), longPressTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("room-plan-editor"));
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_AcceptTouchEvents);
    backdrop_ = footprint(model_);
    listener_ = controller_->addListener([this] { update(); });
    longPressTimer_->setSingleShot(true);
    longPressTimer_->setInterval(500);
    // Fires 500 ms after a press that neither moved nor ended. longPressed_ makes later moves be
    // ignored and keeps the release from also counting as a tap.
    connect(longPressTimer_, &QTimer::timeout, this, [this] {
        if (!pressed_ || dragging_) return;
        longPressed_ = true;
        longPress(pressAt_);
    });
}

RoomPlanEditor::~RoomPlanEditor() { controller_->removeListener(listener_); }

void RoomPlanEditor::setModel(const ScanModel* model)
{
    if (model == model_) return;
    model_ = model;
    backdrop_ = footprint(model_);
    update();
}

// Flattens the vertices to x, z pairs by dropping y and keeps one in every step. 50,000 vertices
// give step 2 and 25,000 points; the division rounds down, so 39,999 still give step 1 and are all
// kept. A null model gives an empty list.
QList<float> RoomPlanEditor::footprint(const ScanModel* model)
{
    QList<float> points;
    if (!model) return points;
    const qsizetype n = model->positions.size() / 3;
    const qsizetype step = std::max<qsizetype>(1, n / 20000);
    points.reserve(2 * (n / step + 1));
    for (qsizetype i = 0; i < n; i += step) {
        points.append(model->positions[3 * i]);
        points.append(model->positions[3 * i + 2]);
    }
    return points;
}

QPointF RoomPlanEditor::toScreen(double x, double z) const { return {(x - originX_) * scale_, (z - originZ_) * scale_}; }

QPointF RoomPlanEditor::toWorld(QPointF p) const { return {p.x() / scale_ + originX_, p.y() / scale_ + originZ_}; }

double RoomPlanEditor::roundToGrid(double v) { return std::round(v / 0.05) * 0.05; }

// Notes the world point under p, then solves the origin again so that it stays there. At scale 40
// and origin 0, pixel 100 is x = 2.5; doubling to 80 puts originX_ at 2.5 - 100 / 80 = 1.25. The
// clamped scale is used, so at a limit the view stays put.
void RoomPlanEditor::zoomAt(QPointF p, double factor)
{
    const QPointF w = toWorld(p);
    scale_ = std::clamp(scale_ * factor, 4.0, 400.0);
    originX_ = w.x() - p.x() / scale_;
    originZ_ = w.y() - p.y() / scale_;
}

// Frames the model and the room outlines with at least a metre of margin. An 8 by 4 m plan in 600
// by 400 pixels gets scale min(600 / 10, 400 / 6) = 60 and an origin 1 m left of and 1.33 m above
// it.
void RoomPlanEditor::fit()
{
    std::array<double, 6> b = model_ ? model_->bounds() : std::array<double, 6>{0, 0, 0, 0, 0, 0};
    double minX = b[0], minZ = b[2], maxX = b[3], maxZ = b[5];
    for (const ScanRoom& room : controller_->plan()->rooms())
        for (const PlanPoint& p : room.outline) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
    // At least 1 m per axis, so a missing or flat model does not blow up the scale.
    const double w = std::max(maxX - minX, 1.0);
    const double d = std::max(maxZ - minZ, 1.0);
    scale_ = std::min(width() / (w + 2), height() / (d + 2));
    originX_ = minX - (width() / scale_ - w) / 2;
    originZ_ = minZ - (height() / scale_ - d) / 2;
}

// Looks at the corners before the midpoints, so on a short edge with both in reach the corner
// wins. The first hit in outline order is taken, not the nearest. For a midpoint, index names the
// corner its edge starts at.
std::optional<RoomPlanEditor::Handle> RoomPlanEditor::cornerAt(const ScanRoom& room, QPointF p) const
{
    const qsizetype n = room.outline.size();
    for (qsizetype i = 0; i < n; ++i)
        if (planEditorDistance(p, toScreen(room.outline[i].x, room.outline[i].z)) <= kPlanEditorHitRadius)
            return Handle{static_cast<int>(i), false};
    for (qsizetype i = 0; i < n; ++i) {
        const PlanPoint& a = room.outline[i];
        const PlanPoint& b = room.outline[(i + 1) % n];
        if (planEditorDistance(p, toScreen((a.x + b.x) / 2, (a.z + b.z) / 2)) <= kPlanEditorHitRadius)
            return Handle{static_cast<int>(i), true};
    }
    return std::nullopt;
}

void RoomPlanEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!fitted_ && width() > 10 && height() > 10) {
        fitted_ = true;
        fit();
    }
}

void RoomPlanEditor::tap(QPointF p)
{
    const QPointF w = toWorld(p);
    const ScanRoom* room = controller_->plan()->roomAt(w.x(), w.y());
    controller_->select(room ? std::optional<QString>(room->id) : std::nullopt);
}

void RoomPlanEditor::longPress(QPointF p)
{
    if (!editable_) return;
    const ScanRoom* room = controller_->selected();
    if (!room) return;
    const std::optional<Handle> handle = cornerAt(*room, p);
    if (handle && !handle->midpoint) controller_->removeCorner(handle->index);
}

// Picks the mode from the place of the press. Panning is set first, so the early return leaves it
// in force; the other modes call beginChange, which dragEnd pairs with endChange.
void RoomPlanEditor::dragStart(QPointF p)
{
    drag_ = Drag::pan;
    const ScanRoom* room = controller_->selected();
    if (!editable_ || !room) return;
    const QString id = room->id;
    const std::optional<Handle> handle = cornerAt(*room, p);
    if (handle && !handle->midpoint) {
        controller_->beginChange();
        dragIndex_ = handle->index;
        drag_ = Drag::corner;
    } else if (handle) {
        controller_->beginChange();
        controller_->update(controller_->plan()->insertPointAfter(id, handle->index));
        // The new corner follows the edge's first one: pulling the plus of edge 2 drags corner 3.
        dragIndex_ = handle->index + 1;
        drag_ = Drag::corner;
    } else {
        const QPointF w = toWorld(p);
        if (room->contains(w.x(), w.y())) {
            controller_->beginChange();
            drag_ = Drag::room;
        }
    }
}

// A corner goes to the pointer's own position, snapped to the grid; a room or the view moves by
// the step since the last update, unsnapped. Dividing by scale_ gives metres: 20 pixels at scale
// 40 are 0.5 m. If the selection is gone in mid-drag, the view pans instead.
void RoomPlanEditor::dragUpdate(QPointF p, QPointF delta)
{
    const std::optional<QString> id = controller_->selectedId();
    if (drag_ == Drag::corner && id) {
        const QPointF w = toWorld(p);
        controller_->update(controller_->plan()->movePoint(*id, dragIndex_, roundToGrid(w.x()), roundToGrid(w.y())));
    } else if (drag_ == Drag::room && id) {
        controller_->update(controller_->plan()->translate(*id, delta.x() / scale_, delta.y() / scale_));
    } else {
        originX_ -= delta.x() / scale_;
        originZ_ -= delta.y() / scale_;
        update();
    }
}

void RoomPlanEditor::dragEnd()
{
    // Tests the mode, not the selection, so an opened change is closed even if the selection went
    // away.
    if (drag_ == Drag::corner || drag_ == Drag::room) controller_->endChange();
    drag_ = Drag::none;
}

void RoomPlanEditor::pointerDown(QPointF p)
{
    pressed_ = true;
    dragging_ = false;
    longPressed_ = false;
    pressAt_ = lastAt_ = p;
    longPressTimer_->start();
}

// The drag starts from the place of the press, so the handle pressed is the one grabbed. lastAt_
// still equals pressAt_ then, and the first delta therefore includes the slop.
void RoomPlanEditor::pointerMove(QPointF p)
{
    if (!pressed_ || longPressed_) return;
    if (!dragging_) {
        if (planEditorDistance(p, pressAt_) < kPlanEditorDragSlop) return;
        longPressTimer_->stop();
        dragging_ = true;
        dragStart(pressAt_);
    }
    dragUpdate(p, p - lastAt_);
    lastAt_ = p;
}

void RoomPlanEditor::pointerUp(QPointF p)
{
    if (!pressed_) return;
    pressed_ = false;
    longPressTimer_->stop();
    if (dragging_) {
        if (p != lastAt_) dragUpdate(p, p - lastAt_);
        dragging_ = false;
        dragEnd();
    } else if (!longPressed_) {
        tap(p);
    }
}

void RoomPlanEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        longPress(event->position());
        return;
    }
    if (event->button() == Qt::LeftButton) pointerDown(event->position());
}

void RoomPlanEditor::mouseMoveEvent(QMouseEvent* event) { pointerMove(event->position()); }

void RoomPlanEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) pointerUp(event->position());
}

// Accepting the touch keeps Qt from also turning it into mouse events, which would run the gesture
// a second time through the mouse handlers.
bool RoomPlanEditor::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touched(*static_cast<QTouchEvent*>(event));
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void RoomPlanEditor::touched(const QTouchEvent& touch)
{
    // Each finger by its id; one that did not move keeps the place it was last seen at.
    if (touch.type() == QEvent::TouchBegin) fingers_.clear();
    for (const QEventPoint& point : touch.points()) {
        if (point.state() == QEventPoint::Released) fingers_.remove(point.id());
        else if (point.state() != QEventPoint::Stationary || !fingers_.contains(point.id())) fingers_.insert(point.id(), point.position());
    }
    if (touch.type() == QEvent::TouchEnd || touch.type() == QEvent::TouchCancel) fingers_.clear();
    const QList<QPointF> down = fingers_.values();
    const bool over = down.isEmpty();
    if (!over && down.size() >= 2) {
        // Two fingers zoom about the point between them and move the view with it; a drag that
        // began with one finger keeps its mode until the fingers lift.
        const QPointF focal = (down[0] + down[1]) / 2;
        const double spread = planEditorDistance(down[0], down[1]);
        longPressTimer_->stop();
        // The first two-finger event records spread and midpoint, as there is nothing to compare
        // with yet.
        if (!pinching_) {
            pinching_ = true;
            if (!dragging_) drag_ = Drag::pan;
            dragging_ = true;
        } else {
            // Spread 110 after 100 zooms by 1.1. A previous spread of a pixel or less is skipped,
            // since dividing by it could give a huge factor.
            if (pinchSpread_ > 1) zoomAt(focal, spread / pinchSpread_);
            originX_ -= (focal.x() - pinchFocal_.x()) / scale_;
            originZ_ -= (focal.y() - pinchFocal_.y()) / scale_;
            update();
        }
        pinchSpread_ = spread;
        pinchFocal_ = focal;
        return;
    }
    if (pinching_) {
        // Once two fingers were down the gesture is no tap; it ends when the last one lifts.
        if (!over) return;
        pinching_ = false;
        pressed_ = false;
        dragging_ = false;
        dragEnd();
        return;
    }
    if (over) {
        // The lifted finger has left the map, so its last place comes from the event.
        if (!touch.points().isEmpty()) pointerUp(touch.points().first().position());
        return;
    }
    if (touch.type() == QEvent::TouchBegin) pointerDown(down.first());
    else pointerMove(down.first());
}

void RoomPlanEditor::wheelEvent(QWheelEvent* event)
{
    // A notch of 120 gives exp(-0.3), about 0.74; the opposite notch gives 1.35 and undoes it.
    zoomAt(event->position(), std::exp(-event->angleDelta().y() / 400.0));
    update();
    event->accept();
}

void RoomPlanEditor::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = displayThemeOf(this).scheme;
    const QColor roomColour = c.primary;
    const QColor selectColour = c.tertiary.isValid() ? c.tertiary : c.secondary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), c.surfaceContainerHighest.isValid() ? c.surfaceContainerHighest : c.surface);

    if (!backdrop_.isEmpty()) {
        QColor dot = c.outline;
        dot.setAlphaF(0.35f);
        p.setPen(QPen(dot, 1.5));
        QList<QPointF> points;
        points.reserve(backdrop_.size() / 2);
        for (qsizetype i = 0; i + 1 < backdrop_.size(); i += 2) points.append(toScreen(backdrop_[i], backdrop_[i + 1]));
        p.drawPoints(points.constData(), static_cast<int>(points.size()));
    }

    if (scale_ > 18) {
        QColor grid = c.outlineVariant;
        grid.setAlphaF(0.35f);
        p.setPen(QPen(grid, 0.5));
        const QPointF zero = toScreen(0, 0);
        // Finds the first metre line inside the widget. fmod keeps the sign, so a second one folds
        // negatives in: zero at -70 with scale 40 gives -30, then 10, and lines at 10, 50, 90.
        for (double x = std::fmod(std::fmod(zero.x(), scale_) + scale_, scale_); x < width(); x += scale_)
            p.drawLine(QPointF(x, 0), QPointF(x, height()));
        for (double y = std::fmod(std::fmod(zero.y(), scale_) + scale_, scale_); y < height(); y += scale_)
            p.drawLine(QPointF(0, y), QPointF(width(), y));
    }

    const std::optional<QString>& selectedId = controller_->selectedId();
    QFont labelFont = font();
    labelFont.setPixelSize(13);
    labelFont.setWeight(QFont::DemiBold);
    for (const ScanRoom& room : controller_->plan()->rooms()) {
        const bool selected = selectedId && *selectedId == room.id;
        const QColor colour = selected ? selectColour : roomColour;
        QPolygonF polygon;
        for (const PlanPoint& pt : room.outline) polygon << toScreen(pt.x, pt.z);
        QColor fill = colour;
        fill.setAlphaF(selected ? 0.35f : 0.2f);
        p.setBrush(fill);
        p.setPen(QPen(colour, selected ? 3 : 1.5));
        p.drawPolygon(polygon);

        const PlanPoint centre = room.centroid();
        const QPointF at = toScreen(centre.x, centre.z);
        p.setFont(labelFont);
        p.setPen(c.onSurface);
        const QString label = room.name + u'\n' + QString::number(std::round(room.area()), 'f', 0) + QStringLiteral(" m²");
        paintLabel(p, QRectF(at.x() - 90, at.y() - 30, 180, 60), Qt::AlignCenter | Qt::TextWordWrap, label);

        if (selected && editable_) {
            const qsizetype n = room.outline.size();
            QColor plus = selectColour;
            plus.setAlphaF(0.5f);
            for (qsizetype i = 0; i < n; ++i) {
                const PlanPoint& a = room.outline[i];
                const PlanPoint& b = room.outline[(i + 1) % n];
                const QPointF mid = toScreen((a.x + b.x) / 2, (a.z + b.z) / 2);
                p.setPen(Qt::NoPen);
                p.setBrush(plus);
                p.drawEllipse(mid, 6, 6);
                p.setPen(QPen(ScreenColours::now().onFill, 1.5));
                p.drawLine(mid + QPointF(-3, 0), mid + QPointF(3, 0));
                p.drawLine(mid + QPointF(0, -3), mid + QPointF(0, 3));
            }
            // Painted after the pluses, so corners cover them where they overlap, matching the
            // order cornerAt searches in.
            for (const PlanPoint& pt : room.outline) {
                p.setBrush(ScreenColours::now().paper);
                p.setPen(QPen(selectColour, 2.5));
                p.drawEllipse(toScreen(pt.x, pt.z), 8, 8);
            }
        }
    }
}
