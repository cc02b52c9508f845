#pragma once

// The big map for a mission: editing the drawing with the tools, and picking a place. Both are
// pages over the shared map view, pushed onto the window's page stack; a request made while one
// is open ends the pending one as cancelled. The edit's result waits in a notifier until a
// mission form takes it, so that an edit finished after the editor closed is not lost.

#include "comms/coc_mission.h"
#include "model/geo_point.h"
#include "ui/map/map_tiles.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class MapView;
class MissionMapController;
class QWidget;
class RecordLookup;

// The server's day and night tiles for a map of the window (none without a server), or the
// given fetch (tests); kept by the owner.
struct MissionTiles {
    std::unique_ptr<MapTileLayer> day;
    std::unique_ptr<MapTileLayer> night;
    static MissionTiles forWidget(const QWidget* widget, const MapTileLayer::Fetch& fetch = {});
    explicit operator bool() const { return day != nullptr; }
};

struct MissionEditResult {
    std::optional<ChatPosition> position;
    QList<MapMark> marks;
};

struct PickedPlace {
    GeoPoint point;
    std::optional<QString> siteId;
    QString name;
    QString address;
    QString city;
    QString country;
};

// The map-side mission editor of the program: one at a time.
class MissionMapEdit : public QObject {
    Q_OBJECT
public:
    static MissionMapEdit& instance();

    // Opens the editing page over a copy of the marks and the position; true when applied,
    // false when cancelled or when the window has no page stack.
    QCoro::Task<bool> open(QWidget* from, QList<MapMark> marks, std::function<int()> patientCount,
                           std::optional<ChatPosition> position);
    const std::optional<MissionEditResult>& result() const { return result_; }
    void clearResult() { result_.reset(); }
    // The page being shown, or nullptr.
    QWidget* page() const { return page_; }
    // Tile fetch for the pages (tests); the server's when empty.
    void setTileFetch(MapTileLayer::Fetch fetch) { fetch_ = std::move(fetch); }
    const MapTileLayer::Fetch& tileFetch() const { return fetch_; }

    // Called by the page.
    void finish(bool apply, const MissionEditResult& result);

Q_SIGNALS:
    void resultChanged();

private:
    std::optional<MissionEditResult> result_;
    QPointer<QWidget> page_;
    MapTileLayer::Fetch fetch_;
};

namespace MissionPlacePick {
// Asks for a place on the big map with a prompt and an optional start point; none when
// cancelled. A tap near a registered place takes that place (from the store given, else the
// window's).
QCoro::Task<std::optional<PickedPlace>> place(QWidget* from, QString prompt, std::optional<GeoPoint> start = std::nullopt,
                                              const RecordLookup* sites = nullptr);
// The page being shown, or nullptr.
QWidget* page();
} // namespace MissionPlacePick

// Where the operation-centre view starts a new mission (a pick that came back after the
// editor closed lands here).
class MissionHerePosition : public QObject {
    Q_OBJECT
public:
    static MissionHerePosition& instance();
    const std::optional<ChatPosition>& value() const { return value_; }
    void set(std::optional<ChatPosition> value);
Q_SIGNALS:
    void changed();

private:
    std::optional<ChatPosition> value_;
};

// Moves the map to the controller's focus when its tick moves on.
class MissionFocusFollower {
public:
    MissionFocusFollower(MapView* view, const MissionMapController& controller);
    // True when the camera moved.
    bool follow(const MissionMapController& controller);

private:
    MapView* view_;
    int seen_;
};
