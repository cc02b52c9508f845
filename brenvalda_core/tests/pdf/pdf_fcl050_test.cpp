/*
 * Checks the FCL.050 pilot logbook report by building it from fixture flights and reading the
 * printed text back from the PDF. Each report is one cover followed by table pages, so index 0 of
 * the page texts is the cover and the table starts at index 1. Most expectations compare whole
 * printed rows with blanks collapsed, which makes a value in the wrong order fail as surely as a
 * wrong value. Other tests call the conversion from local time to UTC and the file naming
 * directly, without a PDF.
 */
#include "util/dates.h"
#include "pdf/common.h"
#include "model/lookups.h"
#include "pdf/fcl050_pdf.h"

#include "support/pdf_fixture.h"
#include "support/pdf_logbook_fixture.h"

#include <QTimeZone>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The line of the layout text that starts the totals row with this label, blanks made one.
QString fclTestRow(const QString& page, const QString& label)
{
    // The first match wins and case matters, so a label must not also begin an earlier line of the
    // page. If no line matches, the empty result fails the comparison in the caller.
    for (const QString& line : page.split(QChar('\n')))
        if (line.trimmed().startsWith(label))
            return line.simplified();
    return {};
}

} // namespace

// Central European time is one hour ahead of UTC in winter and two in summer, and the conversion
// may move the date back: 00:30 on 1 August becomes 22:30 on 31 July.
TEST(Fcl050Pdf, LocalTimesBecomeUtcByTheCentralEuropeanRule)
{
    struct Case {
        const char* date;
        const char* time;
        const char* utcDate;
        const char* utcTime;
    };
    // On both change days the new offset applies from 02:00 local time. On 31 March 02:30, an hour
    // the clocks skip, already counts as summer time and gives 00:30 UTC, the same as 01:30 in
    // winter time. On 27 October 02:30, which occurs twice, is taken as winter time and gives
    // 01:30. The last two rows cover a one-digit hour and a dot as separator.
    const Case cases[] = {
        {"2024-01-15", "10:00", "2024-01-15", "09:00"},
        {"2024-07-15", "10:00", "2024-07-15", "08:00"},
        {"2024-08-01", "00:30", "2024-07-31", "22:30"},
        {"2024-03-31", "02:30", "2024-03-31", "00:30"}, // last Sunday of March
        {"2024-03-31", "01:30", "2024-03-31", "00:30"},
        {"2024-03-30", "23:00", "2024-03-30", "22:00"},
        {"2024-10-27", "01:30", "2024-10-26", "23:30"}, // last Sunday of October
        {"2024-10-27", "02:30", "2024-10-27", "01:30"},
        {"2025-03-30", "03:00", "2025-03-30", "01:00"},
        {"2024-01-01", "0:15", "2023-12-31", "23:15"},
        {"2024-06-10", "9.05", "2024-06-10", "07:05"},
    };
    for (const Case& c : cases) {
        const auto utc = Fcl050Pdf::localToUtc(QString::fromLatin1(c.date), QString::fromLatin1(c.time));
        // The result is optional, so it is asserted before the pair is dereferenced.
        ASSERT_TRUE(utc) << c.date << ' ' << c.time;
        EXPECT_EQ(utc->first, QLatin1String(c.utcDate)) << c.date << ' ' << c.time;
        EXPECT_EQ(utc->second, QLatin1String(c.utcTime)) << c.date << ' ' << c.time;
    }
    // A date or a time that cannot be read gives no value at all, not a partly converted pair.
    EXPECT_FALSE(Fcl050Pdf::localToUtc(QStringLiteral("someday"), QStringLiteral("10:00")));
    EXPECT_FALSE(Fcl050Pdf::localToUtc(QStringLiteral("2024-01-15"), QStringLiteral("late")));
}

