#pragma once

// The operational map's missions: the active mission of every build and its focus, the
// centring on a mission, the mission button and panel, the missions' pins, and the menu and
// sheet of a mission.

#include "comms/comms.h"
#include "model/geo_point.h"
#include "ui/map/mission_focus.h"
#include "ui/widgets/map_layers.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class MapFrameState;
class MapHost;
class MapView;
class QPoint;
class Repo;

class MapMissionState : public QObject {
    Q_OBJECT
public:
    MapMissionState(Repo& repo, MapHost& host, MapView& view, MapFrameState& frame, QObject* parent = nullptr);

    const MapMissionFocus& focus() const { return focus_; }
    // Only the active mission is drawn.
    bool inFocus() const { return focus_.inFocus(); }
    const std::optional<ChatMessage>& active() const { return active_; }

    // Every build: the active mission at the map's clock. One seen for the first time goes into
    // focus and the camera centres on it; a centring asked for before the map was ready goes
    // once it is.
    void update(const QDateTime& now);
    // The mission button.
    void toggle();
    // The missions' pins, each aircraft of the build tied to its mission.
    QList<MapLayer> layers(const QDateTime& now);
    void options(const ChatMessage& message, const QPoint& global);
    // The mission's card in a sheet, with its actions.
    void show(const QString& messageId);
    // The mission button and, in focus, the mission's panel, among the host's controls.
    void buildControls();
    void placeControls();
    // Where the mission's panel stands; empty while none is shown.
    QRect panelGeometry() const;

private:
    std::optional<ChatMessage> activeNow(const QDateTime& now) const;
    void fit(const ChatMessage& message);
    void centreSoon();

    Repo& repo_;
    MapHost& host_;
    MapFrameState& frame_;
    MapView& view_;
    MapMissionFocus focus_;
    std::optional<ChatMessage> active_;
    // Where the camera still has to go for the mission once the map is ready.
    std::optional<GeoPoint> centre_;
    QPointer<QWidget> box_;
    QPointer<MissionMapPanel> panel_;
};
