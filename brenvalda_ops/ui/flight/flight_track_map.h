#pragma once

// The track of one recorded flight under its detail: its own track over those of the other
// recordings of the same flight, a badge where each event was recorded and a circle for each
// matched landing site. Worked out again at every build; it only reads records.

#include "flight/flight_log.h"
#include "model/geo_point.h"
#include "model/landing_site.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <vector>

class MapTileLayer;
class MapView;
class RecordLookup;
struct MapLayer;

struct FlightTrackPlan {
    struct Other {
        QString id;
        QList<GeoPoint> points;
    };
    struct EventPlace {
        FlightEvent event;
        GeoPoint place;
    };

    QList<GeoPoint> own;
    // The other recordings of the merge group in group order; index + 1 is their colour.
    std::vector<Other> others;
    // Events with a time of their own and a place, in event order.
    std::vector<EventPlace> events;
    // The sites matched to the events, each once.
    std::vector<LandingSite> sites;
    // Own points, then the others', then the event places.
    QList<GeoPoint> all;

    static FlightTrackPlan of(const RecordLookup& lookup, const FlightLog& flight);

    bool empty() const { return all.isEmpty(); }
    // One point, or a box whose corners coincide: centred without fitting.
    bool singleSpot() const;
    // Some track has a line to draw.
    bool hasLines() const;
    // Bottom to top: site circles, the track lines (own last), the event badges.
    QList<MapLayer> layers(const QColor& primary, const QColor& surface, const QColor& good) const;
};

// The symbol of an event's badge.
QString flightTrackSymbol(FlightEvent event);

class FlightTrackMap : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxHeight = 380;
    static constexpr double heightShare = 0.45;
    static constexpr int cornerRadius = 14;
    static constexpr int fitPadding = 36;
    static constexpr double maxFitZoom = 15;
    static constexpr double startZoom = 13;

    // tiles: the server's map tiles, or nullptr; the map takes it over.
    FlightTrackMap(const RecordLookup& lookup, const FlightLog& flight, MapTileLayer* tiles, QWidget* parent = nullptr);

    const FlightTrackPlan& plan() const { return plan_; }
    // nullptr when no position was recorded.
    MapView* view() const { return view_; }
    // 45 % of the window's height, at most 380.
    static int heightFor(int windowHeight);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followWindowHeight();
    void fit();

    FlightTrackPlan plan_;
    MapView* view_ = nullptr;
    bool moved_ = false;
};
