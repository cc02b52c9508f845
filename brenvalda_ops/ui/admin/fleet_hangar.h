#pragma once

// The other aircraft and the flight simulators of the hangar: the section heading and add
// tile of the fleet board, their tiles, and their editors.

#include "model/hangar.h"
#include "ui/admin/fleet_common.h"
#include "ui/widgets/tap_area.h"

#include <QFrame>
#include <functional>

class Repo;

class HangarHeading : public QWidget {
    Q_OBJECT
public:
    HangarHeading(const QString& title, int count, const QString& icon, QWidget* parent = nullptr);
};

class HangarAddTile : public TapArea {
    Q_OBJECT
public:
    HangarAddTile(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    // Replaces the action a tap runs.
    void setOnTap(std::function<void()> onTap);
};

// A tile: icon, title, the non-blank lines, the service state; a tap runs the action.
class HangarTile : public TapArea {
    Q_OBJECT
public:
    HangarTile(const QString& icon, const QString& title, const QStringList& lines, bool active, std::function<void()> onTap,
               QWidget* parent = nullptr);
    // Replaces the action a tap runs.
    void setOnTap(std::function<void()> onTap);
};

namespace HangarTiles {
HangarTile* aircraft(Repo& repo, const Aircraft& aircraft);
HangarTile* simulator(Repo& repo, const Simulator& simulator);
} // namespace HangarTiles

class AircraftEditor : public FleetPage {
    Q_OBJECT
public:
    AircraftEditor(Repo& repo, const QString& id, QWidget* parent = nullptr);
};

class SimulatorEditor : public FleetPage {
    Q_OBJECT
public:
    SimulatorEditor(Repo& repo, const QString& id, QWidget* parent = nullptr);
    // Latitude or longitude typed: "," read as "."; whole stays whole; none for anything else.
    static Json coordinate(const QString& text);
};
