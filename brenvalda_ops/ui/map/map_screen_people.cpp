// The screen's people, travel and equipment, kept by its people controller.
#include "ui/map/map_screen.h"

#include "ui/map/map_people_state.h"

// Hands the screen's questions about location, travel and gear, and the option menus of people,
// trips and gear groups, to people_, which must exist before one of these is called.
MyLocation* MapScreen::myLocation() const { return people_->myLocation(); }

bool MapScreen::travelOn() const { return people_->travelOn(); }

bool MapScreen::gearOn() const { return people_->gearOn(); }

void MapScreen::personOptions(const LiveLocation& location, const QPoint& global) { people_->personOptions(location, global); }

void MapScreen::tripOptions(const Trip& trip, const QPoint& global) { people_->tripOptions(trip, global); }

void MapScreen::gearOptions(const MapPeople::GearGroup& group, const QPoint& global) { people_->gearOptions(group, global); }
