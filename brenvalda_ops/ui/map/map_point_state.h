#pragma once

// The map's own "THIS POINT" menu of an empty spot: a mission there for the operation centre,
// the route actions that go to the map's plan, and copy, zoom, weather and a new landing site.

#include "model/geo_point.h"

#include <QList>
#include <QObject>

#include <optional>

class MapEditState;
class MapHost;
class MapView;
class MapWeatherState;
class QPoint;
class Repo;
class TaskingPlan;
class WhatsHereHost;
struct PointAction;

class MapPointState : public QObject {
    Q_OBJECT

public:
    MapPointState(Repo& repo, MapHost& host, MapView& view, TaskingPlan& plan, WhatsHereHost& here, MapWeatherState& weather,
                  const MapEditState& edit, QObject* parent = nullptr);

    // The menu at a global position; nothing while a mission is edited on the map.
    void show(const GeoPoint& point, const QPoint& globalPosition);
    // Its entries, in menu order ("map-point-" + key): "Mission here" for the operation centre,
    // the route actions into the plan, then copy, zoom, weather and a new landing site. The
    // route point of the point is taken once, here.
    QList<PointAction> actions(const GeoPoint& point);

private:
    // The map position of the base nearest to the point; none when no base has one.
    std::optional<GeoPoint> nearestBasePlace(const GeoPoint& point) const;
    bool offersMissionHere() const;

    Repo& repo_;
    MapHost& host_;
    MapView& view_;
    TaskingPlan& plan_;
    WhatsHereHost& here_;
    MapWeatherState& weather_;
    const MapEditState& edit_;
};
