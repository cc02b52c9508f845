#pragma once

// What the person's card and the popup around it share.

#include <QColor>
#include <QString>

namespace PersonTipParts {
} // namespace PersonTipParts
