#pragma once

// The Duty tab's mass-and-balance card: the loadsheet of one leg of the duty (the leg in
// progress unless the user picks another) with its result.

#include "model/duty.h"
#include "model/leg.h"

#include <QList>

#include <optional>

class QWidget;
struct TodayContext;

namespace PassengersCargo {
// The first leg not blocked on, else the last; none without legs.
std::optional<Leg> currentLeg(const QList<Leg>& legs);
// "LID <lid>", else "<from>-<to>" with "?" for an empty place.
QString legLabel(const Leg& leg);
} // namespace PassengersCargo

QWidget* passengersCargoCard(const TodayContext& ctx, const Duty& duty);
