/*
 * Reads the time from the injected clock when set, otherwise from the store's wall clock.
 */
#include "ui/today/today_context.h"

#include "services/repo.h"
#include "util/dates.h"

DutyActions TodayContext::actions() const { return DutyActions(*repo, clock); }

QDateTime TodayContext::now() const
{
    if (clock) return clock();
    return toLocal(QDateTime::fromMSecsSinceEpoch(repo->wallMillis()));
}
