#pragma once

// The operational map's fleet: the positions polled every 15 s while the map is shown (kept for
// every map of the store, so that a new map draws the aircraft at once), the aircraft's marks,
// the fleet toggle (a header in the right column when wide, a pill at the foot otherwise), the
// list over the map it opens, and an aircraft's menu.

#include "flight/position_fusion.h"
#include "services/life_guard.h"
#include "ui/widgets/map_layers.h"
#include "model/geo_point.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

struct Craft;
class Map3dMode;
class MapHost;
class MapProcedureState;
class MapView;
class QPoint;
class PictureClock;
class Repo;
class ServiceClock;
class ServiceTimer;
class TaskingPlan;

class MapFleetState : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t pollMillis = 15'000;
    using Loader = std::function<QCoro::Task<FleetPositions>()>;

    // An empty loader asks GET "/api/positions" of the server client in use. answered runs
    // after each answer, once the positions are kept, told whether they differ from the last
    // ones in more than the time they were polled. The marks beat with the pulse.
    MapFleetState(Repo& repo, MapHost& host, MapView& view, Map3dMode& mode3d, MapProcedureState& procedures,
                  TaskingPlan& plan, const PictureClock& pulse, const ServiceClock& clock, Loader loader,
                  std::function<void(bool changed)> answered, QObject* parent = nullptr);
    ~MapFleetState() override;

    // The last positions of any map of the store.
    static std::optional<FleetPositions>& sharedPositions(const Repo& repo);

    // One poll; failures leave the last positions.
    QCoro::Task<> load();
    // Polls every pollMillis while on.
    void setPolling(bool on);
    // The fleet answered (or could not be asked) at least once.
    bool polled() const { return polled_; }

    // What the marks of a build are drawn with.
    struct Marks {
        // Below zoom 8 the aircraft away from the action are dots.
        bool below8 = true;
        std::optional<QString> dutyHelicopterId;
    };
    // The dashed lines from the aircraft away from their bases to them.
    MapLayer baseLines(const QDateTime& now, const Marks& marks) const;
    // Each plottable aircraft's mark, which opens its menu: in full when zoomed in, selected, on
    // duty, planned, flying live or tasked, else a dot.
    void appendMarkers(MapLayer& markers, const QDateTime& now, const Marks& marks);

    bool open() const { return open_; }
    void toggle();
    // Among the host's controls: the toggle, and the list while it is open.
    void buildToggle(const std::optional<QString>& dutyHelicopterId);
    void buildList(const QDateTime& now);
    void placeToggle();
    void placeList();
    // Where the right column goes on below the toggle.
    int below() const;

    // Where a helicopter's planned line starts: its latest position, else its base.
    std::optional<GeoPoint> startOf(const QString& helicopterId) const;

    // "Details", "Follow in 3D", "Procedures", "Fly to…" and "Zoom here" at a global position.
    void options(const Craft& craft, const QPoint& global);

private:
    void answeredOnce(const LifeGuard::Token& alive);
    static bool samePositions(const FleetPositions& a, const FleetPositions& b);
    bool fullMarker(const Craft& c, const QDateTime& now, const Marks& marks) const;

    Repo& repo_;
    MapHost& host_;
    MapView& view_;
    Map3dMode& mode3d_;
    MapProcedureState& procedures_;
    TaskingPlan& plan_;
    const PictureClock& pulse_;
    Loader loader_;
    std::function<void(bool changed)> answered_;
    std::unique_ptr<ServiceTimer> timer_;
    bool polling_ = false;
    bool polled_ = false;
    bool open_ = false;
    QPointer<QWidget> toggle_;
    QPointer<QWidget> list_;
    LifeGuard life_;
};
