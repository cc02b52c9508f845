#pragma once

// The page of one helicopter type: name (also the pilots' type rating), manufacturer, fuel
// burns, notes, the helicopters of the type, the 3D model choice, the cabin configurations
// with their mass-and-balance data and the valid combinations of optional equipment.

#include "ui/admin/fleet_page.h"
#include "util/json.h"

class HeliTypeEditor : public FleetPage {
    Q_OBJECT
public:
    HeliTypeEditor(Repo& repo, const QString& typeId, QWidget* parent = nullptr);

    // A fuel burn typed, as Numbers::parse reads it: whole stays whole, a decimal is real.
    static std::optional<Json> burnValue(const QString& text);
};
