#pragma once

// What the flight screens' small pills and notices share.

#include <QString>

class QColor;

namespace HudParts {

// A style-sheet colour with the given opacity.
QString rgba(const QColor& colour, double alpha);

} // namespace HudParts
