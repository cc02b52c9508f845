/*
 * Numbers legs in series: a duty leads to one counter, and a new leg takes the number after the
 * highest one used in that series on the same day. Legs of other duties count too when their duty
 * leads to the same scope. Nothing is reserved here; the next number is worked out from the
 * records at each call.
 */
#include "lid_numbers.h"

#include "model/activity.h"
#include "model/base.h"
#include "model/duty.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "model/roster.h"
#include "util/dates.h"

#include <algorithm>

namespace {

// The roster a duty was started from: its extra roster, else the roster of its shift.
std::optional<Roster> rosterOf(const RecordLookup& lookup, const Duty& duty)
{
    // An extra duty does not fall back on the roster of its shift: when its extra record is
    // missing, deleted or of another type there is no roster, and counterOf goes on to the
    // activity.
    if (duty.isExtra()) {
        const SyncRecord* r = lookup.get(duty.extraId().value_or(QString()));
        if (r && r->type == Roster::recordType && !r->isDeleted()) return Roster(*r);
        return std::nullopt;
    }
    return Lookups::roster(lookup, duty.activityId(), duty.date(), duty.shift());
}

} // namespace

namespace LidNumbers {

std::optional<Counter> counterOf(const RecordLookup& lookup, const Duty& duty)
{
    // The first lidStart found wins: roster, then activity, then base. The prefix in the scope
    // keeps a roster and a base with equal ids in separate series.
    if (const auto roster = rosterOf(lookup, duty); roster && roster->lidStart())
        return Counter{QStringLiteral("roster:") + roster->id(), *roster->lidStart()};
    const auto activity = Lookups::activity(lookup, duty.activityId());
    if (activity && activity->lidStart()) return Counter{QStringLiteral("activity:") + activity->id(), *activity->lidStart()};
    const QString baseId = activity && !activity->baseId().isEmpty() ? activity->baseId() : duty.baseId();
    if (const auto base = Lookups::base(lookup, baseId); base && base->lidStart())
        return Counter{QStringLiteral("base:") + base->id(), *base->lidStart()};
    return std::nullopt;
}

QString dayFor(const Duty& duty, int dayStartHour, const std::optional<QDateTime>& now)
{
    const QDateTime at = now.value_or(localNow());
    // Past midnight a duty can still be the current one, so the day given may be later than
    // duty.date().
    if (duty.date() == currentDutyDate({.dayStartHour = double(dayStartHour), .now = at})) return isoDate(toLocal(at));
    return duty.date();
}

QString dayOf(const RecordLookup& lookup, const Leg& leg)
{
    if (leg.record().has("lidDay")) return leg.lidDay();
    if (const auto duty = Lookups::duty(lookup, leg.dutyId())) return duty->date();
    return {};
}

std::optional<Next> next(const RecordLookup& lookup, const Duty& duty, int dayStartHour, const std::optional<QDateTime>& now)
{
    const auto counter = counterOf(lookup, duty);
    if (!counter) return std::nullopt;
    const QString day = dayFor(duty, dayStartHour, now);
    // Starting one below makes the first number the start itself: with start 100 and no legs the
    // result is "100"; with 100 and 103 used it is "104", since gaps are not filled.
    qint64 highest = counter->start - 1;
    for (const SyncRecord* r : lookup.ofType(Leg::recordType)) {
        const Leg leg(*r);
        if (leg.isDeleted()) continue;
        const auto legDuty = Lookups::duty(lookup, leg.dutyId());
        if (!legDuty) continue;
        const auto scope = counterOf(lookup, *legDuty);
        if (!scope || scope->scope != counter->scope) continue;
        const QString legDay = leg.record().has("lidDay") ? leg.lidDay() : legDuty->date();
        if (legDay != day) continue;
        bool ok = false;
        const qint64 n = leg.lid().trimmed().toLongLong(&ok);
        if (ok) highest = std::max(highest, n);
    }
    return Next{day, QString::number(highest + 1)};
}

} // namespace LidNumbers
