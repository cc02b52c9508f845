/*
 * Condenses lists of reports, hazards and actions into key figures, chart bars, matrix counts,
 * trend rows and a CSV text. The functions keep no state and work on the lists as given, so any
 * filtering by page happens before the call. The monthly charts and the first key figure share the
 * twelve month keys derived from the day passed in, and reports are matched to them by the first
 * seven characters of their date. The record store is needed just for base, helicopter and person
 * names.
 */
#include "safety/safety_stats.h"

#include "model/base.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Sets the order of the bars and trend rows. A category absent here would vanish from the
// category, cost and trend figures without an error.
constexpr std::array statsCategories{OccurrenceCategory::camo,        OccurrenceCategory::fatigue,
                                     OccurrenceCategory::flight,      OccurrenceCategory::ground,
                                     OccurrenceCategory::maintenance, OccurrenceCategory::mandatory,
                                     OccurrenceCategory::voluntary};

QString statsMonthOf(const Occurrence& report)
{
    // "2024-05-17" gives "2024-05". A shorter date gives an empty text, which equals no month key,
    // so the report stays out of the monthly figures.
    const QString date = report.date();
    return date.size() < 7 ? QString() : date.left(7);
}

double statsCost(const Occurrence& report) { return report.record().real("cost").value_or(0); }

QDate statsBaseDate(const QString& day)
{
    // A day that can't be parsed falls back to today in local time, so the month window always
    // exists.
    if (const std::optional<QDateTime> parsed = tryParseIsoDate(day)) return parsed->date();
    return localNow().date();
}

// The items of the risk figures: every report's risk, then the current risk of open hazards.
QList<std::optional<RiskIndex>> statsRiskItems(const QList<Occurrence>& reports, const QList<Hazard>& hazards)
{
    // Unassessed items stay in the list as empty values because byTolerability counts them; matrix
    // skips them. Closed hazards are left out, closed reports are not.
    QList<std::optional<RiskIndex>> out;
    for (const Occurrence& r : reports) out.append(r.risk());
    for (const Hazard& h : hazards)
        if (h.status() != HazardStatus::closed) out.append(h.current());
    return out;
}

void statsSortByValue(QList<SmsBar>& bars)
{
    // Largest first. The stable sort keeps bars of equal value in the order they were appended.
    std::stable_sort(bars.begin(), bars.end(), [](const SmsBar& a, const SmsBar& b) { return a.value > b.value; });
}

QString statsCell(const QString& value)
{
    QString text = value;
    // A spreadsheet would take a cell starting with one of these characters as a formula; the
    // apostrophe makes it text, so =A1 is written as '=A1.
    if (!text.isEmpty() && (text[0] == u'=' || text[0] == u'+' || text[0] == u'-' || text[0] == u'@')) text.prepend(u'\'');
    // Inner quotes are doubled before the outer pair is added, otherwise the outer ones would be
    // doubled too. A CR LF pair ends up as one space, which keeps each report on one line.
    text.replace(u'"', QStringLiteral("\"\"")).remove(u'\r').replace(u'\n', u' ');
    return u'"' + text + u'"';
}

