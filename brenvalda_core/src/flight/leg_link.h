#pragma once

// An OFP leg linked to a recorded flight ("flightLogId") takes its times, places and fuel from
// the recording, except the fields a crew member typed over by hand (the list "ovr"). Only
// field changes come out; the caller writes them on the leg.

#include "flight/flight_fuel.h"
#include "flight/flight_log.h"
#include "model/field_changes.h"
#include "model/leg.h"

#include <QStringList>

#include <optional>

class RecordLookup;

namespace LegLink {

// The linked fields, in the order every walk over them takes.
const QStringList& linkedFields();

// The leg values of a recording (FlightLogLeg::values) with its fuel: "fob" at engine on,
// "fobEnd" at engine off, each only when known.
FieldChanges recordingValues(const RecordLookup& lookup, const FlightLog& flight, const FuelByEvent& fuel);
// What the recording gives for each linked field; empty when the leg is not linked to an
// existing recording.
FieldChanges values(const RecordLookup& lookup, const Leg& leg);
// The names in the leg's "ovr".
QStringList overridden(const Leg& leg);
// The linked values that differ from the leg's and are not overridden; none when nothing
// changes or the leg is not linked.
std::optional<FieldChanges> syncPatch(const RecordLookup& lookup, const Leg& leg);
// Every leg value of the recording, its fuel too, and "ovr" cleared: the leg follows the
// recording wholly, in step with its link from the start.
FieldChanges linkAll(const RecordLookup& lookup, const FlightLog& flight);
// "ovr" with the field added at the end when it is new.
FieldChanges override(const Leg& leg, const QString& field);
// "ovr" without the field (none when nothing is left) and, when the recording has a value
// for it, the field set to that value.
FieldChanges relink(const RecordLookup& lookup, const Leg& leg, const QString& field);

} // namespace LegLink
