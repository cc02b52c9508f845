#pragma once

// The operational map's flights planned for later: whether all are shown, or the next flight of
// each helicopter, the selected one, their layers, the list and the card of the selected flight,
// and the menu on their points.

#include "ui/widgets/map_layers.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <optional>

class MapHost;
class Repo;
class Tasking;
class TaskingPlan;

class MapPlannedState : public QObject {
    Q_OBJECT
public:
    // A flight given is shown and selected from the start.
    MapPlannedState(Repo& repo, TaskingPlan& plan, MapHost& host, std::optional<QString> selected, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    void setShown(bool on);
    // All waiting flights, or the next flight of each helicopter, are drawn.
    bool drawn() const { return shown_ || nextFlights_; }
    // The round button that switches the next flights on and off.
    void addNextFlightsButton();
    const std::optional<QString>& selection() const { return selection_; }
    // Selects the flight; the map fits its line, at most zoom 11.
    void select(const Tasking& tasking);
    // The selected flight while all are shown and nothing is planned.
    std::optional<Tasking> selected(const QDateTime& now) const;

    // All waiting flights while shown, else the next one of each helicopter.
    QList<MapLayer> layers(const QDateTime& now);
    void options(const Tasking& tasking, const QPoint& global);

    // Adds the list to the host's controls and gives the card of the selected flight, if any, for
    // the host to place as its card.
    QWidget* buildControls(const QDateTime& now);
    // Wide, the list goes to the right column from wideTop down.
    void placeList(int wideTop);
    QWidget* list() const { return list_; }

private:
    void editPlanned(const QString& taskingId);

    Repo& repo_;
    TaskingPlan& plan_;
    MapHost& host_;
    bool shown_;
    bool nextFlights_ = false;
    std::optional<QString> selection_;
    QPointer<QWidget> list_;
};
