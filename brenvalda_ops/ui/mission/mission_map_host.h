#pragma once

// The big map for a mission's place: a page over the shared map view, pushed onto the window's
// page stack; a request made while one is open ends the pending one as cancelled. Also the
// tiles of the mission maps and the place a picked position lands when its editor is gone.

#include "comms/coc_mission.h"
#include "model/geo_point.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/picked_place.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class RecordLookup;
class Repo;

// The server's day and night tiles for a map of the window (none without a server), or the
// given fetch (tests); kept by the owner.
struct MissionTiles {
    std::unique_ptr<MapTileLayer> day;
    std::unique_ptr<MapTileLayer> night;
    static MissionTiles forWidget(const QWidget* widget, const MapTileLayer::Fetch& fetch = {});
    explicit operator bool() const { return day != nullptr; }
};

namespace MissionPlacePick {
// Asks for a place on the big map with a prompt and an optional start point; none when
// cancelled. A tap near a registered place takes that place (from the sites given, else the
// window's store). The store has one pick at a time.
QCoro::Task<std::optional<PickedPlace>> place(QWidget* from, const Repo& store, QString prompt,
                                              std::optional<GeoPoint> start = std::nullopt, const RecordLookup* sites = nullptr);
// The store's page being shown, or nullptr.
QWidget* page(const Repo& store);
} // namespace MissionPlacePick

// Where the operation-centre view starts a new mission (a pick that came back after the
// editor closed lands here).
class MissionHerePosition : public QObject {
    Q_OBJECT
public:
    static MissionHerePosition& of(const Repo& store);
    const std::optional<ChatPosition>& value() const { return value_; }
    void set(std::optional<ChatPosition> value);
Q_SIGNALS:
    void changed();

private:
    std::optional<ChatPosition> value_;
};
