/*
 * Runs the operational map: it holds the view and the state objects that supply layers and
 * controls, and merges them into one picture. Changes in the store, the look, the plan or a
 * setting go to scheduleRebuild(), which folds a burst into one queued rebuild(). A rebuild reads
 * aircraft and bases, hands tiles and layers to the view, makes the controls anew and gives the
 * frame the points to fit. Resizing mostly just places the controls again. A tap is offered to the
 * mission edit, then a pick, then the plan, and last to the base move.
 */
#include "ui/map/map_screen.h"

#include "ui/plates/plates_screen.h"
#include "ui/map/flight_track_layer.h"
#include "ui/procedures/procedure_helicopter.h"
#include "ui/map/procedure_layers.h"

#include "duty/duty_helicopter.h"
#include "duty/preset_route.h"
#include "flight/fuel_tanks.h"
#include "model/access.h"
#include "model/base_places.h"
#include "model/lookups.h"
#include "planning/geo_formats.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "services/store_state.h"
#include "services/session.h"
#include "ui/map/map_markers.h"
#include "ui/map/map_overlays.h"
#include "ui/widgets/map_view.h"
#include "ui/map/point_menu.h"
#include "ui/map/route_layer.h"
#include "ui/map/map_pack_layers.h"
#include "ui/map/pressure_centres.h"
#include "ui/map/map_webcams.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/picture_clock.h"

#include <QAction>
#include <QApplication>
#include <QHideEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPainter>

#include "duty/tasking.h"
#include "model/person.h"
#include "ui/map/company_regions.h"
#include "ui/map/tasking_layers.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/map_3d.h"
#include "ui/map/map_base_move_state.h"
#include "ui/map/map_edit_state.h"
#include "ui/map/map_fleet_state.h"
#include "ui/map/map_kml_state.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_point_state.h"
#include "ui/map/map_mission_state.h"
#include "ui/map/map_procedure_state.h"
#include "ui/map/map_site_state.h"
#include "ui/map/map_pick_state.h"
#include "ui/map/map_people_state.h"
#include "ui/mission/mission_edit.h"
#include "ui/map/map_plan_state.h"
#include "ui/map/map_planned_state.h"
#include "ui/map/map_replay_state.h"
#include "ui/map/map_tile_state.h"
#include "ui/map/map_weather_state.h"
#include "util/dates.h"
#include "ui/map/planned_layers.h"
#include "ui/map/place_search_box.h"
#include "ui/map/whats_here_host.h"

#include <algorithm>

// The order follows the references: a state that takes another by reference is made after it, as
// the frame before the missions, or the webcams, the 3D mode and the panel before the weather.
// Rebuilds asked for on the way are queued, so they run from the event loop once all states exist.
MapScreen::MapScreen(Repo& repo, MapScreenOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options)), active_(options_.active)
{
    setObjectName(QStringLiteral("map-screen"));
    buildView();
    wireView();
    startWebcams();
    connect(&repo_, &Repo::changed, this, &MapScreen::scheduleRebuild);
    onLookChange(this, [this] { scheduleRebuild(); });
    connect(&PressureCentres::of(repo_), &PressureCentres::changed, this, &MapScreen::scheduleRebuild);
    plan_ = new TaskingPlan(this);
    connect(plan_, &TaskingPlan::changed, this, &MapScreen::scheduleRebuild);
    // The three callbacks name states that are made further down. They look the members up when
    // called, so none may be called before the constructor is done.
    focus_ = new MapFocusState(repo_, *this, *view_,
                               {.plannedCard = [this](const QDateTime& t) { return planned_->buildControls(t); },
                                .taskingRows = [this](const Craft& craft, QWidget* card) { return planBar_->taskingExtra(craft, card); },
                                .mayManage = [this] { return baseMove_->mayManage(); }},
                               this);
    frame_ = new MapFrameState(repo_, *this, *view_, options_.focusHelicopterId, [this] { return pageSubject(); }, this);
    baseMove_ = new MapBaseMoveState(repo_, *this, *view_, this);
    missions_ = new MapMissionState(repo_, *this, *view_, *frame_, this);
    sites_ = new MapSiteState(repo_, *this, *view_, *plan_, this);
    procedures_ = new MapProcedureState(repo_, *this, this);
    startPulse();

    tiles_ = new MapTileState(repo_, *this, *view_, options_.tileFetch, this);

    readSettings();
    kml_ = new MapKmlState(repo_, *this, this);
    buildWhatsHere();
    buildSearch();
    mode3d_ = new Map3dMode(repo_, *this, *view_, *plan_, *here_, *missions_, *baseMove_);
    weather_ = new MapWeatherState(repo_, *this, *view_, *mode3d_, *webcams_, *here_, this);
    startPick();
    startEdit();
    point_ = new MapPointState(repo_, *this, *view_, *plan_, *here_, *weather_, *edit_, this);
    startPlanning();
    startReplay();
    startTimers();
    people_ = new MapPeopleState(repo_, *this, *view_, options_.myLocation, this);
    people_->start();
    scheduleRebuild();
}

