/*
 * Connects the shared TaskingPlan with the map: it starts or fills the plan from dialogs, pages
 * and the aircraft card, and shows the bar that edits and sends it. The widgets are not updated in
 * place; a method changes the plan or routeId_ and asks the host for a rebuild, buildControls()
 * makes the controls from that state, and placeControls() sets their geometry. Several steps wait
 * for a dialog in a coroutine, during which the map may close, so they hold a QPointer to this
 * object and test it after the wait.
 */
#include "ui/map/map_plan_state.h"
#include "ui/theme/map_look.h"

#include "duty/preset_route.h"
#include "duty/tasking.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_host.h"
#include "ui/map/map_planned_state.h"
#include "ui/map/place_search_box.h"
#include "ui/map/route_layer.h"
#include "ui/map/route_tools.h"
#include "ui/map/tasking_bar.h"
#include "ui/map/tasking_summary.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/whats_here.h"
#include "ui/map/whats_here_host.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"

#include <QPushButton>

#include <algorithm>

MapPlanState::MapPlanState(Repo& repo, TaskingPlan& plan, MapHost& host, MapView& view, WhatsHereHost& here,
                           MapPlannedState& planned, const ServiceClock* clock, std::optional<QString> routeId, QObject* parent)
    : QObject(parent), repo_(repo), plan_(plan), host_(host), view_(view), here_(here), planned_(planned), clock_(clock),
      routeId_(std::move(routeId))
{
}

TaskingBar* MapPlanState::bar() const { return bar_; }

// The id is kept and the rebuild asked for even when the route is not found; then there is no
// banner and the camera stays. A route whose line is empty gets its banner but moves no camera.
void MapPlanState::showPresetRoute(const QString& routeId)
{
    routeId_ = routeId;
    host_.scheduleRebuild();
    if (const auto route = PresetRouteLookups::presetRoute(repo_, routeId_))
        if (const QList<GeoPoint> line = routeLine(*route); !line.isEmpty()) host_.fitAll(line, 11);
}

void MapPlanState::buildControls()
{
    // Cleared first because the method can return early, and placeControls() takes a null pointer
    // to mean that there is nothing to place.
    bar_ = nullptr;
    routeBanner_ = nullptr;
    QWidget* screen = host_.hostWidget();
    if (const auto route = PresetRouteLookups::presetRoute(repo_, routeId_)) {
        routeBanner_ = new RouteBanner(*route, [this] {
            routeId_.reset();
            host_.scheduleRebuild();
        }, screen);
        host_.addControl(routeBanner_);
    }
    if (!plan_.active()) return;
    // A plan without a helicopter id is free planning and gets a bar with no helicopter. A plan
    // with an id needs that aircraft among the host's crafts; if it is missing, no bar is built,
    // though the plan itself stays active.
    std::optional<Helicopter> helicopter;
    if (const std::optional<QString>& id = plan_.helicopterId()) {
        for (const Craft& c : host_.crafts())
            if (c.helicopter.id() == *id) helicopter = c.helicopter;
        if (!helicopter) return;
    }
    // The bar keeps these callbacks and may call them when this object is gone, so they go through
    // a guarded pointer.
    QPointer<MapPlanState> self(this);
    bar_ = new TaskingBar(repo_, &plan_, helicopter,
                          {.choosePlace = [self]() -> QCoro::Task<std::optional<TaskPoint>> {
                               if (!self) co_return std::nullopt;
                               co_return co_await self->choosePlace();
                           },
                           .send = [self] {
                               if (self) self->send();
                           },
                           .load = [self]() -> QCoro::Task<> {
                               if (self) co_await self->loadIntoPlan();
                           },
                           .now = [self] { return self ? self->host_.clockNow() : QDateTime::currentDateTimeUtc(); }},
                          screen);
    host_.addControl(bar_);
}

