#pragma once

// The operational map's route planning controls: the planning bar while a route is planned,
// with its place search, load and send, a preset route shown with its banner, the items of a
// helicopter's card about its tasking, and the starts of planning (the load dialog and the
// saved-routes page).

#include "model/kinds.h"
#include "ui/shared/map/map_aircraft.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class MapHost;
class MapPlannedState;
class MapView;
class Repo;
class ServiceClock;
class TaskingBar;
class TaskingPlan;
class WhatsHereHost;
struct TaskPoint;

class MapPlanState : public QObject {
    Q_OBJECT
public:
    // The clock goes to the place search (the services' own when null); the preset route given
    // is shown from the start.
    MapPlanState(Repo& repo, TaskingPlan& plan, MapHost& host, MapView& view, WhatsHereHost& here, MapPlannedState& planned,
                 const ServiceClock* clock, std::optional<QString> routeId, QObject* parent = nullptr);

    // The preset route shown with its banner; the camera fits it (at most zoom 11).
    void showPresetRoute(const QString& routeId);
    const std::optional<QString>& routeId() const { return routeId_; }
    TaskingBar* bar() const;

    // The place-search dialog of the bar: a route point, or none when closed.
    QCoro::Task<std::optional<TaskPoint>> choosePlace();
    // Writes the tasking and tells the user what went where.
    void send();
    // The bar's "Load": the load dialog on its planned tab.
    QCoro::Task<> loadIntoPlan();
    // The map's "Planning": the load dialog on its flights tab, and what its answer asks for.
    QCoro::Task<> openLoad();
    // The saved routes: one is fitted on the map or loaded into the plan to change it.
    void openSavedRoutes();
    // Helicopters sending live positions that are not reported on the ground.
    QSet<QString> airborne() const;
    // What the aircraft card shows below its content: the current tasking and "Fly to…".
    QList<QWidget*> taskingExtra(const Craft& craft, QWidget* parent);

    // The route banner, and the bar while a route is planned ("Fly to" only while its
    // helicopter is among the map's aircraft).
    void buildControls();
    void placeControls();

private:
    Repo& repo_;
    TaskingPlan& plan_;
    MapHost& host_;
    MapView& view_;
    WhatsHereHost& here_;
    MapPlannedState& planned_;
    const ServiceClock* clock_;
    std::optional<QString> routeId_;
    QPointer<QWidget> routeBanner_;
    QPointer<TaskingBar> bar_;
};
