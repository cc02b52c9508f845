/*
 * Paints a checkable button as a switch; clicks, keys and the checked state come from
 * QAbstractButton.
 */
#include "ui/widgets/toggle_switch.h"

#include "ui/theme/display_theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    // At 52 by 32 the track is 50 by 30 and r is 15, so the thumb centres at x 36 when on and 16
    // when off.
    const double r = track.height() / 2;
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(s.primary);
        p.drawRoundedRect(track, r, r);
        p.setBrush(s.onPrimary);
        p.drawEllipse(QPointF(track.right() - r, track.center().y()), 12, 12);
    } else {
        p.setPen(QPen(s.outline, 2));
        p.setBrush(s.surfaceContainerHighest);
        // A pen is centred on its path, so going 1 further in keeps the outline's outer edge on
        // the track.
        p.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(s.outline);
        p.drawEllipse(QPointF(track.left() + r, track.center().y()), 8, 8);
    }
}
