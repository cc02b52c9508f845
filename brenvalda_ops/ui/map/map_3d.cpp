/*
 * Runs the 3D terrain view that can lie over the 2D map, and keeps the two in step. toggle()
 * creates or deletes the view; inputs() gathers what the host, the plan and the mode itself hold
 * into one snapshot, which refresh() hands to an open view. Events from the view go back to the
 * host's focus, the plan, the base moves or the detail pages. The followed helicopter, the
 * bearing, the pitch and the loaded routes are kept here, so they outlast a single view.
 */
#include "ui/map/map_3d.h"

#include "ui/map/flight_track_layer.h"
#include "ui/map/map_3d_pick.h"
#include "ui/map/map_base_move_state.h"
#include "ui/map/map_mission_state.h"
#include "ui/map/map_panels.h"
#include "ui/map/map_pick_state.h"

#include "flight/position_fusion.h"
#include "flight/flight_log.h"
#include "model/landing_site.h"
#include "services/repo.h"
#include "ui/landing_sites/landing_site_sheet.h"
#include "ui/map/kml/kml_assets.h"
#include "ui/map/map_3d_feeds.h"
#include "ui/map/procedure_layers.h"
#include "ui/map/whats_here_host.h"
#include "ui/procedures/procedure_map.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_host.h"
#include "ui/widgets/map_view.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/terrain3d_view.h"
#include "ui/widgets/page_openers.h"
#include "model/lookups.h"

#include <QCoroTask>
#include <QDateTime>
#include <QEvent>

#include <algorithm>
#include <cmath>

Map3dMode::Map3dMode(Repo& repo, MapHost& host, MapView& map, TaskingPlan& plan, WhatsHereHost& here, MapMissionState& missions,
                     MapBaseMoveState& baseMove)
    : QObject(host.hostWidget()), repo_(repo), host_(host), map_(map), plan_(plan), here_(here), missions_(missions),
      baseMove_(baseMove)
{
    // Resizes of the host widget reach eventFilter(), which fits the view to it again.
    host_.hostWidget()->installEventFilter(this);
}

Map3dMode::~Map3dMode()
{
    // Stops a route load still under way from writing to this object once it resumes.
    life_.end();
    delete view_.data();
}

bool Map3dMode::available() const { return Terrain3dView::available(repo_); }

// Carries out a tap on a 3D feature according to its kind. Ids are looked up afresh, so a tap on
// something that has since disappeared does nothing, as does an unknown kind.
void Map3dMode::tapped3d(const QString& kind, const QString& id)
{
    if (kind == u"heli") {
        for (const Craft& c : host_.crafts())
            if (c.helicopter.id() == id) {
                // The copy keeps the call independent of the host's list, which may change as the
                // focus changes.
                const Craft copy = c;
                host_.focus().tapCraft(copy);
                return;
            }
    } else if (kind == u"base") {
        for (const BasePlace& place : host_.basePlaces())
            if (place.base.id() == id) {
                const BasePlace copy = place;
                host_.focus().focusOn(copy.point, id);
                return;
            }
    } else if (kind == u"base-building") {
        // "<base id>" for the main building, "<base id>#<building id>" for another.
        const qsizetype hash = id.indexOf(u'#');
        // "b1#h2" gives base "b1" and building "h2"; plain "b1" gives building "main".
        const QString baseId = hash < 0 ? id : id.left(hash);
        const QString buildingId = hash < 0 ? QStringLiteral("main") : id.mid(hash + 1);
        if (const auto base = Lookups::base(repo_, baseId); base && pageOpeners().baseBuildings)
            pageOpeners().baseBuildings(host_.hostWidget(), *base, buildingId);
    } else if (kind == u"site") {
        if (const auto site = LandingSiteLookups::landingSite(repo_, id))
            showLandingSite(host_.hostWidget(), repo_, *site, overlappingSites(*site, LandingSiteLookups::landingSites(repo_)));
    } else if (kind == u"mission") {
        missions_.show(id);
    }
}

