/*
 * Builds and shows the menu of an empty spot on the map. show() closes an open what's-here panel
 * and hands the entries of actions() to the point menu. actions() resolves the route point, its
 * name and the departure base before any entry runs and captures them in the closures. The entries
 * that change the plan or the view share one step: make the change, clear the focus, close the
 * panel, ask for a rebuild. Replacing a drawn route first asks in a coroutine, so that step checks
 * a guarded pointer to the host widget before it touches the map.
 */
#include "ui/map/map_point_state.h"

#include "comms/coc_person.h"
#include "flight/flight_log.h"
#include "model/base_places.h"
#include "model/landing_site.h"
#include "model/lookups.h"
#include "planning/geo_formats.h"
#include "services/repo.h"
#include "ui/comms/mission_here.h"
#include "ui/landing_sites/landing_site_editor.h"
#include "ui/widgets/map_view.h"
#include "ui/map/map_edit_state.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_host.h"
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

// The key goes in twice, bare and as the end of a prefixed name: "zoom" also gives
// "map-point-zoom".
PointAction mapPointAction(const QString& label, const QString& icon, const QString& key, std::function<void()> action)
{
    return {label, icon, std::move(action), key, QStringLiteral("map-point-") + key};
}

} // namespace

MapPointState::MapPointState(Repo& repo, MapHost& host, MapView& view, TaskingPlan& plan, WhatsHereHost& here,
                             MapWeatherState& weather, const MapEditState& edit, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), view_(view), plan_(plan), here_(here), weather_(weather), edit_(edit)
{
}

