/*
 * Cuts the given lines to a window ending on the reference day and derives from it the types flown
 * and the take-offs and landings that count. recencies() takes the types of the 12-month window
 * and runs recency() on each with each rule over the 90-day window. Days are ISO texts, so
 * comparing them as text orders them by date. Nothing here sorts: the lines must come oldest
 * first, because types() and recency() read from the back to meet the newest first.
 */
#include "logbook/logbook_currency.h"

#include "util/dates.h"

#include <algorithm>

const QList<RecencyRule>& RecencyRules::all()
{
    // passengers() and nightAsPic() pick their rule by position, so the order is fixed.
    static const QList<RecencyRule> rules{
        {QStringLiteral("Passengers"), 90, 3, false, QStringLiteral("Part-FCL FCL.060(b)(1)")},
        {QStringLiteral("Night as PIC"), 90, 1, true, QStringLiteral("Part-FCL FCL.060(b)(2), or an IR")},
    };
    return rules;
}

const RecencyRule& RecencyRules::passengers() { return all()[0]; }
const RecencyRule& RecencyRules::nightAsPic() { return all()[1]; }

QString LogbookCurrency::ahead(const QString& day, int n)
{
    const auto date = tryParseIsoDay(day);
    return date ? isoDate(date->addDays(n)) : QString();
}

QList<LogbookLine> LogbookCurrency::between(const QString& first) const
{
    QList<LogbookLine> out;
    // back() gives "" for a day that does not read; without this stop "" would sort before every
    // date and let old lines through.
    if (first.isEmpty()) return out;
    for (const LogbookLine& line : lines_)
        if (!line.hidden && line.date >= first && line.date <= day_) out.append(line);
    return out;
}

// 89 days back plus the day itself make 90: for 2024-03-31 the window opens on 2024-01-02.
QList<LogbookLine> LogbookCurrency::since() const { return between(back(89)); }

QList<LogbookLine> LogbookCurrency::last12Months() const
{
    // For 2024-05-10 the window opens on 2023-05-11; for 2024-02-29 it opens on 2023-03-02, 29
    // days after 1 February 2023.
    const auto date = tryParseIsoDay(day_);
    if (!date) return {};
    // Day of month plus one in the same month a year earlier, rolled over as a calendar date.
    return between(isoDate(QDate(date->year() - 1, date->month(), 1).addDays(date->day())));
}

QStringList LogbookCurrency::types() const
{
    QStringList out;
    QStringList keys;
    const QList<LogbookLine> lines = last12Months();
    // Newest first, so the spelling kept for a type key is the latest one used.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        // A simulator session's device names no aircraft flown.
        if (it->isSimulator()) continue;
        const QString type = it->aircraftType.trimmed();
        if (type.isEmpty()) continue;
        const QString k = LogbookAircraft::typeKey(type);
        if (keys.contains(k)) continue;
        keys.append(k);
        out.append(type);
    }
    return out;
}

Recency LogbookCurrency::recency(const RecencyRule& rule, const QString& type) const
{
    Recency out{rule, type, 0, 0, std::nullopt};
    const QString wanted = LogbookAircraft::typeKey(type);
    QList<LogbookLine> counting;
    for (const LogbookLine& line : since())
        if (LogbookAircraft::typeKey(line.aircraftType) == wanted) counting.append(line);

    const auto takeoffsOf = [&rule](const LogbookLine& l) {
        return rule.night ? l.count(LogCount::takeoffsNight) : l.count(LogCount::takeoffsDay) + l.count(LogCount::takeoffsNight);
    };
    const auto landingsOf = [&rule](const LogbookLine& l) {
        return rule.night ? l.count(LogCount::landingsNight) : l.count(LogCount::landingsDay) + l.count(LogCount::landingsNight);
    };
    for (const LogbookLine& line : counting) {
        out.takeoffs += takeoffsOf(line);
        out.landings += landingsOf(line);
    }
    if (out.takeoffs < rule.count || out.landings < rule.count) return out;

    // The day on which, counting back from the newest line, the required number is reached.
    const auto reachedOn = [&](const auto& countOf) {
        qint64 sum = 0;
        for (auto it = counting.crbegin(); it != counting.crend(); ++it) {
            sum += countOf(*it);
            if (sum >= rule.count) return it->date;
        }
        // Not reached for a count above 0, as the check above has shown that all lines together
        // suffice.
        return QString();
    };
    const QString takeoffDay = reachedOn(takeoffsOf);
    const QString landingDay = reachedOn(landingsOf);
    // Both requirements must hold, so the earlier day decides: take-offs reached on 2024-03-10 and
    // landings on 2024-03-01 give 2024-05-29.
    out.validUntil = ahead(std::min(takeoffDay, landingDay), 89);
    return out;
}

QList<Recency> LogbookCurrency::recencies() const
{
    QList<Recency> out;
    for (const QString& type : types())
        for (const RecencyRule& rule : RecencyRules::all()) out.append(recency(rule, type));
    return out;
}