// Builds the complete state for the view, both when it is created and on each refresh, so nothing
// here depends on what was sent before.
Terrain3dInputs Map3dMode::inputs()
{
    const MapShown shown = host_.shown();
    const JsonObject none{{"type", "FeatureCollection"}, {"features", JsonArray{}}};
    Terrain3dInputs in;
    // While the routes are hidden or not yet loaded, an empty but valid feature collection is
    // sent.
    in.kml = shown.routes && !kml_.empty() ? kml_ : none;
    // One time serves the whole snapshot, so the fix filter and the features judge age by the same
    // moment.
    const QDateTime now = host_.clockNow();
    QList<Craft> plottable;
    for (const Craft& c : host_.crafts())
        if (c.fix && c.plottable(now)) plottable << c;
    Map3dFeeds::FeatureInputs f{.places = host_.basePlaces(),
                                .buildingsOf = [this](const BasePlace& place) { return baseMove_.buildingsOf(place); },
                                .buildingBaseId = shown.buildingBaseId,
                                .buildingId = shown.buildingId,
                                .focusId = shown.focusId,
                                .sitesOn = shown.sites,
                                .hiddenKinds = shown.hiddenKinds,
                                .crafts = plottable,
                                .dutyHelicopterId = shown.dutyHelicopterId,
                                .planned = shown.planned,
                                .now = now,
                                .plan = plan_.points(),
                                .here = {}};
    f.here = here_.point();
    // The pick and the replay are optional; each is added only when the host has one.
    if (MapPickState* pick = host_.servedPick()) f.pick = pick->point();
    if (FlightTrackReplay* replay = host_.replay()) f.replay = replayFeatures(*replay);
    in.features = mapFeatureCollection(Map3dFeeds::features(repo_, f));
    in.helis = Map3dFeeds::helis(plottable, shown.dutyHelicopterId);
    in.pads = pads_.of(repo_, repo_.revision(), shown.hiddenKinds);
    in.followId = followId_;
    in.day = shown.day;
    // Also true while a building's base is set without an active plan, which is why onPlanTap
    // checks both conditions itself.
    in.planning = plan_.active() || shown.buildingBaseId.has_value();
    // Procedures, and none while a place is being picked.
    map3dProcedureInputs(host_, repo_, in);
    return in;
}

