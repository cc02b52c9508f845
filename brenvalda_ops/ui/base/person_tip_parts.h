#pragma once

// What the person's card and the popup around it share.

#include <QColor>
#include <QString>

namespace PersonTipParts {
// The colour as a style sheet's rgba(), alpha kept.
QString cssColour(const QColor& c);
} // namespace PersonTipParts
