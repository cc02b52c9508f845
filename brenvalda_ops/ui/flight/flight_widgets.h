#pragma once

// The texts the Flight tab and the flight detail share: the times of the events and the running
// block, flight and APU times, and the colours the flight widgets write into style sheets.

#include "flight/flight_log.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// "--:--" without a time, else the local hours and minutes.
QString flightTime(const std::optional<QDateTime>& time);

// One cell of the times strip.
struct FlightSpan {
    QString label;
    QString value;
    bool running = false;
};

namespace FlightSpans {
// BLOCK and FLIGHT always, APU when the recording has an APU start.
QList<FlightSpan> of(const FlightLog& log, const QDateTime& now);
} // namespace FlightSpans

