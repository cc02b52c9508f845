#pragma once

// For office staff on the Duty tab: per activity, how many of the shown day's documents are
// complete.

#include "ui/today/today_context.h"

class QWidget;

QWidget* officeOverview(const TodayContext& ctx, const QString& shownDay);
