/*
 * Works out the periods, texts and entry row that the logbook screens share. Periods are pairs of
 * ISO days with both ends included, handed to PersonLogbook to fetch lines; the text functions
 * then turn those lines or their totals into subtitles. makeLogbookTile() joins the steps: it
 * checks the viewer, fetches the last seven days, summarises them and opens the full screen on a
 * tap.
 */
#include "ui/logbook/logbook.h"

#include "flight/flight_log.h"
#include "logbook/logbook_currency.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/logbook/logbook_screen.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "util/counted.h"
#include "util/dates.h"

#include <set>

namespace {

// The order of the checks is the order on screen: source, role, kinds of time, then the state of
// the line.
QStringList lineTags(const LogbookLine& line)
{
    QStringList tags;
    if (line.source == u"simulator") tags << QStringLiteral("Simulator");
    if (line.source == u"recorded") tags << QStringLiteral("Recorded flight");
    if (line.source == u"manual") tags << QStringLiteral("Typed by hand");
    if (line.source == u"imported") tags << QStringLiteral("Imported");
    // The role is shown only when it gives no function and is longer than five characters.
    if (!line.function() && line.role.size() > 5) tags << line.role;
    const std::pair<LogColumn, const char*> marks[] = {{LogColumn::multiPilot, "Multi-pilot"}, {LogColumn::spMe, "SP ME"},
                                                       {LogColumn::spSe, "SP SE"},             {LogColumn::night, "Night"},
                                                       {LogColumn::ifr, "IFR"},                {LogColumn::xc, "XC"}};
    for (const auto& [c, text] : marks)
        if (line[c] > 0) tags << QString::fromLatin1(text);
    if (line.detachedFrom) tags << QStringLiteral("Disconnected from the flight");
    if (!line.byHand() && line.corrected) tags << QStringLiteral("Corrected");
    if (line.hidden) tags << QStringLiteral("Left out");
    return tags;
}

} // namespace

// Six days back plus today makes seven: on 10 March it runs from 4 March to 10 March.
LogPeriod LogPeriod::lastDays(const QDate& today) { return {isoDate(today.addDays(-6)), isoDate(today)}; }

// Ends today, not at the end of the month.
LogPeriod LogPeriod::thisMonth(const QDate& today)
{
    return {isoDate(QDate(today.year(), today.month(), 1)), isoDate(today)};
}

// Steps back from the first of the month, so differing month lengths do not matter: 15 March 2024
// gives 1 to 29 February, and any day in January gives the December before.
LogPeriod LogPeriod::lastMonth(const QDate& today)
{
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {isoDate(first), isoDate(first.addMonths(1).addDays(-1))};
}

// Starting one day later keeps the same date from being counted in both years: 15 March 2024 gives
// 16 March 2023 to 15 March 2024. From 29 February 2024 the start is 1 February 2023 plus 29 days,
// 2 March 2023.
LogPeriod LogPeriod::lastYear(const QDate& today)
{
    // The day after the same date a year earlier: 29 February rolls to 1 March.
    const QDate start = QDate(today.year() - 1, today.month(), 1).addDays(today.day());
    return {isoDate(start), isoDate(today)};
}

QString LogPeriod::label() const
{
    return from == to ? formDate(from) : formDate(from) + QStringLiteral(" - ") + formDate(to);
}

// An empty function is valid and means the real clock.
QDate logbookToday(const LogbookNow& now) { return (now ? now() : localNow()).date(); }

