#pragma once

// A full-screen page on which the user chooses one position: dragging the map under a fixed
// pin, clicking a point or searching a name or an address. While the pin rests the server is
// asked what lies there; "Use this place" returns the position with its name and address.

#include "model/geo_point.h"
#include "services/life_guard.h"
#include "ui/widgets/map_tiles.h"
#include "ui/shared/map/place_search.h"
#include "ui/mission/mission_map_host.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MapView;
class PlaceSearchBox;
class QLabel;
class QPushButton;
class Repo;
class ServiceClock;
class ServiceTimer;

struct LocationPickerOptions {
    std::optional<GeoPoint> start{};
    // The server's JSON GET; the signed-in session's client when empty (none: nobody signed in).
    std::function<PlaceFeed()> feed{};
    // The map's tiles; the server's when empty, none while nobody is signed in.
    MapTileLayer::Fetch tileFetch{};
    const ServiceClock* clock = nullptr;
};

class LocationPickerPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int lookupDelayMillis = 700;
    static inline const GeoPoint defaultPoint{41.9, 12.5};

    LocationPickerPage(Repo& store, LocationPickerOptions options, QWidget* parent = nullptr);
    ~LocationPickerPage() override;

    // Pushes the page over the current one; completes with the place used, or none when the
    // page is left another way.
    static QCoro::Task<std::optional<PickedPlace>> open(QWidget* context, Repo& store, std::optional<GeoPoint> start,
                                                        QString title, LocationPickerOptions options = {});

    MapView* mapView() const { return view_; }
    PlaceSearchBox* searchBox() const { return search_; }
    const GeoPoint& at() const { return at_; }
    const std::optional<PickedPlace>& picked() const { return picked_; }
    bool looking() const { return looking_; }
    bool lookupPending() const;
    QString nameLine() const;
    QString detailLine() const;
    // The place "Use this place" returns now.
    PickedPlace result() const;

    // The pin moved to a point, with the place known there when a search hit put it.
    void moved(const GeoPoint& point, std::optional<PickedPlace> known = std::nullopt);

Q_SIGNALS:
    void used(const PickedPlace& place);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> lookUp(GeoPoint point);
    void moveMap(const GeoPoint& point, double zoom);
    void refresh();
    void place();
    PlaceFeed currentFeed() const;
    const ServiceClock& clock() const;

    Repo& store_;
    LocationPickerOptions options_;
    MapView* view_;
    std::unique_ptr<MapTileLayer> tiles_;
    QWidget* pin_;
    PlaceSearchBox* search_;
    QWidget* card_;
    QLabel* name_;
    QLabel* detail_;
    QPushButton* use_;
    GeoPoint at_;
    std::optional<PickedPlace> picked_;
    std::unique_ptr<ServiceTimer> timer_;
    bool looking_ = false;
    bool programMove_ = false;
    LifeGuard life_;
};
