#pragma once

// The "Mission here" hand-off of the map and the mission being written, for the whole program
// (kept with its store).

#include "comms/coc_mission.h"
#include "model/geo_point.h"

#include <QObject>
#include <QString>

#include <optional>

class Repo;

// The operation-centre mission panel's selected mission lives here too, as nothing else holds it.
class MissionHere : public QObject {
    Q_OBJECT
public:
    static MissionHere& of(const Repo& store);
    const std::optional<ChatPosition>& position() const { return position_; }
    int openCount() const { return open_; }
    bool beingWritten() const { return beingWritten_; }
    const std::optional<QString>& selectedMission() const { return selected_; }

    void setPosition(const std::optional<ChatPosition>& position);
    void setBeingWritten(bool on);
    void setSelectedMission(const std::optional<QString>& id);
    // Clears the selected mission, leaves the point for a new mission and signals it.
    void start(const GeoPoint& point);

Q_SIGNALS:
    void positionChanged();
    void opened(int count);
    void beingWrittenChanged();
    void selectedMissionChanged();

private:
    std::optional<ChatPosition> position_;
    int open_ = 0;
    bool beingWritten_ = false;
    std::optional<QString> selected_;
};

inline void startMissionHere(const Repo& store, const GeoPoint& point) { MissionHere::of(store).start(point); }
