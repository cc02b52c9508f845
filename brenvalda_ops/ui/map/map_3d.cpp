#include "ui/map/map_3d.h"

#include "ui/map/flight_track_layer.h"
#include "ui/map/map_3d_pick.h"
#include "ui/map/map_pick_state.h"

#include "flight/position_fusion.h"
#include "flight/flight_log.h"
#include "model/landing_site.h"
#include "services/repo.h"
#include "ui/landing_sites/landing_site_sheet.h"
#include "ui/map/kml/kml_assets.h"
#include "ui/map/map_3d_feeds.h"
#include "ui/map/procedure_layers.h"
#include "ui/map/whats_here.h"
#include "ui/procedures/procedure_map.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_view.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/terrain3d_view.h"

#include <QCoroTask>
#include <QDateTime>
#include <QEvent>

#include <algorithm>
#include <cmath>

Map3dMode::Map3dMode(MapScreen* screen) : QObject(screen), screen_(screen) { screen_->installEventFilter(this); }

Map3dMode::~Map3dMode()
{
    *alive_ = false;
    delete view_.data();
}

bool Map3dMode::available() { return Terrain3dView::available(); }

void Map3dMode::tapped3d(MapScreen& screen, const QString& kind, const QString& id)
{
    if (kind == u"heli") {
        for (const Craft& c : screen.crafts_)
            if (c.helicopter.id() == id) {
                const Craft copy = c;
                screen.tapCraft(copy);
                return;
            }
    } else if (kind == u"base") {
        for (const BasePlace& place : screen.places_)
            if (place.base.id() == id) {
                const BasePlace copy = place;
                screen.focusOn(copy.point, id);
                return;
            }
    } else if (kind == u"site") {
        if (const auto site = LandingSiteLookups::landingSite(*screen.repo_, id))
            showLandingSite(&screen, screen.repo_, *site, overlappingSites(*site, LandingSiteLookups::landingSites(*screen.repo_)));
    } else if (kind == u"mission") {
        screen.showMission(id);
    }
}

Terrain3dInputs Map3dMode::inputs()
{
    const MapScreen& s = *screen_;
    const JsonObject none{{"type", "FeatureCollection"}, {"features", JsonArray{}}};
    Terrain3dInputs in;
    in.kml = s.routesOn_ && !kml_.empty() ? kml_ : none;
    const QDateTime now = s.clockNow();
    QList<Craft> plottable;
    for (const Craft& c : s.crafts_)
        if (c.fix && c.plottable(now)) plottable << c;
    Map3dFeeds::FeatureInputs f{.places = s.places_,
                                .buildingsOf = [&s](const BasePlace& place) { return s.buildingsOf(place); },
                                .buildingBaseId = s.buildingBaseId_,
                                .buildingId = s.buildingId_,
                                .focusId = s.focusId_,
                                .sitesOn = s.sitesOn_,
                                .hiddenKinds = s.hiddenKinds_,
                                .crafts = plottable,
                                .dutyHelicopterId = s.dutyHeliId_,
                                .planned = s.showPlanned() || s.nextFlightsOn_,
                                .now = now,
                                .plan = s.plan_->points(),
                                .here = {}};
    if (s.here_) f.here = s.here_->point();
    if (s.pickServed()) f.pick = s.pick_->point();
    if (FlightTrackReplay* replay = s.replay()) f.replay = replayFeatures(*replay);
    in.features = mapFeatureCollection(Map3dFeeds::features(*s.repo_, f));
    in.helis = Map3dFeeds::helis(plottable, s.dutyHeliId_);
    in.pads = pads_.of(*s.repo_, s.repo_->revision(), s.hiddenKinds_);
    in.followId = followId_;
    in.day = s.day_;
    in.planning = s.plan_->active() || s.buildingBaseId_.has_value();
    // Procedures, and none while a place is being picked.
    map3dProcedureInputs(*screen_, in);
    return in;
}

void Map3dMode::toggle()
{
    if (view_) {
        delete view_.data();
        screen_->scheduleRebuild();
        return;
    }
    if (!available()) return;
    // The routes come with the view.
    if (kml_.empty())
        [](Map3dMode* self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
            const std::vector<KmlSource> sources = co_await loadKmlAssets();
            if (!*alive) co_return;
            self->kml_ = kmlRoutesGeoJson(kmlRoutes(sources));
            self->refresh();
        }(this, alive_);
    MapView* map = screen_->mapView();
    Terrain3dEvents events;
    QPointer<MapScreen> screen(screen_);
    events.onCamera = [this, screen](GeoPoint centre, double zoom, double bearing, double pitch) {
        bearing_ = bearing;
        pitch_ = pitch;
        if (!screen) return;
        MapView* m = screen->mapView();
        const GeoPoint c = m->centre();
        if (std::abs(c.lat - centre.lat) > 1e-6 || std::abs(c.lon - centre.lon) > 1e-6 || std::abs(m->zoom() - zoom) > 0.01)
            m->moveTo(centre, std::clamp(zoom, 4.0, 21.0));
    };
    events.onFollow = [this](const QString& id) { followId_ = id; };
    events.onTap = [screen](const QString& kind, const QString& id, GeoPoint) {
        if (screen) tapped3d(*screen, kind, id);
    };
    events.onPlanTap = [screen](GeoPoint position) {
        if (screen && !screen->buildingBaseId_ && screen->plan_->active())
            screen->plan_->planPoint(taskPointAt(*screen->repo_, position));
    };
    events.onBlank = [screen] {
        if (screen) screen->setFocusId(std::nullopt);
    };
    map3dPickEvents(*screen_, events);
    view_ = new Terrain3dView({.center = map->centre(), .zoom = map->zoom(), .bearing = bearing_, .pitch = pitch_}, inputs(),
                              std::move(events), screen_);
    place();
    view_->show();
    screen_->scheduleRebuild();
}

void Map3dMode::refresh()
{
    if (view_) view_->setInputs(inputs());
}

void Map3dMode::setCamera(const GeoPoint& point, double zoom)
{
    if (view_) view_->setCamera(point, zoom);
}

void Map3dMode::follow(const QString& id)
{
    followId_ = id;
    if (view_) view_->follow(id);
}

void Map3dMode::place()
{
    if (!view_) return;
    view_->setGeometry(screen_->rect());
    // Over the 2D map, under the controls.
    const QObjectList& children = screen_->children();
    MapView* map = screen_->mapView();
    bool afterMap = false;
    for (QObject* o : children) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == view_) continue;
        if (afterMap) {
            view_->stackUnder(w);
            return;
        }
        afterMap = w == map;
    }
}

bool Map3dMode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == screen_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}
