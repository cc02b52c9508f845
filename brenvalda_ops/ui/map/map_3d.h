#pragma once

// The map screen's 3D mode: the 3D terrain view over the map, fed with the screen's routes,
// bases and helicopters, its camera and taps sent back to the screen; and the chip that shows
// which helicopter it follows.

#include "model/geo_point.h"
#include "services/life_guard.h"
#include "ui/map/map_3d_feeds.h"
#include "ui/map/terrain3d_view.h"
#include "util/json.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class MapBaseMoveState;
class MapHost;
class MapMissionState;
class MapView;
class QDateTime;
class Repo;
class TaskingPlan;
class WhatsHereHost;
struct Terrain3dInputs;

class Map3dMode : public QObject {
public:
    // A child of the host's widget, over which the view is laid.
    Map3dMode(Repo& repo, MapHost& host, MapView& map, TaskingPlan& plan, WhatsHereHost& here, MapMissionState& missions,
              MapBaseMoveState& baseMove);
    ~Map3dMode() override;

    // The platform can show the view.
    bool available() const;
    bool on() const { return view_ != nullptr; }
    Terrain3dView* view() const { return view_; }
    void toggle();
    // The screen rebuilt: the view gets what changed.
    void refresh();
    // Camera jumps of the screen go to the 3D camera too.
    void setCamera(const GeoPoint& point, double zoom);
    const QString& followId() const { return followId_; }
    double bearing() const { return bearing_; }
    // The empty id stops following.
    void follow(const QString& id);
    // Follows the helicopter, the view switched on when off.
    void followInView(const QString& helicopterId);
    // "Following <registration>" among the host's controls while the view follows one.
    void buildFollowChip();
    void placeFollowChip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the page gets now; the helipads and procedures are worked out again only when
    // their keys change.
    Terrain3dInputs inputs();
    // A tap on one of the page's objects: an aircraft's card, a base's focus, a site's sheet or
    // a mission's card; objects gone meanwhile do nothing.
    void tapped3d(const QString& kind, const QString& id);
    void place();

    Repo& repo_;
    MapHost& host_;
    MapView& map_;
    TaskingPlan& plan_;
    WhatsHereHost& here_;
    MapMissionState& missions_;
    MapBaseMoveState& baseMove_;
    QPointer<Terrain3dView> view_;
    QPointer<QWidget> followChip_;
    JsonObject kml_;
    Map3dFeeds::HelipadCache pads_;
    QString followId_;
    double bearing_ = 0;
    double pitch_ = 65;
    LifeGuard life_;
};
