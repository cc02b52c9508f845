/*
 * Formats event times and the block, flight and APU spans, measuring a span without an end up to
 * the given now.
 */
#include "ui/flight/flight_widgets.h"

#include "util/dates.h"

#include <algorithm>

namespace {

QString flightSpanValue(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to, const QDateTime& now)
{
    if (!from) return QStringLiteral("-:--");
    // Whole minutes, cut toward zero: 119 seconds give 1, and an end up to 59 seconds before the
    // start gives 0 rather than the dashes.
    const qint64 minutes = from->secsTo(to.value_or(now)) / 60;
    if (minutes < 0) return QStringLiteral("-:--");
    return formatDuration(minutes);
}

} // namespace


QString flightTime(const std::optional<QDateTime>& time)
{
    return time ? hhmm(toLocal(*time)) : QStringLiteral("--:--");
}

QList<FlightSpan> FlightSpans::of(const FlightLog& log, const QDateTime& now)
{
    QList<FlightSpan> spans;
    const auto off = log.time(FlightEvent::blockOff);
    const auto on = log.time(FlightEvent::blockOn);
    spans.push_back({QStringLiteral("BLOCK"), flightSpanValue(off, on, now), off && !on});
    const auto up = log.time(FlightEvent::takeoff);
    const auto down = log.time(FlightEvent::landing);
    spans.push_back({QStringLiteral("FLIGHT"), flightSpanValue(up, down, now), up && !down});
    if (const auto apuFrom = log.apuFrom()) {
        const auto apuTo = log.apuTo();
        // Unlike the other spans, an APU end before its start shows as zero minutes, and 99999 is
        // the ceiling.
        const qint64 minutes = std::clamp<qint64>(apuFrom->secsTo(apuTo.value_or(now)) / 60, 0, 99999);
        spans.push_back({QStringLiteral("APU"), formatDuration(minutes), !apuTo});
    }
    return spans;
}