void MapPlanState::placeControls()
{
    const QWidget* screen = host_.hostWidget();
    const int W = screen->width(), H = screen->height();
    const bool wide = host_.wide();
    if (routeBanner_) {
        const QSize hint = routeBanner_->sizeHint();
        const int w = std::min(hint.width(), std::max(0, W - 24));
        routeBanner_->setGeometry((W - w) / 2, wide ? 60 : 12, w, hint.height());
        routeBanner_->raise();
    }
    if (bar_) {
        // The margins leave room beside the bar on a wide map: 1000 wide gives a bar of 1000 - 70
        // - 264 = 666 at x 70. A narrow map 400 wide gives 384 at x 8.
        const int left = wide ? 70 : 8, right = wide ? 264 : 8, bottom = wide ? 34 : 24;
        const int height = bar_->sizeHint().height();
        bar_->setGeometry(left, H - bottom - height, std::max(0, W - left - right), height);
        bar_->raise();
    }
}

// The list is empty when there is no active tasking and the signed-in person may not task. With
// nobody signed in, a current tasking is still summarised, but without the rights to close it or
// make a new one.
QList<QWidget*> MapPlanState::taskingExtra(const Craft& craft, QWidget* parent)
{
    QList<QWidget*> items;
    const QString heli = craft.helicopter.id();
    const QDateTime t = host_.clockNow();
    const auto person = repo_.signedInPerson();
    const bool mayTask = person && TaskingRules::canTask(*person);
    const std::optional<Tasking> current = TaskingLookups::activeTasking(repo_, heli, t);
    if (current) {
        const bool mayClose = person && TaskingRules::canClose(*person, *current, repo_, t);
        items << new TaskingSummary(repo_, *current, mayClose, mayTask, parent);
    }
    if (mayTask) {
        auto* flyTo = new QPushButton(current ? QStringLiteral("New fly to…") : QStringLiteral("Fly to…"), parent);
        flyTo->setObjectName(QStringLiteral("fly-to-") + heli);
        flyTo->setStyleSheet(mapActionStyle());
        flyTo->setIcon(materialIcon(QStringLiteral("near_me"), MapLook::current().glass));
        // Captures the helicopter's id and not the craft, which is a reference that may no longer
        // be valid when the click comes.
        connect(flyTo, &QPushButton::clicked, this, [this, heli] {
            plan_.start(heli);
            host_.focus().set(std::nullopt);
        });
        items << flyTo;
    }
    return items;
}

