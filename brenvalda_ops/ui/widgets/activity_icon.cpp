/*
 * Picks an icon name by category; an activity without a category counts as line and gets the
 * flight icon.
 */
#include "ui/widgets/activity_icon.h"

QString activityIcon(const Activity& activity)
{
    switch (activity.category().value_or(ActivityCategory::line)) {
    case ActivityCategory::hems: return QStringLiteral("medical_services");
    case ActivityCategory::offshore: return QStringLiteral("sailing");
    case ActivityCategory::line: break;
    }
    return QStringLiteral("flight");
}
