#pragma once

// One saved preset route on the map: its line, its numbered landings and via points, and the
// banner that names it and hides it.

#include "ui/widgets/map_layers.h"

#include <QFrame>

#include <functional>

class PresetRoute;
struct TaskPoint;

// The positions of the route's points, in order.
QList<GeoPoint> routeLine(const PresetRoute& route);
// A point's label: "via", "LID <lid>" and its name (or short position), joined by " · ".
QString routePointLabel(const TaskPoint& point);
// [line layer, marker layer]; empty without points. Neither takes the pointer.
QList<MapLayer> routeLayers(const PresetRoute& route);

class RouteBanner : public QFrame {
    Q_OBJECT
public:
    RouteBanner(const PresetRoute& route, std::function<void()> onClose, QWidget* parent = nullptr);
};
