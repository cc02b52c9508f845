#include "ui/base/scans/scan_room_parts.h"

QString ScanRoomParts::heightText(const ScanRoom& room) { return QString::number(room.ceilingY - room.floorY, 'f', 2); }
