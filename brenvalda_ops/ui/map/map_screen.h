#pragma once

// The operational map (the Map tab): the map view with the company's bases, buildings and
// aircraft over the server's raster tiles, its layers, the settings sheet and the controls
// above it. The parts with state of their own are controllers (ui/map/map_*_state), which
// callers reach through the accessors.

#include "duty/tasking.h"
#include "flight/position_fusion.h"
#include "model/geo_point.h"
#include "model/kinds.h"
#include "ui/shared/map/map_aircraft.h"
#include "ui/map/map_bases.h"
#include "ui/map/map_frame_state.h"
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
class HudButton;
class Map3dMode;
struct TileId;
class MapView;
class MapWebcams;
class PictureClock;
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
class MapFleetState;
class MapFocusState;
class MapFrameState;
class MapPointState;
class MapKmlState;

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
    static constexpr std::int64_t clockMillis = 60'000;
    // One beat of the markers' rings.
    static constexpr int pulseMillis = 2400;
    static constexpr int wideFrom = 900;

    explicit MapScreen(Repo& repo, MapScreenOptions options = {}, QWidget* parent = nullptr);
    ~MapScreen() override;

    MapView* mapView() const { return view_; }
    MapWebcams* webcams() const { return webcams_; }
    Repo& repo() const { return repo_; }
    void setActive(bool active);
    bool isActive() const { return active_; }

    void scheduleRebuild() override;
    void rebuild() override;
    int builds() const { return builds_; }
    // The beat of the base and aircraft marks.
    const PictureClock& pulse() const { return *pulse_; }

    const QList<Craft>& crafts() const override { return crafts_; }
    const QList<BasePlace>& basePlaces() const override { return places_; }
    bool wide() const override { return wide_; }
    bool isDay() const { return day_; }
    // The map view was laid out at least once.
    bool mapReady() const override { return mapReady_; }

    // The camera moves of the map: to a point at a zoom, and to fit points (a single point
    // gets a second one 0.2° north-east so that the fit has an extent).
    void moveMap(const GeoPoint& point, double zoom) override;
    void fitAll(QList<GeoPoint> points, double maxZoom = 10) override;
    // The settings sheet; completes when it closes.
    QCoro::Task<> openSettings();

    // The route being planned; while it is active, taps on the map add its points.
    TaskingPlan* plan() const { return plan_; }
    // The what's-here panel of a point (a middle click on the map).
    WhatsHereHost* whatsHere() const { return here_; }
    // The search field of the wide map; a pick goes to the place and asks what is there.
    PlaceSearchBox* searchBox() const { return search_; }
    // May send taskings ("Fly to…").
    bool mayTask() const override;

    // Pushes a page titled "Route" with the map on the preset route; completes when it closes.
    static QCoro::Task<> showRoute(QWidget* context, Repo& repo, QString routeId);
    // Pushes a page titled "Preplanned flight" with the map on that flight; completes when it
    // closes.
    static QCoro::Task<> showPlanned(QWidget* context, Repo& repo, QString taskingId, bool edit = false);
    // Pushes a page with the title and the map replaying that recorded flight; completes when it
    // closes.
    static QCoro::Task<> showFlight(QWidget* context, Repo& repo, QString flightLogId, QString title);

    // The screen's clock time (the 3D view's helicopters are those plottable then).
    QDateTime clockNow() const override;
    // The replay of the flight of flightLogId; nullptr without one.
    FlightTrackReplay* replay() const override;
    // A question of MapPick served by this map: the banner, the pin, taps and sites pick.
    MapPickState* pickState() const { return pick_; }
    // The question served now: a mission edit takes the map's input first, and the pick waits
    // for its end; nullptr when there is none.
    MapPickState* servedPick() const override;
    // A request of MissionEdit served by this map: its layers, header and taps.
    MapEditState* editState() const { return edit_; }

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
    // The fleet: its polls, marks, toggle, list and an aircraft's menu.
    MapFleetState& fleet() const { return *fleet_; }
    // The aircraft or base selected, and its card.
    MapFocusState& focus() const override { return *focus_; }
    // The first fit, the duty's region and the jumps to a helicopter.
    MapFrameState& frame() const { return *frame_; }
    // The "THIS POINT" menu of a map point.
    MapPointState& point() const { return *point_; }
    // The shipped routes: shown, their layers and button.
    MapKmlState& kml() const { return *kml_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const ServiceClock& clock() const;
    // What the page shows first: a replayed flight, a preset route or a flight planned for later.
    std::optional<MapFrameState::Subject> pageSubject() const;
    // The constructor's steps, in order: the view and its keys and taps, the webcams, the
    // marker pulse, the shipped routes, the what's-here panel, the search, picking, mission
    // editing, planning, replay, the fleet and the clock.
    void buildView();
    void wireView();
    void startWebcams();
    void startPulse();
    // The pulse runs while the map is the page shown and a marker beats, in as many steps as
    // the markers have pictures.
    void followPulse();
    void readSettings();
    void buildWhatsHere();
    void buildSearch();
    void startPick();
    void startEdit();
    void startPlanning();
    void startReplay();
    void startTimers();
    // The layers, bottom up: regions, buildings, routes, sites and procedures; the fleet's lines
    // from aircraft to their bases; base and aircraft marks; what lies over them.
    void buildLayers();
    void appendGroundLayers(QList<MapLayer>& layers, const QDateTime& t, bool focus);
    MapLayer buildingsLayer() const;
    void appendBaseMarkers(MapLayer& markers);
    void appendOverlayLayers(QList<MapLayer>& layers, const QDateTime& t, bool focus);
    // The controls: the fleet toggle, the follow chip, the round buttons, the card of the
    // selected aircraft or base, the webcams and the fleet list; those of a mission edit in
    // their place.
    void buildControls();
    void addMapButtons(bool freePlanning);
    void addOverlayButtons(bool freePlanning);
    void placeControls();
    void clearControls();
    void onTap(const GeoPoint& point);
    void onCamera();
    MapShown shown() const override;
    // Opens the packs for the two vector tile layers and starts the pressure centres' load.
    void startPackLayers();
    QWidget* hostWidget() override { return this; }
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

    std::unique_ptr<ServiceTimer> clockTimer_;
    std::unique_ptr<ServiceTimer> focusTimer_;
    // The beat of the base and aircraft marks.
    PictureClock* pulse_ = nullptr;

    QList<Craft> crafts_;
    QList<BasePlace> places_;
    std::optional<QString> dutyHeliId_;
    bool mapReady_ = false;
    // The fleet positions polled, the fleet toggle and list.
    MapFleetState* fleet_ = nullptr;
    // The aircraft or base selected, with its card.
    MapFocusState* focus_ = nullptr;
    // The first fit and the jumps the map makes by itself.
    MapFrameState* frame_ = nullptr;
    // A base pin or building being placed, with its bar.
    MapBaseMoveState* baseMove_ = nullptr;
    bool wide_ = false;
    // The zoom bands of the last build: compact base marks below 8.5, aircraft dots and fewer
    // bases below 8, the pressure marks up to 8 and the woods from 12.
    struct ZoomBands {
        bool below85 = true;
        bool below8 = true;
        bool atMost8 = true;
        bool from12 = false;
        bool operator==(const ZoomBands&) const = default;
    };
    ZoomBands zoom_;
    bool day_ = false;
    MapKmlState* kml_ = nullptr;
    Map3dMode* mode3d_ = nullptr; // the 3D terrain view over the map while on, and its follow chip
    WhatsHereHost* here_ = nullptr;
    PlaceSearchBox* search_ = nullptr;
    MapPointState* point_ = nullptr;
    bool pressureOn_ = true;

    QList<QPointer<QWidget>> controls_;
    // The weather row with the narrow search button, and the weather service's overlay.
    MapWeatherState* weather_ = nullptr;
    // The webcams of the view and their panel.
    MapWebcams* webcams_ = nullptr;
    // The planning bar, the preset route and its banner.
    MapPlanState* planBar_ = nullptr;
    QList<QPointer<HudButton>> buttons_;
    TaskingPlan* plan_ = nullptr;
    MapPlannedState* planned_ = nullptr;
    MapPeopleState* people_ = nullptr;
    MapPickState* pick_ = nullptr;
    MapEditState* edit_ = nullptr;
    MapMissionState* missions_ = nullptr;
    MapSiteState* sites_ = nullptr;
    MapProcedureState* procedures_ = nullptr;
    // The replay of the flight of flightLogId, with its bar; none without one.
    MapReplayState* replay_ = nullptr;
};
