/*
 * Turns a trip state into a status chip by looking up its colour, label and icon.
 */
#include "ui/travel/trip_state_chip.h"

#include "ui/travel/travel_actions.h"
#include "ui/widgets/status_chip.h"

TripStateChip::TripStateChip(TripState state, QWidget* parent)
    : StatusChip(tripStateColor(state), ::label(state), tripStateIcon(state), parent)
{
    setObjectName(QStringLiteral("trip-state"));
}
