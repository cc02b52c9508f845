#pragma once

// For office staff on the Duty tab: per activity, how many of the shown day's documents are
// complete.

#include "ui/widgets/row_parts.h"

class QWidget;

QWidget* officeOverview(const TodayContext& ctx, const QString& shownDay);