void MapScreen::buildView()
{
    view_ = new MapView(this);
    view_->setObjectName(QStringLiteral("map-view"));
    view_->setZoomLimits(4, 21);
    view_->setCamera({{39.6, 15.2}, 6.4});
    // day_ is read at each painting, so a rebuild that changes it needs no new underlay.
    view_->setUnderlay([this](QPainter& p, const QRectF& area) { MapOverlays::paintShade(p, area, day_); });
    // Zoom in and out from the keyboard wherever the focus is on the map screen.
    for (const auto& [key, steps] : {std::pair{QKeySequence::ZoomIn, 1}, std::pair{QKeySequence::ZoomOut, -1}}) {
        auto* zoom = new QAction(this);
        zoom->setObjectName(steps > 0 ? QStringLiteral("map-zoom-in") : QStringLiteral("map-zoom-out"));
        // The standard key brings all bindings the platform has for it, not one fixed combination.
        zoom->setShortcuts(key);
        zoom->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(zoom, &QAction::triggered, view_, [this, steps = steps] { view_->zoomStep(steps); });
        addAction(zoom);
    }
}

void MapScreen::wireView()
{
    // Until the view reports ready, fitting, jumps from the search and the webcams are held back.
    connect(view_, &MapView::ready, this, [this] {
        mapReady_ = true;
        scheduleRebuild();
    });
    connect(view_, &MapView::tapped, this, [this](const GeoPoint& point, const QPoint&) { onTap(point); });
    // A point of the edited mission near the tap is removed first. Otherwise a pick takes the tap
    // like a plain one, and the menu opens only when no base is being placed.
    connect(view_, &MapView::secondaryTapped, this, [this](const GeoPoint& point, const QPoint& global) {
        if (edit_->removeNear(point)) return;
        if (MapPickState* pick = servedPick()) pick->tap(point);
        else if (!baseMove_->placing()) point_->show(point, global);
    });
    // The handler remembers the last kind of pointer and acts only on a change. It starts as a
    // mouse, so a first mouse press does nothing, a first touch turns pinching on and the next
    // mouse press turns it off.
    connect(view_, &MapView::pointerDown, this, [this, mousePointer = true](bool mouse) mutable {
        if (mouse == mousePointer) return;
        mousePointer = mouse;
        view_->setPinchEnabled(!mousePointer);
    });
    connect(view_, &MapView::cameraChanged, this, [this] { onCamera(); });
}

void MapScreen::startWebcams()
{
    // The webcams ask through callbacks, so they see the state of the moment. The view is told as
    // its centre and its top right corner, which together give its extent.
    webcams_ = new MapWebcams(
        {.shown = [this] { return mapReady_ && isVisible(); },
         .view = [this] { return std::pair{view_->centre(), view_->toGeo(QPointF(view_->width(), 0))}; },
         .feed = [this]() -> MapWebcams::Feed {
             // Without app services or a client the feed is empty, and there is nothing to call.
             AppServices* services = AppScope::of(this);
             std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
             if (!client) return {};
             // The feed holds the client by shared pointer, so the client lives as long as the
             // feed is kept.
             return [client](ApiQuery query) { return client->getJson(QStringLiteral("/api/webcams"), std::move(query)); };
         }},
        this);
    connect(webcams_, &MapWebcams::changed, this, &MapScreen::scheduleRebuild);
}

void MapScreen::startPulse()
{
    // The markers' rings beat once in 2.4 s; each new picture is drawn in the rings' boxes only,
    // and none while the map is off the screen.
    pulse_ = new PictureClock(view_, pulseMillis, &clock());
    connect(pulse_, &PictureClock::stepped, view_, &MapView::updatePulse);
}

void MapScreen::followPulse()
{
    // The view counts 0 steps when nothing on it pulses. The clock then stops and keeps its old
    // step count, as 0 is never passed on.
    const int steps = view_->pulseSteps();
    if (steps > 0) pulse_->setEvenSteps(steps);
    pulse_->setRunning(active_ && steps > 0);
}

void MapScreen::buildWhatsHere()
{
    here_ = new WhatsHereHost(this, repo_,
                              {.onOpenCharts = [this](const QString& icao) { PlatesScreen::open(this, repo_, icao); },
                               .changed = [this] { scheduleRebuild(); }});
    connect(view_, &MapView::middleClicked, this, [this](const GeoPoint& point, const QPoint& position) {
        if (edit_->served()) return; // the controls stay hidden while a mission is edited
        // An open menu and the focus card give way before the panel opens.
        PointMenu::close();
        focus_->clear();
        // The click comes in the view's coordinates and the panel lies on the screen, hence the
        // mapping.
        here_->show(point, QPointF(view_->mapTo(this, position)));
    });
}

