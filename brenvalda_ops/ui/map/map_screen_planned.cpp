// The map screen's side of flights planned for later: their layers, the list and the card of
// the selected flight, the menu on their points, and the page of one planned flight.
#include "ui/map/map_screen.h"

#include "duty/tasking.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/map/flight_plan_page.h"
#include "ui/widgets/map_view.h"
#include "ui/map/planned_layers.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"

QCoro::Task<> MapScreen::showPlanned(QWidget* context, Repo* repo, QString taskingId, bool edit)
{
    auto* page = new PageScaffold(QStringLiteral("Preplanned flight"),
                                  new MapScreen(*repo, {.active = true, .plannedId = taskingId, .editPlanned = edit}));
    page->setObjectName(QStringLiteral("map-planned-page"));
    ModalResult<bool> closed;
    QObject::connect(page, &QObject::destroyed, [closed] { closed.complete(true); });
    if (!pushPage(context, page)) co_return;
    co_await closed;
}

void MapScreen::setShowPlanned(bool on)
{
    showPlanned_ = on;
    scheduleRebuild();
}

void MapScreen::selectPlanned(const Tasking& tasking)
{
    plannedSel_ = tasking.id();
    focusId_.reset();
    rebuild();
    fitAll(PlannedMap::plannedLine(*repo_, tasking), 11);
}

std::optional<Tasking> MapScreen::selectedPlanned(const QDateTime& now) const
{
    if (!showPlanned_ || plan_->active() || !plannedSel_) return std::nullopt;
    for (const Tasking& t : TaskingLookups::plannedTaskings(*repo_, now))
        if (t.id() == *plannedSel_) return t;
    return std::nullopt;
}

QList<MapLayer> MapScreen::plannedLayersNow(const QDateTime& now)
{
    std::optional<QSet<QString>> keep;
    if (!showPlanned_) keep = PlannedMap::nextPlannedIds(*repo_, now);
    return PlannedMap::plannedLayers(
        *repo_, {.now = now, .editingId = plan_->editingTaskingId(),
                 .onMenu = [this](const Tasking& tasking, QPoint global) { plannedOptions(tasking, global); },
                 .keep = keep, .selected = plannedSel_});
}

void MapScreen::plannedOptions(const Tasking& tasking, const QPoint& global)
{
    const auto heli = Lookups::helicopter(*repo_, tasking.helicopterId());
    const QString title = (heli ? heli->registration() : QString()) + QLatin1Char(' ') + PlannedMap::plannedWhen(tasking);
    const QString id = tasking.id();
    QPointer<MapScreen> self(this);
    // Each entry reads the record again: the menu may stay open while the store changes.
    const auto withTasking = [self, id](std::function<void(MapScreen*, const Tasking&)> act) {
        return [self, id, act] {
            if (!self) return;
            if (const SyncRecord* r = self->repo_->get(id); r && !r->isDeleted()) act(self, Tasking(*r));
        };
    };
    QList<PointAction> actions;
    actions.append({QStringLiteral("Details"), QStringLiteral("info"),
                    withTasking([](MapScreen* map, const Tasking& t) { map->selectPlanned(t); }), QStringLiteral("details")});
    const bool may = mayTask();
    if (may)
        actions.append({QStringLiteral("Edit"), QStringLiteral("edit_location_alt"), withTasking([](MapScreen* map, const Tasking& t) {
                            map->plan_->edit(t);
                            map->scheduleRebuild();
                        }),
                        QStringLiteral("edit")});
    actions.append({QStringLiteral("Flight plan to ARO"), QStringLiteral("description"),
                    [self, id] {
                        if (self) openAroFlightPlan(self, self->repo_, id);
                    },
                    QStringLiteral("aro")});
    if (may)
        actions.append({QStringLiteral("Cancel flight"), QStringLiteral("event_busy"),
                        [self, id, label = tasking.routeLabel()] {
                            [](QPointer<MapScreen> map, QString taskingId, QString text) -> QCoro::Task<> {
                                if (!map) co_return;
                                const bool sure = co_await confirm(map, QStringLiteral("Cancel the planned flight?"), text,
                                                                   QStringLiteral("Cancel flight"));
                                if (!sure || !map) co_return;
                                const SyncRecord* r = map->repo_->get(taskingId);
                                if (!r || r->isDeleted()) co_return;
                                map->repo_->patch(Tasking::recordType, taskingId, {{QStringLiteral("status"), toJson(QStringLiteral("cancelled"))}});
                            }(self, id, label);
                        },
                        QStringLiteral("cancel")});
    PointMenu::show(this, global, title, actions);
}

void MapScreen::buildPlannedControls(const QDateTime& now)
{
    plannedList_ = nullptr;
    if (const std::optional<Tasking> selected = selectedPlanned(now)) {
        QPointer<MapScreen> self(this);
        auto* card = new PlannedCard(*repo_, *selected,
                                     {.onEdit = [self, id = selected->id()] {
                                          if (!self) return;
                                          if (const SyncRecord* r = self->repo_->get(id); r && !r->isDeleted()) self->plan_->edit(Tasking(*r));
                                          self->scheduleRebuild();
                                      },
                                      .onClose = [self] {
                                          if (!self) return;
                                          self->plannedSel_.reset();
                                          self->scheduleRebuild();
                                      },
                                      .mayTask = mayTask()},
                                     this);
        card_ = card;
        controls_.append(card_);
    }
    // Wide: always in the right column, with the planning toggle for those who may task.
    // Narrow: at the top left while planned flights are shown and nothing is planned.
    if (!wide_ && !(showPlanned_ && !plan_->active())) return;
    PlannedList::Options options{.freePlanning = plan_->planning(), .selected = plannedSel_, .now = now};
    if (wide_ && mayTask())
        options.toggle = [this] {
            if (plan_->active()) {
                plan_->stop();
            } else {
                plan_->startPlanning();
                focusId_.reset();
            }
            scheduleRebuild();
        };
    options.onSelect = [this](const Tasking& tasking) {
        if (wide_) showPlanned_ = true;
        selectPlanned(tasking);
    };
    plannedList_ = new PlannedList(*repo_, options, this);
    controls_.append(plannedList_);
}

void MapScreen::placePlannedControls()
{
    if (!plannedList_) return;
    const QSize hint = plannedList_->sizeHint();
    if (wide_) {
        const int top = fleet_ ? fleet_->geometry().bottom() + 8 : 12;
        plannedList_->setGeometry(width() - 12 - 240, top, 240, std::min(hint.height(), 260));
    } else {
        plannedList_->setGeometry(12, 66, std::min(300, std::max(0, width() - 24)), std::min(hint.height(), 260));
    }
    plannedList_->raise();
}
