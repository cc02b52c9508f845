#pragma once

// The two sheets the flight screens open to settle what the recorder leaves open: where an event
// happened (one of the sites that overlap at the recorded position, any other site nearest first,
// a point on the map, or no site) and which helicopter flew.

#include "flight/flight_log.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QWidget;
class Repo;
class RecordLookup;

namespace SiteChooser {

// The sites of the sheet in order: the offered choices first, then the others nearest first.
// Values, not records: the sheet keeps its list while the store changes.
struct Entry {
    QString id;
    QString name;
    QString code;
    QString displayName;
    QString kind;
    bool offered = false;
    std::optional<double> metres;
};

struct List {
    FlightEvent event = FlightEvent::takeoff;
    std::optional<TrackPoint> place;
    int offeredCount = 0;
    std::vector<Entry> entries;
};

List prepare(const RecordLookup& lookup, const FlightLog& log, FlightEvent event);
// The entries whose name or trimmed code holds the trimmed search, ignoring case; at most 40.
std::vector<Entry> filtered(const List& list, const QString& search);
QString header(const List& list);
// "" without a distance, "1.0 km" from 1000 m on, else whole metres.
QString distanceText(std::optional<double> metres);
QString subtitle(const Entry& entry);

// What the sheet ends with: a site id, "" for none of these, or the map.
inline const QString pickOnMap = QStringLiteral("\x01map");

} // namespace SiteChooser

// Opens the sheet for the event; `choose` is called with the event, the chosen site (none for
// "None of these") and the recording's id. A point picked on the map is stored as the event's
// place first.
using ChooseSite = std::function<void(FlightEvent, std::optional<QString>, const QString&)>;
QCoro::Task<> chooseLandingSite(QWidget* context, Repo& repo, QString logId, FlightEvent event, ChooseSite choose);

// Opens the fleet as cards with the current one marked; calls back with the chosen id, nullopt
// when dismissed. It writes nothing.
void pickFlightHelicopter(QWidget* parent, const Repo& repo, const QString& current,
                          std::function<void(std::optional<QString>)> chosen);