void MapScreen::buildSearch()
{
    search_ = new PlaceSearchBox(repo_,
                                 {.hint = QStringLiteral("Search places, addresses, coordinates"),
                                  .onPick =
                                      [this](const PlaceHit& hit) {
                                          // The search row closes even when the map is not ready
                                          // to move.
                                          weather_->closeSearch();
                                          if (!mapReady_) return;
                                          // The zoom is a minimum: from 13 a hit of kind "Place"
                                          // goes to 14, while other kinds stay at 13.
                                          moveMap(hit.point, std::max(view_->zoom(), hit.kind == u"Place" ? 14.0 : 12.0));
                                          here_->show(hit.point);
                                      },
                                  .nearPoint = [this]() -> std::optional<GeoPoint> { return view_->centre(); },
                                  .aero = [this] { return here_->aero(); }, .clock = options_.clock},
                                 this);
    // The signal covers the whole application, so the handler picks out the moment the search
    // field gets the focus and loads the aeronautical data then.
    connect(qApp, &QApplication::focusChanged, search_, [this](QWidget*, QWidget* now) {
        if (now == search_->field()) here_->loadAero();
    });
}

void MapScreen::startEdit()
{
    edit_ = new MapEditState(MissionEdit::of(repo_), *this, *view_, *frame_,
                             [this] {
                                 edit_->placeControls();
                                 fleet_->placeList();
                             },
                             this);
    // Starting an edit ends whatever else would take taps or cover the map: the panel, the focus
    // card, the plan and a base move.
    connect(edit_, &MapEditState::started, this, [this] {
        here_->close();
        focus_->clear();
        plan_->stop();
        baseMove_->drop();
    });
    // The edit belongs to the repo and can be older than this screen. The handler above is
    // connected first, so that a start reported while adopting is not missed.
    edit_->adopt();
}

void MapScreen::startPlanning()
{
    // A planned flight's page: the flight shown and selected, loaded into the plan to edit it.
    planned_ = new MapPlannedState(repo_, *plan_, *this, options_.plannedId, this);
    planBar_ = new MapPlanState(repo_, *plan_, *this, *view_, *here_, *planned_, options_.clock, options_.routeId, this);
    // A planned flight deleted in the meantime is not loaded, and the plan stays as it is.
    if (options_.editPlanned && options_.plannedId)
        if (const SyncRecord* r = repo_.get(*options_.plannedId); r && !r->isDeleted()) plan_->edit(Tasking(*r));
    if (const auto route = PresetRouteLookups::presetRoute(repo_, options_.editRouteId)) plan_->editRoute(route->id(), route->points());
}

void MapScreen::startReplay()
{
    // On other pages replay_ stays null, which is why its users test it first.
    if (!options_.flightLogId) return;
    replay_ = new MapReplayState(repo_, *options_.flightLogId, clock(), *view_, this);
    // A redraw by the replay goes straight to the view and past buildLayers(), so the 3D mode has
    // to be refreshed here.
    connect(replay_, &MapReplayState::redrawn, this, [this] {
        if (mode3d_) mode3d_->refresh();
    });
}

MapScreen::~MapScreen()
{
    // The child widgets are deleted by the base class after this body, so the view is still alive
    // here.
    PointMenu::close();
    view_->setTileLayers({});
}

const ServiceClock& MapScreen::clock() const
{
    // A clock given in the options wins, then that of the app services, then the system's.
    if (options_.clock) return *options_.clock;
    if (AppServices* services = AppScope::of(this)) return services->clock();
    return ServiceClock::system();
}

QDateTime MapScreen::clockNow() const { return QDateTime::fromMSecsSinceEpoch(clock().nowMillis(), Qt::UTC); }

// What the page is about, for the frame: the replayed flight, else the preset route, else the
// planned flight, else nothing. A replay or a planned flight needs at least two points to count,
// so a replay with a single point falls through to the next candidates.
std::optional<MapFrameState::Subject> MapScreen::pageSubject() const
{
    if (const QList<GeoPoint> bounds = replay_ ? replay_->replay().bounds() : QList<GeoPoint>{}; bounds.size() >= 2)
        return MapFrameState::Subject{bounds, 14};
    if (const auto route = PresetRouteLookups::presetRoute(repo_, planBar_->routeId()); route && !routeLine(*route).isEmpty())
        return MapFrameState::Subject{routeLine(*route), 11};
    if (const SyncRecord* r = options_.plannedId ? repo_.get(*options_.plannedId) : nullptr; r && !r->isDeleted())
        if (const QList<GeoPoint> line = PlannedMap::plannedLine(repo_, Tasking(*r)); line.size() >= 2)
            return MapFrameState::Subject{line, 11};
    return std::nullopt;
}

