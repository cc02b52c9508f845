#pragma once

// The operational map (the Map tab): the map view with the company's bases, buildings and
// aircraft over the server's raster tiles, the fleet polled every 15 s while the map is shown,
// the automatic fit and focus, the point menu, the settings sheet and the controls above it.

#include "duty/tasking.h"
#include "flight/position_fusion.h"
#include "model/geo_point.h"
#include "model/kinds.h"
#include "ui/shared/map/map_aircraft.h"
#include "ui/map/map_bases.h"
#include "ui/map/map_host.h"
#include "ui/widgets/map_layers.h"
#include "ui/shared/map/map_style.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class FlightTrackReplay;
class GlassCard;
class HudButton;
class Map3dMode;
struct TileId;
class MapView;
class MapWebcams;
class QVariantAnimation;
class Repo;
class ServiceClock;
class ServiceTimer;
class TaskingPlan;
class WhatsHereHost;
class PlaceSearchBox;
struct PlaceHit;
class MyLocation;
class MapPickState;
class MapEditState;
class MapReplayState;
class MapPlannedState;
class MapPlanState;
class MapPeopleState;
class MapBaseMoveState;
class MapWeatherState;
class MapMissionState;
class MapSiteState;
class MapProcedureState;
class MapTileState;
struct PointAction;

struct MapScreenOptions {
    // Centred at zoom 13 once the map is ready.
    std::optional<GeoPoint> focusPoint{};
    // Centred on as soon as its position is known.
    std::optional<QString> focusHelicopterId{};
    bool active = true;
    // The services' clock when null.
    const ServiceClock* clock = nullptr;
    // The fleet positions; GET "/api/positions" of the server client in use when empty.
    std::function<QCoro::Task<FleetPositions>()> loader{};
    // Where the base map's tiles come from; the server's tiles through the offline cache when
    // empty.
    std::function<QCoro::Task<QByteArray>(TileId)> tileFetch{};
    // A preset route shown from the start (the "Route" page).
    std::optional<QString> routeId{};
    // A preset route loaded into the route planner from the start, to be changed and saved.
    std::optional<QString> editRouteId{};
    // A flight planned for later, shown and selected from the start (loaded into the plan with
    // editPlanned).
    std::optional<QString> plannedId{};
    bool editPlanned = false;
    // This device's position and sharing; the services' own when null.
    MyLocation* myLocation = nullptr;
    // A recorded flight replayed on the map, with its bar (a flight's map page).
    std::optional<QString> flightLogId{};
};

class MapScreen : public QWidget, private MapHost {
    Q_OBJECT

public:
    static constexpr std::int64_t fleetMillis = 15'000;
    static constexpr std::int64_t clockMillis = 60'000;
    static constexpr int wideFrom = 900;

    explicit MapScreen(Repo& repo, MapScreenOptions options = {}, QWidget* parent = nullptr);
    ~MapScreen() override;

    MapView* mapView() const { return view_; }
    MapWebcams* webcams() const { return webcams_; }
    Repo& repo() const { return repo_; }
    void setActive(bool active);
    bool isActive() const { return active_; }

    // One poll of the fleet positions; failures leave the last ones.
    QCoro::Task<> load();
    void firstPollDone(const std::shared_ptr<bool>& alive);
    void scheduleRebuild() override;
    void rebuild() override;
    int builds() const { return builds_; }

    const QList<Craft>& crafts() const override { return crafts_; }
    const QList<BasePlace>& basePlaces() const override { return places_; }
    const std::optional<QString>& focusId() const { return focusId_; }
    void setFocusId(std::optional<QString> id) override;
    bool fleetOpen() const { return fleetOpen_; }
    bool wide() const override { return wide_; }
    bool isDay() const { return day_; }
    bool routesOn() const { return routesOn_; }
    bool fitted() const { return fitted_; }
    // The map view was laid out at least once.
    bool mapReady() const override { return mapReady_; }

    // The camera moves of the map: to a point at a zoom, and to fit points (a single point
    // gets a second one 0.2° north-east so that the fit has an extent).
    void moveMap(const GeoPoint& point, double zoom) override;
    void fitAll(QList<GeoPoint> points, double maxZoom = 10) override;
    // The zoom buttons: clamp(zoom + delta, 4, 21) about the centre.
    void zoomBy(int delta);
    // The "THIS POINT" menu of a map point at a global position; nothing while a mission is
    // edited on the map.
    void showPoint(const GeoPoint& point, const QPoint& globalPosition);
    // Its entries, in menu order ("map-point-" + key): "Mission here" for the operation centre,
    // the route actions into the plan, then copy, zoom, weather and a new landing site. The
    // route point of the point is taken once, here.
    QList<PointAction> pointActions(const GeoPoint& point);
    // The settings sheet; completes when it closes.
    QCoro::Task<> openSettings();
    void toggleFleet();
    void tapCraft(const Craft& craft) override;

