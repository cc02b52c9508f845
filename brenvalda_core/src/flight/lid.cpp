#include "flight/lid.h"

#include "crew/duty_roster.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QHash>

#include <algorithm>

namespace {

std::optional<qint64> numericLid(const Leg& leg)
{
    bool ok = false;
    const qint64 n = leg.lid().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The legs of a series on a day, in store order; the series of each duty is worked out once.
QList<Leg> seriesLegs(const RecordLookup& lookup, const QString& scope, const QString& day)
{
    // The legs that can be on the day: those with it as LID day and those without one whose
    // duty is dated on it.
    static const RecordIndexSpec& dutiesByDate = RecordIndexSpec::field(Duty::recordType, QStringLiteral("date"));
    QStringList sources{QStringLiteral("day:") + day};
    for (const SyncRecord* duty : lookup.indexed(dutiesByDate, day)) sources.append(QStringLiteral("duty:") + duty->id);
    QHash<QString, std::optional<LidCounter>> counters;
    QList<Leg> out;
    for (const SyncRecord* rec : lookup.indexedAny(LidNumbers::legsByDaySource(), sources)) {
        if (rec->isDeleted()) continue;
        const Leg leg(*rec);
        const SyncRecord* dutyRec = lookup.get(leg.dutyId());
        if (!dutyRec || dutyRec->type != Duty::recordType || dutyRec->isDeleted()) continue;
        const Duty duty(*dutyRec);
        auto counter = counters.constFind(duty.id());
        if (counter == counters.constEnd()) counter = counters.insert(duty.id(), LidNumbers::counterOf(lookup, duty));
        if (!*counter || (*counter)->scope != scope) continue;
        const QString legDay = rec->has("lidDay") ? leg.lidDay() : duty.date();
        if (legDay == day) out.append(leg);
    }
    return out;
}

// The legs a leg's LID is compared with: its series on its LID day, or without a series the
// legs of its own duty on that day.
std::optional<QList<Leg>> candidates(const RecordLookup& lookup, const Leg& leg, const QString& day)
{
    const auto duty = Lookups::duty(lookup, leg.dutyId());
    if (!duty) return std::nullopt;
    if (const auto counter = LidNumbers::counterOf(lookup, *duty)) return seriesLegs(lookup, counter->scope, day);
    QList<Leg> out;
    for (const Leg& other : Lookups::legsOfDuty(lookup, duty->id()))
        if (LidNumbers::dayOf(lookup, other) == day) out.append(other);
    return out;
}

QMap<QString, QString> lowerAbove(const QList<Leg>& legs, qint64 above, const QStringList& except)
{
    QMap<QString, QString> out;
    for (const Leg& leg : legs) {
        if (except.contains(leg.id())) continue;
        if (const auto m = numericLid(leg); m && *m > above) out.insert(leg.id(), QString::number(*m - 1));
    }
    return out;
}

} // namespace

namespace LidNumbers {

const RecordIndexSpec& legsByDaySource()
{
    static const RecordIndexSpec spec(Leg::recordType, {"lidDay", "dutyId"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        const Leg leg(record);
        keys.push_back(record.has("lidDay") ? "day:" + leg.lidDay().toStdString() : "duty:" + leg.dutyId().toStdString());
    });
    return spec;
}

std::optional<LidCounter> counterOf(const RecordLookup& lookup, const Duty& duty)
{
    if (const auto roster = DutyStart::rosterOf(lookup, duty))
        if (const auto start = roster->lidStart()) return LidCounter{QStringLiteral("roster:") + roster->id(), *start};
    const auto activity = Lookups::activity(lookup, duty.activityId());
    if (activity)
        if (const auto start = activity->lidStart()) return LidCounter{QStringLiteral("activity:") + activity->id(), *start};
    const auto base = activity && activity->base() ? activity->base() : Lookups::base(lookup, duty.baseId());
    if (base)
        if (const auto start = base->lidStart()) return LidCounter{QStringLiteral("base:") + base->id(), *start};
    return std::nullopt;
}

QString dayFor(const Duty& duty, double dayStartHour, const QDateTime& now)
{
    const QString date = duty.date();
    if (date == currentDutyDate({.dayStartHour = dayStartHour, .now = now})) return todayIso(now);
    return date;
}

QString dayOf(const RecordLookup& lookup, const Leg& leg)
{
    if (leg.record().has("lidDay")) return leg.lidDay();
    const auto duty = Lookups::duty(lookup, leg.dutyId());
    return duty ? duty->date() : QString();
}

std::optional<NextLid> next(const RecordLookup& lookup, const Duty& duty, double dayStartHour, const QDateTime& now)
{
    const auto counter = counterOf(lookup, duty);
    if (!counter) return std::nullopt;
    const QString day = dayFor(duty, dayStartHour, now);
    qint64 highest = counter->start - 1;
    for (const Leg& leg : seriesLegs(lookup, counter->scope, day))
        if (const auto n = numericLid(leg)) highest = std::max(highest, *n);
    return NextLid{day, QString::number(highest + 1)};
}

QList<Leg> conflicts(const RecordLookup& lookup, const Leg& leg)
{
    const QString lid = leg.lid().trimmed();
    QList<Leg> out;
    if (lid.isEmpty()) return out;
    const auto others = candidates(lookup, leg, dayOf(lookup, leg));
    if (!others) return out;
    for (const Leg& other : *others)
        if (other.id() != leg.id() && other.lid().trimmed() == lid) out.append(other);
    return out;
}

QMap<QString, QString> renumberAfterDelete(const RecordLookup& lookup, const Leg& leg)
{
    const auto n = numericLid(leg);
    if (!n) return {};
    const auto others = candidates(lookup, leg, dayOf(lookup, leg));
    return others ? lowerAbove(*others, *n, {leg.id()}) : QMap<QString, QString>();
}

QMap<QString, QString> renumberAfterMerge(const RecordLookup& lookup, const Leg& first, const Leg& second)
{
    const auto a = numericLid(first);
    const auto b = numericLid(second);
    if (!a || !b || *b != *a + 1) return {};
    const auto others = candidates(lookup, second, dayOf(lookup, second));
    return others ? lowerAbove(*others, *b, {first.id(), second.id()}) : QMap<QString, QString>();
}

} // namespace LidNumbers
