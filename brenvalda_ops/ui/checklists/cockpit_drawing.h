#pragma once

// The program's own cockpit pictures: a drawing of the flight deck seen from behind the seats,
// with the windshield, the overhead panel, the instrument panel with its displays and the
// centre pedestal, each zone of the map drawn as the kind of panel it names, where the map
// places it, so that the boxes of a checklist line fall on what they point at.

#include "maintenance/cockpit.h"

#include <QImage>

namespace CockpitDrawing {

// The picture of a map, as wide as the map's aspect gives for the height.
QImage picture(const CockpitMap& map, int height = 1200);

} // namespace CockpitDrawing
