// The map's own "THIS POINT" menu of an empty spot: a mission there for the operation centre,
// the route actions that go to the map's plan, and copy, zoom, weather and a new landing site.
#include "ui/map/map_screen.h"

#include "comms/coc_person.h"
#include "flight/flight_log.h"
#include "model/access.h"
#include "model/base_places.h"
#include "model/lookups.h"
#include "planning/geo_formats.h"
#include "services/repo.h"
#include "ui/comms/mission_here.h"
#include "ui/landing_sites/landing_site_editor.h"
#include "ui/widgets/map_view.h"
#include "ui/map/map_weather_state.h"
#include "ui/map/pick_on_map.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/weather_views.h"
#include "ui/map/whats_here_host.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "util/owned_coroutine.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>

#include <algorithm>

namespace {

// Builds and opens the menu of an empty spot on the map. showPoint closes an open what's-here
// panel and passes the spot to pointActions, which turns it into a route point and lists the
// entries that the signed-in person and the current state allow. Changes to the plan go through
// two shared wrappers: apply makes the change and tidies the screen, and replacing asks first when
// a route would be lost. The entries run later, from the menu, so both wrappers do nothing once
// the screen is gone.
PointAction mapPointAction(const QString& label, const QString& icon, const QString& key, std::function<void()> action)
{
    return {label, icon, std::move(action), key, QStringLiteral("map-point-") + key};
}

} // namespace

// Bases without a known place are skipped, so the result is empty when none has one. With
// distances of 900, 400 and 400 m the second base is returned.
std::optional<GeoPoint> MapScreen::nearestBasePlace(const GeoPoint& point) const
{
    std::optional<GeoPoint> best;
    double bestMetres = 0;
    for (const Base& base : Lookups::bases(repo_)) {
        const std::optional<GeoPoint> at = BasePlaces::of(base);
        if (!at) continue;
        const double d = distanceMetres(*at, point);
        // A later base takes over only when strictly nearer.
        if (!best || d < bestMetres) {
            best = at;
            bestMetres = d;
        }
    }
    return best;
}

// The person must be known and either pass CocPerson::canUseCoc or hold the pageCoc access. Even
// then a pending map question, a mission being written or a selected mission hides the entry.
bool MapScreen::offersMissionHere() const
{
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
    if (!me || !(CocPerson::canUseCoc(*me) || PersonAccess::can(me->record(), Access::pageCoc))) return false;
    const MissionHere& here = MissionHere::of(repo_);
    return !MapPick::of(repo_).request() && !here.beingWritten() && !here.selectedMission();
}

