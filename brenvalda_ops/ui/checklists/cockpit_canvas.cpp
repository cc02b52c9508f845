/*
 * Shows the picture under a pan and zoom transform and turns left drags into new boxes or into
 * panning. Positions pass through three spaces: fractions of the picture, picture_ pixels, and
 * widget pixels after transform_. resizeEvent() sets up the last two, so mapping and painting
 * depend on it having run.
 */
#include "ui/checklists/cockpit_canvas.h"

#include "ui/checklists/cockpit_parts.h"
#include "ui/theme/display_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

CockpitCanvas::CockpitCanvas(const CockpitMap* map, QList<CockpitArea> boxes, bool editable,
                             std::function<void(const CockpitArea&)> onNewBox, QWidget* parent)
    : QWidget(parent), map_(map), image_(cockpitPicture(*map)), boxes_(std::move(boxes)), editable_(editable),
      onNewBox_(std::move(onNewBox))
{
    setObjectName(QStringLiteral("cockpit-canvas"));
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CockpitCanvas::setBoxes(QList<CockpitArea> boxes)
{
    // The view is not fitted again, so the user's zoom survives an added box.
    boxes_ = std::move(boxes);
    update();
}

QPointF CockpitCanvas::toWidget(QPointF fraction) const
{
    return transform_.map(QPointF(fraction.x() * picture_.width(), fraction.y() * picture_.height()));
}

QPointF CockpitCanvas::fractionAt(QPointF widgetPoint) const
{
    // Clamping ends a drag outside the picture at its border: 440 on a width of 400 gives 1.0, not
    // 1.1.
    const QPointF p = transform_.inverted().map(widgetPoint);
    return {std::clamp(p.x() / picture_.width(), 0.0, 1.0), std::clamp(p.y() / picture_.height(), 0.0, 1.0)};
}

void CockpitCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    picture_ = CockpitGeometry::pictureSize(width(), height());
    // A zoom of the user's stays until the viewport changes size.
    if (fittedFor_ != size()) {
        fittedFor_ = size();
        transform_ = CockpitGeometry::fit(size(), picture_, boxes_);
    }
}

void CockpitCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Set before the transform, so the clip is in widget coordinates.
    p.setClipRect(rect());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(transform_);
    p.drawImage(QRectF(QPointF(0, 0), picture_), image_);
    std::optional<CockpitArea> pending;
    // Works for a drag in any direction: from (0.6, 0.5) to (0.2, 0.3) gives x 0.2, y 0.3, width
    // 0.4, height 0.2.
    if (start_ && current_)
        pending = CockpitArea{std::min(start_->x(), current_->x()), std::min(start_->y(), current_->y()),
                              std::abs(current_->x() - start_->x()), std::abs(current_->y() - start_->y()), {}};
    CockpitParts::paintBoxes(p, picture_.width(), picture_.height(), boxes_, pending, displayThemeOf(this).look.warn);
}

void CockpitCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (editable_) start_ = current_ = fractionAt(event->position());
    else panFrom_ = event->position();
}

void CockpitCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Tests the running drag, not editable_, so a drag keeps its mode until release.
    if (start_) {
        current_ = fractionAt(event->position());
        update();
    } else if (panFrom_) {
        const QPointF d = event->position() - *panFrom_;
        panFrom_ = event->position();
        // Multiplied on the right, the shift applies after the zoom, so the picture follows the
        // mouse pixel for pixel at any scale.
        transform_ = transform_ * QTransform::fromTranslate(d.x(), d.y());
        update();
    }
}

void CockpitCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    panFrom_.reset();
    if (!start_) return;
    const QPointF start = *start_;
    const QPointF end = fractionAt(event->position());
    // The drag is cleared before the callback, which may come back through setBoxes().
    start_.reset();
    current_.reset();
    update();
    if (const auto box = CockpitGeometry::boxFromDrag(start, end); box && onNewBox_) onNewBox_(*box);
}

void CockpitCanvas::wheelEvent(QWheelEvent* event)
{
    const double factor = std::pow(1.0015, event->angleDelta().y());
    const double scale = std::clamp(transform_.m11() * factor, 0.5, 12.0);
    // Worked out again after the clamp: a scale of 11 that would pass 12 grows only by 12/11, and
    // at the limit by 1.
    const double applied = scale / transform_.m11();
    const QPointF at = event->position();
    // Scales about the cursor: with the cursor at 100 and a factor of 2, 130 moves to 160 while
    // 100 stays.
    transform_ = transform_ * QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(applied, applied) *
                 QTransform::fromTranslate(at.x(), at.y());
    update();
}