void MapScreen::readSettings()
{
    ProcedureHelicopter::load(repo_);
    // Old settings are removed from the store; each is looked up first, so nothing is asked of the
    // store when they are absent.
    for (const char* retired : {"map.mode3d", "map.3d.imagery", "map.kml.on"})
        if (repo_.meta(QString::fromLatin1(retired))) repo_.removeMeta(QString::fromLatin1(retired));
    if (repo_.meta(QStringLiteral("map.companyRegions"))) repo_.removeMeta(QStringLiteral("map.companyRegions"));
}

void MapScreen::startTimers()
{
    const ServiceClock& c = clock();
    fleet_ = new MapFleetState(repo_, *this, *view_, *mode3d_, *procedures_, *plan_, *pulse_, c, options_.loader,
                               [this](bool changed) {
                                   // An answer like the last one draws nothing new; the clock's
                                   // rebuild follows the time.
                                   if (changed) rebuild();
                                   // The rebuild above is direct and not queued, so on an active
                                   // map the frame already has the new aircraft positions when it
                                   // hears of the answer.
                                   frame_->fleetAnswered();
                               },
                               this);
    clockTimer_ = c.makeTimer();
    connect(clockTimer_.get(), &ServiceTimer::timeout, this, [this] {
        // Only the automatic style turns with the time between day and night, so the other styles
        // need no rebuild from this clock. The handler starts the timer again itself.
        if (active_ && tiles_->style() == MapStyleMode::automatic) scheduleRebuild();
        clockTimer_->start(clockMillis);
    });
    clockTimer_->start(clockMillis);
    if (active_) {
        // Queued, so the first load starts after the constructor has finished.
        QMetaObject::invokeMethod(this, [this] { fleet_->load(); }, Qt::QueuedConnection);
        fleet_->setPolling(true);
    }
    if (options_.focusPoint) {
        focusTimer_ = c.makeTimer();
        connect(focusTimer_.get(), &ServiceTimer::timeout, this, [this] {
            if (!mapReady_) return;
            moveMap(*options_.focusPoint, 13);
            here_->show(*options_.focusPoint);
        });
        focusTimer_->start(400);
    }
}

void MapScreen::setActive(bool active)
{
    // Showing an already active map must not load the fleet a second time.
    if (active_ == active) return;
    active_ = active;
    if (!active) {
        fleet_->setPolling(false);
        pulse_->setRunning(false);
        return;
    }
    // Changes that came in while the map was hidden were not drawn, so coming back resumes the
    // pulse, loads at once without waiting for the next poll, and rebuilds.
    followPulse();
    fleet_->load();
    fleet_->setPolling(true);
    scheduleRebuild();
}

// Folds many changes into one rebuild: three store changes in a row queue a single call.
void MapScreen::scheduleRebuild()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        // A direct rebuild(), as after a fleet answer, clears the flag, and the call still in the
        // queue then does nothing.
        if (pending_) rebuild();
    }, Qt::QueuedConnection);
}

void MapScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tiles_->ensure();
    startPackLayers();
    people_->start();
    // The map is the page on screen while it is shown; a hidden one stops polling.
    setActive(true);
}

void MapScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised; the map
    // stays active then. Only a hide by the application stops polling and pulse.
    if (!event->spontaneous()) setActive(false);
}

void MapScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
    weather_->resized();
    const bool wide = width() >= wideFrom;
    if (wide != wide_) {
        // Some controls exist in one layout only, such as the start-planning button on a narrow
        // screen, so crossing the limit needs new controls and not just new places.
        wide_ = wide;
        scheduleRebuild();
    }
    placeControls();
}

void MapScreen::startPackLayers()
{
    AppServices* services = AppScope::of(this);
    if (!services) return;
    // Pressure centres are refreshed only while switched on; the button that switches them on
    // calls here again.
    if (pressureOn_) PressureCentres::of(repo_).refresh(clockNow());
    tiles_->openPacks(*services);
}

