/*
 * Draws a straight line through the middle of the widget, down or across, and hands it to
 * paintFlow with what pulseOf gives for the borrowed pulse.
 */
#include "ui/data_flow/flow_line.h"

#include "ui/data_flow/data_flow_parts.h"
#include "ui/data_flow/flow_paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

FlowLine::FlowLine(QVariantAnimation* pulse, QColor color, bool vertical, QWidget* parent)
    : QWidget(parent), pulse_(pulse), color_(color), vertical_(vertical)
{
    setObjectName(QStringLiteral("flow-line"));
    // Ticks of the pulse trigger the repaints; a null pulse is accepted and connects nothing.
    if (pulse_) connect(pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void FlowLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QPainterPath path;
    if (vertical_) {
        path.moveTo(width() / 2.0, 0);
        path.lineTo(width() / 2.0, height());
    } else {
        path.moveTo(0, height() / 2.0);
        path.lineTo(width(), height() / 2.0);
    }
    paintFlow(p, path, color_, false, DataFlowUi::pulseOf(pulse_), 2);
}
