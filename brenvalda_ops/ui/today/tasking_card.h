#pragma once

// The active flight tasking of the duty's helicopter, shown at the top of the flights card.

#include "model/duty.h"
#include "ui/today/today_context.h"

class QWidget;

// nullptr when the duty has no helicopter or the helicopter no active tasking.
QWidget* taskingCard(const TodayContext& ctx, const Duty& duty);