void MapScreen::rebuild()
{
    // Cleared before the work, so that a change reported during this rebuild queues another one
    // instead of being lost.
    pending_ = false;
    // A hidden map keeps what it drew.
    if (!active_ && builds_ > 0) return;
    // A map made inactive still draws once, as the count is 0. Later changes wait until
    // setActive(true) asks for a rebuild.
    ++builds_;
    const QDateTime t = clockNow();
    // The duty belongs to a local day, while the clock gives UTC, so the time is converted:
    // shortly after local midnight the two can differ by a date.
    dutyHeliId_ = DutyHelicopter::idFor(repo_.userId(), repo_, toLocal(t));
    const std::optional<FleetPositions>& positions = MapFleetState::sharedPositions(repo_);
    crafts_ = MapAircraft::crafts(repo_, {.positions = positions ? &*positions : nullptr,
                                           .dutyHelicopterId = dutyHeliId_, .now = t});
    places_.clear();
    for (const Base& base : Lookups::bases(repo_))
        if (auto place = BasePlaces::of(base)) places_.append({*place, base});
    // Day or night is decided at the centre of the view, or at a fixed point until the view is
    // ready and its centre means something.
    day_ = mapIsDay(tiles_->style(), mapReady_ ? view_->centre() : GeoPoint{41.4, 15.5}, t);
    view_->setBackground(mapBackground(day_));
    // Updated before the tiles and the layers, as both ask whether a mission is in focus.
    missions_->update(t);
    view_->setTileLayers(tiles_->layersNow(day_, !missions_->inFocus()));
    buildLayers();
    weather_->update();
    buildControls();

    // The frame gets all placed bases, but aircraft only if they can be plotted at this time; that
    // test comes before the position is read.
    QList<GeoPoint> all;
    for (const BasePlace& p : places_) all.append(p.point);
    for (const Craft& c : crafts_)
        if (c.plottable(t)) all.append(c.fix->point());
    frame_->built(all, fleet_->polled());
}

// Puts the layers together from the ground up: a later entry in the list lies over an earlier one,
// so the order of the calls is the stacking on the map.
void MapScreen::buildLayers()
{
    const QDateTime t = clockNow();
    QList<MapLayer> layers;
    // In mission focus only what locates the mission stays: the marks, the mission's layers.
    const bool focus = missions_->inFocus();
    appendGroundLayers(layers, t, focus);
    const MapFleetState::Marks marks{.below8 = zoom_.below8, .dutyHelicopterId = dutyHeliId_};
    layers.append(fleet_->baseLines(t, marks));
    MapLayer markers;
    markers.key = QStringLiteral("markers");
    appendBaseMarkers(markers);
    fleet_->appendMarkers(markers, t, marks);
    layers.append(markers);
    appendOverlayLayers(layers, t, focus);
    // The replay keeps its own copy of the finished list. This has to come before the next line,
    // which moves the list away.
    if (replay_) replay_->built(layers);
    view_->setLayers(std::move(layers));
    // The pulse steps are counted from the layers the view holds, so the clock is adjusted after
    // they are set.
    followPulse();
    if (mode3d_) mode3d_->refresh();
}

void MapScreen::appendGroundLayers(QList<MapLayer>& layers, const QDateTime& t, bool focus)
{
    if (!focus) {
        QList<GeoPoint> regionBases;
        for (const BasePlace& p : places_) regionBases.append(p.point);
        layers.append(CompanyRegions::layers(StoreState::of<CompanyRegions::Cache>(repo_), regionBases));
        layers.append(buildingsLayer());
    }
    // A pick shows the landing sites and leaves the routes and procedures out.
    const bool picking = servedPick() != nullptr;
    if (kml_->shown() && !picking && !focus) layers.append(kml_->layers());
    if ((sites_->shown() || picking) && !focus) layers.append(sites_->layers());
    // The route being planned stays drawn in mission focus: the person works on it.
    if (const auto route = PresetRouteLookups::presetRoute(repo_, planBar_->routeId())) layers.append(routeLayers(*route));
    // Flight procedures of the phase shown (ui/map/procedure_layers).
    if (procedures_->shown() && !picking && !focus) layers.append(procedures_->layers(view_->zoom(), t));
    // The replay notes its index in this very list. Appending later layers does not shift it, but
    // inserting any before it would make the replay swap the wrong ones.
    if (replay_) replay_->appendLayers(layers);
}

MapLayer MapScreen::buildingsLayer() const
{
    MapLayer buildings;
    buildings.key = QStringLiteral("base-buildings");
    for (const BasePlace& place : places_) {
        for (const SiteBuilding& b : baseMove_->buildingsOf(place)) {
            // Both the base and the building must match for the highlight, so a building of
            // another base with the same id stays plain.
            const bool edited = baseMove_->buildingBaseId() == place.base.id() && b.id == baseMove_->buildingId();
            const QColor colour = MapBases::buildingColour(b.kind, edited);
            QColor fill = colour;
            // Marked areas are filled a little fainter than other kinds.
            fill.setAlphaF(isMarkedArea(b.kind) ? 0.2f : 0.28f);
            buildings.polygons.append(
                {.rings = {MapBases::baseFootprint(b.centre, b.length, b.rotation, b.width)}, .border = colour,
                 .borderWidth = 1.6, .fill = fill});
        }
    }
    return buildings;
}

