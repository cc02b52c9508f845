#pragma once

// The helicopter's recorded flights before a duty, so the crew can see where and with how much
// fuel it was left.

#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "model/duty.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <vector>

class QWidget;
class Repo;
class RecordLookup;

namespace LastFlights {

// Finished recordings of the duty's helicopter (every helicopter without one) that are not the
// duty's own, newest first, at most 20.
std::vector<FlightLog> before(const RecordLookup& lookup, const Duty& duty);
// The dialog listing them; it follows the store while open and completes when it closes.
QCoro::Task<> show(QPointer<QWidget> context, Repo& repo, Duty duty);

} // namespace LastFlights
