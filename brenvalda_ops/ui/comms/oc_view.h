#pragma once

// The operation centre whose view a people manager has taken (none: acting for himself). One
// value for the whole program; the comms screens listen to it.

#include "comms/coc_mission.h"
#include "model/geo_point.h"
#include "model/person.h"

#include <QObject>
#include <QString>

#include <optional>

class RecordLookup;

class OcViewHolder : public QObject {
    Q_OBJECT
public:
    static OcViewHolder& instance();
    const std::optional<QString>& centreId() const { return centreId_; }
    void setCentre(const std::optional<QString>& userId);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> centreId_;
};

namespace OcView {
// The centre of the view when the signed-in person may act for it.
std::optional<Person> centre(const RecordLookup& lookup, const std::optional<QString>& signedInId);
// The active operation centres a people manager may view: those of every region first, then
// by full name; none for anybody else.
QList<Person> centres(const RecordLookup& lookup, const std::optional<QString>& signedInId);
} // namespace OcView

// The "Mission here" hand-off of the map and the mission being written, for the whole program.
// The operation-centre mission panel's selected mission lives here too, as nothing else holds it.
class MissionHere : public QObject {
    Q_OBJECT
public:
    static MissionHere& instance();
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

inline void startMissionHere(const GeoPoint& point) { MissionHere::instance().start(point); }
