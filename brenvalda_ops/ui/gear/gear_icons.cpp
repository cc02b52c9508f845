/*
 * Draws an equipment type's icon as a round badge, choosing the icon once from the type's name and
 * reading the accent colour at each paint.
 */
#include "ui/gear/gear_icons.h"

#include "gear/gear_lists.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>

GearTypeIcon::GearTypeIcon(const QString& typeName, QWidget* parent)
    : QWidget(parent), icon_(GearLists::gearTypeIcon(typeName))
{
    setObjectName(QStringLiteral("gear-type-icon"));
    setFixedSize(36, 36);
}

void GearTypeIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = displayThemeOf(this).scheme.primary;
    QColor fill = accent;
    fill.setAlphaF(0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    // Centres the 20-pixel icon in the 36-pixel badge: (36 - 20) / 2 = 8 on each side.
    paintMaterialIcon(p, QRectF(8, 8, 20, 20), icon_, accent);
}
