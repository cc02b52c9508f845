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
#include "planning/italy_regions.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "services/store_state.h"
#include "services/session.h"
#include "ui/map/map_markers.h"
#include "ui/map/map_overlays.h"
#include "ui/map/map_panels.h"
#include "ui/widgets/map_view.h"
#include "ui/map/point_menu.h"
#include "ui/map/route_layer.h"
#include "ui/map/map_pack_layers.h"
#include "ui/map/pressure_centres.h"
#include "ui/map/map_webcams.h"
#include "ui/map/webcams.h"
#include "ui/theme/look_changes.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/shared/fleet/helicopter_look.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_openers.h"

#include <QAction>
#include <QApplication>
#include <QHideEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include "duty/tasking.h"
#include "model/person.h"
#include "ui/map/company_regions.h"
#include "ui/map/tasking_layers.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/kml/kml_assets.h"
#include "ui/map/map_3d.h"
#include "ui/map/map_base_move_state.h"
#include "ui/map/map_mission_state.h"
#include "ui/map/map_procedure_state.h"
#include "ui/map/map_site_state.h"
#include "ui/map/map_pick_state.h"
#include "ui/map/map_people_state.h"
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

namespace {

struct MapSharedFleetPositions {
    std::optional<FleetPositions> positions;
};

} // namespace

std::optional<FleetPositions>& MapScreen::sharedPositions(const Repo& repo)
{
    return StoreState::of<MapSharedFleetPositions>(repo).positions;
}

MapScreen::MapScreen(Repo& repo, MapScreenOptions options, QWidget* parent)
    : QWidget(parent), repo_(repo), options_(std::move(options)), active_(options_.active)
{
    setObjectName(QStringLiteral("map-screen"));
    buildView();
    wireView();
    startWebcams();
    connect(&repo_, &Repo::changed, this, &MapScreen::scheduleRebuild);
    onLookChange(this, [this] { scheduleRebuild(); });
    connect(&PressureCentres::shared(), &PressureCentres::changed, this, &MapScreen::scheduleRebuild);
    plan_ = new TaskingPlan(this);
    connect(plan_, &TaskingPlan::changed, this, &MapScreen::scheduleRebuild);
    baseMove_ = new MapBaseMoveState(repo_, *this, *view_, this);
    missions_ = new MapMissionState(repo_, *this, *view_, this);
    sites_ = new MapSiteState(repo_, *this, *view_, *plan_, this);
    procedures_ = new MapProcedureState(repo_, *this, this);
    startPulse();

    tiles_ = new MapTileState(repo_, *this, *view_, options_.tileFetch, this);

    readSettings();
    loadKmlRoutes();
    buildWhatsHere();
    buildSearch();
    mode3d_ = new Map3dMode(repo_, *this, *view_, *plan_, *here_);
    weather_ = new MapWeatherState(*this, *view_, *mode3d_, *webcams_, *here_, this);
    startPick();
    startEdit();
    pendingFocusId_ = options_.focusHelicopterId;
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
    view_->setUnderlay([this](QPainter& p, const QRectF& area) { MapOverlays::paintShade(p, area, day_); });
    // Zoom in and out from the keyboard wherever the focus is on the map screen.
    for (const auto& [key, steps] : {std::pair{QKeySequence::ZoomIn, 1}, std::pair{QKeySequence::ZoomOut, -1}}) {
        auto* zoom = new QAction(this);
        zoom->setObjectName(steps > 0 ? QStringLiteral("map-zoom-in") : QStringLiteral("map-zoom-out"));
        zoom->setShortcuts(key);
        zoom->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(zoom, &QAction::triggered, view_, [this, steps = steps] { view_->zoomStep(steps); });
        addAction(zoom);
    }
}

void MapScreen::wireView()
{
    connect(view_, &MapView::ready, this, [this] {
        mapReady_ = true;
        scheduleRebuild();
    });
    connect(view_, &MapView::tapped, this, [this](const GeoPoint& point, const QPoint&) { onTap(point); });
    connect(view_, &MapView::secondaryTapped, this, [this](const GeoPoint& point, const QPoint& global) {
        if (editRemoveNear(point)) return;
        if (pickServed()) pick_->tap(point);
        else if (!baseMove_->placing()) showPoint(point, global);
    });
    connect(view_, &MapView::pointerDown, this, [this](bool mouse) {
        if (mouse == mousePointer_) return;
        mousePointer_ = mouse;
        view_->setPinchEnabled(!mousePointer_);
    });
    connect(view_, &MapView::cameraChanged, this, [this] { onCamera(); });
}

void MapScreen::startWebcams()
{
    webcams_ = new MapWebcams(
        {.shown = [this] { return mapReady_ && isVisible(); },
         .view = [this] { return std::pair{view_->centre(), view_->toGeo(QPointF(view_->width(), 0))}; },
         .feed = [this]() -> MapWebcams::Feed {
             AppServices* services = AppScope::of(this);
             std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
             if (!client) return {};
             return [client](ApiQuery query) { return client->getJson(QStringLiteral("/api/webcams"), std::move(query)); };
         }},
        this);
    connect(webcams_, &MapWebcams::changed, this, &MapScreen::scheduleRebuild);
}

