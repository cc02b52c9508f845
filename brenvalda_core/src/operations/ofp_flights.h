#pragma once

// Changes to the OFP flights of a duty and their legs. Each step is its own patch through the
// store, so another device may receive them one by one.

#include "model/duty.h"

#include <QDateTime>
#include <QString>

#include <optional>

class FlightLog;
class RecordLookup;

namespace OfpFlights {

// A new OFP flight form on the duty with its first leg; the form's id.
QString newFlight(RecordLookup& repo, const Duty& duty, const QDateTime& now = QDateTime::currentDateTimeUtc());
// A new leg after the flight's last one, numbered and placed from it; its id. When the flight
// is the duty's last and an automatic OFP break ends its section, the leg goes into a new
// flight form opened first.
QString addLeg(RecordLookup& repo, const Duty& duty, const QString& flightId,
               const QDateTime& now = QDateTime::currentDateTimeUtc());
// Enters a recorded flight in the duty's OFP: into the last leg while that is still blank,
// else into a new leg after it (a new flight when the duty has none). The leg takes the
// recording's values and fuel, its night mark, and the duty's planned block it fits with that
// block's LID; the recording notes its leg. The leg's id; nullopt when the recording wants no
// OFP or already has a live leg.
std::optional<QString> registerRecording(RecordLookup& repo, const Duty& duty, const FlightLog& log,
                                         const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace OfpFlights
