#pragma once

#include "model/activity.h"

// The icon of an activity by its category: medical services for hems, sailing for offshore,
// a flight for any other.
QString activityIcon(const Activity& activity);
