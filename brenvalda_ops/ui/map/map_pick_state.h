#pragma once

// The operational map serving a question of MapPick: the picked point, the place looked up for
// it (500 ms after the last tap, at once for the question's start), a landing site picked by
// its pin.

#include "model/geo_point.h"
#include "services/life_guard.h"
#include "ui/widgets/map_layers.h"
#include "ui/mission/mission_map_host.h"
#include "util/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

struct BasePlace;
class MapHost;
class ServiceClock;
class ServiceTimer;
class MapPick;
class Repo;
struct MapPickRequest;

class MapPickState : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t lookupDelayMillis = 500;
    using Feed = std::function<QCoro::Task<JsonObject>(QString path, QList<std::pair<QString, QString>> query)>;

    // The feed gives the server's JSON reader, or none (no reverse lookup); the clock drives
    // the lookup delay.
    MapPickState(Repo& repo, MapHost& host, std::function<Feed()> feed, const ServiceClock& clock, QObject* parent = nullptr);
    ~MapPickState() override;

    bool served() const { return request_ != nullptr; }
    const std::shared_ptr<MapPickRequest>& request() const { return request_; }
    const std::optional<GeoPoint>& point() const { return point_; }
    const std::optional<PickedPlace>& place() const { return place_; }
    const std::optional<QString>& siteId() const { return siteId_; }
    bool busy() const { return busy_; }
    int lookups() const { return lookups_; }

    // Where the reverse lookups go (tests); the server's when not set.
    void setFeed(std::function<Feed()> feed) { feed_ = std::move(feed); }

    // Takes the pending question of MapPick (nothing when it is the one served); the owner
    // calls it once after connecting, and it follows MapPick from then on.
    void adopt();
    void tap(const GeoPoint& point);
    void pickSite(const QString& siteId, const QString& name, const GeoPoint& point);
    // A base pin: its landing site, else the base by name.
    void pickBase(const BasePlace& place);
    // "Use": the place looked up, else the bare point; nothing without a point.
    void use();
    void cancel();

    // The banner's second line.
    static QString line(const std::optional<GeoPoint>& point, const std::optional<PickedPlace>& place, bool busy);
    // The red pin standing on the picked point; none without a point.
    std::optional<MapLayer> pinLayer() const;
    // The banner of the question among the host's controls, while it is served.
    void buildBanner(bool served);
    void placeBanner();

Q_SIGNALS:
    void changed();
    // A question with a start: the map goes there.
    void startAt(GeoPoint point);

private:
    QCoro::Task<> lookUp(GeoPoint point);

    Repo& repo_;
    MapHost& host_;
    // Gone with the store, which may go before the map.
    QPointer<MapPick> pick_;
    std::function<Feed()> feed_;
    std::unique_ptr<ServiceTimer> timer_;
    std::shared_ptr<MapPickRequest> request_;
    std::optional<GeoPoint> point_;
    std::optional<PickedPlace> place_;
    std::optional<QString> siteId_;
    bool busy_ = false;
    int lookups_ = 0;
    QPointer<QWidget> banner_;
    LifeGuard life_;
};

