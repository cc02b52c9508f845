#pragma once

// The state colours of the lists.

#include <QColor>

namespace GearColours {
// The look's status colours, and its muted text colour for what has none.
QColor alert();
QColor caution();
QColor ok();
QColor neutral();
} // namespace GearColours