    // The route being planned; while it is active, taps on the map add its points.
    TaskingPlan* plan() const { return plan_; }
    // The what's-here panel of a point (a middle click on the map).
    WhatsHereHost* whatsHere() const { return here_; }
    // The search field of the wide map; a pick goes to the place and asks what is there.
    PlaceSearchBox* searchBox() const { return search_; }
    void goTo(const PlaceHit& hit);
    // Where a helicopter's planned line starts: its latest position, else its base.
    std::optional<GeoPoint> startOf(const QString& helicopterId) const;
    // May send taskings ("Fly to…").
    bool mayTask() const override;

    // Planning starts: the load dialog (and what its answer asks for) and the saved-routes page.
    QCoro::Task<> openLoad();
    void openSavedRoutes();
    // Pushes a page titled "Route" with the map on the preset route; completes when it closes.
    static QCoro::Task<> showRoute(QWidget* context, Repo& repo, QString routeId);

    // The screen's clock time (the 3D view's helicopters are those plottable then).
    QDateTime clockNow() const override { return now(); }
    // The last positions of any map of the store, shared so that a new map draws the aircraft
    // at once.
    static std::optional<FleetPositions>& sharedPositions(const Repo& repo);

    // Pushes a page titled "Preplanned flight" with the map on that flight; completes when it
    // closes.
    static QCoro::Task<> showPlanned(QWidget* context, Repo& repo, QString taskingId, bool edit = false);

    // The replay of the flight of flightLogId; nullptr without one.
    FlightTrackReplay* replay() const override;
    // Pushes a page with the title and the map replaying that recorded flight; completes when it
    // closes.
    static QCoro::Task<> showFlight(QWidget* context, Repo& repo, QString flightLogId, QString title);

    // The mission's card in a sheet, with its actions.
    void showMission(const QString& messageId) override;
    // A question of MapPick served by this map: the banner, the pin, taps and sites pick.
    MapPickState* pickState() const { return pick_; }
    bool pickServed() const;
    // The route point of a 2D tap while planning: the nearest landing site or base pin within
    // 28 px, else the bare point.
    TaskPoint planTapPoint(const GeoPoint& point) const;
    // A request of MissionEdit served by this map: its layers, header and taps.
    MapEditState* editState() const { return edit_; }
    bool editServed() const;

