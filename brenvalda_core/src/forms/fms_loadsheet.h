#pragma once

// The values of the FMS pages read from the records of one leg: its loadsheet (computed mass
// and balance, each row's load and the stretchers apart), its route and fuel, and the METAR
// of its origin from the duty's weather record.

#include "forms/form_context.h"
#include "model/geo_point.h"
#include "model/helicopter.h"
#include "model/leg.h"
#include "planning/fms_setup.h"

#include <QDateTime>

#include <optional>

class RecordLookup;
class SyncRecord;

namespace FmsLoadsheet {

// What the pages read of a loadsheet; none when it has no mass-and-balance definition.
std::optional<FmsMassBalance> massBalance(const FormContext& ctx);

// The inputs of the pages for a leg; helicopter, leg and meteo may each be absent. now: the
// time the loadsheet is evaluated at, the current time when not given.
FmsInputs inputs(const RecordLookup& lookup, const std::optional<GeoPoint>& position,
                 const std::optional<Helicopter>& helicopter, const std::optional<Leg>& leg, const SyncRecord* meteo,
                 const std::optional<QDateTime>& now = std::nullopt);

// The pages for a leg, from the records.
FmsSetup build(const RecordLookup& lookup, const std::optional<GeoPoint>& position,
               const std::optional<Helicopter>& helicopter, const std::optional<Leg>& leg, const SyncRecord* meteo,
               const std::optional<QDateTime>& now = std::nullopt);

} // namespace FmsLoadsheet
