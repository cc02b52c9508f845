#pragma once

// The operational map's flight procedures: whether they are shown (stored under a meta key),
// their layers, the type whose procedures are drawn chosen from an aircraft, and the phase
// chooser (automatic, departures or arrivals) in a green-bordered pill above the foot of the map.

#include "ui/widgets/map_layers.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

struct Craft;
class MapHost;
class Repo;

class MapProcedureState : public QObject {
    Q_OBJECT
public:
    MapProcedureState(Repo& repo, MapHost& host, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    void setShown(bool on);
    QList<MapLayer> layers(double zoom, const QDateTime& now);
    // The procedures of the aircraft's type shown; with select, the aircraft selected and told.
    void chooseTypeOf(const Craft& craft, bool select);

    // The chooser, among the host's controls, while procedures are shown and offered (no pick,
    // mission focus or planning, the map laid out).
    void buildChooser(bool offered);
    void placeChooser();

private:
    Repo& repo_;
    MapHost& host_;
    bool shown_ = true;
    QPointer<QWidget> chooser_;
};