std::optional<GeoPoint> MapPointState::nearestBasePlace(const GeoPoint& point) const
{
    std::optional<GeoPoint> best;
    // The 0 is never compared, since an empty best takes the first placed base. With bases at 900
    // m, 400 m and 400 m the second wins and the third does not replace it.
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

// True for a signed-in person who may open the operation centre's view, while no pick is requested
// on the map and no mission is being written or selected.
bool MapPointState::offersMissionHere() const
{
    const std::optional<Person> me = repo_.signedInPerson();
    if (!me || !CocPerson::canOpenCocView(*me)) return false;
    const MissionHere& here = MissionHere::of(repo_);
    return !MapPick::of(repo_).request() && !here.beingWritten() && !here.selectedMission();
}

QList<PointAction> MapPointState::actions(const GeoPoint& point)
{
    // The closures outlive this call, in the menu or behind an open question, and the guarded
    // pointer tells them when the map's widget has gone.
    QPointer<QWidget> screen(host_.hostWidget());
    // Every change made from the menu closes the aircraft card and the what's-here panel.
    const auto apply = [this, screen](const std::function<void()>& change) {
        if (!screen) return;
        // The change comes first and the rebuild last, so that the rebuild meets the new plan, the
        // cleared focus and the closed panel together.
        change();
        host_.focus().clear();
        here_.close();
        host_.scheduleRebuild();
    };
    // A drawn route is replaced only after the person agreed, and only while the map lives.
    const auto replacing = [this, screen, apply](const QString& description, std::function<void()> change) {
        if (!screen) return;
        // An empty plan has nothing to lose and is changed without a question; otherwise the count
        // read here is the number named in the question.
        const qsizetype drawn = plan_.count();
        if (drawn == 0) {
            apply(change);
            return;
        }
        startOwned([screen, apply, change, drawn, description]() -> QCoro::Task<> {
            const bool yes = co_await confirm(screen, QStringLiteral("Replace the route?"),
                                              QStringLiteral("The %1 points drawn so far are replaced: %2.").arg(drawn).arg(description),
                                              QStringLiteral("Replace"));
            // The map may be closed while the question is open; then even a yes changes nothing.
            if (yes && screen) apply(change);
        });
    };

    // The point as a route point: the landing site or base within 300 m, else the bare point.
    const TaskPoint p = taskPointAt(repo_, point);
    const QString name = p.routeName();
    TaskingPlan* plan = &plan_;
    QList<PointAction> actions;
    if (offersMissionHere())
        actions << mapPointAction(QStringLiteral("Mission here"), QStringLiteral("support_agent"), QStringLiteral("mission-here"),
                                  [this, point] { startMissionHere(repo_, point); });

    actions << mapPointAction(QStringLiteral("Direct to here"), QStringLiteral("near_me"), QStringLiteral("direct"),
                              [replacing, plan, p, name] {
                                  // The plan then holds this one point alone, without a departure.
                                  replacing(QStringLiteral("direct to ") + name, [plan, p] { plan->replaceWith({p}); });
                              });
    actions << mapPointAction(QStringLiteral("Add to route"), QStringLiteral("add_road"), QStringLiteral("route"), [apply, plan, p] {
        // The place in the route is worked out when the entry is chosen, from the points the plan
        // holds then, not those it held when the menu opened.
        apply([plan, p] { plan->insert(TaskingPlan::bestInsertIndex(plan->points(), p.point()), p); });
    });
    // Departure and destination are inserted beside the drawn points, so nothing is lost and no
    // question is asked: a route A, B becomes P, A, B here and A, B, P with the next entry.
    actions << mapPointAction(QStringLiteral("Set as departure"), QStringLiteral("trip_origin"), QStringLiteral("departure"),
                              [apply, plan, p] { apply([plan, p] { plan->insert(0, p); }); });
    actions << mapPointAction(QStringLiteral("Set as destination"), QStringLiteral("outlined_flag"), QStringLiteral("destination"),
                              [apply, plan, p] { apply([plan, p] { plan->insert(plan->count(), p); }); });
    // The start is the base nearest to the tapped point, not to an aircraft. Without a placed base
    // it stays empty, the question says "start to" the name, and the plan gets the tapped point
    // alone.
    std::optional<TaskPoint> start;
    if (const std::optional<GeoPoint> base = nearestBasePlace(point)) start = taskPointAt(repo_, *base);
    actions << mapPointAction(
        QStringLiteral("Create flight plan to here"), QStringLiteral("flight_takeoff"), QStringLiteral("plan"),
        [replacing, plan, p, name, start] {
            const QString description = (start ? start->routeName() : QStringLiteral("start")) + QStringLiteral(" to ") + name;
            replacing(description, [plan, p, start] { plan->replaceWith(start ? QList<TaskPoint>{*start, p} : QList<TaskPoint>{p}); });
        });

    // The text is made now, so copying works without the map; only the message needs the screen.
    const QString text = GeoFormats::format(point, GeoFormat::decimal);
    actions << mapPointAction(QStringLiteral("Copy coordinates"), QStringLiteral("content_copy"), QStringLiteral("copy"), [screen, text] {
        QApplication::clipboard()->setText(text);
        if (screen) showMessage(screen, QStringLiteral("Copied: ") + text);
    });
    actions << mapPointAction(QStringLiteral("Zoom here"), QStringLiteral("zoom_in"), QStringLiteral("zoom"), [this, screen, apply, point] {
        if (!screen) return;
        // Zooms in but never out: from 9 the map goes to 12, at 15 it stays at 15.
        apply([this, point] { host_.moveMap(point, std::max(view_.zoom(), 12.0)); });
    });
    // The overlay is started only from step 0. With a later step already chosen, the service's
    // page opens instead, at zoom 8 or closer.
    actions << mapPointAction(QStringLiteral("Weather here (Windy)"), QStringLiteral("air"), QStringLiteral("weather"), [this, screen, point] {
        if (!screen) return;
        // The overlay over the map where it runs; else the service's page in the browser.
        if (WindyViews::canOverlay(repo_) && weather_.step() == 0) weather_.setStep(1);
        else WindyViews::open(repo_, point, std::max(view_.zoom(), 8.0));
    });
    if (LandingSiteRules::canManage(repo_.signedInPerson()))
        actions << mapPointAction(QStringLiteral("Add landing site here"), QStringLiteral("add_location_alt"),
                                  QStringLiteral("add-site"), [this, screen, point] {
                                      // No existing site is passed, so the editor gets just the
                                      // point.
                                      if (screen) editLandingSite(screen, repo_, std::nullopt, point);
                                  });
    return actions;
}

void MapPointState::show(const GeoPoint& point, const QPoint& globalPosition)
{
    // A mission being edited takes the map's taps, so the menu stays away.
    if (edit_.served()) return;
    if (here_.point()) {
        here_.close();
        host_.scheduleRebuild();
    }
    // The entries are built at each opening, so the rights and the pick state that decide them are
    // those of this moment.
    PointMenu::show(host_.hostWidget(), globalPosition, QStringLiteral("THIS POINT"), actions(point));
}
