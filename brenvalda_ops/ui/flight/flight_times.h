#pragma once

// The running block, flight and APU times of a flight.

#include "flight/flight_log.h"

#include <QDateTime>
#include <QFrame>

class FlightTimes : public QFrame {
    Q_OBJECT
public:
    FlightTimes(const FlightLog& log, const QDateTime& now, QWidget* parent = nullptr);
};
