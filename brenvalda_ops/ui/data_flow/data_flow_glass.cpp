/*
 * Paints a rounded, theme-filled panel whose outline takes the given border colour when that is
 * valid.
 */
#include "ui/data_flow/data_flow_glass.h"

#include "ui/theme/display_theme.h"

#include <QPainter>

DataFlowGlass::DataFlowGlass(QColor border, QWidget* parent) : QFrame(parent), border_(border)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void DataFlowGlass::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_.isValid() ? border_ : theme.scheme.outlineVariant, 1));
    p.setBrush(theme.scheme.surfaceContainerHigh);
    // Insetting by half the 1-wide pen keeps the whole stroke inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}
