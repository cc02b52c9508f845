#pragma once

// What the flight screens' small pills and notices share.

#include <QString>

class QColor;

namespace HudParts {

} // namespace HudParts
