/*
 * Holds the hand-off state; each setter stores first and signals after, and an equal value gives
 * no signal.
 */
#include "ui/comms/mission_here.h"

#include "services/repo.h"
#include "services/store_state.h"

MissionHere& MissionHere::of(const Repo& store) { return StoreState::of<MissionHere>(store); }

void MissionHere::setPosition(const std::optional<ChatPosition>& position)
{
    if (position_ == position) return;
    position_ = position;
    Q_EMIT positionChanged();
}

void MissionHere::setBeingWritten(bool on)
{
    if (beingWritten_ == on) return;
    beingWritten_ = on;
    Q_EMIT beingWrittenChanged();
}

void MissionHere::setSelectedMission(const std::optional<QString>& id)
{
    if (selected_ == id) return;
    selected_ = id;
    Q_EMIT selectedMissionChanged();
}

void MissionHere::start(const GeoPoint& point)
{
    setSelectedMission(std::nullopt);
    ChatPosition p;
    p.lat = point.lat;
    p.lon = point.lon;
    setPosition(p);
    // The count rises for an unchanged point too: positionChanged is silent then, and opened is
    // the signal that still goes out.
    ++open_;
    Q_EMIT opened(open_);
}