QCoro::Task<std::optional<TaskPoint>> MapPlanState::choosePlace()
{
    QPointer<MapPlanState> self(this);
    // Asked for before the dialog opens; the search box reads here_.aero() through a callback, so
    // it can also use data that arrives while the dialog is open.
    here_.loadAero();
    QPointer<AskDialog> dialog = new AskDialog(host_.hostWidget(), QStringLiteral("Add a place to the route"), QStringLiteral("Close"));
    dialog->setObjectName(QStringLiteral("plan-place-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(480);
    dialog->actionButton()->hide();
    ModalResult<PlaceHit> result;
    auto* box = new PlaceSearchBox(repo_,
                                   {.hint = QStringLiteral("Search places, addresses, coordinates"), .autofocus = true,
                                    .recentWithoutFocus = true,
                                    .onPick = [dialog, result](const PlaceHit& hit) {
                                        // The hit has to be set before accept(): that emits
                                        // finished, whose handler completes the same result with
                                        // nothing.
                                        result.complete(hit);
                                        if (dialog) dialog->accept();
                                    },
                                    .nearPoint = [self]() -> std::optional<GeoPoint> {
                                        if (!self) return std::nullopt;
                                        return self->view_.centre();
                                    },
                                    .aero = [self]() -> const MapAeroData* { return self ? self->here_.aero() : nullptr; },
                                    .clock = clock_});
    box->setObjectName(QStringLiteral("plan-place-search"));
    dialog->setBody(box);
    QObject::connect(dialog, &QDialog::finished, [result](int) { result.complete(std::nullopt); });
    // Covers a dialog destroyed with its parent without finishing, which would otherwise leave the
    // coroutine waiting for good.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    const std::optional<PlaceHit> hit = co_await result;
    if (!self || !hit) co_return std::nullopt;
    // A name already known for this position wins over the one from the search. Otherwise the
    // hit's own name is used, except for typed coordinates, whose point stays unnamed.
    const TaskPoint known = taskPointAt(self->repo_, hit->point);
    if (!known.name.isEmpty()) co_return known;
    TaskPoint point{.lat = hit->point.lat, .lon = hit->point.lon};
    if (hit->kind != u"Coordinates") point.name = hit->name;
    co_return point;
}

void MapPlanState::send()
{
    if (!plan_.helicopterId() || plan_.points().isEmpty()) return;
    const auto helicopter = Lookups::helicopter(repo_, plan_.helicopterId());
    const QString registration = helicopter ? helicopter->registration() : QString();
    // Read before sendTasking() is handed the plan, so the message tells what was sent whatever
    // that call does to the plan.
    const qsizetype count = plan_.count();
    const std::optional<QDateTime> when = plan_.when();
    const bool anyTime = plan_.anyTime();
    sendTasking(repo_, plan_, host_.clockNow());
    showMessage(host_.hostWidget(), sentTaskingMessage(registration, count, when, when && anyTime));
    host_.scheduleRebuild();
}

QSet<QString> MapPlanState::airborne() const
{
    QSet<QString> out;
    for (const Craft& c : host_.crafts())
        if (c.signal == CraftSignal::live && c.fix && !c.fix->onGround) out.insert(c.helicopter.id());
    return out;
}

QCoro::Task<> MapPlanState::loadIntoPlan()
{
    QPointer<MapPlanState> self(this);
    const auto load = co_await showLoadFlightsWindow(host_.hostWidget(), repo_, airborne(), QStringLiteral("planned"));
    if (!self || !load) co_return;
    // A tasking is opened for editing as itself, while a route only lends its points to the plan.
    // An answer with neither leaves the plan as it was.
    if (load->tasking) plan_.edit(*load->tasking);
    else if (load->route) plan_.load(load->route->points());
}

QCoro::Task<> MapPlanState::openLoad()
{
    QPointer<MapPlanState> self(this);
    const auto load = co_await showLoadFlightsWindow(host_.hostWidget(), repo_, airborne(), QStringLiteral("flights"));
    if (!self || !load) co_return;
    // A flight planned for later is selected among the shown planned flights.
    if (load->entry && load->entry->tasking && load->entry->tasking->waitingAt(host_.clockNow())) {
        // Shown first, because select() rebuilds at once and selected() gives no flight while the
        // planned ones are hidden. No further rebuild is needed after it.
        planned_.setShown(true);
        planned_.select(*load->entry->tasking);
        co_return;
    }
    // From here the answer is tried in order: a tasking is edited, a route starts a plan with its
    // points, a flight entry focuses its helicopter, and an answer with none of these starts an
    // empty plan.
    if (!load->entry) planned_.setShown(true);
    if (load->tasking) {
        plan_.edit(*load->tasking);
    } else if (load->route) {
        plan_.startPlanning();
        plan_.load(load->route->points());
        QList<GeoPoint> points;
        for (const TaskPoint& p : load->route->points()) points << p.point();
        if (!points.isEmpty()) host_.fitAll(points, 12);
    } else if (load->entry) {
        host_.focus().set(load->entry->helicopterId);
    } else {
        plan_.startPlanning();
    }
    host_.scheduleRebuild();
}

void MapPlanState::openSavedRoutes()
{
    QPointer<MapPlanState> self(this);
    const auto pointsOf = [](const PresetRoute& r) {
        QList<GeoPoint> points;
        for (const TaskPoint& p : r.points()) points << p.point();
        return points;
    };
    QWidget* screen = host_.hostWidget();
    auto* page = new PresetRoutesScreen(
        repo_,
        [self, pointsOf](const PresetRoute& r) {
            if (!self) return;
            QWidget* screen = self->host_.hostWidget();
            popPage(PageStack::of(screen) ? PageStack::of(screen)->top() : nullptr);
            if (const auto points = pointsOf(r); !points.isEmpty()) self->host_.fitAll(points, 12);
        },
        [self](const PresetRoute& r) {
            if (!self) return;
            QWidget* screen = self->host_.hostWidget();
            popPage(PageStack::of(screen) ? PageStack::of(screen)->top() : nullptr);
            // Passes the route's id along with its points, unlike load(), which gets the points
            // alone. The page is popped first, so the map is in front when the plan appears.
            self->plan_.editRoute(r.id(), r.points());
            self->host_.scheduleRebuild();
        });
    pushPage(screen, page);
}
