#pragma once

// The documents card of an open duty (what the duty is expected to produce, by form type) and
// the to-do card (what the signed-in person still has to do on them).

#include "forms/duty_lists.h"
#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/activity.h"
#include "model/duty.h"
#include "ui/today/today_context.h"

class QWidget;

QWidget* dutyDocumentsCard(const TodayContext& ctx, const Duty& duty, const Activity& activity);
QWidget* myTasksCard(const TodayContext& ctx, const Duty& duty);

