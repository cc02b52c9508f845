#pragma once

// Placing a simulator from a pick on the map: the nearest airport and the patch it writes.

#include "model/field_changes.h"
#include "model/geo_point.h"

#include <QCoroTask>

#include <optional>

class QWidget;
class Repo;
class Simulator;
struct MapAeroData;
struct PickedPlace;

namespace SimulatorPlace {

// The nearest airport within 100 km: from the aeronautical data (four capital letters, a type
// ending in "_airport" other than "small_airport"), else from the built-in table.
std::optional<QString> nearestIcao(const GeoPoint& point, const MapAeroData* aero);
// One patch for the picked place.
FieldChanges patchFor(const Simulator& simulator, const PickedPlace& place, const std::optional<QString>& icao);
// Asks for the place and writes it; nothing on cancel.
QCoro::Task<> pick(QWidget* context, Repo& store, QString simulatorId);
// Adds the stored coordinates, when both read as numbers, to the map's recent searches.
void noteCoordinates(Repo& store, const QString& simulatorId);

} // namespace SimulatorPlace
