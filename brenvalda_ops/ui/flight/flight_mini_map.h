#pragma once

// A small square picture of one recorded flight on the shared map view: its track, where it
// took off and landed, and which way it flew. It only displays; the pointer passes through.

#include "flight/flight_log.h"
#include "model/geo_point.h"

#include <QWidget>

#include <optional>

class MapTileLayer;
class MapView;
class RecordLookup;

class FlightMiniMap : public QWidget {
    Q_OBJECT
public:
    FlightMiniMap(const RecordLookup& lookup, const FlightLog& log, int side, QWidget* parent = nullptr);

    // The recording whose track is drawn: the given one or a merge partner with a track.
    const QString& drawnId() const { return drawnId_; }
    int pointCount() const { return static_cast<int>(points_.size()); }
    bool singleSpot() const { return singleSpot_; }
    MapView* view() const { return view_; }
    // The server's tiles, from the first show in a window with a server client; else nullptr.
    MapTileLayer* tiles() const { return tiles_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitView();

    QString drawnId_;
    QList<GeoPoint> points_;
    bool singleSpot_ = false;
    MapView* view_ = nullptr;
    MapTileLayer* tiles_ = nullptr;
    bool tilesTried_ = false;
};
