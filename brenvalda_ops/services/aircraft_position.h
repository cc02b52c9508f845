#pragma once

// One position per helicopter for the map: its transponder fix fused with the shared device
// positions of the people recording a running flight of it.

#include "flight/position_fusion.h"
#include "model/helicopter.h"

#include <QDateTime>

#include <optional>
#include <utility>

class RecordLookup;

struct AircraftPosition {
    std::optional<AircraftFix> fix;
    // Device positions in the fused fix; above 0 the position is live.
    int phones = 0;
};

// `now` is the device clock in UTC.
AircraftPosition aircraftPosition(const RecordLookup& lookup, const Helicopter& helicopter,
                                  const std::optional<AircraftFix>& fix,
                                  const QDateTime& now = QDateTime::currentDateTimeUtc());
