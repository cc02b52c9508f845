/*
 * Keeps one helicopter choice per store; set emits changed on each call, even for an equal value.
 */
#include "ui/flight/flight_helicopter_selection.h"

#include "services/repo.h"
#include "services/store_state.h"

FlightHelicopterSelection& FlightHelicopterSelection::of(const Repo& repo) { return StoreState::of<FlightHelicopterSelection>(repo); }

void FlightHelicopterSelection::set(const std::optional<QString>& id)
{
    value_ = id;
    Q_EMIT changed();
}
