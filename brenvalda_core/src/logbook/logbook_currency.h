#pragma once

// Recency of a pilot on each aircraft type, from the logbook lines of one category: enough
// recent take-offs and landings to carry passengers, and a recent night take-off and landing
// to act as pilot in command at night.

#include "logbook/logbook_entries.h"

#include <QList>
#include <QString>

#include <optional>

struct RecencyRule {
    QString label;
    // The period the screens show.
    int days = 90;
    // Take-offs and landings required.
    int count = 0;
    // Only night take-offs and landings count.
    bool night = false;
    QString reference;

    bool operator==(const RecencyRule&) const = default;
};

namespace RecencyRules {

// "Passengers" (3 in 90 days) and "Night as PIC" (1 at night in 90 days), in this order.
const QList<RecencyRule>& all();
const RecencyRule& passengers();
const RecencyRule& nightAsPic();

} // namespace RecencyRules

struct Recency {
    RecencyRule rule;
    // The aircraft type as asked.
    QString type;
    qint64 takeoffs = 0;
    qint64 landings = 0;
    // The last day on which the person is current; none when not current.
    std::optional<QString> validUntil;
};

class LogbookCurrency
{
public:
    // Lines of one category, oldest first; the reference day as an ISO day.
    LogbookCurrency(QList<LogbookLine> lines, QString day) : lines_(std::move(lines)), day_(std::move(day)) {}

    const QString& day() const { return day_; }
    // Not hidden, dated from the day minus 89 days to the day.
    QList<LogbookLine> since() const;
    // Not hidden, dated from the day after the same day one year earlier to the day.
    QList<LogbookLine> last12Months() const;
    LogTotals totals90Days() const { return LogTotals::of(since()); }
    LogTotals totals12Months() const { return LogTotals::of(last12Months()); }
    // The aircraft types of the last 12 months, most recent first, one per type key.
    QStringList types() const;
    Recency recency(const RecencyRule& rule, const QString& type) const;
    // For each type, each rule.
    QList<Recency> recencies() const;

private:
    QList<LogbookLine> between(const QString& first) const;
    // The reference day moved by n calendar days; "" when the day does not read.
    QString back(int n) const { return ahead(day_, -n); }
    static QString ahead(const QString& day, int n);

    QList<LogbookLine> lines_;
    QString day_;
};
