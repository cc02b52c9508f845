#pragma once

// The card "Crew and helicopter" of an open duty: who sits in which seat, the others on
// board and the helicopter, with the actions that change them.

#include "model/activity.h"
#include "model/duty.h"
#include "ui/today/today_parts.h"

class QWidget;

QWidget* dutyCard(const TodayContext& ctx, const Duty& duty, const Activity& activity);
