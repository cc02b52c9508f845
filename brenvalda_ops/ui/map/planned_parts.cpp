/*
 * Supplies the colours, helicopter registration, and text and icon labels for planned flights.
 * Each call reads its colour from the current map look, but a label built here has its colour
 * fixed in its style sheet or pixmap.
 */
#include "ui/map/planned_parts.h"
#include "ui/theme/map_look.h"

#include "duty/tasking.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "ui/map/planned_layers.h"
#include "ui/widgets/material_icon.h"

#include <QLabel>

namespace PlannedParts {

QColor text() { return MapLook::current().text; }

QColor muted() { return MapLook::current().muted; }

QColor lilac(double alpha)
{
    QColor c = MapLook::current().lilac;
    // Only the copy changes, not the look's own lilac; 0 is clear and 1 is solid.
    c.setAlphaF(float(alpha));
    return c;
}

QString registration(const RecordLookup& lookup, const Tasking& tasking)
{
    const auto heli = Lookups::helicopter(lookup, tasking.helicopterId());
    return heli ? heli->registration() : QString();
}

QLabel* label(const QString& text, const QColor& colour, int pixels, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // HexArgb keeps the opacity: lilac(0.5) is written with a leading #80, which the default
    // name() would drop.
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(colour.name(QColor::HexArgb))
                             .arg(pixels)
                             .arg(bold ? 700 : 400));
    return label;
}

QLabel* icon(const QString& key, const QString& icon, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    // Drawn at the parent's pixel ratio so that it stays sharp on dense screens.
    label->setPixmap(materialIconPixmap(icon, size, colour, parent ? parent->devicePixelRatioF() : 1.0));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

} // namespace PlannedParts
