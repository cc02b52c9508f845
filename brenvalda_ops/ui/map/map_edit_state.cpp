#include "ui/map/map_edit_state.h"

#include "ui/mission/mission_edit.h"
#include "ui/mission/mission_map_controller.h"

MapEditState::MapEditState(MissionEdit& edits, QObject* parent) : QObject(parent), edits_(edits)
{
    connect(&edits_, &MissionEdit::changed, this, &MapEditState::adopt);
}

MissionMapController* MapEditState::controller() const { return request_ ? request_->controller.get() : nullptr; }

void MapEditState::Controls::clear()
{
    // Later: a button of these may be the one that ended the request.
    for (QPointer<QWidget>* w : {&header, &menu, &hint, &people}) {
        if (*w) (*w)->deleteLater();
        *w = nullptr;
    }
    peopleCount = -1;
}

void MapEditState::adopt()
{
    const std::shared_ptr<MissionEditRequest>& pending = edits_.request();
    if (pending == request_) return;
    disconnect(listening_);
    controls.clear();
    request_ = pending;
    if (MissionMapController* c = controller()) {
        listening_ = connect(c, &MissionMapController::changed, this, &MapEditState::moved);
        Q_EMIT started();
        seenFocus_ = c->focusTick();
        if (const auto& position = c->position()) Q_EMIT startAt(GeoPoint{position->lat, position->lon});
    }
    Q_EMIT changed();
}

void MapEditState::moved()
{
    const MissionMapController* c = controller();
    if (c && c->focusTick() != seenFocus_ && c->focus()) {
        seenFocus_ = c->focusTick();
        Q_EMIT focusAt(*c->focus());
    }
    // The drawn marks follow the controller.
    Q_EMIT changed();
}