void MapScreen::startPulse()
{
    pulse_ = new QVariantAnimation(this);
    pulse_->setStartValue(0.0);
    pulse_->setEndValue(1.0);
    pulse_->setDuration(2400);
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pulseValue_ = v.toDouble();
        view_->update();
    });
    pulse_->start();
}

void MapScreen::loadKmlRoutes()
{
    // The shipped routes arrive after the first frame; a screen closed meanwhile takes nothing.
    [](MapScreen* self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
        const std::vector<KmlSource> sources = co_await loadKmlAssets();
        if (!*alive) co_return;
        const std::vector<KmlRoute> routes = kmlRoutes(sources);
        self->kmlLayers_ = routes.empty() ? QList<MapLayer>{} : kmlRouteLayers(routes);
        self->scheduleRebuild();
    }(this, alive_);
}

void MapScreen::buildWhatsHere()
{
    here_ = new WhatsHereHost(this, repo_,
                              {.onOpenCharts = [this](const QString& icao) { PlatesScreen::open(this, icao); },
                               .changed = [this] { scheduleRebuild(); }});
    connect(view_, &MapView::middleClicked, this, [this](const GeoPoint& point, const QPoint& position) {
        if (editServed()) return; // the controls stay hidden while a mission is edited
        PointMenu::close();
        focusId_.reset();
        here_->show(point, QPointF(view_->mapTo(this, position)));
    });
}

void MapScreen::buildSearch()
{
    search_ = new PlaceSearchBox(repo_,
                                 {.hint = QStringLiteral("Search places, addresses, coordinates"),
                                  .onPick =
                                      [this](const PlaceHit& hit) {
                                          weather_->closeSearch();
                                          goTo(hit);
                                      },
                                  .nearPoint = [this]() -> std::optional<GeoPoint> { return view_->centre(); },
                                  .aero = [this] { return here_->aero(); }, .clock = options_.clock},
                                 this);
    connect(qApp, &QApplication::focusChanged, search_, [this](QWidget*, QWidget* now) {
        if (now == search_->field()) here_->loadAero();
    });
}

void MapScreen::startPlanning()
{
    planBar_ = new MapPlanState(repo_, *plan_, *this, *view_, *here_, options_.clock, options_.routeId, this);
    // A planned flight's page: the flight shown and selected, loaded into the plan to edit it.
    planned_ = new MapPlannedState(repo_, *plan_, *this, options_.plannedId, this);
    if (options_.editPlanned && options_.plannedId)
        if (const SyncRecord* r = repo_.get(*options_.plannedId); r && !r->isDeleted()) plan_->edit(Tasking(*r));
    if (const auto route = PresetRouteLookups::presetRoute(repo_, options_.editRouteId)) plan_->editRoute(route->id(), route->points());
}

void MapScreen::startReplay()
{
    if (!options_.flightLogId) return;
    replay_ = new MapReplayState(repo_, *options_.flightLogId, clock(), *view_, this);
    connect(replay_, &MapReplayState::redrawn, this, [this] {
        if (mode3d_) mode3d_->refresh();
    });
}

MapScreen::~MapScreen()
{
    *alive_ = false;
    PointMenu::close();
    view_->setTileLayers({});
}

const ServiceClock& MapScreen::clock() const
{
    if (options_.clock) return *options_.clock;
    if (AppServices* services = AppScope::of(this)) return services->clock();
    return ServiceClock::system();
}

QDateTime MapScreen::now() const { return QDateTime::fromMSecsSinceEpoch(clock().nowMillis(), Qt::UTC); }

void MapScreen::readSettings()
{
    ProcedureHelicopter::load(repo_);
    if (repo_.metaBool(QStringLiteral("map.routesOn")) == true) routesOn_ = true;
    for (const char* retired : {"map.mode3d", "map.3d.imagery", "map.kml.on"})
        if (repo_.meta(QString::fromLatin1(retired))) repo_.removeMeta(QString::fromLatin1(retired));
    if (repo_.meta(QStringLiteral("map.companyRegions"))) repo_.removeMeta(QStringLiteral("map.companyRegions"));
}

void MapScreen::startTimers()
{
    const ServiceClock& c = clock();
    fleetTimer_ = c.makeTimer();
    connect(fleetTimer_.get(), &ServiceTimer::timeout, this, [this] {
        load();
        if (active_) fleetTimer_->start(fleetMillis);
    });
    clockTimer_ = c.makeTimer();
    connect(clockTimer_.get(), &ServiceTimer::timeout, this, [this] {
        if (active_ && tiles_->style() == MapStyleMode::automatic) scheduleRebuild();
        clockTimer_->start(clockMillis);
    });
    clockTimer_->start(clockMillis);
    if (active_) {
        QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
        fleetTimer_->start(fleetMillis);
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
    if (active_ == active) return;
    active_ = active;
    if (!active) {
        fleetTimer_->stop();
        pulse_->pause();
        return;
    }
    if (pulse_->state() == QAbstractAnimation::Paused) pulse_->resume();
    load();
    fleetTimer_->start(fleetMillis);
    scheduleRebuild();
}

QCoro::Task<> MapScreen::load()
{
    const std::shared_ptr<bool> alive = alive_;
    std::function<QCoro::Task<FleetPositions>()> loader = options_.loader;
    if (!loader) {
        AppServices* services = AppScope::of(this);
        std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
        if (!client) {
            firstPollDone(alive);
            co_return;
        }
        loader = [client]() -> QCoro::Task<FleetPositions> {
            const JsonObject answer = co_await client->getJson(QStringLiteral("/api/positions"));
            co_return FleetPositions::fromJson(Json(answer));
        };
    }
    std::optional<FleetPositions> positions;
    try {
        positions = co_await loader();
    } catch (...) {
        // The last positions stay; the next tick tries again.
        firstPollDone(alive);
        co_return;
    }
    if (!*alive || !positions) co_return;
    sharedPositions(repo_) = std::move(*positions);
    firstPollDone_ = true;
    rebuild();
    autoFocus();
    checkDutyFrame();
}

void MapScreen::firstPollDone(const std::shared_ptr<bool>& alive)
{
    if (!*alive || firstPollDone_) return;
    firstPollDone_ = true;
    scheduleRebuild();
}

void MapScreen::scheduleRebuild()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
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
    if (!event->spontaneous()) setActive(false);
}

void MapScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
    weather_->resized();
    const bool wide = width() >= wideFrom;
    if (wide != wide_) {
        wide_ = wide;
        scheduleRebuild();
    }
    placeControls();
}

void MapScreen::startPackLayers()
{
    AppServices* services = AppScope::of(this);
    if (!services) return;
    if (pressureOn_) PressureCentres::shared().refresh(now());
    tiles_->openPacks(*services);
}

void MapScreen::rebuild()
{
    pending_ = false;
    // A hidden map keeps what it drew.
    if (!active_ && builds_ > 0) return;
    ++builds_;
    const QDateTime t = now();
    dutyHeliId_ = DutyHelicopter::idFor(repo_.userId(), repo_, toLocal(t));
    const std::optional<FleetPositions>& positions = sharedPositions(repo_);
    crafts_ = MapAircraft::crafts(repo_, {.positions = positions ? &*positions : nullptr,
                                           .dutyHelicopterId = dutyHeliId_, .now = t});
    places_.clear();
    for (const Base& base : Lookups::bases(repo_))
        if (auto place = BasePlaces::of(base)) places_.append({*place, base});
    day_ = mapIsDay(tiles_->style(), mapReady_ ? view_->centre() : GeoPoint{41.4, 15.5}, t);
    view_->setBackground(mapBackground(day_));
    missions_->update(t);
    view_->setTileLayers(tiles_->layersNow(day_, !missions_->inFocus()));
    buildLayers();
    weather_->update();
    buildControls();

    QList<GeoPoint> all;
    for (const BasePlace& p : places_) all.append(p.point);
    for (const Craft& c : crafts_)
        if (c.plottable(t)) all.append(c.fix->point());
    // The first fit waits for the fleet's first answer, so that it takes the aircraft in too.
    if (!fitted_ && mapReady_ && firstPollDone_ && !all.isEmpty()) {
        fitted_ = true;
        QMetaObject::invokeMethod(this, [this, all] {
            if (jumped_) return;
            if (const QList<GeoPoint> bounds = replay_ ? replay_->replay().bounds() : QList<GeoPoint>{}; bounds.size() >= 2) {
                fitAll(bounds, 14);
                return;
            }
            if (const auto route = PresetRouteLookups::presetRoute(repo_, planBar_->routeId()); route && !routeLine(*route).isEmpty()) {
                fitAll(routeLine(*route), 11);
                return;
            }
            if (const SyncRecord* r = options_.plannedId ? repo_.get(*options_.plannedId) : nullptr; r && !r->isDeleted())
                if (const QList<GeoPoint> line = PlannedMap::plannedLine(repo_, Tasking(*r)); line.size() >= 2) {
                    fitAll(line, 11);
                    return;
                }
            const QList<GeoPoint> frame = dutyFrame();
            if (!frame.isEmpty()) {
                frameDutyId_ = currentDutyId();
                frameDutyKnown_ = true;
                fitAll(frame, 9);
            } else {
                fitAll(all, 10);
            }
        }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(this, [this] { checkDutyFrame(); }, Qt::QueuedConnection);
}

void MapScreen::buildLayers()
{
    const QDateTime t = now();
    QList<MapLayer> layers;
    // In mission focus only what locates the mission stays: the marks, the mission's layers.
    const bool focus = missions_->inFocus();
    appendGroundLayers(layers, t, focus);
    layers.append(craftBaseLines(t));
    MapLayer markers;
    markers.key = QStringLiteral("markers");
    appendBaseMarkers(markers);
    appendCraftMarkers(markers, t);
    layers.append(markers);
    appendOverlayLayers(layers, t, focus);
    if (replay_) replay_->built(layers);
    view_->setLayers(std::move(layers));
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
    const bool picking = pickServed();
    if (routesOn_ && !picking && !focus) layers.append(kmlLayers_);
    if ((sites_->shown() || picking) && !focus) layers.append(sites_->layers());
    // The route being planned stays drawn in mission focus: the person works on it.
    if (const auto route = PresetRouteLookups::presetRoute(repo_, planBar_->routeId())) layers.append(routeLayers(*route));
    // Flight procedures of the phase shown (ui/map/procedure_layers).
    if (procedures_->shown() && !picking && !focus) layers.append(procedures_->layers(view_->zoom(), t));
    if (replay_) replay_->appendLayers(layers);
}

MapLayer MapScreen::buildingsLayer() const
{
    MapLayer buildings;
    buildings.key = QStringLiteral("base-buildings");
    for (const BasePlace& place : places_) {
        for (const SiteBuilding& b : buildingsOf(place)) {
            const bool edited = baseMove_->buildingBaseId() == place.base.id() && b.id == baseMove_->buildingId();
            const QColor colour = MapBases::buildingColour(b.kind, edited);
            QColor fill = colour;
            fill.setAlphaF(isMarkedArea(b.kind) ? 0.2f : 0.28f);
            buildings.polygons.append(
                {.rings = {MapBases::baseFootprint(b.centre, b.length, b.rotation, b.width)}, .border = colour,
                 .borderWidth = 1.6, .fill = fill});
        }
    }
    return buildings;
}

bool MapScreen::fullCraftMarker(const Craft& c, const QDateTime& t) const
{
    if (!zoomBelow8_) return true;
    const QString id = c.helicopter.id();
    if (dutyHeliId_ == id || focusId_ == id) return true;
    if (plan_->active() && plan_->helicopterId() == id) return true;
    if (c.signal == CraftSignal::live && c.fix && !c.fix->onGround) return true;
    return TaskingLookups::activeTasking(repo_, id, t).has_value();
}

MapLayer MapScreen::craftBaseLines(const QDateTime& t) const
{
    MapLayer lines;
    lines.key = QStringLiteral("craft-base-lines");
    for (const Craft& c : crafts_) {
        if (!c.plottable(t) || !fullCraftMarker(c, t) || !c.base) continue;
        const auto basePlace = BasePlaces::of(*c.base);
        if (!basePlace || MapAircraft::nearBase(c.fix->point(), {*basePlace})) continue;
        QColor colour = c.colour();
        colour.setAlphaF(0.35f);
        lines.lines.append({.points = {c.fix->point(), *basePlace}, .colour = colour, .width = 1.4,
                            .dashes = {6, 6}, .fitDashes = true});
    }
    return lines;
}

void MapScreen::appendBaseMarkers(MapLayer& markers)
{
    const bool compact = zoomBelow85_;
    for (const BasePlace& place : places_) {
        const QString id = place.base.id();
        if (zoomBelow8_ && focusId_ != id && baseMove_->movingBaseId() != id && !plan_->active() && !pickServed()) continue;
        BaseMarkerLook look;
        look.name = place.base.name();
        look.callsign = place.base.callsign();
        for (const Activity& a : Lookups::activities(repo_, {.baseId = id})) look.activities << a.name();
        look.moving = baseMove_->movingBaseId() == id;
        look.compact = compact;
        look.selected = focusId_ == id;
        for (const FuelTank& tank : FuelTankLookups::fuelTanks(repo_, id)) {
            const TankLevel level = FuelTankLookups::tankLevel(repo_, tank);
            look.tanks.append({.id = tank.id(), .name = tank.name().isEmpty() ? tank.fuelType() : tank.name(),
                               .litres = level.liters, .fraction = level.fraction(), .low = level.low(),
                               .estimated = level.estimated()});
        }
        const BasePlace copy = place;
        markers.markers.append(
            {.point = place.point, .size = MapMarkers::baseBox, .key = QStringLiteral("base-pin-") + id,
             .paint = [this, look](QPainter& p, const QRectF& box) { MapMarkers::paintBaseMarker(p, box, look, pulseValue_); },
             .hitBox = MapMarkers::baseHitBox(look),
             .onTap = [this, copy] {
                 if (pickServed()) pickBase(copy);
                 else if (plan_->active()) plan_->planPoint(baseTaskPoint(copy.base, copy.point, &repo_));
             },
             .onOptions = [this, copy](QPoint global) { baseMove_->options(copy, global); }});
    }
}

void MapScreen::appendCraftMarkers(MapLayer& markers, const QDateTime& t)
{
    QList<GeoPoint> basePoints;
    for (const BasePlace& p : places_) basePoints.append(p.point);
    for (const Craft& c : crafts_) {
        if (!c.plottable(t)) continue;
        const QString id = c.helicopter.id();
        const Craft copy = c;
        if (fullCraftMarker(c, t)) {
            CraftMarkerLook look;
            look.onDuty = dutyHeliId_ == id;
            look.selected = focusId_ == id;
            look.rotorPhase = pulseValue_;
            if (c.signal == CraftSignal::live) {
                const QString line = MapAircraft::flightLine(*c.fix);
                look.secondLine = line.isEmpty() ? QStringLiteral("LIVE") : line;
            } else {
                look.secondLine = QStringLiteral("LAST ") + MapAircraft::when(c.fix->at, t);
            }
            const bool near = MapAircraft::nearBase(c.fix->point(), basePoints);
            markers.markers.append(
                {.point = c.fix->point(), .size = MapMarkers::craftBox,
                 .offset = near ? QPointF(22, -20) : QPointF(),
                 .key = QStringLiteral("craft-marker-") + id,
                 .paint = [this, look, copy](QPainter& p, const QRectF& box) {
                     CraftMarkerLook now = look;
                     now.craft = &copy;
                     MapMarkers::paintCraftMarker(p, box, now, pulseValue_);
                 },
                 .hitBox = MapMarkers::craftHitBox(c.helicopter.registration()),
                 .onTap = [] {},
                 .onOptions = [this, copy](QPoint global) { craftOptions(copy, global); }});
        } else {
            const QColor colour = c.colour();
            markers.markers.append(
                {.point = c.fix->point(), .size = MapMarkers::dotBox, .key = QStringLiteral("craft-dot-") + id,
                 .paint = [colour](QPainter& p, const QRectF& box) { MapMarkers::paintCraftDot(p, box, colour); },
                 .onOptions = [this, copy](QPoint global) { craftOptions(copy, global); }, .passThrough = true});
        }
    }
}

void MapScreen::appendOverlayLayers(QList<MapLayer>& layers, const QDateTime& t, bool focus)
{
    if (pressureOn_ && !focus)
        layers.append(MapPackLayers::pressureLayer(PressureCentres::shared().centres(), PressureCentres::shared().loadedAt(), t,
                                                   view_->zoom()));
    if ((planned_->shown() || nextFlightsOn_) && !focus) layers.append(planned_->layers(t));
    layers.append(taskingLayers(repo_, *plan_, [this](const QString& id) { return startOf(id); }, t, !focus));
    if (!focus) layers.append(people_->travelGearLayers(t, zoomBelow8_));
    if (!focusId_) layers.append(here_->markLayer());
    layers.append(peopleMissionLayersNow(t, !focus));
    if (const std::optional<MapLayer> pin = pick_->pinLayer(); pin && pickServed()) layers.append(*pin);
}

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
    const QDateTime t = now();
    const auto positions = sharedPositions(repo_);
    tiles_->showSources(positions ? positions->attribution : QString());
    if (editServed()) return buildEditControls();

    buildFleetToggle();
    weather_->buildRow();
    buildFollowChip();
    // Round buttons, from the bottom up.
    const bool freePlanning = plan_->active() && !plan_->helicopterId();
    addMapButtons(freePlanning);
    addOverlayButtons(freePlanning);
    buildFocusCard(t);
    baseMove_->buildControls();
    planBar_->buildControls();
    buildPickControls();
    procedures_->buildChooser(!pickServed() && !missions_->inFocus() && mapReady_ && !plan_->active());
    buildWebcamPanel();
    buildFleetDropdown(t);
    for (const QPointer<QWidget>& w : controls_)
        if (w) w->show();
    placeControls();
}

void MapScreen::buildFleetToggle()
{
    // The fleet: header in the right column when wide, a pill at the foot otherwise.
    std::optional<QString> dutyReg;
    for (const Craft& c : crafts_)
        if (dutyHeliId_ == c.helicopter.id()) dutyReg = c.helicopter.registration();
    fleet_ = MapPanels::fleetToggle(wide_, int(crafts_.size()), fleetOpen_, dutyReg, [this] { toggleFleet(); }, this);
    controls_.append(fleet_);
}

void MapScreen::buildFollowChip()
{
    followChip_ = nullptr;
    if (!mode3d_->on() || mode3d_->followId().isEmpty()) return;
    QString registration;
    for (const Craft& c : crafts_)
        if (c.helicopter.id() == mode3d_->followId()) registration = c.helicopter.registration();
    followChip_ = MapPanels::followChip(registration, [this] {
        mode3d_->follow(QString());
        scheduleRebuild();
    }, this);
    controls_.append(followChip_);
}

void MapScreen::addMapButtons(bool freePlanning)
{
    addButton(QStringLiteral("map-settings-button"), QStringLiteral("layers"), QStringLiteral("Map settings"), false,
              [this] { openSettings(); });
    if (mode3d_ && Map3dMode::available())
        addButton(QStringLiteral("map-3d-button"), mode3d_->on() ? QStringLiteral("map") : QStringLiteral("view_in_ar"),
                  mode3d_->on() ? QStringLiteral("2D map") : QStringLiteral("3D view"), mode3d_->on(), [this] { mode3d_->toggle(); });
    if (mayTask() && !wide_)
        addButton(QStringLiteral("map-start-planning"), QStringLiteral("add_road"),
                  plan_->active() ? QStringLiteral("Stop planning") : QStringLiteral("Start planning: tap places for a route"),
                  freePlanning, [this] {
                      if (plan_->active()) {
                          plan_->stop();
                      } else {
                          plan_->startPlanning();
                          setFocusId(std::nullopt);
                      }
                  });
    addButton(QStringLiteral("map-procedures-button"), QStringLiteral("flight_land"),
              procedures_->shown() ? QStringLiteral("Hide the procedures") : QStringLiteral("Show the procedures"), procedures_->shown(),
              [this] { procedures_->setShown(!procedures_->shown()); });
    addButton(QStringLiteral("map-routes-button"), QStringLiteral("route"),
              routesOn_ ? QStringLiteral("Hide the routes") : QStringLiteral("Show the routes"), routesOn_, [this] {
                  routesOn_ = !routesOn_;
                  repo_.setMeta(QStringLiteral("map.routesOn"), routesOn_);
                  scheduleRebuild();
              });
    addButton(QStringLiteral("map-next-flights"), QStringLiteral("next_plan"), QStringLiteral("Next flight of each helicopter"),
              nextFlightsOn_, [this] {
                  nextFlightsOn_ = !nextFlightsOn_;
                  scheduleRebuild();
              });
}

void MapScreen::addOverlayButtons(bool freePlanning)
{
    missions_->buildControls();
    addButton(QStringLiteral("map-planned-button"), QStringLiteral("event_note"), QStringLiteral("Planning"),
              planned_->shown() || freePlanning, [this] { openLoad(); })
        ->setDot(PlannedMap::weatherWarning(repo_));
    people_->addTravelButton();
    tiles_->addWoodsButton();
    addButton(QStringLiteral("map-pressure-button"), QStringLiteral("compress"), QStringLiteral("Pressure centres (H and L)"),
              pressureOn_, [this] {
                  pressureOn_ = !pressureOn_;
                  if (pressureOn_) startPackLayers();
                  scheduleRebuild();
              });
    people_->buildControls();
}

void MapScreen::buildFocusCard(const QDateTime& t)
{
    // The card of the selected aircraft, else of the selected base.
    card_ = planned_->buildControls(t);
    if (card_ || !focusId_) return;
    const Craft* craft = nullptr;
    for (const Craft& c : crafts_)
        if (c.helicopter.id() == *focusId_) craft = &c;
    if (craft) {
        card_ = craftFocusCard(*craft, t);
    } else {
        for (const BasePlace& place : places_)
            if (place.base.id() == *focusId_) card_ = baseFocusCard(place, t);
    }
    if (card_) controls_.append(card_);
}

GlassCard* MapScreen::craftFocusCard(const Craft& craft, const QDateTime& t)
{
    GlassCard* card = MapPanels::craftCard(repo_, craft, t, this);
    card->body()->insertWidget(0, new HelicopterLook(repo_, craft.helicopter, 170, card));
    for (QWidget* item : planBar_->taskingExtra(craft, card)) card->body()->addWidget(item);
    connect(card, &GlassCard::closeRequested, this, [this] { setFocusId(std::nullopt); });
    return card;
}

GlassCard* MapScreen::baseFocusCard(const BasePlace& place, const QDateTime& t)
{
    MapPanels::BaseCardInputs inputs;
    QStringList names;
    for (const Activity& a : Lookups::activities(repo_, {.baseId = place.base.id()})) names << a.name();
    inputs.activities = names.join(QStringLiteral(" · "));
    for (const Craft& c : crafts_)
        if (c.base && c.base->id() == place.base.id()) inputs.aircraft.append(&c);
    inputs.mayManage = baseMove_->mayManage();
    inputs.repo = &repo_;
    if (pageOpeners().baseBuildings)
        inputs.enter = [this, base = place.base] { pageOpeners().baseBuildings(this, base, QStringLiteral("main")); };
    inputs.dutyHelicopterId = dutyHeliId_;
    inputs.now = t;
    GlassCard* card = MapPanels::baseCard(place.base, inputs, this);
    connect(card, &GlassCard::closeRequested, this, [this] { setFocusId(std::nullopt); });
    return card;
}

void MapScreen::buildWebcamPanel()
{
    webcamPanel_ = nullptr;
    if (!webcams_->on()) return;
    webcamPanel_ = new WebcamPanel(webcams_->webcams(), webcams_->needsKey(), webcams_->error(), webcams_->loading(), !wide_, {}, this);
    controls_.append(webcamPanel_);
}

void MapScreen::buildFleetDropdown(const QDateTime& t)
{
    dropdown_ = nullptr;
    if (!fleetOpen_) return;
    dropdown_ = MapPanels::fleetDropdown(crafts_, t, [this] { toggleFleet(); },
                                         [this](const Craft& c) { tapCraft(c); },
                                         [this](const Craft& c) { procedures_->chooseTypeOf(c, true); }, this);
    controls_.append(dropdown_);
}

void MapScreen::goTo(const PlaceHit& hit)
{
    if (!mapReady_) return;
    moveMap(hit.point, std::max(view_->zoom(), hit.kind == u"Place" ? 14.0 : 12.0));
    here_->show(hit.point);
}

void MapScreen::placeControls()
{
    const int W = width(), H = height();
    const bool searchShown = (wide_ || weather_->searchOpen()) && !editServed();
    search_->setVisible(searchShown);
    if (searchShown) {
        // Narrow: the open search row stretches from beside its close button to the right edge.
        const QWidget* row = weather_->row();
        const int left = wide_ ? 236 : 12 + (row ? row->sizeHint().width() : 0) + 8;
        search_->setGeometry(left, 12, wide_ ? 340 : std::max(0, W - left - 12), search_->sizeHint().height());
        search_->raise();
    }
    tiles_->placeAttribution();
    if (editServed()) return placeEditControls();
    if (fleet_) {
        const QSize hint = fleet_->sizeHint();
        if (wide_) fleet_->setGeometry(W - 12 - 240, 12, 240, hint.height());
        else fleet_->setGeometry((W - hint.width()) / 2, H - 26 - 52 + (52 - hint.height()) / 2, hint.width(), hint.height());
    }
    int y = H - (wide_ ? 34 : 128);
    for (const QPointer<HudButton>& b : buttons_) {
        if (!b) continue;
        y -= HudButton::diameter;
        b->move(12, y);
        y -= 8;
    }
    if (card_) {
        const bool planned = card_->objectName().startsWith(QLatin1String("planned-card-"));
        const int width = wide_ ? (planned ? 380 : 340) : std::max(0, W - 24);
        card_->setFixedWidth(width);
        const int height = std::min(card_->sizeHint().height(), std::max(0, H - 80));
        const int bottom = wide_ ? 34 : 128;
        card_->setGeometry(wide_ ? 70 : 12, H - bottom - height, width, height);
    }
    baseMove_->placeControls();
    planBar_->placeControls();
    planned_->placeList(fleet_ ? fleet_->geometry().bottom() + 8 : 12);
    people_->placeControls();
    placePickControls();
    procedures_->placeChooser();
    missions_->placeControls();
    if (replay_) replay_->placeBar();
    if (webcamPanel_) {
        if (wide_) {
            int top = fleet_ ? fleet_->geometry().bottom() + 8 : 12;
            if (const QWidget* list = planned_->list(); list && list->isVisible()) top = list->geometry().bottom() + 8;
            webcamPanel_->setGeometry(W - 12 - 240, top, 240, std::max(0, std::min(H - 34 - top, 520)));
        } else {
            const int height = webcamPanel_->sizeHint().height();
            webcamPanel_->setGeometry(70, H - 84 - height, std::max(0, W - 70 - 12), height);
        }
    }
    weather_->placeRow();
    if (followChip_) {
        const QSize hint = followChip_->sizeHint();
        followChip_->setGeometry((W - hint.width()) / 2, 12, hint.width(), hint.height());
    }
    if (dropdown_) {
        dropdown_->setGeometry(rect());
        dropdown_->raise();
    }
    // The weather service has the pointer: only its row stays, to give the controls back.
    if (weather_->hasPointer()) {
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
    const bool below85 = z < 8.5, below8 = z < 8;
    // The pressure marks show up to zoom 8, the woods from zoom 12.
    const bool atMost8 = z <= 8, from12 = z >= 12;
    if (sites_->bandChanged(z, pickServed())) scheduleRebuild();
    if (below85 != zoomBelow85_ || below8 != zoomBelow8_ || atMost8 != zoomAtMost8_ || from12 != zoomFrom12_) {
        zoomBelow85_ = below85;
        zoomBelow8_ = below8;
        zoomAtMost8_ = atMost8;
        zoomFrom12_ = from12;
        scheduleRebuild();
    }
}

void MapScreen::onTap(const GeoPoint& point)
{
    if (editTap(point)) return;
    if (pickServed()) {
        pick_->tap(point);
        return;
    }
    if (plan_->active() && !baseMove_->placing()) {
        plan_->planPoint(planTapPoint(point));
        return;
    }
    baseMove_->tap(point);
}

void MapScreen::setFocusId(std::optional<QString> id)
{
    focusId_ = std::move(id);
    scheduleRebuild();
}

void MapScreen::focusOn(const GeoPoint& point, const QString& id)
{
    setFocusId(id);
    if (mapReady_) moveMap(point, std::max(view_->zoom(), 9.0));
}

void MapScreen::baseOptions(const BasePlace& place, const QPoint& global) { baseMove_->options(place, global); }

void MapScreen::tapCraft(const Craft& craft)
{
    std::optional<GeoPoint> target;
    if (craft.fix && craft.plottable(now())) target = craft.fix->point();
    else if (craft.base) target = BasePlaces::of(*craft.base);
    if (target) focusOn(*target, craft.helicopter.id());
    else setFocusId(craft.helicopter.id());
}

void MapScreen::toggleFleet()
{
    fleetOpen_ = !fleetOpen_;
    scheduleRebuild();
}

void MapScreen::moveMap(const GeoPoint& point, double zoom)
{
    view_->moveTo(point, zoom);
    if (mode3d_) mode3d_->setCamera(point, zoom);
}

void MapScreen::fitAll(QList<GeoPoint> points, double maxZoom)
{
    if (!mapReady_ || points.isEmpty()) return;
    if (points.size() == 1) points.append({points.first().lat + 0.2, points.first().lon + 0.2});
    const QMarginsF insets = wide_ ? QMarginsF(90, 200, 370, 70) : QMarginsF(50, 210, 50, 160);
    view_->fitPoints(points, {.insets = insets, .minZoom = 0, .maxZoom = maxZoom});
}

void MapScreen::zoomBy(int delta)
{
    if (!mapReady_) return;
    moveMap(view_->centre(), std::clamp(view_->zoom() + delta, 4.0, 21.0));
}

std::optional<QString> MapScreen::currentDutyId() const
{
    const auto user = repo_.userId();
    if (!user) return std::nullopt;
    const auto duty = DutyHelicopter::currentDutyOf(*user, repo_, toLocal(now()));
    if (!duty) return std::nullopt;
    return duty->id();
}

QList<GeoPoint> MapScreen::dutyFrame() const
{
    const auto user = repo_.userId();
    if (!user) return {};
    const auto duty = DutyHelicopter::currentDutyOf(*user, repo_, toLocal(now()));
    if (!duty) return {};
    const ItalyRegion* region = nullptr;
    if (const auto base = Lookups::base(repo_, duty->baseId()))
        if (const auto place = BasePlaces::of(*base)) region = ItalyRegions::of(*place);
    QList<GeoPoint> points;
    if (region) {
        for (const QList<GeoPoint>& ring : region->outlines()) points.append(ring);
    } else {
        for (const ItalyRegion& r : ItalyRegions::table())
            for (const QList<GeoPoint>& ring : r.outlines()) points.append(ring);
    }
    return points;
}

void MapScreen::checkDutyFrame()
{
    if (!mapReady_) return;
    const std::optional<QString> id = currentDutyId();
    const bool changed = frameDutyKnown_ && id != frameDutyId_;
    frameDutyId_ = id;
    frameDutyKnown_ = true;
    if (changed && id) {
        const QList<GeoPoint> frame = dutyFrame();
        if (!frame.isEmpty()) fitAll(frame, 9);
    }
}

void MapScreen::autoFocus()
{
    if (!mapReady_) return;
    const std::optional<FleetPositions>& positions = sharedPositions(repo_);
    const auto helicopterOf = [&](const QString& id) -> std::optional<Helicopter> {
        for (const Helicopter& h : Lookups::helicopters(repo_))
            if (h.id() == id) return h;
        return std::nullopt;
    };
    std::optional<QString> target;
    if (pendingFocusId_ && !pendingFocusId_->isEmpty())
        if (const auto h = helicopterOf(*pendingFocusId_); h && positions && positions->fixOf(h->registration()))
            target = pendingFocusId_;
    bool airborne = false;
    if (dutyHeliId_ && positions)
        if (const auto h = helicopterOf(*dutyHeliId_))
            if (const AircraftFix* fix = positions->fixOf(h->registration()))
                airborne = positions->isLive(h->registration()) && !fix->onGround && fix->speedKt.value_or(0) > 40;
    if (airborne && !dutyHeliAirborne_ && !target) target = dutyHeliId_;
    dutyHeliAirborne_ = airborne;
    if (!target) return;
    std::optional<GeoPoint> point;
    // A requested jump is the map's first camera move: no first fit after it.
    fitted_ = true;
    jumped_ = true;
    for (const Craft& c : crafts_)
        if (c.helicopter.id() == *target && c.fix) point = c.fix->point();
    if (!point) return;
    pendingFocusId_ = QString();
    setFocusId(target);
    moveMap(*point, std::max(view_->zoom(), 12.0));
}

void MapScreen::craftOptions(const Craft& craft, const QPoint& global)
{
    QList<PointAction> actions;
    actions.append({QStringLiteral("Details"), QStringLiteral("info_outline"), [this, craft] { tapCraft(craft); },
                    QStringLiteral("details")});
    const QString heli = craft.helicopter.id();
    if (craft.fix && mode3d_ && Map3dMode::available())
        actions.append({QStringLiteral("Follow in 3D"), QStringLiteral("my_location"), [this, heli] { follow3d(heli); },
                        QStringLiteral("follow3d")});
    actions.append({QStringLiteral("Procedures"), QStringLiteral("flight_land"),
                    [this, craft] { procedures_->chooseTypeOf(craft, false); }, QStringLiteral("procedures")});
    if (mayTask())
        actions.append({QStringLiteral("Fly to…"), QStringLiteral("near_me"),
                        [this, heli] {
                            plan_->start(heli);
                            setFocusId(std::nullopt);
                        },
                        QStringLiteral("flyto")});
    std::optional<GeoPoint> point;
    if (craft.fix) point = craft.fix->point();
    else if (craft.base) point = BasePlaces::of(*craft.base);
    if (point)
        actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"),
                        [this, p = *point] { moveMap(p, std::max(view_->zoom(), 11.0)); }, QStringLiteral("zoom")});
    PointMenu::show(this, global, craft.helicopter.registration(), actions);
}

