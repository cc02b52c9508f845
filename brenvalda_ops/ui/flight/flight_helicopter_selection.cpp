#include "ui/flight/flight_helicopter_selection.h"

FlightHelicopterSelection& FlightHelicopterSelection::instance()
{
    static FlightHelicopterSelection selection;
    return selection;
}

void FlightHelicopterSelection::set(const std::optional<QString>& id)
{
    value_ = id;
    Q_EMIT changed();
}