void MapScreen::appendBaseMarkers(MapLayer& markers)
{
    const bool compact = zoom_.below85;
    MapMarkers::Pictures* pictures = &MapMarkers::Pictures::of(repo_);
    for (const BasePlace& place : places_) {
        const QString id = place.base.id();
        // Below zoom 8 a base is drawn only if it is selected or being moved. While planning or
        // picking all stay, as they are then targets to tap.
        if (zoom_.below8 && focus_->id() != id && baseMove_->movingBaseId() != id && !plan_->active() && !servedPick()) continue;
        BaseMarkerLook look;
        look.name = place.base.name();
        look.callsign = place.base.callsign();
        for (const Activity& a : Lookups::activities(repo_, {.baseId = id})) look.activities << a.name();
        look.moving = baseMove_->movingBaseId() == id;
        look.compact = compact;
        look.selected = focus_->id() == id;
        // A tank without a name goes by its fuel type. Level and flags are read now, so the marker
        // shows the store as of this rebuild.
        for (const FuelTank& tank : FuelTankLookups::fuelTanks(repo_, id)) {
            const TankLevel level = FuelTankLookups::tankLevel(repo_, tank);
            look.tanks.append({.id = tank.id(), .name = tank.name().isEmpty() ? tank.fuelType() : tank.name(),
                               .litres = level.liters, .fraction = level.fraction(), .low = level.low(),
                               .estimated = level.estimated()});
        }
        // The closures outlive the loop, and places_ is cleared at each rebuild, so they hold
        // their own copy of the base.
        const BasePlace copy = place;
        markers.markers.append(
            {.point = place.point, .size = MapMarkers::baseBox, .key = QStringLiteral("base-pin-") + id,
             .paint = [this, pictures, look](QPainter& p, const QRectF& box) {
                 // The phase is read at painting time, so the rings move without a rebuild while
                 // the look stays as captured.
                 MapMarkers::paintBaseMarker(p, *pictures, box, look, pulse_->phase());
             },
             .hitBox = MapMarkers::baseHitBox(look),
             .onTap = [this, copy] {
                 // A pick goes before the plan; with neither, tapping a base does nothing here.
                 if (MapPickState* pick = servedPick()) pick->pickBase(copy);
                 else if (plan_->active()) plan_->planPoint(baseTaskPoint(copy.base, copy.point, &repo_));
             },
             .onOptions = [this, copy](QPoint global) { baseMove_->options(copy, global); },
             .pulseSteps = MapMarkers::basePulseSteps,
             .pulseBox = MapMarkers::basePulseArea(QRectF(QPointF(), MapMarkers::baseBox), look)});
    }
}

void MapScreen::appendOverlayLayers(QList<MapLayer>& layers, const QDateTime& t, bool focus)
{
    if (pressureOn_ && !focus)
        layers.append(MapPackLayers::pressureLayer(PressureCentres::of(repo_).centres(), PressureCentres::of(repo_).loadedAt(), t,
                                                   view_->zoom()));
    if (planned_->drawn() && !focus) layers.append(planned_->layers(t));
    // The fleet state supplies an aircraft's start through the callback. The tasking layers are
    // drawn in mission focus too, and the last argument tells them of it.
    layers.append(taskingLayers(repo_, *plan_, [this](const QString& id) { return fleet_->startOf(id); }, t, !focus));
    if (!focus) layers.append(people_->travelGearLayers(t, zoom_.below8));
    // The mark of the what's-here panel gives way while something is selected on the map.
    if (!focus_->id()) layers.append(here_->markLayer());
    // People (left out in mission focus), the mission being edited and the missions on top.
    if (!focus) layers.append(people_->peopleLayers(t));
    layers.append(edit_->layers());
    layers.append(missions_->layers(t));
    // Appended last, so the pin of a pick lies over everything else.
    if (const std::optional<MapLayer> pin = pick_->pinLayer(); pin && servedPick()) layers.append(*pin);
}

// Makes a round button that stands in two lists: controls_, by which it is shown and deleted, and
// buttons_, whose order stacks it from the bottom up. The active look is fixed at creation, so a
// change of state shows after the next rebuild. The button is returned for extras such as a dot.
HudButton* MapScreen::addButton(const QString& key, const QString& icon, const QString& tooltip, bool on,
                                std::function<void()> action)
{
    auto* b = new HudButton(key, icon, tooltip, this);
    b->setActive(on);
    connect(b, &QAbstractButton::clicked, this, [action] { action(); });
    buttons_.append(b);
    controls_.append(b);
    return b;
}

void MapScreen::clearControls()
{
    // Hidden at once: until the event loop deletes them they would lie over their replacements.
    for (const QPointer<QWidget>& w : controls_)
        if (w) {
            w->hide();
            w->deleteLater();
        }
    controls_.clear();
    buttons_.clear();
}