void Map3dMode::toggle()
{
    if (view_) {
        // Deleting the widget also clears view_, so on() and refresh() then treat the mode as off.
        delete view_.data();
        host_.scheduleRebuild();
        return;
    }
    if (!available()) return;
    // The routes come with the view.
    if (kml_.empty())
        [](Map3dMode* self, LifeGuard::Token alive) -> QCoro::Task<> {
            // The lambda is a temporary that is gone before the coroutine resumes, so the object
            // and the token are passed as parameters, which live in the coroutine's frame, and not
            // captured.
            const std::vector<KmlSource> sources = co_await loadKmlAssets();
            if (!*alive) co_return;
            self->kml_ = kmlRoutesGeoJson(kmlRoutes(sources));
            // The view opens without waiting for the routes and gets them here; if it was closed
            // meanwhile, they are kept for the next opening.
            self->refresh();
        }(this, life_.token());
    Terrain3dEvents events;
    // Guards the callbacks below against the host widget having been destroyed.
    QPointer<QWidget> screen(host_.hostWidget());
    events.onCamera = [this, screen](GeoPoint centre, double zoom, double bearing, double pitch) {
        // Remembered for the next view, which starts with this bearing and pitch.
        bearing_ = bearing;
        pitch_ = pitch;
        if (!screen) return;
        // The 2D map follows only a real change: differences up to 0.000001 degrees, about 0.1 m
        // of latitude, and 0.01 zoom levels are ignored. The zoom is held to 4 to 21, so 22 in 3D
        // becomes 21.
        const GeoPoint c = map_.centre();
        if (std::abs(c.lat - centre.lat) > 1e-6 || std::abs(c.lon - centre.lon) > 1e-6 || std::abs(map_.zoom() - zoom) > 0.01)
            map_.moveTo(centre, std::clamp(zoom, 4.0, 21.0));
    };
    events.onFollow = [this, screen](const QString& id) {
        // Set directly and not through follow(), which would send the id back to the view that
        // just reported it.
        followId_ = id;
        if (screen) host_.scheduleRebuild();
    };
    events.onTap = [this, screen](const QString& kind, const QString& id, GeoPoint) {
        if (screen) tapped3d(kind, id);
    };
    events.onPlanTap = [this, screen](GeoPoint position) {
        if (screen && !host_.shown().buildingBaseId && plan_.active()) plan_.planPoint(taskPointAt(repo_, position));
    };
    events.onBuildingOptions = [this, screen](const QString& id, QPointF point) {
        if (!screen || !view_) return;
        // Only the part before "#" names the base, so the main building and any other lead to the
        // same base's options.
        const QString baseId = id.section(u'#', 0, 0);
        for (const BasePlace& place : host_.basePlaces())
            if (place.base.id() == baseId) {
                const BasePlace copy = place;
                baseMove_.options(copy, view_->mapToGlobal(point.toPoint()));
                return;
            }
    };
    events.onBlank = [this, screen] {
        if (screen) host_.focus().set(std::nullopt);
    };
    map3dPickEvents(host_, repo_, events);
    view_ = new Terrain3dView(repo_, {.center = map_.centre(), .zoom = map_.zoom(), .bearing = bearing_, .pitch = pitch_}, inputs(),
                              std::move(events), host_.hostWidget());
    // After the press: the button goes with the view.
    connect(view_, &Terrain3dView::backToMap, this, [this] {
        // The call is queued, so the view may already be closed by now; toggling then would open a
        // new one.
        if (view_) toggle();
    }, Qt::QueuedConnection);
    place();
    view_->show();
    host_.scheduleRebuild();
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
    // Without a view the id is only stored, and inputs() passes it on when one is created.
    followId_ = id;
    if (view_) view_->follow(id);
}

void Map3dMode::followInView(const QString& helicopterId)
{
    // Set before toggle() so that a new view starts out following this helicopter.
    follow(helicopterId);
    if (!on()) toggle();
    host_.scheduleRebuild();
}

// Makes the chip for the current state; with the view off or nothing followed the pointer stays
// null and placeFollowChip() does nothing. A helicopter missing from the host's list leaves the
// registration empty.
void Map3dMode::buildFollowChip()
{
    followChip_ = nullptr;
    if (!on() || followId_.isEmpty()) return;
    QString registration;
    for (const Craft& c : host_.crafts())
        if (c.helicopter.id() == followId_) registration = c.helicopter.registration();
    followChip_ = MapPanels::followChip(registration, [this] {
        follow(QString());
        host_.scheduleRebuild();
    }, host_.hostWidget());
    host_.addControl(followChip_);
}

void Map3dMode::placeFollowChip()
{
    if (!followChip_) return;
    const QSize hint = followChip_->sizeHint();
    // Centred at the top: a chip 200 wide on a screen 800 wide starts at x 300.
    followChip_->setGeometry((host_.hostWidget()->width() - hint.width()) / 2, 12, hint.width(), hint.height());
}

void Map3dMode::place()
{
    if (!view_) return;
    QWidget* screen = host_.hostWidget();
    view_->setGeometry(screen->rect());
    // Over the 2D map, under the controls.
    const QObjectList& children = screen->children();
    bool afterMap = false;
    for (QObject* o : children) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == view_) continue;
        if (afterMap) {
            // Children are listed from bottom to top, so going under the first widget after the
            // map turns map, chip, view into map, view, chip. Restacking changes the list being
            // walked, hence the immediate return.
            view_->stackUnder(w);
            return;
        }
        afterMap = w == &map_;
    }
}

bool Map3dMode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_.hostWidget() && event->type() == QEvent::Resize) place();
    // The event is passed on, so the host widget still handles its own resize.
    return QObject::eventFilter(watched, event);
}
