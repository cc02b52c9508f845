#pragma once

// The operational map replaying a recorded flight: the replay, its bar at the top, and its
// layers, which are made again alone on every change of the replay while the rest of the map
// stays as built.

#include "ui/widgets/map_layers.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class FlightReplayBar;
class FlightTrackReplay;
class MapView;
class QWidget;
class Repo;
class ServiceClock;

class MapReplayState : public QObject {
    Q_OBJECT
public:
    // The bar is made on the screen at once.
    MapReplayState(Repo& repo, const QString& flightLogId, const ServiceClock& clock, MapView& view, QWidget* screen);
    ~MapReplayState() override;

    FlightTrackReplay& replay() const { return *replay_; }
    FlightReplayBar* bar() const;

    // Appends the replay's layers to a build, keeping where they lie in it.
    void appendLayers(QList<MapLayer>& layers);
    // The build's layers as they went to the view.
    void built(QList<MapLayer> layers) { built_ = std::move(layers); }
    void placeBar();

Q_SIGNALS:
    // The view took the layers with the replay's made again.
    void redrawn();

private:
    void replayChanged();

    QWidget* screen_;
    MapView& view_;
    std::unique_ptr<FlightTrackReplay> replay_;
    QPointer<FlightReplayBar> bar_;
    std::optional<QList<MapLayer>> built_;
    qsizetype at_ = 0;
    qsizetype count_ = 0;
};
