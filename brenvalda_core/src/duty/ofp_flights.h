#pragma once

// Changes to the OFP flights of a duty and their legs. Each step is its own patch through the
// store, so another device may receive them one by one.

#include "model/duty.h"

#include <QDateTime>
#include <QString>

class RecordLookup;

namespace OfpFlights {

// A new OFP flight form on the duty with its first leg; the form's id.
QString newFlight(RecordLookup& repo, const Duty& duty, const QDateTime& now = QDateTime::currentDateTimeUtc());
// A new leg after the flight's last one, numbered and placed from it; its id. When the flight
// is the duty's last and an automatic OFP break ends its section, the leg goes into a new
// flight form opened first.
QString addLeg(RecordLookup& repo, const Duty& duty, const QString& flightId,
               const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace OfpFlights
