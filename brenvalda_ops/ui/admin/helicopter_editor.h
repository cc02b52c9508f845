#pragma once

// The page of one helicopter of the fleet: its picture, registration, type, base now, active
// flag, the certified kits fitted (the creator alone changes them), its own cabin
// configurations over the type's, and its removal.

#include "ui/admin/fleet_page.h"

class HelicopterEditor : public FleetPage {
    Q_OBJECT
public:
    HelicopterEditor(Repo& repo, const QString& helicopterId, QWidget* parent = nullptr);
};
