#pragma once

// A trip type's two routes compared: the legs the crew's preset route flies, landing to
// landing, and where those legs end away from the stops the passengers are sold.

#include "duty/tasking.h"
#include "line/booking.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class PresetRoute;
class RecordLookup;

struct FlownLeg {
    std::optional<TaskPoint> from;
    TaskPoint to;
    // The LID at the leg's end; "" when none.
    QString lid;
    QList<TaskPoint> via;
};

namespace LineRouteCheck {

// A trip flies its sectors in order; any other route one leg per landing after the first.
QList<FlownLeg> flownLegs(const RecordLookup& lookup, const std::optional<PresetRoute>& preset);
// Empty when the legs agree with the type's stops (or there is nothing to compare).
QStringList mismatches(const RecordLookup& lookup, const LineRoute& type, const QList<FlownLeg>& legs);

} // namespace LineRouteCheck
