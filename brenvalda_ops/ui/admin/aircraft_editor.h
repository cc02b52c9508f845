#pragma once

// The page of one other aircraft of the hangar: registration, maker, type, base, notes, the
// active flag and its removal.

#include "ui/admin/fleet_page.h"

class AircraftEditor : public FleetPage {
    Q_OBJECT
public:
    AircraftEditor(Repo& repo, const QString& id, QWidget* parent = nullptr);
};