    // The controllers of the map, which callers ask directly: the base map and its look, the
    // weather row and overlay, the base pin or building being placed, people, travel and
    // equipment, the planning bar and preset route, the flights planned for later, and the
    // replay of flightLogId (nullptr without one).
    MapTileState& tiles() const { return *tiles_; }
    MapWeatherState& weather() const { return *weather_; }
    MapBaseMoveState& baseMove() const { return *baseMove_; }
    MapPeopleState& people() const { return *people_; }
    MapPlanState& planning() const { return *planBar_; }
    MapPlannedState& planned() const { return *planned_; }
    MapReplayState* replayState() const { return replay_; }
    // The active mission, its focus (only the mission drawn), button, panel and pins.
    MapMissionState& missions() const { return *missions_; }
    // The landing sites: shown, the kinds hidden, their layer and menu.
    MapSiteState& sites() const { return *sites_; }
    // The flight procedures: shown, their layers, the type chosen and the phase chooser.
    MapProcedureState& procedures() const { return *procedures_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QDateTime now() const;
    const ServiceClock& clock() const;
    // The constructor's steps, in order: the view and its keys and taps, the webcams, the
    // marker pulse, the shipped routes, the what's-here panel, the search, planning, replay.
    void buildView();
    void wireView();
    void startWebcams();
    void startPulse();
    void readSettings();
    void loadKmlRoutes();
    void buildWhatsHere();
    void buildSearch();
    void startPlanning();
    void startReplay();
    void startTimers();
    // The layers, bottom up: regions, buildings, routes, sites and procedures; the lines from
    // aircraft to their bases; base and aircraft markers; what lies over them.
    void buildLayers();
    void appendGroundLayers(QList<MapLayer>& layers, const QDateTime& t, bool focus);
    MapLayer buildingsLayer() const;
    // Which aircraft get the full marker below zoom 8.
    bool fullCraftMarker(const Craft& c, const QDateTime& t) const;
    MapLayer craftBaseLines(const QDateTime& t) const;
    void appendBaseMarkers(MapLayer& markers);
    void appendCraftMarkers(MapLayer& markers, const QDateTime& t);
    void appendOverlayLayers(QList<MapLayer>& layers, const QDateTime& t, bool focus);
    // The controls: the fleet toggle, the follow chip, the round buttons, the card of the
    // selected aircraft or base, the webcams and the fleet dropdown.
    void buildControls();
    void buildFleetToggle();
    void buildFollowChip();
    void addMapButtons(bool freePlanning);
    void addOverlayButtons(bool freePlanning);
    void buildFocusCard(const QDateTime& t);
    GlassCard* craftFocusCard(const Craft& craft, const QDateTime& t);
    GlassCard* baseFocusCard(const BasePlace& place, const QDateTime& t);
    void buildWebcamPanel();
    void buildFleetDropdown(const QDateTime& t);
    void placeControls();
    void clearControls();
    void autoFocus();
    void checkDutyFrame();
    QList<GeoPoint> dutyFrame() const;
    std::optional<QString> currentDutyId() const;
    void focusOn(const GeoPoint& point, const QString& id) override;
    void baseOptions(const BasePlace& place, const QPoint& global) override;
    void onTap(const GeoPoint& point);
    void onCamera();
    void craftOptions(const Craft& craft, const QPoint& global);
    // The 3D view follows the helicopter (switched on when off).
    void follow3d(const QString& helicopterId);
    QList<SiteBuilding> buildingsOf(const BasePlace& place) const override;
    MapShown shown() const override;
    MapPickState* servedPick() const override { return pickServed() ? pick_ : nullptr; }
    // Opens the packs for the two vector tile layers and starts the pressure centres' load.
    void startPackLayers();
    // The map position of the base nearest to the point; none when no base has one.
    std::optional<GeoPoint> nearestBasePlace(const GeoPoint& point) const;
    bool offersMissionHere() const;
    // People (unless left out), the mission being edited and the missions, on top of the map.
    QList<MapLayer> peopleMissionLayersNow(const QDateTime& now, bool people = true);
    // Picking (ui/map/map_screen_pick): the LID presets for the plan, the pick state, its
    // banner and a base pin picked as its landing site.
    void startPick();
    void buildPickControls();
    void placePickControls();
    void pickBase(const BasePlace& place);
    // Mission editing (ui/map/map_screen_edit): the edit state, the taps and removal it takes
    // (false when no edit is served), its layers and the controls shown in place of the others.
    void startEdit();
    bool editTap(const GeoPoint& point);
    bool editRemoveNear(const GeoPoint& point);
    QList<MapLayer> editLayersNow();
    void buildEditControls();
    void placeEditControls();
    QWidget* hostWidget() override { return this; }
    void skipFirstFit() override { jumped_ = true; }
    void addControl(QWidget* control) override { controls_.append(control); }
    HudButton* addButton(const QString& key, const QString& icon, const QString& tooltip, bool on,
                         std::function<void()> action) override;

    Repo& repo_;
    MapScreenOptions options_;
    MapView* view_;
    bool active_;
    bool pending_ = false;
    int builds_ = 0;

    // The base map, the offline one and the woods, the stored look and the credits.
    MapTileState* tiles_ = nullptr;

    std::unique_ptr<ServiceTimer> fleetTimer_;
    std::unique_ptr<ServiceTimer> clockTimer_;
    std::unique_ptr<ServiceTimer> focusTimer_;
    QVariantAnimation* pulse_ = nullptr;
    double pulseValue_ = 0;

    QList<Craft> crafts_;
    QList<BasePlace> places_;
    std::optional<QString> dutyHeliId_;
    bool mapReady_ = false;
    bool fitted_ = false;
    // The fleet answered (or could not be asked) at least once.
    bool firstPollDone_ = false;
    bool jumped_ = false;
    std::optional<QString> frameDutyId_;
    bool frameDutyKnown_ = false;
    std::optional<QString> pendingFocusId_;
    bool dutyHeliAirborne_ = false;
    std::optional<QString> focusId_;
    // A base pin or building being placed, with its bar.
    MapBaseMoveState* baseMove_ = nullptr;
    bool wide_ = false;
    bool zoomBelow85_ = true;
    bool zoomBelow8_ = true;
    bool day_ = false;
    bool routesOn_ = false;
    QList<MapLayer> kmlLayers_; // the shipped KML routes, empty until loaded
    Map3dMode* mode3d_ = nullptr; // the 3D terrain view over the map while on
    WhatsHereHost* here_ = nullptr;
    PlaceSearchBox* search_ = nullptr;
    bool nextFlightsOn_ = false;
    bool pressureOn_ = true;
    bool fleetOpen_ = false;
    bool mousePointer_ = true;

    QList<QPointer<QWidget>> controls_;
    QPointer<QWidget> card_;
    // The weather row with the narrow search button, and the weather service's overlay.
    MapWeatherState* weather_ = nullptr;
    // The webcams of the view and their panel.
    MapWebcams* webcams_ = nullptr;
    QPointer<QWidget> webcamPanel_;
    QPointer<QWidget> fleet_;
    QPointer<QWidget> dropdown_;
    // "Following <registration>" while the 3D view follows a helicopter.
    QPointer<QWidget> followChip_;
    // The planning bar, the preset route and its banner.
    MapPlanState* planBar_ = nullptr;
    bool zoomAtMost8_ = true;
    bool zoomFrom12_ = false;
    QList<QPointer<HudButton>> buttons_;
    TaskingPlan* plan_ = nullptr;
    MapPlannedState* planned_ = nullptr;
    MapPeopleState* people_ = nullptr;
    MapPickState* pick_ = nullptr;
    QPointer<QWidget> pickBanner_;
    MapEditState* edit_ = nullptr;
    MapMissionState* missions_ = nullptr;
    MapSiteState* sites_ = nullptr;
    MapProcedureState* procedures_ = nullptr;
    // The replay of the flight of flightLogId, with its bar; none without one.
    MapReplayState* replay_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
