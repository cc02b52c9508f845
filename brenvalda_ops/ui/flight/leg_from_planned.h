#pragma once

// Two aids of the OFP legs: filling a leg from a planned flight of its duty (the route and LID
// of the plan, the departure from the leg before) and choosing a leg's place on the map, named
// as legs name places.

#include <QCoroTask>
#include <QString>

#include "model/geo_point.h"

#include <optional>

class FormContext;
class QWidget;
class RecordLookup;
class Repo;
struct PickedPlace;

namespace LegFromPlanned {

constexpr double nearSiteMetres = 400;

// The site's route name, the name of a non-site place, the route name of a site nearer than
// 400 m, the name, else the short position.
QString routeNameForPlace(const RecordLookup& lookup, const PickedPlace& place);
// Where the map starts for a typed place: the last landing site (in name order) whose name or
// code is the text, ignoring case; none for an empty text or no match.
std::optional<GeoPoint> mapStart(const RecordLookup& lookup, const QString& typed);

// The sheet of the duty's planned blocks; the chosen one fills the leg and takes the leg.
QCoro::Task<> takePlannedFlight(QWidget* context, Repo& repo, QString legId, const FormContext& form);
// landing: the leg's "to", else its "from". The map starts at the site matching the typed text.
QCoro::Task<> pickLegPlaceOnMap(QWidget* context, Repo& repo, QString legId, bool landing);

} // namespace LegFromPlanned
