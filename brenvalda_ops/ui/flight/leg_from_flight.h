#pragma once

// An OFP leg linked to a recorded flight: the leg takes the flight's merged times and places
// and follows it from then on. The user picks the flight; a flight of another helicopter can
// be moved to the duty's helicopter, and times typed by hand are replaced only after asking.

#include "flight/flight_log.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class FormContext;
class QDateTime;
class QWidget;
class RecordLookup;
class Repo;

namespace LegFromFlight {

constexpr int otherFlights = 40;

// Within a day of the duty's day (the day before and after count); true without a day or when
// the flight has no date.
bool near(const FlightLog& flight, const std::optional<QDateTime>& day);
// The flights of the helicopter within a day of the date first, then the 40 newest others.
std::vector<FlightLog> flightsForLeg(const RecordLookup& lookup, const std::optional<QString>& date,
                                     const std::optional<QString>& helicopterId);
// The title of a candidate: date, registration, block off - block on.
QString candidateTitle(const RecordLookup& lookup, const FlightLog& flight);
// The subtitle: route, recorder and "already used by another leg" where they apply.
QString candidateSubtitle(const RecordLookup& lookup, const FlightLog& flight, const QString& legId);

// The whole dialogue and its writes; nothing is written when the user backs out.
QCoro::Task<> fillLegFromFlight(QWidget* context, Repo& repo, QString legId, const FormContext& form);

} // namespace LegFromFlight
