#pragma once

// The page of one flight simulator of the hangar: name, type simulated, level, training
// centre, notes, the active flag, where it is (picked on the map, linked to its airport or
// typed by hand) and its removal.

#include "ui/admin/fleet_page.h"
#include "util/json.h"

class SimulatorEditor : public FleetPage {
    Q_OBJECT
public:
    SimulatorEditor(Repo& repo, const QString& id, QWidget* parent = nullptr);
    // Latitude or longitude typed: "," read as "."; whole stays whole; none for anything else.
    static Json coordinate(const QString& text);
};
