/*
 * Keeps a camera of one offset and one uniform scale. zoomAt and settle work out a new camera and
 * hand it to set, which stores it and emits changed.
 */
#include "ui/widgets/zoom_pan_controller.h"

#include <cmath>

namespace {

bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// One axis of settle: keep a larger content's edges outside the viewport, centre a smaller one.
double settleAxis(double viewport, double scaled, double offset)
{
    if (!std::isfinite(viewport) || !std::isfinite(scaled)) return offset;
    // With a viewport of 100 and scaled content of 300, the offset is held between -200 and 0;
    // scaled content of 60 is put at 20.
    if (viewport < scaled) return std::min(std::max(offset, viewport - scaled), 0.0);
    return (viewport - scaled) / 2;
}

} // namespace

double ZoomPanController::clampScale(double s, double lo, double hi) { return std::min(std::max(s, lo), hi); }

void ZoomPanController::set(const QPointF& offset, double scale)
{
    if (!finite(offset) || !std::isfinite(scale) || scale <= 0) return;
    offset_ = offset;
    scale_ = scale;
    Q_EMIT changed();
}

void ZoomPanController::zoomAt(const QPointF& focal, double factor, double minScale, double maxScale)
{
    const double s = scale_;
    const double next = ZoomPanController::clampScale(factor * s, minScale, maxScale);
    // At a limit the clamp returns the old scale and the camera stays. Otherwise the child point
    // under focal keeps its place: doubling scale 1 at focal 100, offset 0, gives offset -100.
    if (!std::isfinite(next) || next == s) return;
    set(focal - (focal - offset_) * (next / s), next);
}

void ZoomPanController::settle(const QSizeF& viewport, const QSizeF& content)
{
    const QPointF next(settleAxis(viewport.width(), content.width() * scale_, offset_.x()),
                       settleAxis(viewport.height(), content.height() * scale_, offset_.y()));
    const QPointF d = next - offset_;
    if (d.x() * d.x() + d.y() * d.y() > 0.01) set(next, scale_);
}
