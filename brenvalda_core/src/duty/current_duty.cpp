/*
 * Gathers a person's open duties around a moment and leaves the choice between them to
 * DutyStart::preferred, which sees today's duties before those of the earlier date.
 */
#include "duty/current_duty.h"

#include "duty/duty_start.h"
#include "model/lookups.h"
#include "util/dates.h"

QList<Duty> CurrentDuty::openDuties(const RecordLookup& lookup, const QString& personId, const QDateTime& now)
{
    QList<Duty> out;
    if (personId.isEmpty()) return out;
    const QDateTime local = toLocal(now);
    QStringList days{isoDate(local.date())};
    // At 08:00 twelve hours back is yesterday, at 14:00 it is still today; the check then keeps
    // today's duties from being listed twice.
    if (const QString back = isoDate(local.addSecs(-12 * 3600).date()); !days.contains(back)) days.append(back);
    for (const QString& day : days)
        for (const Duty& d : Lookups::duties(lookup, {.date = day}))
            if (!d.isDeleted() && !d.isClosed() && !d.isFinished() && d.roleOf(personId)) out.append(d);
    return out;
}

std::optional<Duty> CurrentDuty::of(const RecordLookup& lookup, const QString& personId, const QDateTime& now)
{
    return DutyStart::preferred(lookup, personId, openDuties(lookup, personId, now));
}
