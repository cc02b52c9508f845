/*
 * Looks up the duty's helicopter in the repo and falls back to the caller's text.
 */
#include "ui/maintenance/mx_flight_parts.h"

#include "model/lookups.h"
#include "services/repo.h"

QString mxFlightHeli(const Repo& repo, const Duty& duty, const QString& none)
{
    const auto heli = Lookups::helicopter(repo, duty.helicopterId());
    return heli ? heli->registration() : none;
}