void MapScreen::buildControls()
{
    clearControls();
    const QDateTime t = clockNow();
    const auto& positions = MapFleetState::sharedPositions(repo_);
    tiles_->showSources(positions ? positions->attribution : QString());
    // While a mission is edited, only the edit's own controls and the fleet list are made.
    if (edit_->served()) {
        edit_->buildControls();
        fleet_->buildList(t);
    } else {
        fleet_->buildToggle(dutyHeliId_);
        weather_->buildRow();
        mode3d_->buildFollowChip();
        // Round buttons, from the bottom up.
        const bool freePlanning = plan_->active() && !plan_->helicopterId();
        // Planning for a chosen helicopter does not count as free, and the planning buttons are
        // not lit by it.
        addMapButtons(freePlanning);
        addOverlayButtons(freePlanning);
        focus_->buildCard(t, dutyHeliId_);
        baseMove_->buildControls();
        planBar_->buildControls();
        pick_->buildBanner(servedPick() != nullptr);
        procedures_->buildChooser(!servedPick() && !missions_->inFocus() && mapReady_ && !plan_->active());
        if (QWidget* panel = webcams_->buildPanel(wide_, this)) controls_.append(panel);
        fleet_->buildList(t);
    }
    // Widgets added to a parent that is already visible stay hidden until they are shown.
    for (const QPointer<QWidget>& w : controls_)
        if (w) w->show();
    // Placed after showing, as the place of the webcam panel depends on whether the planned list
    // is visible.
    placeControls();
}

void MapScreen::addMapButtons(bool freePlanning)
{
    addButton(QStringLiteral("map-settings-button"), QStringLiteral("layers"), QStringLiteral("Map settings"), false,
              [this] { openSettings(); });
    if (mode3d_ && mode3d_->available())
        addButton(QStringLiteral("map-3d-button"), mode3d_->on() ? QStringLiteral("map") : QStringLiteral("view_in_ar"),
                  mode3d_->on() ? QStringLiteral("2D map") : QStringLiteral("3D view"), mode3d_->on(), [this] { mode3d_->toggle(); });
    if (mayTask() && !wide_)
        addButton(QStringLiteral("map-start-planning"), QStringLiteral("add_road"),
                  plan_->active() ? QStringLiteral("Stop planning") : QStringLiteral("Start planning: tap places for a route"),
                  freePlanning, [this] {
                      if (plan_->active()) {
                          plan_->stop();
                      } else {
                          // Planning starts without a selected aircraft or base, so the focus is
                          // cleared; stopping leaves the focus alone.
                          plan_->startPlanning();
                          focus_->set(std::nullopt);
                      }
                  });
    addButton(QStringLiteral("map-procedures-button"), QStringLiteral("flight_land"),
              procedures_->shown() ? QStringLiteral("Hide the procedures") : QStringLiteral("Show the procedures"), procedures_->shown(),
              [this] { procedures_->setShown(!procedures_->shown()); });
    kml_->addButton();
    planned_->addNextFlightsButton();
}

void MapScreen::addOverlayButtons(bool freePlanning)
{
    missions_->buildControls();
    // Lit while all planned flights are shown or free planning runs, though a click opens the plan
    // bar's loading. The dot warns of weather on planned flights.
    addButton(QStringLiteral("map-planned-button"), QStringLiteral("event_note"), QStringLiteral("Planning"),
              planned_->shown() || freePlanning, [this] { planBar_->openLoad(); })
        ->setDot(PlannedMap::weatherWarning(repo_));
    people_->addTravelButton();
    tiles_->addWoodsButton();
    addButton(QStringLiteral("map-pressure-button"), QStringLiteral("compress"), QStringLiteral("Pressure centres (H and L)"),
              pressureOn_, [this] {
                  // The flag turns before startPackLayers() is called, because that refreshes the
                  // pressure centres only while the flag is set.
                  pressureOn_ = !pressureOn_;
                  if (pressureOn_) startPackLayers();
                  scheduleRebuild();
              });
    people_->buildControls();
}

