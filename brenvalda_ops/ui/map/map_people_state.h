#pragma once

// The operational map's people, travel and equipment: the own position service, the Travel and
// Gear switches, their layers, the menus of their pins and the banner while the own position is
// shared.

#include "ui/widgets/map_layers.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>

class LiveLocation;
class MapHost;
class MapView;
class MyLocation;
class Repo;
class Trip;
namespace MapPeople { struct GearGroup; }

class MapPeopleState : public QObject {
    Q_OBJECT
public:
    // Without a position service given, the services' own once the screen is among them.
    MapPeopleState(Repo& repo, MapHost& host, MapView& view, MyLocation* location, QObject* parent = nullptr);

    // Takes the position service and watches it; nothing once it has one.
    void start();
    MyLocation* myLocation() const { return me_; }
    bool travelOn() const { return travelOn_; }
    bool gearOn() const { return gearOn_; }

    // Under the marks of the map: travel, and equipment (grouped when zoomed out).
    QList<MapLayer> travelGearLayers(const QDateTime& now, bool zoomedOut);
    // On top: the colleagues sharing their position, and this user's own.
    QList<MapLayer> peopleLayers(const QDateTime& now);

    void personOptions(const LiveLocation& location, const QPoint& global);
    void tripOptions(const Trip& trip, const QPoint& global);
    void gearOptions(const MapPeople::GearGroup& group, const QPoint& global);

    // The Travel button, while it is on or there is a trip.
    void addTravelButton();
    // The Gear button, while it is on or some equipment has a place, and the sharing banner.
    void buildControls();
    // The sharing banner stands at its place unless that lies over taken (the mission's panel
    // on a narrow map), then just below it.
    void placeControls(const QRect& taken = {});

private:
    Repo& repo_;
    MapHost& host_;
    MapView& view_;
    MyLocation* given_;
    MyLocation* me_ = nullptr;
    bool travelOn_ = false;
    bool gearOn_ = false;
    QPointer<QWidget> sharingChip_;
};
