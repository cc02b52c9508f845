#pragma once

// Asking the user for one place on the map, and the "Pick on the map" button that does it.

#include "model/geo_point.h"
#include "ui/mission/mission_map_host.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QPushButton;
class QString;
class QWidget;
class Repo;

namespace MapPick {
// Opens the location picker over the current page; none when the user goes back.
QCoro::Task<std::optional<PickedPlace>> place(QWidget* context, Repo& store, QString title, std::optional<GeoPoint> start);
} // namespace MapPick

// A text button "Pick on the map" with a place icon. The title and start are read when it is
// pressed (the name in a field may have changed); `picked` runs only while the button lives.
QPushButton* pickOnMapButton(Repo& store, std::function<QString()> title, std::function<std::optional<GeoPoint>()> start,
                             std::function<void(const PickedPlace&)> picked, QWidget* parent = nullptr);