// Gives each control its place from the current size, without making any. The order counts where
// one control's place follows from another's.
void MapScreen::placeControls()
{
    const int W = width(), H = height();
    const bool searchShown = (wide_ || weather_->searchOpen()) && !edit_->served();
    search_->setVisible(searchShown);
    if (searchShown) {
        // Narrow: the open search row stretches from beside its close button to the right edge.
        const QWidget* row = weather_->row();
        // With an open row 44 wide, the search starts at 12 + 44 + 8 = 64; on a screen of 400 it
        // is then 400 - 64 - 12 = 324 wide.
        const int left = wide_ ? 236 : 12 + (row ? row->sizeHint().width() : 0) + 8;
        search_->setGeometry(left, 12, wide_ ? 340 : std::max(0, W - left - 12), search_->sizeHint().height());
        search_->raise();
    }
    tiles_->placeAttribution();
    if (edit_->served()) {
        edit_->placeControls();
        fleet_->placeList();
        // The controls below were not built for an edit, so nothing else needs a place.
        return;
    }
    fleet_->placeToggle();
    // The stack grows upwards from above the foot: wide at a height of 800 it starts at 766, each
    // button goes up by its diameter, and 8 pixels are left between two.
    int y = H - (wide_ ? 34 : 128);
    for (const QPointer<HudButton>& b : buttons_) {
        if (!b) continue;
        y -= HudButton::diameter;
        b->move(12, y);
        y -= 8;
    }
    focus_->placeCard();
    baseMove_->placeControls();
    planBar_->placeControls();
    planned_->placeList(fleet_->below());
    pick_->placeBanner();
    procedures_->placeChooser();
    missions_->placeControls();
    // Comes after the missions, whose panel must have its final place for the people's controls to
    // go by it.
    people_->placeControls(missions_->panelGeometry());
    if (replay_) replay_->placeBar();
    // The webcam panel starts below the fleet's controls, or 8 pixels below the planned list when
    // that is on screen.
    int top = fleet_->below();
    if (const QWidget* list = planned_->list(); list && list->isVisible()) top = list->geometry().bottom() + 8;
    webcams_->placePanel(rect(), wide_, top);
    weather_->placeRow();
    mode3d_->placeFollowChip();
    fleet_->placeList();
    // The weather service has the pointer: only its row stays, to give the controls back.
    if (weather_->hasPointer()) {
        // These controls are hidden but not deleted. Nothing in this method shows them again; the
        // next buildControls() makes and shows new ones.
        for (const QPointer<QWidget>& w : controls_)
            if (w && w != weather_->row()) w->hide();
        search_->hide();
    }
}

void MapScreen::onCamera()
{
    webcams_->cameraMoved();
    weather_->cameraMoved();
    const double z = view_->zoom();
    // At exactly 8, below8 is false and atMost8 is true, so the two bands switch at different
    // moments.
    const ZoomBands bands{.below85 = z < 8.5, .below8 = z < 8, .atMost8 = z <= 8, .from12 = z >= 12};
    if (sites_->bandChanged(z, servedPick() != nullptr)) scheduleRebuild();
    // Moving the camera alone rebuilds nothing; crossing a band does. From 8.6 to 8.4 below85
    // flips and one rebuild follows, from 8.4 to 8.1 none does.
    if (bands != zoom_) {
        zoom_ = bands;
        scheduleRebuild();
    }
}

void MapScreen::onTap(const GeoPoint& point)
{
    if (edit_->tap(point)) return;
    if (MapPickState* pick = servedPick()) {
        pick->tap(point);
        return;
    }
    // A base being placed takes the tap even while a route is planned. Otherwise the landing site
    // state turns the tapped spot into the route point.
    if (plan_->active() && !baseMove_->placing()) {
        plan_->planPoint(sites_->planTapPoint(point));
        return;
    }
    baseMove_->tap(point);
}

void MapScreen::moveMap(const GeoPoint& point, double zoom)
{
    view_->moveTo(point, zoom);
    // The 3D camera follows, so that both views show the same place.
    if (mode3d_) mode3d_->setCamera(point, zoom);
}

void MapScreen::fitAll(QList<GeoPoint> points, double maxZoom)
{
    // Nothing can be fitted before the view is ready, and the call is dropped rather than kept for
    // later.
    if (!mapReady_ || points.isEmpty()) return;
    // A single point has no extent, so a second one 0.2 degrees north and east is added: (40.0,
    // 15.0) is fitted together with (40.2, 15.2).
    if (points.size() == 1) points.append({points.first().lat + 0.2, points.first().lon + 0.2});
    // Left, top, right and bottom in pixels, kept free of the points for the controls; the wide
    // layout leaves the most room at the right, for its column.
    const QMarginsF insets = wide_ ? QMarginsF(90, 200, 370, 70) : QMarginsF(50, 210, 50, 160);
    view_->fitPoints(points, {.insets = insets, .minZoom = 0, .maxZoom = maxZoom});
}

// Without a signed-in person the answer is no.
bool MapScreen::mayTask() const
{
    const auto person = repo_.signedInPerson();
    return person && TaskingRules::canTask(*person);
}

// A picture of the moment: day is the value of the last rebuild, the rest is asked of the states
// now.
MapShown MapScreen::shown() const
{
    return {.day = day_,
            .routes = kml_->shown(),
            .sites = sites_->shown(),
            .procedures = procedures_->shown(),
            .planned = planned_->drawn(),
            .hiddenKinds = sites_->hiddenKinds(),
            .focusId = focus_->id(),
            .dutyHelicopterId = dutyHeliId_,
            .buildingBaseId = baseMove_->buildingBaseId(),
            .buildingId = baseMove_->buildingId()};
}

