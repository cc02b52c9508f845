#pragma once

// What the display mode controls share.

#include <QColor>
#include <QString>

namespace DisplayModeParts {
} // namespace DisplayModeParts
