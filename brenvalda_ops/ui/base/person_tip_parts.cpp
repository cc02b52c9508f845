#include "ui/base/person_tip_parts.h"

QString PersonTipParts::cssColour(const QColor& c) { return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF()); }
