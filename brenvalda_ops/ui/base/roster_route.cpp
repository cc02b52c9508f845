#include "ui/base/roster_route.h"

QStringList RosterRouteText::pointLines(const PresetRoute& route)
{
    QStringList out;
    int k = 0;
    for (const TaskPoint& p : route.points()) {
        if (p.via) {
            out.append(QStringLiteral("      via ") + p.routeName());
            continue;
        }
        ++k;
        out.append(QString::number(k) + QStringLiteral(".  ") + (p.lid.isEmpty() ? QString() : QStringLiteral("LID ") + p.lid + QStringLiteral("  ")) +
                   p.routeName());
    }
    return out;
}

QString RosterRouteText::label(const PresetRoute& route)
{
    QStringList parts;
    for (const TaskPoint& p : route.points()) parts.append(PresetRoute::pointLabel(p));
    return parts.join(QStringLiteral(" → "));
}
