#pragma once

// The operational map moving a base: the base pin's menu, its pin put elsewhere with a tap, and
// one of its buildings placed, turned and sized until it is saved, each with its bar.

#include "model/geo_point.h"
#include "ui/map/map_bases.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class MapHost;
class MapView;
class QPoint;
class QWidget;
class Repo;

class MapBaseMoveState : public QObject {
    Q_OBJECT
public:
    MapBaseMoveState(Repo& repo, MapHost& host, MapView& view, QObject* parent = nullptr);

    const std::optional<QString>& movingBaseId() const { return movingBaseId_; }
    const std::optional<QString>& buildingBaseId() const { return buildingBaseId_; }
    const QString& buildingId() const { return buildingId_; }
    // A pin or a building is being put somewhere: the map's taps go to it.
    bool placing() const { return movingBaseId_ || buildingBaseId_; }
    // The user may move bases and their buildings.
    bool mayManage() const;

    // The menu of a base pin: details, the moves, zoom.
    void options(const BasePlace& place, const QPoint& global);
    // Placing one of a base's buildings (the main one unless an id is given).
    void startBuilding(const BasePlace& place, const QString& buildingId = QStringLiteral("main"));
    void saveBuilding();
    // A base's buildings as drawn now: the one being placed where it is put.
    QList<SiteBuilding> buildingsOf(const BasePlace& place) const;
    // Nothing placed any more, without a rebuild.
    void drop();
    // A tap while placing: the building goes there, or the base is stored there.
    void tap(const GeoPoint& point);

    // The bar of the pin or the building being placed, among the host's controls.
    void buildControls();
    void placeControls();

private:
    void placeBase(const Base& base, const GeoPoint& point);
    QWidget* buildingBar(const BasePlace& place);

    Repo& repo_;
    MapHost& host_;
    MapView& view_;
    std::optional<QString> movingBaseId_;
    std::optional<QString> buildingBaseId_;
    QString buildingId_ = QStringLiteral("main");
    GeoPoint buildingCentre_{0, 0};
    double buildingRotation_ = 0;
    double buildingLength_ = 40;
    double buildingWidth_ = 24;
    QPointer<QWidget> moveBar_;
    QPointer<QWidget> buildingBar_;
};
