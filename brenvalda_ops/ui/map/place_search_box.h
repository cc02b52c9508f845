#pragma once

// The one search field for places: bases, landing sites, aerodromes near the map, the server's
// geocoder and typed coordinates in any notation; the device's recent picks while the field is
// empty; the chosen hit goes to the owner.

#include "model/geo_point.h"
#include "services/life_guard.h"
#include "ui/shared/map/place_search.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QToolButton;
class QVBoxLayout;
class Repo;
class ServiceClock;
class ServiceTimer;

struct PlaceSearchBoxOptions {
    QString hint;
    bool autofocus = false;
    bool recentWithoutFocus = false;
    std::function<void(const PlaceHit&)> onPick{};
    // Read at each search and sent with the query to the geocoder.
    std::function<std::optional<GeoPoint>()> nearPoint{};
    // The aerodromes near the map, searched locally; read at each search.
    std::function<const MapAeroData*()> aero{};
    // The server's JSON GET; the signed-in session's client when empty.
    std::function<PlaceFeed()> feed{};
    // The services' clock when null (the pause before a search runs on it).
    const ServiceClock* clock = nullptr;
};

class PlaceSearchBox : public QFrame {
    Q_OBJECT
public:
    static constexpr int debounceMillis = 450;
    // The panel of typed coordinates: reports a point with the name of the notation used.
    using CoordinatePanel = std::function<QWidget*(std::function<void(const GeoPoint&, const QString&)> report)>;
    // The store's coordinate panel (the program's own fields unless replaced); without one the
    // coordinates button only hides the lists.
    static CoordinatePanel& coordinatePanel(const Repo& store);

    PlaceSearchBox(Repo& store, PlaceSearchBoxOptions options, QWidget* parent = nullptr);
    ~PlaceSearchBox() override;

    QLineEdit* field() const { return field_; }
    const QList<PlaceHit>& hits() const { return hits_; }
    const QList<SearchEntry>& recent() const { return recent_; }
    bool busy() const { return busy_; }
    bool coordinatesOpen() const { return coordinatesOpen_; }
    bool recentShown() const;
    // A search waits for a pause in the typing.
    bool searchPending() const;

    // Picks a hit as a tap on it would, with the query given (the field's text when empty).
    void pick(const PlaceHit& hit, const QString& query);
    void toggleCoordinates();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void changed(const QString& text);
    void submit();
    QCoro::Task<> search(QString text);
    void clear();
    void rebuild();
    // The steps of a rebuild: the coordinate panel, the recent picks with their header, the hits.
    void syncCoordinatePanel();
    void addRecentList();
    QWidget* recentHeader();
    void addHitList();
    PlaceFeed currentFeed() const;
    const ServiceClock& clock() const;
    ServiceTimer& debounce();
    std::int64_t nowMillis() const;

    Repo& store_;
    PlaceSearchBoxOptions options_;
    QLineEdit* field_;
    QToolButton* clear_;
    QWidget* ring_;
    QToolButton* coords_;
    QWidget* coordPanel_ = nullptr;
    QWidget* lists_;
    QVBoxLayout* listLayout_;
    std::unique_ptr<ServiceTimer> debounce_;
    QList<PlaceHit> hits_;
    QList<SearchEntry> recent_;
    bool busy_ = false;
    bool coordinatesOpen_ = false;
    bool focusedOnce_ = false;
    int counter_ = 0;
    LifeGuard life_;
};
