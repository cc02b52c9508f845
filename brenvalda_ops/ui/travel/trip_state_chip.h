/*
 * Declares a status chip whose look follows from a trip's state.
 */
#pragma once

#include "travel/travel.h"
#include "ui/widgets/status_chip.h"

class TripStateChip : public StatusChip {
    Q_OBJECT
public:
    explicit TripStateChip(TripState state, QWidget* parent = nullptr);
};