// The only flight lies before the period, so the table has no lines of its own, yet one table page
// is still printed to carry the totals.
TEST(Fcl050Pdf, AnEmptyPeriodGivesCoverAndOneTablePageOfBroughtForwardTotals)
{
    PdfLogbookFixture fx;
    fx.pilot();
    fx.opening(600, 5);
    fx.flight(QStringLiteral("2023-12-01"), QStringLiteral("10:00"), QStringLiteral("11:00"), 60);
    const PersonLogbook logbook(fx.store, fx.personId);
    const auto person = Lookups::person(fx.store, fx.personId);
    const QByteArray bytes = Fcl050Pdf::build(logbook, LogCategory::helicopter, QStringLiteral("2024-01-01"), person,
                                              PdfFixture::resources(), QStringLiteral("2024-01-31"));
    PdfFixture::keep(QStringLiteral("fcl050-empty.pdf"), bytes);
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 2);
    EXPECT_EQ(opened.title, "Pilot logbook Marco Bianchi");
    EXPECT_EQ(opened.author, "Marco Bianchi");
    // 841.89 by 595.28 points is A4 in landscape, and the rule covers the cover page too.
    for (const auto& size : opened.sizes) {
        EXPECT_NEAR(size.first, 841.89, 0.5);
        EXPECT_NEAR(size.second, 595.28, 0.5);
    }
    const QStringList pages = PdfFixture::pageTexts(bytes, true);
    ASSERT_EQ(pages.size(), 2);
    const QString cover = PdfFixture::flat(pages[0]);
    EXPECT_TRUE(cover.contains(QStringLiteral("Holder's name(s) Marco Bianchi")));
    EXPECT_TRUE(cover.contains(QStringLiteral("Holder's licence number IT.FCL.CPL(H).1234")));
    EXPECT_TRUE(cover.contains(QStringLiteral("Holder's address Via Roma 1, 39100 Bolzano")));
    EXPECT_TRUE(cover.contains(QStringLiteral("Period 01/01/2024 - 31/01/2024")));
    EXPECT_TRUE(cover.contains(QStringLiteral("Helicopter · Part-FCL FCL.050 / AMC1 FCL.050")));
    EXPECT_TRUE(PdfFixture::flat(pages[1]).contains(QStringLiteral("Helicopter · page 1 of 1")));
    // Brought forward: the opening (10:00, 5 landings) and the December flight.
    EXPECT_EQ(fclTestRow(pages[1], QStringLiteral("TOTAL THIS PAGE")), QStringLiteral("TOTAL THIS PAGE 0 0"));
    // The total is 600 + 60 minutes, or 11:00, and the landings are 5 + 1. The opening has no
    // share in the first time column, so that shows the flight's 1:00 alone. Zero times print as
    // blanks while zero landings print as 0, which is why the row for this page ends in just "0
    // 0".
    EXPECT_EQ(fclTestRow(pages[1], QStringLiteral("TOTAL FROM PREVIOUS PAGES")),
              QStringLiteral("TOTAL FROM PREVIOUS PAGES 1:00 11:00 6 0 11:00"));
    EXPECT_EQ(fclTestRow(pages[1], QStringLiteral("TOTAL TIME")), QStringLiteral("TOTAL TIME 1:00 11:00 6 0 11:00"));
}

// The text of a narrow cell can be cut or broken without changing any total, so the headings are
// checked by the position of their words.
TEST(Fcl050Pdf, EveryHeadingOfTheTablePrintsWholeInItsCell)
{
    PdfLogbookFixture fx;
    fx.pilot();
    fx.flight(QStringLiteral("2024-01-10"), QStringLiteral("10:00"), QStringLiteral("11:00"), 60);
    const PersonLogbook logbook(fx.store, fx.personId);
    const QByteArray bytes = Fcl050Pdf::build(logbook, LogCategory::helicopter, QStringLiteral("2024-01-01"),
                                              Lookups::person(fx.store, fx.personId), PdfFixture::resources(),
                                              QStringLiteral("2024-01-31"));
    PdfFixture::keep(QStringLiteral("fcl050-headings.pdf"), bytes);
    const QStringList headings{
        "DATE (dd/mm/yy)", "DEPARTURE", "ARRIVAL", "Place", "Time", "AIRCRAFT", "Make, model, variant", "Registration",
        "SINGLE-PILOT TIME", "SE", "ME", "MULTI-PILOT TIME", "TOTAL TIME OF FLIGHT", "NAME PIC", "LANDINGS", "Day",
        "Night", "OPERATIONAL CONDITION TIME", "IFR", "PILOT FUNCTION TIME", "PIC", "Co-pilot", "Dual", "Instructor",
        "FSTD SESSION", "Date", "Type", "Total time", "REMARKS AND ENDORSEMENTS", "TOTAL THIS PAGE",
        "TOTAL FROM PREVIOUS PAGES"};
    // All the faults are gathered and joined into the message, so one run names every heading that
    // fails.
    const QStringList faults = PdfFixture::headingFaults(PdfFixture::placedWords(bytes), 1, headings);
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QChar('\n')));
}

