/*
 * Paints the pump icon at the left and a plus on top of it, both in the palette's button text
 * colour.
 */
#include "ui/fuel/fuel_plus_icon.h"

#include "ui/fuel/fuel_widgets.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>

FuelPlusIcon::FuelPlusIcon(int size, QWidget* parent) : QWidget(parent), size_(size)
{
    setObjectName(QStringLiteral("fuel-plus-icon"));
    setFixedSize(sizeHint());
}

void FuelPlusIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(QPalette::ButtonText);
    paintMaterialIcon(p, QRectF(0, 0, size_, size_), kFuelPumpIcon, colour);
    const double plus = size_ * 0.6;
    // At size 24 the widget is 30 wide and the plus 14.4, so it starts at 15.6 and overlaps the
    // pump, which ends at 24. Its pen is 3.2 wide.
    const QRectF box(width() - plus, 0, plus, plus);
    QPen pen(colour, std::max(2.0, plus / 4.5));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(box.center().x(), box.top() + 2), QPointF(box.center().x(), box.bottom() - 2));
    p.drawLine(QPointF(box.left() + 2, box.center().y()), QPointF(box.right() - 2, box.center().y()));
}
