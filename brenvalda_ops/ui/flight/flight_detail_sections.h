#pragma once

// The read-only panels of the flight detail: how each time was recorded, the other recordings
// of the same flight, the summary of the sensor values and the legend of the track map.

#include "flight/flight_log.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class FlightMerge;
class Repo;

namespace FlightDetailTexts {

struct SummaryBox {
    QString caption;
    QString value;
};
// "Points", the maxima and minima the track holds, "Sensors", "Device" and "Recorded by".
std::vector<SummaryBox> sensorSummary(const Repo& repo, const FlightLog& log);
// Line 1 of a merged recording: its four times with " auto" and " (left out)"; leftOut tells
// whether any of them was left out of the merged times.
QString mergedTimes(const FlightMerge& group, const FlightLog& member, bool* leftOut);
// "device: …" or "device not recorded", then " · " and the sensors or "no sensors".
QString deviceLine(const FlightLog& log);
// The legend row of a recording: who, device, sensors and how many positions.
QString legendLine(const Repo& repo, const FlightLog& log);
// The OFP line under "OPERATIONAL FLIGHT PLAN".
QString ofpLine(const Repo& repo, const FlightLog& log);
// Rounds halves away from zero.
qint64 roundHalfAway(double value);

} // namespace FlightDetailTexts

// "HOW EACH TIME WAS RECORDED"; takes no space when no event has a time.
QWidget* flightSourcesSection(const Repo& repo, const FlightLog& log, QWidget* parent);
// The recordings of the same flight with their times and "Use only this"; no space for a
// flight of one recording. mayUse: the signed-in person may change every recording of it.
QWidget* flightMergedSection(Repo& repo, const FlightLog& log, bool mayUse, std::function<void(const QString&)> open,
                             QWidget* parent);
QWidget* flightSensorSummary(const Repo& repo, const FlightLog& log, QWidget* parent);
// One row per recording of the merge group in the colour its track has.
QWidget* flightTrackLegend(const Repo& repo, const FlightLog& log, QWidget* parent);
// The colour of the flight itself (index 0) and of the n-th other recording.
QColor flightTrackColour(int index, const QColor& primary);