QString statsCostText(const Occurrence& report)
{
    const std::optional<Number> cost = report.record().number("cost");
    if (!cost) return {};
    QString text = cost->toText();
    // Keeps a number that is not whole by its own account recognisable as a decimal: the text 1200
    // becomes 1200.0. Infinities, NaN and texts with an exponent are left as they are, since the
    // suffix would garble them.
    if (!cost->isWhole() && std::isfinite(cost->toDouble()) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QStringList SmsStats::months(const QString& day)
{
    const QDate base = statsBaseDate(day);
    const QDate first(base.year(), base.month(), 1);
    QStringList out;
    // Oldest month first, the month of the day last: "2024-03-15" gives "2023-04" up to "2024-03".
    // Callers rely on this order for the bars and on front() being the start of the window.
    for (int n = 11; n >= 0; --n) out.append(isoDate(first.addMonths(-n)).left(7));
    return out;
}

QString SmsStats::monthLabel(const QString& key)
{
    // A key that is too short or has no month from 1 to 12 is shown unchanged.
    if (key.size() < 7) return key;
    bool ok = false;
    const int month = key.mid(5, 2).toInt(&ok);
    if (!ok || month < 1 || month > 12) return key;
    return shortMonthName(month) + u' ' + key.left(4);
}

QList<SmsKpi> SmsStats::kpis(const QList<Occurrence>& reports, const QList<Hazard>& hazards,
                             const QList<SmsAction>& actions, const QString& day)
{
    const QString firstMonth = months(day).front();
    int recent = 0;
    int notClosed = 0;
    qint64 daysSum = 0;
    int closedCount = 0;
    for (const Occurrence& r : reports) {
        const QString month = statsMonthOf(r);
        // Month keys are zero-padded, so comparing them as texts follows the calendar.
        if (!month.isEmpty() && month >= firstMonth) ++recent;
        if (r.status() != OccurrenceStatus::closed) {
            ++notClosed;
            continue;
        }
        // The time to close runs from the moment of reporting, or from the report's own date if
        // that is missing.
        const QString startText = r.reportedAt().isEmpty() ? r.date() : r.reportedAt();
        // Cutting to ten characters drops the time of day: reported on 2024-01-10 in the evening
        // and closed on 2024-01-13 in the morning counts as 3 days.
        const std::optional<QDateTime> start = tryParseIsoDate(startText.left(10));
        const std::optional<QDateTime> end = tryParseIsoDate(r.closedAt().left(10));
        // Skipped before both the sum and the count, so a closed report without usable dates
        // doesn't pull the average down.
        if (!start || !end) continue;
        // A closing date before the start counts as 0 days, and the upper bound limits what a
        // single mistyped year can add.
        const qint64 days = std::clamp<qint64>(start->msecsTo(*end) / 86'400'000, 0, 100'000);
        daysSum += days;
        ++closedCount;
    }
    int overdue = 0;
    for (const SmsAction& a : actions)
        if (a.overdue(day)) ++overdue;
    int intolerable = 0;
    // Judged by the current risk: a hazard whose residual risk is no longer intolerable isn't
    // counted, whatever its initial risk.
    for (const Hazard& h : hazards)
        if (const auto risk = h.current(); h.status() != HazardStatus::closed && risk &&
                                            risk->tolerability() == RiskTolerability::intolerable)
            ++intolerable;
    // The division is done in double so that it can round: 3 and 4 days average 3.5 and show as 4.
    // With no usable closed report the dash also avoids dividing by zero.
    const QString average =
        closedCount ? QString::number(std::llround(static_cast<double>(daysSum) / closedCount)) : QStringLiteral("-");
    return {
        {QStringLiteral("Reports, last 12 months"), QString::number(recent), false},
        {QStringLiteral("Reports not closed"), QString::number(notClosed), false},
        {QStringLiteral("Average days to close"), average, false},
        {QStringLiteral("Overdue actions"), QString::number(overdue), overdue > 0},
        {QStringLiteral("Intolerable hazards"), QString::number(intolerable), intolerable > 0},
    };
}

QList<SmsBar> SmsStats::actionsByStatus(const QList<SmsAction>& actions, const QString& day)
{
    int open = 0, overdue = 0, done = 0;
    for (const SmsAction& a : actions) {
        // Each action lands in exactly one bar, so "Open" means open and not overdue, and the
        // three values add up to the number of actions.
        if (a.done()) ++done;
        else if (a.overdue(day)) ++overdue;
        else ++open;
    }
    return {{QStringLiteral("Open"), double(open), {}}, {QStringLiteral("Overdue"), double(overdue), {}},
            {QStringLiteral("Done"), double(done), {}}};
}

QList<SmsBar> SmsStats::byCategory(const QList<Occurrence>& reports)
{
    QList<SmsBar> out;
    // Categories without reports keep a bar of 0. Reports with an unknown category text are
    // counted as voluntary, the parser's default, so the bars add up to the number of reports.
    for (OccurrenceCategory c : statsCategories)
        out.append({SafetyEnums::label(c),
                    double(std::count_if(reports.begin(), reports.end(), [&](const Occurrence& r) { return r.category() == c; })),
                    {}});
    return out;
}

QList<SmsBar> SmsStats::byStatus(const QList<Occurrence>& reports)
{
    QList<SmsBar> out;
    // An unknown or missing status is counted under "New".
    for (OccurrenceStatus s : {OccurrenceStatus::open, OccurrenceStatus::review, OccurrenceStatus::closed})
        out.append({SafetyEnums::label(s),
                    double(std::count_if(reports.begin(), reports.end(), [&](const Occurrence& r) { return r.status() == s; })),
                    {}});
    return out;
}

QList<SmsBar> SmsStats::byTolerability(const QList<Occurrence>& reports, const QList<Hazard>& hazards)
{
    const QList<std::optional<RiskIndex>> items = statsRiskItems(reports, hazards);
    QList<SmsBar> out;
    for (RiskTolerability t : {RiskTolerability::intolerable, RiskTolerability::tolerable, RiskTolerability::acceptable})
        out.append({RiskLevels::label(t), double(std::count_if(items.begin(), items.end(), [&](const auto& i) {
                        return i && i->tolerability() == t;
                    })),
                    {}});
    // Completes the three levels above, so that the four bars together cover every risk item.
    out.append({QStringLiteral("Not assessed"),
                double(std::count_if(items.begin(), items.end(), [](const auto& i) { return !i; })), {}});
    return out;
}

QList<SmsBar> SmsStats::byMonth(const QList<Occurrence>& reports, const QString& day)
{
    QList<SmsBar> out;
    // Reports outside the twelve months appear in no bar, so the sum can be lower than the number
    // of reports.
    for (const QString& key : months(day))
        out.append({monthLabel(key), double(std::count_if(reports.begin(), reports.end(), [&](const Occurrence& r) {
                        return statsMonthOf(r) == key;
                    })),
                    {}});
    return out;
}

QList<SmsBar> SmsStats::tolerabilityByMonth(const QList<Occurrence>& reports, const QString& day)
{
    QList<SmsBar> out;
    for (const QString& key : months(day)) {
        // The order of these three entries must follow the numeric values of RiskTolerability,
        // because the cast below uses them as an index.
        SmsBar bar{monthLabel(key), 0, {{"acceptable", 0}, {"tolerable", 0}, {"intolerable", 0}}};
        for (const Occurrence& r : reports) {
            if (statsMonthOf(r) != key) continue;
            ++bar.value;
            // Unassessed reports raise the bar's value but none of its counts: with 5 reports of
            // which 3 are assessed, the value is 5 and the counts add up to 3.
            if (const auto risk = r.risk()) ++bar.counts[static_cast<int>(risk->tolerability())].second;
        }
        out.append(bar);
    }
    return out;
}

QList<std::pair<QString, int>> SmsStats::matrix(const QList<Occurrence>& reports, const QList<Hazard>& hazards)
{
    QList<std::pair<QString, int>> out;
    for (const std::optional<RiskIndex>& item : statsRiskItems(reports, hazards)) {
        if (!item) continue;
        const QString code = item->code();
        // Codes are listed in order of first appearance, and a code that no item has is absent
        // instead of 0.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == code; });
        if (it == out.end()) out.append({code, 1});
        else ++it->second;
    }
    return out;
}

QList<SmsBar> SmsStats::costByCategory(const QList<Occurrence>& reports)
{
    QList<SmsBar> out;
    for (OccurrenceCategory c : statsCategories) {
        double sum = 0;
        // A report without a cost adds 0, so the sum doesn't tell a missing cost from a free one.
        for (const Occurrence& r : reports)
            if (r.category() == c) sum += statsCost(r);
        out.append({SafetyEnums::label(c), sum, {}});
    }
    return out;
}

QList<SmsBar> SmsStats::costByMonth(const QList<Occurrence>& reports, const QString& day)
{
    QList<SmsBar> out;
    for (const QString& key : months(day)) {
        double sum = 0;
        for (const Occurrence& r : reports)
            if (statsMonthOf(r) == key) sum += statsCost(r);
        out.append({monthLabel(key), sum, {}});
    }
    return out;
}

QList<SmsBar> SmsStats::byBase(const RecordLookup& store, const QList<Occurrence>& reports)
{
    QList<SmsBar> out;
    for (const Base& base : Lookups::bases(store))
        out.append({base.name(), double(std::count_if(reports.begin(), reports.end(), [&](const Occurrence& r) {
                        return r.record().str("baseId") == base.id();
                    })),
                    {}});
    int none = 0;
    // Catches a missing base id as well as one whose record is gone or is of another type.
    for (const Occurrence& r : reports) {
        const std::optional<QString> id = r.record().str("baseId");
        const SyncRecord* rec = id ? store.get(*id) : nullptr;
        if (!rec || rec->type != Base::recordType) ++none;
    }
    // Added before the sorting, so it ranks by its value like a base; on a tie it comes after the
    // bases.
    out.append({QStringLiteral("No base"), double(none), {}});
    statsSortByValue(out);
    return out;
}

QList<SmsBar> SmsStats::byHelicopter(const RecordLookup& store, const QList<Occurrence>& reports)
{
    QList<SmsBar> out;
    for (const Helicopter& h : Lookups::helicopters(store)) {
        // The id stands in for an empty registration, so that the bar still has a label.
        const QString label = h.registration().isEmpty() ? h.id() : h.registration();
        out.append({label, double(std::count_if(reports.begin(), reports.end(), [&](const Occurrence& r) {
                        return r.helicopterId() == h.id();
                    })),
                    {}});
    }
    // Unlike byBase there is no bar for the rest: reports without a listed helicopter are not
    // shown.
    statsSortByValue(out);
    return out;
}

QList<SmsTrendRow> SmsStats::trend(const QList<Occurrence>& reports, const QString& day)
{
    const std::optional<QDateTime> parsed = tryParseIsoDate(day);
    const QDateTime base = parsed ? *parsed : localNow();
    // The two offsets are 90 and 180 days in seconds.
    const QString mark90 = isoDate(toLocal(base.addSecs(-7'776'000)).date());
    const QString mark180 = isoDate(toLocal(base.addSecs(-15'552'000)).date());
    QList<SmsTrendRow> out;
    for (OccurrenceCategory c : statsCategories) {
        SmsTrendRow row{SafetyEnums::label(c), 0, 0};
        for (const Occurrence& r : reports) {
            if (r.category() != c) continue;
            const QString date = r.date();
            // Each mark belongs to the older window, so no date counts twice. For "2024-10-20" the
            // marks are 2024-07-22 and 2024-04-23: recent runs from 07-23 to 10-20, before from
            // 04-24 to 07-22. Undated reports and those dated after the day fall in neither.
            if (date > mark90 && date <= day) ++row.recent;
            else if (date > mark180 && date <= mark90) ++row.before;
        }
        out.append(row);
    }
    return out;
}

QString SmsStats::csv(const RecordLookup& store, const QList<Occurrence>& reports)
{
    // The columns must stay in step with the cells built for each report below; nothing checks
    // that the two lists match.
    static const QStringList header{"Date",   "Time", "Category",     "Title",      "Base",        "Helicopter", "Place",
                                    "Status", "Risk", "Tolerability", "Cost EUR", "Reported by", "Description"};
    const auto line = [](const QStringList& cells) {
        QStringList quoted;
        // Every cell is quoted, so a semicolon inside a text doesn't split it.
        for (const QString& c : cells) quoted.append(statsCell(c));
        return quoted.join(u';');
    };
    QStringList lines{line(header)};
    for (const Occurrence& r : reports) {
        // An id that finds no record leaves its cell empty and the row is still written.
        const std::optional<Base> base = Lookups::base(store, r.record().str("baseId"));
        const std::optional<Helicopter> heli = Lookups::helicopter(store, r.helicopterId());
        const std::optional<Person> by = Lookups::person(store, r.reportedBy());
        const std::optional<RiskIndex> risk = r.risk();
        lines.append(line({r.date(), r.time(), SafetyEnums::label(r.category()), r.title(), base ? base->name() : QString(),
                           heli ? heli->registration() : QString(), r.place(), SafetyEnums::label(r.status()),
                           risk ? risk->code() : QString(), risk ? RiskLevels::label(risk->tolerability()) : QString(),
                           statsCostText(r), by ? by->fullName() : QString(), r.description()}));
    }
    // The last row is terminated too; without reports the result is the header row alone.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