// A table page holds fourteen lines: a full page needs no second one.
TEST(Fcl050Pdf, EachTablePageHoldsFourteenLines)
{
    // The pairs sit on both sides of each page boundary: 14 lines fit on one page and 15 need two,
    // 28 fit on two and 29 need three. Only the first pair names its type, and the others take it
    // from there.
    for (const auto& [lines, tablePages] : {std::pair{14, 1}, {15, 2}, {28, 2}, {29, 3}}) {
        // Adds the line count to any failure message, since the same assertions run for each pair.
        SCOPED_TRACE(lines);
        PdfLogbookFixture fx;
        fx.pilot();
        for (int i = 0; i < lines; ++i)
            fx.flight(QDate(2024, 7, 1).addDays(i).toString(Qt::ISODate), QStringLiteral("10:00"), QStringLiteral("11:00"), 60);
        const PersonLogbook logbook(fx.store, fx.personId);
        // Without a start date the report takes in all the flights, so the number of pages depends
        // only on the number of lines.
        const QByteArray bytes = Fcl050Pdf::build(logbook, LogCategory::helicopter, std::nullopt,
                                                  Lookups::person(fx.store, fx.personId), PdfFixture::resources(),
                                                  QStringLiteral("2024-12-31"));
        const QStringList pages = PdfFixture::pageTexts(bytes, true);
        ASSERT_EQ(pages.size(), 1 + tablePages) << "the cover and the table pages";
        // arg() replaces both %1 markers with the same number, so this looks for "page 2 of 2"
        // when two table pages are due. The cover is not part of that numbering.
        EXPECT_TRUE(PdfFixture::flat(pages.last()).contains(QStringLiteral("page %1 of %1").arg(tablePages)));
    }
}

