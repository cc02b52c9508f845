#pragma once

// The operational map's landing sites: whether they are shown and which kinds are hidden
// (stored under meta keys), their layer for the zoom band drawn, and a site's menu.

#include "model/kinds.h"
#include "ui/widgets/map_layers.h"

#include <QObject>

class LandingSite;
class MapHost;
class MapView;
class QPoint;
class Repo;
class TaskingPlan;
struct TaskPoint;

class MapSiteState : public QObject {
    Q_OBJECT
public:
    MapSiteState(Repo& repo, MapHost& host, MapView& view, TaskingPlan& plan, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    void setShown(bool on);
    const QList<LandingSiteKind>& hiddenKinds() const { return hiddenKinds_; }
    void setHiddenKinds(QList<LandingSiteKind> kinds);

    // At the view's zoom: a pick labels every site and takes the tapped one; while a route is
    // planned a tap on a site lands there.
    QList<MapLayer> layers();
    // True when the zoom crossed into another band of a layer that is drawn: the map rebuilds.
    bool bandChanged(double zoom, bool picking);
    void options(const LandingSite& site, const QPoint& global);
    // The route point of a 2D tap while planning: the nearest landing site or base pin within
    // 28 px, else the bare point.
    TaskPoint planTapPoint(const GeoPoint& point) const;

private:
    Repo& repo_;
    MapHost& host_;
    MapView& view_;
    TaskingPlan& plan_;
    bool shown_ = true;
    QList<LandingSiteKind> hiddenKinds_;
    // The zoom band of the layer last drawn.
    int band_ = 0;
};
