/*
 * Shows the flights planned for later on the map, as layers, a list and a card for the selected
 * one, and offers the actions on them. Only the id of the selection is kept; the flight is looked
 * up again when it is needed, so the card follows the store. Shown state and selection feed the
 * next rebuild, in which buildControls() makes the widgets and placeList() then places the list.
 * The shared plan takes precedence: while it is active no card is shown.
 */
#include "ui/map/map_planned_state.h"

#include "duty/tasking.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/map/flight_plan_page.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_host.h"
#include "ui/map/planned_card.h"
#include "ui/map/planned_layers.h"
#include "ui/map/planned_list.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/dialogs.h"

#include <QWidget>

#include <algorithm>

// A flight selected from the start also turns the planned flights on, as selected() would
// otherwise give nothing.
MapPlannedState::MapPlannedState(Repo& repo, TaskingPlan& plan, MapHost& host, std::optional<QString> selected, QObject* parent)
    : QObject(parent), repo_(repo), plan_(plan), host_(host), shown_(selected.has_value()), selection_(std::move(selected))
{
}

// The selection survives hiding, so showing the flights again brings back the card if that flight
// is still planned.
void MapPlannedState::setShown(bool on)
{
    shown_ = on;
    host_.scheduleRebuild();
}

void MapPlannedState::addNextFlightsButton()
{
    host_.addButton(QStringLiteral("map-next-flights"), QStringLiteral("next_plan"), QStringLiteral("Next flight of each helicopter"),
                    nextFlights_, [this] {
                        nextFlights_ = !nextFlights_;
                        host_.scheduleRebuild();
                    });
}

// Focus is cleared first, so the rebuild no longer sees a focused aircraft. The rebuild runs at
// once and not scheduled, so the map is up to date before the camera moves to the line.
void MapPlannedState::select(const Tasking& tasking)
{
    selection_ = tasking.id();
    host_.focus().set(std::nullopt);
    host_.rebuild();
    host_.fitAll(PlannedMap::plannedLine(repo_, tasking), 11);
}

// Searches the flights planned as of now, so one that has dropped out of that list loses its card
// without anybody clearing selection_. The stale id does no harm, as it matches nothing.
std::optional<Tasking> MapPlannedState::selected(const QDateTime& now) const
{
    if (!shown_ || plan_.active() || !selection_) return std::nullopt;
    for (const Tasking& t : TaskingLookups::plannedTaskings(repo_, now))
        if (t.id() == *selection_) return t;
    return std::nullopt;
}

QList<MapLayer> MapPlannedState::layers(const QDateTime& now)
{
    std::optional<QSet<QString>> keep;
    // With the planned flights hidden, the layers are limited to the ids of the next ones; keep
    // stays unset when they are shown.
    if (!shown_) keep = PlannedMap::nextPlannedIds(repo_, now);
    QPointer<MapPlannedState> self(this);
    return PlannedMap::plannedLayers(
        repo_, {.now = now, .editingId = plan_.editingTaskingId(),
                .onMenu = [self](const Tasking& tasking, QPoint global) {
                    if (self) self->options(tasking, global);
                },
                .keep = keep, .selected = selection_});
}

// Loads the flight into the plan as it is stored now; nothing once it is gone.
void MapPlannedState::editPlanned(const QString& taskingId)
{
    if (const SyncRecord* r = repo_.get(taskingId); r && !r->isDeleted()) plan_.edit(Tasking(*r));
    host_.scheduleRebuild();
}

