#pragma once

// The look's colour of an equipment list's state.

#include "gear/gear_lists.h"

#include <QColor>

namespace GearColours {
QColor of(GearLists::GearTone tone);
} // namespace GearColours