// One line more than a page holds is the smallest logbook that shows the carry: the final total of
// the first page must come back as the brought-forward row of the second.
TEST(Fcl050Pdf, FifteenLinesMakeTwoTablePagesWithTotalsCarriedForward)
{
    PdfLogbookFixture fx;
    fx.pilot();
    fx.opening(600, 5);
    for (int day = 1; day <= 15; ++day)
        fx.flight(QStringLiteral("2024-07-%1").arg(day, 2, 10, QChar('0')), QStringLiteral("10:00"),
                  QStringLiteral("11:00"), 60);
    const PersonLogbook logbook(fx.store, fx.personId);
    const QByteArray bytes = Fcl050Pdf::build(logbook, LogCategory::helicopter, std::nullopt,
                                              Lookups::person(fx.store, fx.personId), PdfFixture::resources(),
                                              QStringLiteral("2024-12-31"));
    PdfFixture::keep(QStringLiteral("fcl050-15.pdf"), bytes);
    PdfFixture::checkReport(bytes, 3);
    const QStringList pages = PdfFixture::pageTexts(bytes, true);
    ASSERT_EQ(pages.size(), 3);
    // No start date was given, so the cover's period begins with the first flight. Its end is the
    // date passed in, not the last flight.
    EXPECT_TRUE(PdfFixture::flat(pages[0]).contains(QStringLiteral("Period 01/07/2024 - 31/12/2024")));
    EXPECT_TRUE(PdfFixture::flat(pages[1]).contains(QStringLiteral("PILOT LOGBOOK · Marco Bianchi")));
    EXPECT_TRUE(PdfFixture::flat(pages[1]).contains(QStringLiteral("page 1 of 2")));
    EXPECT_TRUE(PdfFixture::flat(pages[2]).contains(QStringLiteral("page 2 of 2")));
    // 10:00 local in July is 08:00 UTC.
    EXPECT_EQ(pages[1].count(QStringLiteral("08:00")), 14);
    EXPECT_EQ(pages[2].count(QStringLiteral("08:00")), 1);
    EXPECT_TRUE(pages[2].contains(QStringLiteral("15/07/24")));
    EXPECT_EQ(fclTestRow(pages[1], QStringLiteral("TOTAL THIS PAGE")), QStringLiteral("TOTAL THIS PAGE 14:00 14:00 14 0 14:00"));
    // The opening's 10:00 and 5 landings join here: 14:00 + 10:00 is 24:00, and 14 + 5 is 19.
    // Hours run on past a day instead of wrapping to 0:00. The first time column stays at 14:00,
    // because the opening adds nothing to it.
    EXPECT_EQ(fclTestRow(pages[1], QStringLiteral("TOTAL TIME")), QStringLiteral("TOTAL TIME 14:00 24:00 19 0 24:00"));
    EXPECT_EQ(fclTestRow(pages[2], QStringLiteral("TOTAL THIS PAGE")), QStringLiteral("TOTAL THIS PAGE 1:00 1:00 1 0 1:00"));
    // This row must repeat the previous page's TOTAL TIME exactly. Adding the single flight of
    // this page then gives 25:00 and 20 landings below.
    EXPECT_EQ(fclTestRow(pages[2], QStringLiteral("TOTAL FROM PREVIOUS PAGES")),
              QStringLiteral("TOTAL FROM PREVIOUS PAGES 14:00 24:00 19 0 24:00"));
    EXPECT_EQ(fclTestRow(pages[2], QStringLiteral("TOTAL TIME")), QStringLiteral("TOTAL TIME 15:00 25:00 20 0 25:00"));
}