// The route point, its name and the start base are worked out while the menu is built, so a later
// click acts on what the menu was opened for. The plan's own points are read at the click.
QList<PointAction> MapScreen::pointActions(const GeoPoint& point)
{
    QPointer<MapScreen> self(this);
    // Every change made from the menu closes the aircraft card and the what's-here panel.
    const auto apply = [self](const std::function<void()>& change) {
        if (!self) return;
        change();
        self->focusId_.reset();
        self->here_->close();
        self->scheduleRebuild();
    };
    // A drawn route is replaced only after the person agreed, and only while the map lives.
    const auto replacing = [self, apply](const QString& description, std::function<void()> change) {
        if (!self) return;
        // Counted at the click and not when the menu opens. An empty plan has nothing to lose and
        // is changed without a question.
        const qsizetype drawn = self->plan_->count();
        if (drawn == 0) {
            apply(change);
            return;
        }
        startOwned([self, apply, change, drawn, description]() -> QCoro::Task<> {
            const bool yes = co_await confirm(self, QStringLiteral("Replace the route?"),
                                              QStringLiteral("The %1 points drawn so far are replaced: %2.").arg(drawn).arg(description),
                                              QStringLiteral("Replace"));
            // The screen can be destroyed while the question is open, so self is tested again
            // after the wait.
            if (yes && self) apply(change);
        });
    };

    // The point as a route point: the landing site or base within 300 m, else the bare point.
    const TaskPoint p = taskPointAt(repo_, point);
    const QString name = p.routeName();
    TaskingPlan* plan = plan_;
    QList<PointAction> actions;
    if (offersMissionHere())
        actions << mapPointAction(QStringLiteral("Mission here"), QStringLiteral("support_agent"), QStringLiteral("mission-here"),
                                  [this, point] { startMissionHere(repo_, point); });

    actions << mapPointAction(QStringLiteral("Direct to here"), QStringLiteral("near_me"), QStringLiteral("direct"),
                              [replacing, plan, p, name] {
                                  replacing(QStringLiteral("direct to ") + name, [plan, p] { plan->replaceWith({p}); });
                              });
    // The place in the route is computed from the points the plan holds at the click; the new
    // point may land between two others and is not simply appended.
    actions << mapPointAction(QStringLiteral("Add to route"), QStringLiteral("add_road"), QStringLiteral("route"), [apply, plan, p] {
        apply([plan, p] { plan->insert(TaskingPlan::bestInsertIndex(plan->points(), p.point()), p); });
    });
    // Departure and destination extend the route and replace nothing, so no question is asked.
    // With A, B drawn, a point P gives P, A, B as departure and A, B, P as destination.
    actions << mapPointAction(QStringLiteral("Set as departure"), QStringLiteral("trip_origin"), QStringLiteral("departure"),
                              [apply, plan, p] { apply([plan, p] { plan->insert(0, p); }); });
    actions << mapPointAction(QStringLiteral("Set as destination"), QStringLiteral("outlined_flag"), QStringLiteral("destination"),
                              [apply, plan, p] { apply([plan, p] { plan->insert(plan->count(), p); }); });
    // The start is the base nearest to the tapped spot, not to an aircraft. When no base has a
    // place, the plan gets the destination alone and the question names the origin as "start".
    std::optional<TaskPoint> start;
    if (const std::optional<GeoPoint> base = nearestBasePlace(point)) start = taskPointAt(repo_, *base);
    actions << mapPointAction(
        QStringLiteral("Create flight plan to here"), QStringLiteral("flight_takeoff"), QStringLiteral("plan"),
        [replacing, plan, p, name, start] {
            const QString description = (start ? start->routeName() : QStringLiteral("start")) + QStringLiteral(" to ") + name;
            replacing(description, [plan, p, start] { plan->replaceWith(start ? QList<TaskPoint>{*start, p} : QList<TaskPoint>{p}); });
        });

    const QString text = GeoFormats::format(point, GeoFormat::decimal);
    // The text is captured by value, so the copy works even after the screen is gone; only the
    // message needs the screen.
    actions << mapPointAction(QStringLiteral("Copy coordinates"), QStringLiteral("content_copy"), QStringLiteral("copy"), [self, text] {
        QApplication::clipboard()->setText(text);
        if (self) showMessage(self, QStringLiteral("Copied: ") + text);
    });
    actions << mapPointAction(QStringLiteral("Zoom here"), QStringLiteral("zoom_in"), QStringLiteral("zoom"), [self, apply, point] {
        if (!self) return;
        apply([self, point] { self->moveMap(point, std::max(self->view_->zoom(), 12.0)); });
    });
    // With the overlay already on (a step above 0) the entry opens the service's page at this
    // point, at zoom 8 or closer, and leaves the overlay's step as it is.
    actions << mapPointAction(QStringLiteral("Weather here (Windy)"), QStringLiteral("air"), QStringLiteral("weather"), [self, point] {
        if (!self) return;
        // The overlay over the map where it runs; else the service's page in the browser.
        if (WindyViews::canOverlay() && self->weather_->step() == 0) self->weather_->setStep(1);
        else WindyViews::open(point, std::max(self->view_->zoom(), 8.0));
    });
    // The entry is listed only for a known person with the managePeople access.
    const std::optional<Person> me = Lookups::person(repo_, repo_.userId());
    if (me && PersonAccess::can(me->record(), Access::managePeople))
        actions << mapPointAction(QStringLiteral("Add landing site here"), QStringLiteral("add_location_alt"),
                                  QStringLiteral("add-site"), [self, point] {
                                      if (self) editLandingSite(self, self->repo_, std::nullopt, point);
                                  });
    return actions;
}

// While a mission edit is served the spot opens no menu at all. The rebuild is scheduled only when
// a panel was really closed.
void MapScreen::showPoint(const GeoPoint& point, const QPoint& globalPosition)
{
    if (editServed()) return;
    if (here_->point()) {
        here_->close();
        scheduleRebuild();
    }
    PointMenu::show(this, globalPosition, QStringLiteral("THIS POINT"), pointActions(point));
}
