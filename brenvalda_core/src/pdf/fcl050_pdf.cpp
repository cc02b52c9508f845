/*
 * Builds a pilot's logbook as landscape PDF pages: a cover, then table pages with a fixed number
 * of rows and running totals. addPages filters the lines, splits them into those before the period
 * and those shown, and carries the totals from page to page. Each page becomes a single-page
 * section whose make function holds its own copies of the data and builds the elements when the
 * page is painted. The row functions share one numbering of 24 columns, 0 to 23, so headings, line
 * values, totals and widths have to change together.
 */
#include "pdf/fcl050_pdf.h"

#include "pdf/common.h"
#include "util/dates.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <array>

using namespace Pdf;

namespace {

const QColor fclLine{107, 114, 128};
const QColor fclHeadFill{241, 245, 249};
const QColor fclFrame{75, 85, 99};
const QColor fclTitle{11, 69, 132};
constexpr double fclMargin = 22;

// Column widths; the last column takes the rest of the page width.
constexpr std::array<double, 23> fclWidths{38, 46, 24, 46, 24, 44, 36, 24, 24, 24, 26, 60,
                                           18, 18, 24, 24, 24, 24, 24, 24, 34, 40, 24};

PageFormat fclPage() { return PageFormat::a4Landscape(Insets::all(fclMargin)); }

// Columns 0 to 22 come from the table, which adds up to 694 points. Column 23 gets what is left of
// the sheet inside the margins: 841.89 - 2 x 22 - 694 = 103.89. Widening a fixed column therefore
// narrows the remarks.
double fclWidth(int column)
{
    if (column < int(fclWidths.size()))
        return fclWidths[std::size_t(column)];
    double used = 0;
    for (double w : fclWidths)
        used += w;
    return fclPage().contentSize().width() - used;
}

// The defaults describe a cell in a line row, 26 points high. A head cell is also filled, bold and
// centred, whatever align and bold say.
struct FclCell {
    Alignment align = Alignment::centerLeft();
    bool bold = false;
    double h = 26;
    bool head = false;
    double size = 6.2;
};

// Draws the right and bottom edges only, so that neighbouring cells do not double their lines; the
// box around the whole table adds the left and top edges. An empty value still gives a box of full
// width and height, which keeps the grid in place. Head text may take three lines and is fitted to
// the cell height less one point; other text gets two lines.
El fclCell(const QString& value, double width, const FclCell& o = {})
{
    El content = value.isEmpty() ? El()
                                 : txt(value, {.align = o.head ? HAlign::center : o.align.h, .bold = o.bold || o.head,
                                               .maxLines = o.head ? 3 : 2, .size = o.size,
                                               .fitHeight = o.head ? o.h - 1 : 0});
    return Pdf::box(BoxSpec{.child = content, .width = width, .height = o.h, .padding = Insets{1.5, 0, 1.5, 0},
                       .fill = o.head ? std::optional<QColor>(fclHeadFill) : std::nullopt, .border = fclLine,
                       .borderWidth = 0.5, .left = false, .top = false, .right = true, .bottom = true,
                       .alignment = o.head ? Alignment::center() : Alignment{o.align.h, VAlign::center}});
}

// Turns "2024-03-09" into "09/03/24". The pattern is tied to the start only, so a longer text that
// begins with a date works too; text without that beginning gives an empty cell.
QString fclDd(const QString& iso)
{
    static const QRegularExpression day(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    const auto match = day.match(iso);
    if (!match.hasMatch())
        return {};
    return match.captured(3) + u'/' + match.captured(2) + u'/' + match.captured(1).right(2);
}

// Zero becomes an empty cell, so a row shows figures only where there is time to report.
QString fclT(qint64 minutes) { return minutes == 0 ? QString() : formatDuration(minutes); }

struct FclTime {
    QString date;
    QString time;
};

// Gives the date and time in UTC. A line already in UTC keeps its date and has its time
// normalised; a local one goes through localToUtc, which can move it to the day before. A blank
// time gives two empty texts, and so does a local time that cannot be converted.
FclTime fclUtc(const LogbookLine& line, const QString& time)
{
    if (time.trimmed().isEmpty())
        return {};
    if (line.utc)
        return {line.date, normalizeTime(time).value_or(QString())};
    if (auto utc = Fcl050Pdf::localToUtc(line.date, time))
        return {utc->first, utc->second};
    return {};
}

// Builds the two-level heading. A title without a group fills the full 32 points; neighbours with
// the same group share one 16-point cell above their own 16-point titles, so both kinds end at the
// same height. The entries must stay in column order, with the members of a group next to each
// other.
El fclHeaderRow()
{
    struct Head {
        QString group;
        QString title;
    };
    const std::array<Head, 24> heads{{
        {{}, QStringLiteral("DATE\n(dd/mm/yy)")},
        {QStringLiteral("DEPARTURE"), QStringLiteral("Place")},
        {QStringLiteral("DEPARTURE"), QStringLiteral("Time")},
        {QStringLiteral("ARRIVAL"), QStringLiteral("Place")},
        {QStringLiteral("ARRIVAL"), QStringLiteral("Time")},
        {QStringLiteral("AIRCRAFT"), QStringLiteral("Make, model, variant")},
        {QStringLiteral("AIRCRAFT"), QStringLiteral("Registration")},
        {QStringLiteral("SINGLE-PILOT TIME"), QStringLiteral("SE")},
        {QStringLiteral("SINGLE-PILOT TIME"), QStringLiteral("ME")},
        {{}, QStringLiteral("MULTI-PILOT TIME")},
        {{}, QStringLiteral("TOTAL TIME OF FLIGHT")},
        {{}, QStringLiteral("NAME PIC")},
        {QStringLiteral("LANDINGS"), QStringLiteral("Day")},
        {QStringLiteral("LANDINGS"), QStringLiteral("Night")},
        {QStringLiteral("OPERATIONAL CONDITION TIME"), QStringLiteral("Night")},
        {QStringLiteral("OPERATIONAL CONDITION TIME"), QStringLiteral("IFR")},
        {QStringLiteral("PILOT FUNCTION TIME"), QStringLiteral("PIC")},
        {QStringLiteral("PILOT FUNCTION TIME"), QStringLiteral("Co-pilot")},
        {QStringLiteral("PILOT FUNCTION TIME"), QStringLiteral("Dual")},
        {QStringLiteral("PILOT FUNCTION TIME"), QStringLiteral("Instructor")},
        {QStringLiteral("FSTD SESSION"), QStringLiteral("Date")},
        {QStringLiteral("FSTD SESSION"), QStringLiteral("Type")},
        {QStringLiteral("FSTD SESSION"), QStringLiteral("Total time")},
        {{}, QStringLiteral("REMARKS AND ENDORSEMENTS")},
    }};
    std::vector<El> cells;
    for (int i = 0; i < 24;) {
        if (heads[std::size_t(i)].group.isEmpty()) {
            cells.push_back(fclCell(heads[std::size_t(i)].title, fclWidth(i), {.h = 32, .head = true}));
            ++i;
            continue;
        }
        const QString group = heads[std::size_t(i)].group;
        double width = 0;
        std::vector<El> under;
        // This loop moves the outer index on, which is why the outer loop has no step of its own.
        // The two landing columns, for example, give a group cell 18 + 18 = 36 points wide.
        for (; i < 24 && heads[std::size_t(i)].group == group; ++i) {
            width += fclWidth(i);
            under.push_back(fclCell(heads[std::size_t(i)].title, fclWidth(i), {.h = 16, .head = true, .size = 5.6}));
        }
        cells.push_back(Pdf::column({fclCell(group, width, {.h = 16, .head = true}), Pdf::row(std::move(under))}));
    }
    return Pdf::row(std::move(cells));
}

// Fills the cells by column number. A flight fills the route, aircraft, total and landing columns
// and a simulator session fills 20 to 22, leaving the other set empty. The columns set after the
// branch apply to both.
El fclLineRow(const LogbookLine& line)
{
    std::array<QString, 24> v;
    const bool sim = line.isSimulator();
    if (!sim) {
        // Block times are preferred; take-off and landing times stand in when the block time is
        // blank.
        const FclTime dep = fclUtc(line, line.blockOff.trimmed().isEmpty() ? line.takeoff : line.blockOff);
        const FclTime arr = fclUtc(line, line.blockOn.trimmed().isEmpty() ? line.landing : line.blockOn);
        // The date has to match the UTC departure time beside it. A local departure at 00:30 on
        // 2024-07-01 is 22:30 UTC the day before, so the row shows 30/06/24. Without a usable time
        // the line's own date stays.
        v[0] = fclDd(!dep.date.isEmpty() && !dep.time.isEmpty() ? dep.date : line.date);
        v[1] = line.from;
        v[2] = dep.time;
        v[3] = line.to;
        v[4] = arr.time;
        v[5] = line.aircraftType;
        v[6] = line.registration;
        v[10] = fclT(line[LogColumn::total]);
        // A blank name becomes SELF only when the line has time that counts as PIC, examiner time
        // included.
        v[11] = line.picName.trimmed().isEmpty() && Fcl050Pdf::picOf(line) >= 1 ? QStringLiteral("SELF") : line.picName;
        const qint64 day = line.count(LogCount::landingsDay);
        const qint64 night = line.count(LogCount::landingsNight);
        v[12] = day == 0 ? QString() : QString::number(day);
        v[13] = night == 0 ? QString() : QString::number(night);
    } else {
        v[20] = fclDd(line.date);
        v[21] = line.aircraftType;
        v[22] = fclT(line[LogColumn::sim]);
    }
    v[7] = fclT(line[LogColumn::spSe]);
    v[8] = fclT(line[LogColumn::spMe]);
    v[9] = fclT(line[LogColumn::multiPilot]);
    v[14] = fclT(line[LogColumn::night]);
    v[15] = fclT(line[LogColumn::ifr]);
    v[16] = fclT(Fcl050Pdf::picOf(line));
    v[17] = fclT(line[LogColumn::copilot]);
    v[18] = fclT(line[LogColumn::dual]);
    v[19] = fclT(line[LogColumn::instructor]);
    QStringList remarks;
    if (!line.remarks.trimmed().isEmpty())
        remarks << line.remarks.trimmed();
    // Examiner time has no column of its own and can appear under PIC through picOf, so the remark
    // tells the two apart.
    if (line[LogColumn::examiner] > 0)
        remarks << QStringLiteral("Examiner");
    v[23] = remarks.join(QStringLiteral(" · "));
    std::vector<El> cells;
    for (int i = 0; i < 24; ++i)
        cells.push_back(fclCell(v[std::size_t(i)], fclWidth(i)));
    return Pdf::row(std::move(cells));
}

// Uses the same widths and default height as a line row, so a part-filled page keeps its full
// grid.
El fclEmptyRow()
{
    std::vector<El> cells;
    for (int i = 0; i < 24; ++i)
        cells.push_back(fclCell(QString(), fclWidth(i)));
    return Pdf::row(std::move(cells));
}

// The label takes the place of columns 0 to 6, 258 points wide, so the figures from column 7 on
// stand under their headings. Landings are printed even when zero, unlike in a line row; times
// still go blank.
El fclTotalsRow(const QString& label, const LogTotals& t)
{
    const FclCell bold{.bold = true, .h = 16};
    std::array<QString, 24> v;
    v[7] = fclT(t[LogColumn::spSe]);
    v[8] = fclT(t[LogColumn::spMe]);
    v[9] = fclT(t[LogColumn::multiPilot]);
    v[10] = fclT(t[LogColumn::total]);
    v[12] = QString::number(t.count(LogCount::landingsDay));
    v[13] = QString::number(t.count(LogCount::landingsNight));
    v[14] = fclT(t[LogColumn::night]);
    v[15] = fclT(t[LogColumn::ifr]);
    v[16] = fclT(t[LogColumn::pic] + t[LogColumn::examiner]);
    v[17] = fclT(t[LogColumn::copilot]);
    v[18] = fclT(t[LogColumn::dual]);
    v[19] = fclT(t[LogColumn::instructor]);
    v[22] = fclT(t[LogColumn::sim]);
    double labelWidth = 0;
    for (int i = 0; i < 7; ++i)
        labelWidth += fclWidth(i);
    std::vector<El> cells{fclCell(label, labelWidth, bold)};
    for (int i = 7; i < 24; ++i)
        cells.push_back(fclCell(v[std::size_t(i)], fclWidth(i), bold));
    return Pdf::row(std::move(cells));
}

// Everything one table page needs, worked out before painting. The overall totals are the previous
// ones plus this page's, and the page number counts table pages from 1 without the cover.
struct FclPage {
    QList<LogbookLine> lines;
    LogTotals page;
    LogTotals previous;
    LogTotals overall;
    int number = 1;
    int count = 1;
};

// The rows take 32 + 26 x linesPerPage + 3 x 16 + 18 points, with the title line and a gap of 4
// above them. All of it has to fit in the 551.28 points inside the margins, because a single-page
// section cuts off the rest. Check this sum before changing a row height or linesPerPage.
std::vector<El> fclTablePage(const FclPage& p, const QString& name, LogCategory category)
{
    std::vector<El> rows{fclHeaderRow()};
    for (const LogbookLine& line : p.lines)
        rows.push_back(fclLineRow(line));
    // Pads to linesPerPage rows, so the totals stand at the same height on a short last page as on
    // a full one.
    for (qsizetype i = p.lines.size(); i < Fcl050Pdf::linesPerPage; ++i)
        rows.push_back(fclEmptyRow());
    rows.push_back(fclTotalsRow(QStringLiteral("TOTAL THIS PAGE"), p.page));
    rows.push_back(fclTotalsRow(QStringLiteral("TOTAL FROM PREVIOUS PAGES"), p.previous));
    rows.push_back(fclTotalsRow(QStringLiteral("TOTAL TIME"), p.overall));
    rows.push_back(fclCell(QStringLiteral("I certify that the entries in this log are true.   Pilot's signature:"),
                           fclPage().contentSize().width(), {.h = 18, .size = 7}));
    El table = Pdf::box(BoxSpec{.child = Pdf::column(std::move(rows)), .border = fclLine, .borderWidth = 0.5, .left = true,
                           .top = true, .right = false, .bottom = false});
    return {Pdf::row({txt(QStringLiteral("PILOT LOGBOOK · ") + name, {.bold = true, .size = 9}), Pdf::spacer(),
                 txt(label(category) + QStringLiteral(" · page %1 of %2").arg(p.number).arg(p.count), {.size = 8})},
                Cross::end),
            Pdf::vgap(4), table, Pdf::spacer()};
}

// The label box has a fixed width so that the values of all fields start at the same place. The
// value column takes the remaining width, and stretching draws the rule across all of it.
El fclField(const QString& labelText, const QString& value)
{
    return Pdf::row({Pdf::box(BoxSpec{.child = txt(labelText, {.bold = true, .size = 10}), .width = 150}),
                Pdf::flexible(Pdf::column({txt(value, {.size = 10}), Pdf::vgap(2), Pdf::rule({.thickness = 0.6})}, Cross::stretch))},
               Cross::end);
}

// Centres a framed block 520 points wide on the sheet with spacers on all four sides. The aircraft
// type joins the subtitle only when the logbook is limited to one type.
std::vector<El> fclCover(const QString& name, const QString& licence, const QString& address, const QString& period,
                         LogCategory category, const std::optional<QString>& type, const QDateTime& printed)
{
    QString subtitle = label(category);
    if (type)
        subtitle += QStringLiteral(" · ") + *type;
    subtitle += QStringLiteral(" · Part-FCL FCL.050 / AMC1 FCL.050");
    El content = Pdf::column(
        {txt(QStringLiteral("PILOT LOGBOOK"), {.align = HAlign::center, .bold = true, .color = fclTitle, .size = 22}),
         txt(subtitle, {.align = HAlign::center, .size = 10}), Pdf::vgap(28),
         fclField(QStringLiteral("Holder's name(s)"), name), Pdf::vgap(10),
         fclField(QStringLiteral("Holder's licence number"), licence), Pdf::vgap(10),
         fclField(QStringLiteral("Holder's address"), address), Pdf::vgap(10), fclField(QStringLiteral("Period"), period),
         Pdf::vgap(26), txt(QStringLiteral("I certify that the entries in this log are true."), {.size = 10}), Pdf::vgap(30),
         Pdf::rule({.thickness = 0.6}), txt(QStringLiteral("Pilot's signature"), {.size = 8}), Pdf::vgap(16),
         txt(QStringLiteral("Times in UTC. Printed ") + printed.toString(QStringLiteral("dd/MM/yyyy")) +
                 QStringLiteral(" by Brenvalda Ops."),
             {.italic = true, .size = 7})},
        Cross::stretch);
    El frame = Pdf::box(BoxSpec{.child = content, .width = 520, .padding = Insets::all(28), .border = fclFrame,
                           .borderWidth = 1.0});
    return {Pdf::spacer(), Pdf::row({Pdf::spacer(), frame, Pdf::spacer()}), Pdf::spacer()};
}

} // namespace

namespace Fcl050Pdf {

// Examiner time counts only when there is no PIC time, and the two are not added: PIC 0 with
// examiner 90 gives 90, PIC 60 with examiner 60 gives 60.
qint64 picOf(const LogbookLine& line)
{
    const qint64 pic = line[LogColumn::pic];
    return pic >= 1 ? pic : line[LogColumn::examiner];
}

// Reads local time as UTC+1, or UTC+2 in summer, by a fixed rule and not by the time zone of the
// computer. So 00:30 on 2024-01-10 becomes 23:30 on 2024-01-09. A date or time that does not read
// gives none.
std::optional<std::pair<QString, QString>> localToUtc(const QString& isoDate, const QString& time)
{
    const std::optional<QDate> day = tryParseIsoDay(isoDate);
    const std::optional<QString> hhmm = normalizeTime(time);
    if (!day || !hhmm)
        return std::nullopt;
    const QTime clock = QTime::fromString(*hhmm, QStringLiteral("HH:mm"));
    if (!clock.isValid())
        return std::nullopt;
    QDateTime instant(*day, clock, QTimeZone::utc());
    // The winter hour comes off first, because the limits of summer time below are themselves in
    // UTC.
    instant = instant.addSecs(-3600);
    const int year = day->year();
    auto lastSunday = [year](int month) {
        const QDate last(year, month, QDate(year, month, 1).daysInMonth());
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so the remainder is the number of days
        // since the last Sunday. 31 October 2024 is a Thursday, so 4 days come off and give the
        // 27th; a month that ends on a Sunday loses none.
        return last.addDays(-(last.dayOfWeek() % 7));
    };
    const QDateTime summerFrom(lastSunday(3), QTime(1, 0), QTimeZone::utc());
    const QDateTime summerTo(lastSunday(10), QTime(1, 0), QTimeZone::utc());
    // In the autumn hour that occurs twice, the later winter reading wins: 02:30 on the last
    // Sunday of October is 01:30 here, past the limit, and stays 01:30 UTC.
    if (instant >= summerFrom && instant < summerTo)
        instant = instant.addSecs(-3600);
    return std::pair{instant.date().toString(Qt::ISODate), instant.time().toString(QStringLiteral("HH:mm"))};
}

QString fileName(const std::optional<Person>& person, LogCategory category)
{
    const QString name = person ? PdfNames::runsReplaced(person->fullName(), QChar('-')) : QStringLiteral("Pilot");
    return QStringLiteral("Logbook_FCL050_") + label(category) + u'_' + name + QStringLiteral(".pdf");
}

// Adds the cover and at least one table page to the document. Lines passed in the options replace
// those of the logbook, but go through the same filters, and are needed only during this call.
// Dates are compared as text, which gives calendar order for ISO dates.
void addPages(Document& document, const PersonLogbook& logbook, LogCategory category,
              const std::optional<QDateTime>& printed, const std::optional<Person>& person, const QString& toIso,
              const AddOptions& options)
{
    const QString typeKey = options.type ? LogbookAircraft::typeKey(*options.type) : QString();
    QList<LogbookLine> kept;
    const QList<LogbookLine> worked = options.lines ? QList<LogbookLine>() : logbook.lines(QStringLiteral("1900-01-01"), toIso);
    for (const LogbookLine& line : options.lines ? *options.lines : worked) {
        if (line.category != category || line.hidden || line.date > toIso)
            continue;
        // Both sides are compared by their key, not by the type as it was typed in.
        if (options.type && LogbookAircraft::typeKey(line.aircraftType) != typeKey)
            continue;
        kept << line;
    }
    const QString from = options.fromIso.value_or(QStringLiteral("1900-01-01"));
    QList<LogbookLine> forward;
    QList<LogbookLine> shown;
    // A line dated on the first day of the period is shown; earlier ones count only in the totals
    // carried forward. Both lists keep the order of the lines.
    for (const LogbookLine& line : kept)
        (line.date < from ? forward : shown) << line;
    // With a type filter the carried totals are the sum of the earlier lines alone; otherwise the
    // logbook works them out for the category.
    const LogTotals brought = options.type ? LogTotals::of(forward) : logbook.totals(category, forward);

    const QString name = person ? person->fullName() : QString();
    const std::optional<LogOpening> opening = logbook.opening();
    QString first;
    // 1900-01-01 stands for no start date. The period then begins with the first kept line, which
    // relies on the lines being in date order.
    if (options.fromIso && *options.fromIso != u"1900-01-01")
        first = *options.fromIso;
    else if (!kept.isEmpty())
        first = kept.front().date;
    const QString period = formDate(first) + QStringLiteral(" - ") + formDate(toIso);
    const QDateTime when = printed ? toLocal(*printed) : localNow();
    // Read now: the pages may be painted on another thread, away from the records.
    const QString licence = opening ? opening->licence() : QString();
    const QString address = person ? person->address() : QString();
    // A separate copy, so that the function below captures the type alone and not the whole
    // options with their pointer to the lines.
    const std::optional<QString> type = options.type;
    document.add(Section{.format = fclPage(),
                         .singlePage = true,
                         .make = [=] { return fclCover(name, licence, address, period, category, type, when); }});

    // Rounds up: at 12 lines a page, 25 lines would give (25 + 11) / 12 = 3 pages. With no lines
    // to show there is still one page of empty rows, which carries the earlier totals.
    const qsizetype count = std::max<qsizetype>(1, (shown.size() + linesPerPage - 1) / linesPerPage);
    LogTotals running = brought;
    for (qsizetype i = 0; i < count; ++i) {
        FclPage page;
        page.lines = shown.mid(i * linesPerPage, linesPerPage);
        for (const LogbookLine& line : page.lines)
            page.page.addLine(line);
        // The running totals are copied before this page is added and again after it. With 600
        // minutes brought forward and 120 on the page, previous is 600 and overall 720, and the
        // next page starts from 720.
        page.previous = running;
        running.addTotals(page.page);
        page.overall = running;
        page.number = int(i) + 1;
        page.count = int(count);
        // The page is moved into the function, so all its fields have to be set before this point.
        document.add(Section{.format = fclPage(), .singlePage = true, .make = [page = std::move(page), name, category] {
                                 return fclTablePage(page, name, category);
                             }});
    }
}

// Makes a document holding just the logbook, with the person's name as author and the current time
// as print time. Null lines mean that the logbook supplies them. Nothing is painted until the
// document is saved.
Document document(const PersonLogbook& logbook, LogCategory category, const std::optional<QString>& fromIso,
                  const std::optional<Person>& person, const PdfResources& res, const QString& toIso,
                  const QList<LogbookLine>* lines)
{
    const QString name = person ? person->fullName() : QString();
    Document doc = pdfDocument(res, QStringLiteral("Pilot logbook ") + name, name);
    addPages(doc, logbook, category, std::nullopt, person, toIso, {.fromIso = fromIso, .type = std::nullopt, .lines = lines});
    return doc;
}

QByteArray build(const PersonLogbook& logbook, LogCategory category, const std::optional<QString>& fromIso,
                 const std::optional<Person>& person, const PdfResources& res, const QString& toIso)
{
    // Saving runs the make functions of the pages, and a BuildError from it passes on to the
    // caller.
    return document(logbook, category, fromIso, person, res, toIso).save();
}

} // namespace Fcl050Pdf
