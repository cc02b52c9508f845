#pragma once

// What the two tabs of a finished scan share.

#include "scan/room_plan.h"

#include <QString>

namespace ScanRoomParts {
// The room's height from floor to ceiling in metres, two decimals.
QString heightText(const ScanRoom& room);
} // namespace ScanRoomParts
