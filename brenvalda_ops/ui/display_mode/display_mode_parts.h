#pragma once

// What the display mode controls share.

#include <QColor>
#include <QString>

namespace DisplayModeParts {
// The colour as a style sheet takes it, with its alpha.
QString css(const QColor& c);
} // namespace DisplayModeParts