void MapScreen::follow3d(const QString& helicopterId)
{
    mode3d_->follow(helicopterId);
    if (!mode3d_->on()) mode3d_->toggle();
    scheduleRebuild();
}

bool MapScreen::mayTask() const
{
    const auto person = Lookups::person(repo_, repo_.userId());
    return person && TaskingRules::canTask(*person);
}

std::optional<GeoPoint> MapScreen::startOf(const QString& helicopterId) const
{
    for (const Craft& c : crafts_)
        if (c.helicopter.id() == helicopterId) {
            if (c.fix) return c.fix->point();
            if (c.base) return BasePlaces::of(*c.base);
        }
    return std::nullopt;
}

QList<SiteBuilding> MapScreen::buildingsOf(const BasePlace& place) const { return baseMove_->buildingsOf(place); }

MapShown MapScreen::shown() const
{
    return {.day = day_,
            .routes = routesOn_,
            .sites = sites_->shown(),
            .procedures = procedures_->shown(),
            .planned = planned_->shown() || nextFlightsOn_,
            .hiddenKinds = sites_->hiddenKinds(),
            .focusId = focusId_,
            .dutyHelicopterId = dutyHeliId_,
            .buildingBaseId = baseMove_->buildingBaseId(),
            .buildingId = baseMove_->buildingId()};
}

QList<MapLayer> MapScreen::peopleMissionLayersNow(const QDateTime& now, bool people)
{
    QList<MapLayer> layers;
    if (people) layers = people_->peopleLayers(now);
    layers << editLayersNow();
    layers << missions_->layers(now);
    return layers;
}

void MapScreen::showMission(const QString& messageId) { missions_->show(messageId); }
