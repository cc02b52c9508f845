#pragma once

#include "model/geo_point.h"
#include "services/life_guard.h"
#include "ui/map/whats_here.h"
#include "ui/shared/map/place_search.h"
#include "ui/widgets/map_layers.h"

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class RecordLookup;

struct WhatsHereHostOptions {
    // The server's JSON GET; the signed-in session's client when empty (none: nobody signed in).
    std::function<PlaceFeed()> feed{};
    // The bytes of "/api/aero"; through the offline cache of the signed-in client when empty.
    std::function<QCoro::Task<QByteArray>()> aeroFile{};
    std::function<void(const QString& icao)> onOpenCharts{};
    // The point or what is known of it changed: the map redraws its mark.
    std::function<void()> changed{};
};

// The map's side of the panel: the point asked about, its address and the aeronautical data
// looked up for it, the panel laid out over the map near the point.
class WhatsHereHost : public QObject {
    Q_OBJECT
public:
    WhatsHereHost(QWidget* overlay, const RecordLookup& store, WhatsHereHostOptions options = {});
    ~WhatsHereHost() override;

    // Opens the panel for a point, at a position of the overlay (its centre when none).
    void show(const GeoPoint& point, std::optional<QPointF> anchor = std::nullopt, std::optional<double> groundMetres = std::nullopt);
    void close();
    const std::optional<GeoPoint>& point() const { return point_; }
    const MapAeroData* aero() const { return aero_ ? &*aero_ : nullptr; }
    bool aeroLoading() const { return aeroLoading_; }
    bool roadLoading() const { return roadLoading_; }
    const std::optional<QString>& name() const { return name_; }
    const QString& address() const { return address_; }
    WhatsHerePanel* panel() const { return panel_; }
    // The mark at the point ("whats-here-mark"), transparent to the pointer; empty when closed.
    MapLayer markLayer() const;
    // Lays the panel out again (the overlay was resized).
    void place();
    // Once per map; a failed load is tried again at the next call.
    QCoro::Task<> loadAero();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> lookUp(GeoPoint point);
    PlaceFeed currentFeed() const;
    void rebuild();

    QWidget* overlay_;
    const RecordLookup& store_;
    WhatsHereHostOptions options_;
    std::optional<GeoPoint> point_;
    std::optional<QPointF> anchor_;
    std::optional<double> ground_;
    std::optional<QString> name_;
    QString address_;
    bool roadLoading_ = false;
    std::optional<MapAeroData> aero_;
    bool aeroLoading_ = false;
    QPointer<WhatsHerePanel> panel_;
    LifeGuard life_;
};
