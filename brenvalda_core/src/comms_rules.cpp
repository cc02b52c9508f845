/*
 * Works out which shifts are current at a time, which duties run in them, and two facts about a
 * person. activeDuties takes its date and shift pairs from shiftsAt, so the hours there decide
 * what counts as running.
 */
#include "comms_rules.h"

#include "model/lookups.h"
#include "model/person.h"
#include "util/dates.h"

namespace CommsRules {

QList<std::pair<QString, Shift>> shiftsAt(const QDateTime& time)
{
    const QDateTime local = toLocal(time);
    const int h = local.time().hour();
    const QString today = isoDate(local.date());
    QList<std::pair<QString, Shift>> out;
    // The hours overlap: at 07:30 today's day and yesterday's night are both current, at 19:00
    // today's day and night, at 21:00 only the night.
    if (h >= 6 && h <= 20) out.append({today, Shift::day});
    if (h >= 18) out.append({today, Shift::night});
    // After midnight a night shift still carries the date on which it began.
    if (h <= 8) out.append({isoDate(local.date().addDays(-1)), Shift::night});
    return out;
}

QList<Duty> activeDuties(const RecordLookup& lookup, const std::optional<QDateTime>& time,
                         const ActiveDutiesOptions& options)
{
    QList<Duty> out;
    for (const auto& [date, shift] : shiftsAt(time.value_or(localNow()))) {
        for (const Duty& duty : Lookups::duties(lookup, {.activityId = std::nullopt, .date = date, .includeArchived = false})) {
            // The query above selects by date alone, so the shift is compared here.
            if (duty.shift() != shift || duty.isClosed() || duty.isFinished() || duty.isExtra()) continue;
            if (options.baseId && duty.baseId() != *options.baseId) continue;
            out.append(duty);
        }
    }
    return out;
}

} // namespace CommsRules

namespace CocPerson {

bool isCoc(const Person& person) { return person.hasRole(UserRole::coc); }
QString cocRegionId(const Person& person) { return person.record().str("cocRegion").value_or(QString()); }

} // namespace CocPerson