namespace LogbookTexts {

QString summary(const QList<LogbookLine>& lines)
{
    const LogTotals t = LogTotals::of(lines);
    // A set, so two flights on one date make one day. Hidden lines add no day; simulator lines do.
    std::set<QString> days;
    for (const LogbookLine& l : lines)
        if (!l.hidden) days.insert(l.date);
    QString text = counted(t.flights, "flight", "flights") + QStringLiteral(" on ") +
                   counted(qint64(days.size()), "day", "days") + QStringLiteral(" · total ") +
                   formatDuration(t[LogColumn::total]);
    if (t[LogColumn::sim] > 0) text += QStringLiteral(" · simulator ") + formatDuration(t[LogColumn::sim]);
    return text;
}

// Works in two passes: first the distinct flight ids behind the visible lines, then the APU times
// of each. Several legs of one flight would otherwise add the same running time again.
qint64 apuMinutes(const QList<LogbookLine>& lines, const RecordLookup& lookup)
{
    std::set<QString> flights;
    for (const LogbookLine& l : lines) {
        if (l.hidden) continue;
        std::optional<QString> id = l.flightLogId;
        // A line without its own flight id may still come from a leg: a row key "leg.<id>" names
        // the leg record, which in turn names its flight.
        if (!id && l.rowKey.startsWith(u"leg.")) {
            const SyncRecord* leg = lookup.get(l.rowKey.mid(4));
            if (leg && leg->type == u"leg") id = leg->str("flightLogId");
        }
        if (id && !id->isEmpty()) flights.insert(*id);
    }
    qint64 total = 0;
    for (const QString& id : flights) {
        const SyncRecord* rec = lookup.get(id);
        // A flight that is missing, deleted or of another record type adds nothing, nor does one
        // lacking either APU time.
        if (!rec || rec->isDeleted() || rec->type != FlightLog::recordType) continue;
        const FlightLog log(*rec);
        const auto from = log.apuFrom(), to = log.apuTo();
        if (!from || !to) continue;
        // Each time is cut to its minute before subtracting, so the result matches the clock
        // times: 10:00:50 to 10:02:10 gives 2, although only 80 seconds passed.
        const qint64 a = from->toSecsSinceEpoch() / 60, b = to->toSecsSinceEpoch() / 60;
        // An end before the start counts as 0 instead of lowering the sum.
        total += std::max<qint64>(0, b - a);
    }
    return total;
}

QString lineSubtitle(const LogbookLine& line)
{
    QStringList parts;
    // Trimming removes the leftover space when the registration or the type is empty.
    if (!line.isSimulator()) parts << (line.registration + u' ' + line.aircraftType).trimmed();
    parts << lineTags(line);
    if (!line.isSimulator()) parts << QString::number(line.landings()) + QStringLiteral(" ldg");
    parts << line.remarks;
    // In Qt a null string equals an empty one, so this drops all blank parts and no doubled
    // separators appear.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

// Landings are shown even at zero, night and APU time only above it.
QString periodSubtitle(const LogTotals& totals, qint64 apu)
{
    const qint64 n = totals.landings();
    QStringList parts{counted(n, QStringLiteral("landing"))};
    if (totals[LogColumn::night] > 0) parts << QStringLiteral("night ") + formatDuration(totals[LogColumn::night]);
    if (apu > 0) parts << QStringLiteral("APU mode ") + formatDuration(apu);
    return parts.join(QStringLiteral(" · "));
}

} // namespace LogbookTexts

QWidget* makeLogbookTile(Repo& repo, const Person& person, const LogbookNow& now)
{
    const std::optional<Person> viewer = repo.signedInPerson();
    // An empty widget rather than null, so the caller can place the result without a check.
    if (!viewer || !LogbookRules::canSee(*viewer, person.id())) return new QWidget;
    const LogPeriod p = LogPeriod::lastDays(logbookToday(now));
    const QList<LogbookLine> lines = PersonLogbook(repo, person.id()).lines(p.from, p.to);
    auto* tile = new ListEntry(QStringLiteral("Logbook"),
                               {.icon = QStringLiteral("menu_book"),
                                .subtitle = lines.isEmpty() ? QStringLiteral("Flights made, in any seat")
                                                            : QStringLiteral("Last 7 days: ") + LogbookTexts::summary(lines),
                                .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
    tile->setObjectName(QStringLiteral("logbook-tile"));
    // Id and name are copied because the person may be gone by the time of the tap; repo is held
    // by reference and has to outlive the tile.
    QObject::connect(tile, &TapArea::tapped, tile, [&repo, tile, id = person.id(), name = person.fullName(), now] {
        pushPage(tile, new LogbookScreen(repo, id, name, false, {.now = now}));
    });
    return tile;
}