void MapPlannedState::options(const Tasking& tasking, const QPoint& global)
{
    const auto heli = Lookups::helicopter(repo_, tasking.helicopterId());
    const QString title = (heli ? heli->registration() : QString()) + QLatin1Char(' ') + PlannedMap::plannedWhen(tasking);
    const QString id = tasking.id();
    QPointer<MapPlannedState> self(this);
    QList<PointAction> actions;
    // Each entry reads the record again: the menu may stay open while the store changes.
    actions.append({QStringLiteral("Details"), QStringLiteral("info"),
                    [self, id] {
                        if (!self) return;
                        if (const SyncRecord* r = self->repo_.get(id); r && !r->isDeleted()) self->select(Tasking(*r));
                    },
                    QStringLiteral("details")});
    // Decided once as the menu is built, for both the edit and the cancel entry.
    const bool may = host_.mayTask();
    if (may)
        actions.append({QStringLiteral("Edit"), QStringLiteral("edit_location_alt"),
                        [self, id] {
                            if (!self) return;
                            if (const SyncRecord* r = self->repo_.get(id); r && !r->isDeleted()) {
                                self->plan_.edit(Tasking(*r));
                                self->host_.scheduleRebuild();
                            }
                        },
                        QStringLiteral("edit")});
    actions.append({QStringLiteral("Flight plan to ARO"), QStringLiteral("description"),
                    [self, id] {
                        if (self) openAroFlightPlan(self->host_.hostWidget(), self->repo_, id);
                    },
                    QStringLiteral("aro")});
    if (may)
        actions.append({QStringLiteral("Cancel flight"), QStringLiteral("event_busy"),
                        [self, id, label = tasking.routeLabel()] {
                            // The values go in as parameters and not as captures: parameters are
                            // copied into the coroutine's frame, while captures live in the lambda
                            // object, a temporary that is gone once the coroutine first waits.
                            [](QPointer<MapPlannedState> state, QString taskingId, QString text) -> QCoro::Task<> {
                                if (!state) co_return;
                                const bool sure = co_await confirm(state->host_.hostWidget(), QStringLiteral("Cancel the planned flight?"),
                                                                   text, QStringLiteral("Cancel flight"));
                                if (!sure || !state) co_return;
                                const SyncRecord* r = state->repo_.get(taskingId);
                                // The flight may have been deleted while the question was open,
                                // and then there is nothing left to cancel.
                                if (!r || r->isDeleted()) co_return;
                                state->repo_.patch(Tasking::recordType, taskingId, {{QStringLiteral("status"), toJson(QStringLiteral("cancelled"))}});
                            }(self, id, label);
                        },
                        QStringLiteral("cancel")});
    PointMenu::show(host_.hostWidget(), global, title, actions);
}

// Returns the card, or null when no flight is selected, for the caller to place. The list is kept
// in list_ instead and may be missing on a narrow map.
QWidget* MapPlannedState::buildControls(const QDateTime& now)
{
    list_ = nullptr;
    QWidget* card = nullptr;
    QPointer<MapPlannedState> self(this);
    if (const std::optional<Tasking> flight = selected(now)) {
        card = new PlannedCard(repo_, *flight,
                               {.onEdit = [self, id = flight->id()] {
                                    if (self) self->editPlanned(id);
                                },
                                .onClose = [self] {
                                    if (!self) return;
                                    self->selection_.reset();
                                    self->host_.scheduleRebuild();
                                },
                                .mayTask = host_.mayTask()},
                               host_.hostWidget());
        host_.addControl(card);
    }
    const bool wide = host_.wide();
    // Wide: always in the right column, with the planning toggle for those who may task.
    // Narrow: at the top left while planned flights are shown and nothing is planned.
    if (!wide && !(shown_ && !plan_.active())) return card;
    PlannedList::Options options{.freePlanning = plan_.planning(), .selected = selection_, .now = now};
    if (wide && host_.mayTask())
        options.toggle = [self] {
            if (!self) return;
            if (self->plan_.active()) {
                self->plan_.stop();
            } else {
                self->plan_.startPlanning();
                self->host_.focus().set(std::nullopt);
            }
            self->host_.scheduleRebuild();
        };
    options.onSelect = [self](const Tasking& tasking) {
        if (!self) return;
        // On a wide map the list is there even while the planned flights are hidden, so a choice
        // from it has to turn them on or no card would follow.
        if (self->host_.wide()) self->shown_ = true;
        self->select(tasking);
    };
    list_ = new PlannedList(repo_, options, host_.hostWidget());
    host_.addControl(list_);
    return card;
}

void MapPlannedState::placeList(int wideTop)
{
    if (!list_) return;
    const QWidget* screen = host_.hostWidget();
    const QSize hint = list_->sizeHint();
    // The height follows the list up to 260. Wide, it keeps 12 from the right edge: a screen 1000
    // wide puts it at x 748. Narrow, it is at most 300 wide, so a screen 320 wide gives 296.
    if (host_.wide()) list_->setGeometry(screen->width() - 12 - 240, wideTop, 240, std::min(hint.height(), 260));
    else list_->setGeometry(12, 66, std::min(300, std::max(0, screen->width() - 24)), std::min(hint.height(), 260));
    list_->raise();
}
