#include "ui/flight/hud_parts.h"

#include <QColor>

QString HudParts::rgba(const QColor& colour, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}