TEST(Fcl050Pdf, SimulatorExaminerAndUtcLinesPrintTheirOwnCells)
{
    PdfLogbookFixture fx;
    fx.pilot();
    fx.simulator(QStringLiteral("2024-02-03"), 90);
    // This flight is marked as UTC, so 9.05 must print as 09:05 and not an hour earlier. Its PIC
    // minutes are zero and all 75 are examiner minutes, so the time in the PIC column can only
    // come from those.
    fx.flight(QStringLiteral("2024-02-04"), QStringLiteral("9.05"), QStringLiteral("10.20"), 75,
              {{"tz", "utc"}, {"m.pic", 0}, {"m.examiner", 75}, {"remarks", "Line check"}});
    // Registration and type replace the fixture's defaults, giving this line a text of its own to
    // search for. It has no UTC mark, so 12:00 in February prints as 11:00.
    fx.flight(QStringLiteral("2024-02-05"), QStringLiteral("12:00"), QStringLiteral("12:30"), 30,
              {{"registration", "I-AAAA"}, {"aircraftType", "H145"}});
    const PersonLogbook logbook(fx.store, fx.personId);
    // The person is left out here, and the report must still build with its cover and table page.
    const QByteArray bytes = Fcl050Pdf::build(logbook, LogCategory::helicopter, std::nullopt, std::nullopt,
                                              PdfFixture::resources(), QStringLiteral("2024-12-31"));
    PdfFixture::keep(QStringLiteral("fcl050-kinds.pdf"), bytes);
    PdfFixture::checkReport(bytes, 2);
    const QStringList pages = PdfFixture::pageTexts(bytes, true);
    ASSERT_EQ(pages.size(), 2);
    const QStringList lines = pages[1].split(QChar('\n'));
    // Searches anywhere in a line, unlike fclTestRow, because flight lines begin with a date or a
    // time and have no label.
    auto lineWith = [&](const QString& text) {
        for (const QString& line : lines)
            if (line.contains(text))
                return line.simplified();
        return QString();
    };
    // Simulator: no flight date, places or total; FSTD date, type and time; its function times.
    EXPECT_EQ(lineWith(QStringLiteral("AW139 FFS")), QStringLiteral("1:30 1:30 03/02/24 AW139 FFS 1:30 OPC"));
    // UTC line kept as typed; examiner minutes in the PIC column, SELF and "Examiner".
    EXPECT_EQ(lineWith(QStringLiteral("Line check")),
              QStringLiteral("04/02/24 LIPB 09:05 LIMJ 10:20 AW169 I-BRNV 1:15 1:15 SELF 1 1:15 Line check · Examiner"));
    // The registration picks out this line, and its 30 minutes appear as 0:30 in the flight total
    // and the PIC column.
    EXPECT_EQ(lineWith(QStringLiteral("I-AAAA")),
              QStringLiteral("05/02/24 LIPB 11:00 LIMJ 11:30 H145 I-AAAA 0:30 0:30 SELF 1 0:30"));
    // PIC totals add pic and examiner minutes; FSTD total adds simulator time.
    EXPECT_EQ(fclTestRow(pages[1], QStringLiteral("TOTAL TIME")), QStringLiteral("TOTAL TIME 3:15 1:45 2 0 1:45 1:30 1:30"));

    // One aircraft type: the other lines and the opening stay out.
    fx.opening(6000, 50);
    Pdf::Document doc = pdfDocument(PdfFixture::resources(), QString(), QString());
    // Passing the print time in keeps the "Printed 01/03/2024" text on the cover the same on every
    // run.
    Fcl050Pdf::addPages(doc, logbook, LogCategory::helicopter, QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc()),
                        std::nullopt, QStringLiteral("2024-12-31"),
                        {.fromIso = QStringLiteral("2024-02-05"), .type = QStringLiteral("h-145")});
    const QByteArray typed = doc.save();
    const QStringList typedPages = PdfFixture::pageTexts(typed, true);
    ASSERT_EQ(typedPages.size(), 2);
    // The cover shows the type as it was typed, while the filter matches "h-145" with the stored
    // "H145", so letter case and the hyphen do not count in the comparison.
    EXPECT_TRUE(PdfFixture::flat(typedPages[0]).contains(QStringLiteral("Helicopter · h-145 · Part-FCL")));
    EXPECT_TRUE(PdfFixture::flat(typedPages[0]).contains(QStringLiteral("Printed 01/03/2024 by Brenvalda Ops.")));
    // The two earlier lines lie before the start date and would normally be brought forward. They
    // belong to AW139 and AW169, so the type filter keeps them out of this row as well.
    EXPECT_EQ(fclTestRow(typedPages[1], QStringLiteral("TOTAL FROM PREVIOUS PAGES")),
              QStringLiteral("TOTAL FROM PREVIOUS PAGES 0 0"));
    // Just the H145 flight remains, with 0:30 and one landing.
    EXPECT_EQ(fclTestRow(typedPages[1], QStringLiteral("TOTAL TIME")), QStringLiteral("TOTAL TIME 0:30 0:30 1 0 0:30"));
}

// The name becomes part of a file name, so unsuitable characters turn into hyphens. A run of them
// gives one hyphen: the blank, slash and blank between "Arcy" and "CON" shrink to a single one.
// The colon at the end leaves a trailing hyphen, which is kept.
TEST(Fcl050Pdf, FileNames)
{
    PdfLogbookFixture fx;
    fx.put(QStringLiteral("user"), QStringLiteral("u1"), {{"firstName", "Jean-Luc"}, {"lastName", "D'Arcy / CON:"}});
    EXPECT_EQ(Fcl050Pdf::fileName(Lookups::person(fx.store, QStringLiteral("u1")), LogCategory::helicopter),
              QStringLiteral("Logbook_FCL050_Helicopter_Jean-Luc-D-Arcy-CON-.pdf"));
    // With no person the name part falls back to "Pilot", so the file name never has an empty part
    // there.
    EXPECT_EQ(Fcl050Pdf::fileName(std::nullopt, LogCategory::aeroplane), QStringLiteral("Logbook_FCL050_Aeroplane_Pilot.pdf"));
}
