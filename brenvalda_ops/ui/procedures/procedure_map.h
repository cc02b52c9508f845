#pragma once

// Procedures as the maps draw them: the feature collection for the 3D page, the labels of
// fixes, the procedures of a flight phase, the departures derived from a site's data, and the
// 2D layers (sectors, leg lines coloured by speed, fix markers, pins).

#include "model/procedures.h"
#include "ui/widgets/map_layers.h"
#include "util/json.h"

#include <QCoro/QCoroTask>

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Duty;
class RecordLookup;
class Repo;
class SyncRecord;

enum class ProcedureShow { departure, arrival };

// "IAF N 2500+ ft": role code, name and altitude label, empty parts left out.
QString fixLabel(const ProcFix& fix);

QList<Procedure> proceduresForPhase(const QList<Procedure>& procedures, bool departure);
inline QList<Procedure> proceduresForShow(const QList<Procedure>& procedures, ProcedureShow show)
{
    return proceduresForPhase(procedures, show == ProcedureShow::departure);
}

// Procedures drawn from records made here; the records live as long as this list.
struct DerivedProcedures {
    QList<Procedure> procedures;
    std::vector<std::shared_ptr<SyncRecord>> owned;
};
// Departures with a profile, a position, an elevation and a course are flown out opposite the
// first course along the generated path; everything else passes unchanged.
DerivedProcedures withDeparturesOppositeArrivals(const QList<Procedure>& procedures);

// The procedures the operational map may draw: the variants for the helicopter type the map
// follows (the chosen one, else that of the current duty's helicopter; none: the generic ones),
// departures flown opposite their arrivals and that type's Category A profiles.
struct MapProcedureList {
    QList<Procedure> procedures;
    std::vector<std::shared_ptr<const SyncRecord>> owned;
};
MapProcedureList proceduresOnMap(const Repo& repo, const std::optional<Duty>& currentDuty);
// The same for a type key (trimmed, upper-case type name); none for no particular type.
MapProcedureList proceduresOnMapForType(const RecordLookup& repo, const std::optional<QString>& typeKey);

// Brings the approach pictures of all procedures into the local store so that they show
// offline. One run at a time: a request during a run does nothing. A picture fetched once is
// not asked for again while the program runs; one that could not be had is, next time.
class ProcedureOffline {
public:
    static QCoro::Task<> prefetch(Repo& repo);
    static bool running(const Repo& repo);
    // Forgets the pictures fetched (tests).
    static void reset(const Repo& repo);
};

// One sector, funnel, leg and fix feature per distinct piece, by the first procedure that has it.
JsonObject procedureGeoJson(const QList<Procedure>& procedures);

// The map look's colours of an approach, of its missed part and of the plates of its labels.
namespace ProcedureColours {
QColor procedure();
QColor missed();
QColor labelBox();
} // namespace ProcedureColours

// 20 kt and slower red, 70 kt yellow, 120 kt and faster green.
QColor speedColor(double kt);
// Pieces a speed leg is cut into, so that its colour runs from one end to the other.
inline constexpr int procedureSpeedPieces = 8;
QList<MapPolyline> procedureLines(const QList<ProcFix>& fixes, double width = 3);
// Markers of 26 by 26 pixels; fixes in one cell of 1/20000 degree share one.
QList<MapMarker> fixMarkers(const QList<ProcFix>& fixes);
QList<MapLayer> procedureLayers(double zoom, const QList<Procedure>& procedures,
                                const std::function<void(const Procedure&)>& onTap);
