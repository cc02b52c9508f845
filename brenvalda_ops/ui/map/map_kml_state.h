#pragma once

// The operational map's shipped routes: whether they are shown (stored under a meta key), their
// layers, which arrive after the first frame, and their round button.

#include "services/life_guard.h"
#include "ui/widgets/map_layers.h"

#include <QList>
#include <QObject>

#include <memory>

class MapHost;
class Repo;

class MapKmlState : public QObject {
    Q_OBJECT

public:
    // Starts loading the routes; the host rebuilds once they are there.
    MapKmlState(Repo& repo, MapHost& host, QObject* parent = nullptr);
    ~MapKmlState() override;

    bool shown() const { return shown_; }
    // Empty until loaded.
    const QList<MapLayer>& layers() const { return layers_; }
    // "Show the routes" or "Hide the routes" in the host's column.
    void addButton();

private:
    Repo& repo_;
    MapHost& host_;
    bool shown_ = false;
    QList<MapLayer> layers_;
    LifeGuard life_;
};
