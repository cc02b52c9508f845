#pragma once

// The flights card of an open duty: the duty's OFP flights leg by leg, the section breaks
// between them, merge hints, and the buttons that add a flight or a break.

#include "model/activity.h"
#include "model/duty.h"
#include "model/leg.h"
#include "ui/today/today_context.h"

class QWidget;

// The leg's LID, then its places joined by an arrow; the parts joined by " · ".
QString legLabel(const Leg& leg);
// nullptr when the activity needs neither the flight plan nor the loadsheet.
QWidget* flightsCard(const TodayContext& ctx, const Duty& duty, const Activity& activity);
