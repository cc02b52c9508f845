/*
 * Draws a fixed 13-pixel route icon and takes its tooltip from the static tipOf, so the same
 * wording can be had without a widget.
 */
#include "ui/base/route_mark.h"

#include "ui/base/roster_route.h"
#include "ui/widgets/material_icon.h"

RouteMark::RouteMark(const PresetRoute& route, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("route-mark"));
    setPixmap(materialIcon(QStringLiteral("route")).pixmap(13, 13));
    setToolTip(tipOf(route));
}

QString RouteMark::tipOf(const PresetRoute& route)
{
    return QStringLiteral("Route: ") + route.name() + QStringLiteral(" (") + RosterRouteText::label(route) + u')';
}
