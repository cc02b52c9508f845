/*
 * Paints the latest frame of a renderer, scaled to cover the view and clipped to round corners.
 * Each frameChanged asks for a repaint, and paintEvent then fetches the frame; without a renderer
 * or a frame the stage colour stays.
 */
#include "ui/comms/call_video_view.h"

#include "ui/theme/screen_colours.h"

#include <QPainter>
#include <QPainterPath>

CallVideoView::CallVideoView(CallRenderer* renderer, bool mirrored, QWidget* parent)
    : QWidget(parent), renderer_(renderer), mirrored_(mirrored)
{
    if (renderer) connect(renderer, &CallRenderer::frameChanged, this, qOverload<>(&QWidget::update));
}

void CallVideoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(rect(), ScreenColours::now().callStage);
    if (!renderer_ || renderer_->frame().isNull()) return;
    QImage frame = renderer_->frame();
    if (mirrored_) frame = frame.mirrored(true, false);
    // Cropped to fill the view.
    const QSize scaled = frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // A frame of 640 by 480 in a view of 120 by 160 becomes 213 by 160 and starts at x = -46, so
    // both sides are cut.
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    painter.drawImage(target, frame);
}
