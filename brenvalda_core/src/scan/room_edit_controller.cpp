/*
 * Edits a room plan by replacing it as a whole: an operation on the plan gives a new one, and the
 * old one goes on the undo list. apply() runs the complete sequence of beginChange, update and
 * endChange. A drag can call beginChange once, update for each movement and endChange at the end,
 * which makes it a single undo step.
 */
#include "scan/room_edit_controller.h"

RoomEditController::RoomEditController(std::function<void()> onChanged) : onChanged_(std::move(onChanged)) {}

const ScanRoom* RoomEditController::selected() const { return selectedId_ ? plan_->room(*selectedId_) : nullptr; }

int RoomEditController::addListener(std::function<void()> listener)
{
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void RoomEditController::removeListener(int id) { listeners_.erase(id); }

void RoomEditController::notify()
{
    // A listener may remove itself or others while it runs.
    const auto copy = listeners_;
    // The count check skips a listener that an earlier one removed in this round. Listeners added
    // meanwhile are first called in the next round.
    for (const auto& [id, listener] : copy)
        if (listeners_.count(id)) listener();
}

void RoomEditController::dropLostSelection()
{
    // Undo, redo and reset can bring in a plan without the selected room, so they call this before
    // notifying.
    if (selectedId_ && !plan_->room(*selectedId_)) selectedId_.reset();
}

void RoomEditController::select(const std::optional<QString>& id)
{
    if (id == selectedId_) return;
    selectedId_ = id;
    notify();
}

void RoomEditController::beginChange()
{
    undo_.append(plan_);
    // A new edit starts a new branch, so the undone plans can no longer be reached.
    redo_.clear();
    while (undo_.size() > maxUndo) undo_.removeFirst();
}

void RoomEditController::update(RoomPlanPtr plan)
{
    plan_ = std::move(plan);
    notify();
}

void RoomEditController::endChange()
{
    if (onChanged_) onChanged_();
}

void RoomEditController::apply(RoomPlanPtr plan)
{
    // An operation that hands back the current plan leaves no undo step and triggers no save.
    if (plan == plan_) return;
    beginChange();
    update(std::move(plan));
    endChange();
}

void RoomEditController::reset(RoomPlanPtr plan)
{
    // Loading a plan is not an edit: the history is emptied and onChanged_ is not called.
    plan_ = std::move(plan);
    undo_.clear();
    redo_.clear();
    dropLostSelection();
    notify();
}

void RoomEditController::undo()
{
    if (undo_.isEmpty()) return;
    redo_.append(plan_);
    plan_ = undo_.takeLast();
    dropLostSelection();
    notify();
    // An undone plan differs from the last one reported, so it counts as a finished edit as well.
    endChange();
}

void RoomEditController::redo()
{
    if (redo_.isEmpty()) return;
    undo_.append(plan_);
    plan_ = redo_.takeLast();
    dropLostSelection();
    notify();
    endChange();
}

void RoomEditController::addRoom(double x, double z)
{
    apply(plan_->addRectangle(x, z));
    // Relies on addRectangle putting the new room last. The second notify is needed because
    // apply() has already told the listeners before the selection changed.
    selectedId_ = plan_->rooms().back().id;
    notify();
}

void RoomEditController::deleteSelected()
{
    if (!selectedId_) return;
    apply(plan_->remove(*selectedId_));
    selectedId_.reset();
    notify();
}

void RoomEditController::mergeSelectedWith(const QString& id)
{
    if (selectedId_) apply(plan_->merge(*selectedId_, id));
}

void RoomEditController::setHeights(std::optional<double> floorY, std::optional<double> ceilingY)
{
    if (selectedId_) apply(plan_->setHeights(*selectedId_, floorY, ceilingY));
}

void RoomEditController::rename(const QString& name)
{
    if (selectedId_) apply(plan_->rename(*selectedId_, name));
}

void RoomEditController::removeCorner(int index)
{
    if (selectedId_) apply(plan_->removePoint(*selectedId_, index));
}
