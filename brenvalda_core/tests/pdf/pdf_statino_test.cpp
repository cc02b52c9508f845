/*
 * Prints a pilot's monthly statement in two layouts and checks the result through its text layer,
 * images and metadata. StatinoPdf gives attendance, expenses and training a page each and adds a
 * sheet when one overflows, while StatinoModernPdf lets the sections flow over numbered sheets.
 * StatinoTestMonth provides the store and the month, its first two arguments setting how many
 * costs and training entries exist. The small formatting and parsing functions are checked
 * directly, because the expected page texts depend on them.
 */
#include "pdf/common.h"
#include "personnel/statino_modern_pdf.h"
#include "personnel/statino_pdf.h"

#include "support/statino_fixture.h"
#include "support/pdf_fixture.h"

#include <QBuffer>
#include <QRegularExpression>

#include <gtest/gtest.h>

// Goes through the three pages in order, with three costs and three training entries, so that the
// totals can be worked out by hand.
TEST(StatinoPdf, CompanyLayoutPrintsThreePagesFromTheMonth)
{
    StatinoTestMonth fx(3, 3);
    const QByteArray bytes = StatinoPdf::build(PdfFixture::resources(), fx.store, QStringLiteral("u-p"),
                                               QStringLiteral("2025-03"), fx.month, statinoTestBlob(statinoTestImage("PNG")));
    PdfFixture::keep(QStringLiteral("statino.pdf"), bytes);
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 3);
    EXPECT_EQ(opened.title, "Statino piloti MARZO 2025");
    EXPECT_EQ(opened.author, "Marco Bianchi");
    // Text is read with its layout kept here, since the count of X marks further down depends on
    // line ends. Searches for whole phrases go through flat instead.
    const QStringList pages = PdfFixture::pageTexts(bytes, true);
    ASSERT_EQ(pages.size(), 3);
    for (const QString& page : pages) {
        EXPECT_TRUE(PdfFixture::flat(page).contains(QStringLiteral("STATINO PILOTI MARZO 2025")));
        EXPECT_TRUE(PdfFixture::flat(page).contains(companyLegalName()));
    }
    const QString attendance = PdfFixture::flat(pages[0]);
    EXPECT_TRUE(attendance.contains(QStringLiteral("PILOTA BIANCHI Marco")));
    EXPECT_TRUE(attendance.contains(QStringLiteral("GIORNI DI SERVIZIO NEL MESE 21")));
    EXPECT_TRUE(attendance.contains(QStringLiteral("TOT. DIARIE 21")));
    EXPECT_TRUE(attendance.contains(QStringLiteral("5 X HEMS Bolzano X Volo notturno")));
    EXPECT_TRUE(attendance.contains(QStringLiteral("NOTE DIREZIONE:")));
    EXPECT_TRUE(attendance.contains(QStringLiteral("Approvato.")));
    // One entry for each page, each counting two images, so a signature printed only on the first
    // page would fail.
    EXPECT_EQ(opened.images, (std::vector<int>{2, 2, 2})) << "logo and signature on every page";
    // A written day has two marks, as day 5 shows above, and there are 21 days: 21 × 2 = 42. The
    // second pattern catches a mark at the end of a line, which has no space after it.
    EXPECT_EQ(pages[0].count(QStringLiteral(" X ")) + pages[0].count(QStringLiteral(" X\n")), 42);

    const QString expenses = PdfFixture::flat(pages[1]);
    EXPECT_TRUE(expenses.contains(QStringLiteral("TIPO DI VETTURA: Auto Panda")));
    EXPECT_TRUE(expenses.contains(QStringLiteral("TARGA: AB123CD")));
    EXPECT_TRUE(expenses.contains(QStringLiteral("Rimborso chilometrico: € 0,50/km")));
    EXPECT_TRUE(expenses.contains(QStringLiteral("01/03/2025 Spesa 1 Ricevuta"))) << "a zero amount prints nothing";
    // The amount is worked out from the distance: 12.5 km at € 0,50 is 6,25.
    EXPECT_TRUE(expenses.contains(QStringLiteral("02/03/2025 Spesa 2 12.5 6,25 Ricevuta")));
    // A cost without a date keeps its row and prints "Senza data" in its place.
    EXPECT_TRUE(expenses.contains(QStringLiteral("Senza data Spesa 3 10,50 Ricevuta")));
    // The columns add up across as well: 10,50 of costs and 6,25 of kilometres make 16,75.
    EXPECT_TRUE(expenses.contains(QStringLiteral("TOT. 10,50 6,25 16,75")));
    EXPECT_TRUE(expenses.contains(QStringLiteral("01/04/2025")));
    EXPECT_TRUE(expenses.contains(QStringLiteral("Elena Neri")));

    const QString training = PdfFixture::flat(pages[2]);
    // The three times follow the category columns GI, FI and TRI; a category without entries
    // prints 0:00, not a blank.
    EXPECT_TRUE(training.contains(QStringLiteral("TOTALE ORE MENSILI hh:mm 1:30 1:30 0:00")));
    EXPECT_TRUE(training.contains(QStringLiteral("12/03/2025 OPC Rossi 1:30")));
    EXPECT_TRUE(training.contains(QStringLiteral("LEGENDA")));
    EXPECT_TRUE(training.contains(QStringLiteral("GI Ground instructor FI/FE Flight instructor/Examiner TRI/TRE Type Rating "
                                                 "Instructor/Examiner SFI/SFE Synthetic Flight Instructor/Examiner")));
    EXPECT_GT(PdfFixture::open(bytes).fonts.names.size(), 1u);
}

// A month without a paycheck and with a signature in an unsupported format still gives the three
// pages, with empty totals.
TEST(StatinoPdf, WithoutPaycheckOrUsableSignatureTheStatementStillPrints)
{
    StatinoTestMonth fx(0, 0, false);
    // Falls back to a bare GIF header when no GIF can be encoded here, as Qt itself ships no GIF
    // writer.
    const QByteArray gif = statinoTestImage("GIF").isEmpty() ? QByteArray("GIF89a....") : statinoTestImage("GIF");
    // Makes sure of the premise: if this image counted as supported, the image count below would
    // test something else.
    EXPECT_FALSE(isSupportedImage(gif));
    const QByteArray bytes = StatinoPdf::build(PdfFixture::resources(), fx.store, QStringLiteral("u-p"),
                                               QStringLiteral("2025-03"), fx.month, statinoTestBlob(gif));
    PdfFixture::checkReport(bytes, 3);
    const QStringList pages = PdfFixture::pageTexts(bytes, true);
    // The loop checks only lines that start with "TOT.", so it would pass on a page without any.
    // This flag proves that the row was there.
    bool totals = false;
    ASSERT_GT(pages.size(), 2);
    for (const QString& line : pages[1].split(QChar('\n'))) {
        if (line.trimmed().startsWith(QStringLiteral("TOT."))) {
            EXPECT_EQ(line.simplified(), QStringLiteral("TOT.")) << "no amounts in a month without costs";
            totals = true;
        }
    }
    EXPECT_TRUE(totals);
    EXPECT_TRUE(PdfFixture::flat(pages[2]).contains(QStringLiteral("TOTALE ORE MENSILI hh:mm 0:00 0:00 0:00")));
    // No image is drawn anywhere: the signature was not PNG or JPEG.
    EXPECT_EQ(PdfFixture::open(bytes).images, (std::vector<int>{1, 1, 1})) << "the logo only";
    // Combines an unknown person, a month that can't be parsed and a loader that throws. The build
    // must still return a document.
    const QByteArray failing = StatinoPdf::build(PdfFixture::resources(), fx.store, QStringLiteral("u-nobody"),
                                                 QStringLiteral("abc"), fx.month, [](const QString&) -> std::optional<QByteArray> {
                                                     // If the loader is called, its exception has to be
                                                     // handled inside build; one that escaped would end
                                                     // the test here.
                                                     throw std::runtime_error("offline");
                                                 });
    const PdfFixture::Opened opened = PdfFixture::open(failing);
    // The month text is printed as given. The space at the end is the separator before a year that
    // is empty.
    EXPECT_EQ(opened.title, "Statino piloti abc ");
    EXPECT_EQ(opened.author, "");
    // With no person found, the id stands where the name would be, so the sheet can still be
    // matched to someone.
    EXPECT_TRUE(PdfFixture::flat(PdfFixture::textLayer(failing)).contains(QStringLiteral("PILOTA u-nobody")));
}

TEST(StatinoPdf, FormatsAndMonthNames)
{
    EXPECT_EQ(Statino::monthName(QStringLiteral("2025-03")), QStringLiteral("MARZO"));
    EXPECT_EQ(Statino::monthName(QStringLiteral("2025-12")), QStringLiteral("DICEMBRE"));
    // Text without a valid month from 1 to 12 comes back unchanged, for a missing part as well as
    // for 13.
    EXPECT_EQ(Statino::monthName(QStringLiteral("2025")), QStringLiteral("2025"));
    EXPECT_EQ(Statino::monthName(QStringLiteral("2025-13")), QStringLiteral("2025-13"));
    EXPECT_EQ(statinoEuro(1234.5), QStringLiteral("1234,50"));
    EXPECT_EQ(statinoEuro(-3.2), QStringLiteral("-3,20"));
    // Zero and no value both print nothing in a table cell, whereas euroTot below writes € 0,00
    // for a total.
    EXPECT_EQ(statinoEuro(0.0), QString());
    EXPECT_EQ(statinoEuro(std::nullopt), QString());
    EXPECT_EQ(statinoNum0(120.0), QStringLiteral("120"));
    // The decimal separator is a point here, unlike the comma of statinoEuro, and whole numbers
    // lose their decimals.
    EXPECT_EQ(statinoNum0(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(hoursText(0), QStringLiteral("0:00"));
    // Minutes are padded to two digits but hours are not: 725 = 12 × 60 + 5 gives 12:05.
    EXPECT_EQ(hoursText(725), QStringLiteral("12:05"));
    EXPECT_EQ(statinoDate(QString()), QStringLiteral("Senza data"));
    EXPECT_EQ(StatinoModernPdf::euroTot(0), QStringLiteral("€ 0,00"));
    // Unknown stored text doesn't fail: a category is read as tri and a status as draft.
    EXPECT_EQ(parseTngCategory(QStringLiteral("xyz")), TngCategory::tri);
    EXPECT_EQ(parsePaycheckStatus(QStringLiteral("nope")), PaycheckStatus::draft);
}

// Checks first a full month that needs several sheets, then an empty one, where each section must
// say that it has nothing.
TEST(StatinoModernPdf, FlowsOverSheetsWithRunningHeaderAndSheetNumbers)
{
    StatinoTestMonth fx(20, 5);
    const QByteArray bytes = StatinoModernPdf::build(PdfFixture::resources(), fx.store, QStringLiteral("u-p"),
                                                     QStringLiteral("2025-03"), fx.month,
                                                     statinoTestBlob(statinoTestImage("JPEG")));
    PdfFixture::keep(QStringLiteral("statino-modern.pdf"), bytes);
    // The number of sheets is taken from the document and only has to be at least two, so small
    // layout changes don't break the test. The sheet numbers are then checked against it.
    const int pages = PdfFixture::open(bytes).pages;
    ASSERT_GE(pages, 2);
    PdfFixture::checkReport(bytes, pages);
    const QStringList sheets = PdfFixture::pageTexts(bytes, true);
    ASSERT_EQ(sheets.size(), pages);
    // The running header belongs to the following sheets only, as the loop below confirms for each
    // index above 0.
    EXPECT_FALSE(PdfFixture::flat(sheets[0]).contains(QStringLiteral("BIANCHI Marco · MARZO 2025")));
    for (int i = 0; i < pages; ++i) {
        EXPECT_TRUE(PdfFixture::squeezed(sheets[i]).endsWith(QStringLiteral("%1/%2").arg(i + 1).arg(pages))) << i;
        if (i > 0) {
            EXPECT_TRUE(PdfFixture::flat(sheets[i]).startsWith(QStringLiteral("STATINO PILOTI BIANCHI Marco · MARZO 2025"))) << i;
        }
    }
    // Joined into one text, because a section may fall on any sheet.
    const QString all = PdfFixture::flat(sheets.join(QChar(' ')));
    EXPECT_TRUE(all.contains(QStringLiteral("PILOTA MESE ANNO STATO BIANCHI Marco MARZO 2025 Accepted")));
    // 18 costs of 10,50 and 6,25 of kilometres.
    EXPECT_TRUE(all.contains(QStringLiteral("€ 195,25")));
    // There are 20 entries but only 18 amounts of 10,50: entry 1 has a zero amount and entry 2 is
    // kilometres only. So 18 × 10,50 = 189,00, and 6,25 more makes 195,25.
    EXPECT_TRUE(all.contains(QStringLiteral("Spese documentate 20 voci, € 195,25")));
    EXPECT_TRUE(all.contains(QStringLiteral("Firma del pilota Firmato")));
    EXPECT_TRUE(all.contains(QStringLiteral("Inviato 01/04/2025")));
    EXPECT_TRUE(all.contains(QStringLiteral("Autorizzazione al pagamento Elena Neri")));
    EXPECT_TRUE(all.contains(QStringLiteral("TOT. 20 voci 189,00 6,25 195,25")));
    EXPECT_TRUE(all.contains(QStringLiteral("TOTALE ORE MENSILI hh:mm 3:00 3:00 0:00")));
    EXPECT_TRUE(all.contains(QStringLiteral("Attività addestrativa (TNG) 5 voci, 6:00 ore")));
    // The space after the number keeps "Spesa 1 " from being satisfied by "Spesa 10".
    for (int d = 1; d <= 20; ++d)
        EXPECT_TRUE(all.contains(QStringLiteral("Spesa %1 ").arg(d))) << d;

    // No costs, no training, no paycheck, and an empty StatinoBlob further down, which must not be
    // called blindly: an empty std::function throws.
    StatinoTestMonth bare(0, 0, false);
    const QByteArray empty = StatinoModernPdf::build(PdfFixture::resources(), bare.store, QStringLiteral("u-p"),
                                                     QStringLiteral("2025-03"), bare.month, StatinoBlob());
    const QString text = PdfFixture::flat(PdfFixture::textLayer(empty, true));
    EXPECT_TRUE(text.contains(QStringLiteral("BIANCHI Marco MARZO 2025 Draft")));
    EXPECT_TRUE(text.contains(QStringLiteral("€ 0,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Spese documentate Nessuna spesa")));
    EXPECT_TRUE(text.contains(QStringLiteral("TOT. Nessuna spesa")));
    EXPECT_TRUE(text.contains(QStringLiteral("Firma del pilota Non firmato")));
    EXPECT_TRUE(text.contains(QStringLiteral("Inviato Non ancora inviato")));
    EXPECT_TRUE(text.contains(QStringLiteral("Autorizzazione al pagamento In attesa")));
    EXPECT_TRUE(text.contains(QStringLiteral("NOTE DIREZIONE -")));
}

TEST(StatinoPdf, APageThatRunsPastItsFootGoesOnOverAnotherSheet)
{
    // 45 costs do not fit one page; no row of a signed statement may be lost.
    StatinoTestMonth fx(45, 2);
    const QByteArray bytes = StatinoPdf::build(PdfFixture::resources(), fx.store, QStringLiteral("u-p"),
                                               QStringLiteral("2025-03"), fx.month, StatinoBlob());
    // One attendance page, two sheets of expenses and one of training.
    PdfFixture::checkReport(bytes, 4);
    const QStringList pages = PdfFixture::pageTexts(bytes, true);
    ASSERT_EQ(pages.size(), 4);
    QString expenses;
    // The extra sheet repeats the heading and company name, so each sheet can be recognised on its
    // own. The texts are joined because a cost may stand on either.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(PdfFixture::flat(pages[i]).contains(QStringLiteral("STATINO PILOTI MARZO 2025"))) << i;
        EXPECT_TRUE(PdfFixture::flat(pages[i]).contains(companyLegalName())) << i;
        expenses += pages[i];
    }
    // Exactly one match for each cost shows that no row is lost at the page break and none is
    // printed twice. The word boundary keeps "Spesa 4" from matching "Spesa 45".
    for (int d = 1; d <= 45; ++d)
        EXPECT_EQ(expenses.count(QRegularExpression(QStringLiteral("Spesa %1\\b").arg(d))), 1) << d;
    // The totals come after the last row, so they are on the second expenses sheet, and training
    // moves to the fourth page.
    EXPECT_TRUE(PdfFixture::flat(pages[2]).contains(QStringLiteral("TOT.")));
    EXPECT_TRUE(PdfFixture::flat(pages[3]).contains(QStringLiteral("RIEPILOGO ATTIVITA' ADDESTRATIVA")));
}

TEST(StatinoPdf, BlankRowsKeepTheHeightOfAWrittenRow)
{
    // The totals stand at the same height whether the body rows are written or left blank for the pen.
    auto totals = [](int costs, int training) {
        StatinoTestMonth fx(costs, training);
        const QByteArray bytes = StatinoPdf::build(PdfFixture::resources(), fx.store, QStringLiteral("u-p"),
                                                   QStringLiteral("2025-03"), fx.month, StatinoBlob());
        // -1 stands for a word that was not found, in either position.
        std::pair<double, double> y{-1, -1};
        for (const PdfFixture::PlacedWord& w : PdfFixture::placedWords(bytes)) {
            // Pages count from 0: 1 holds the expenses with "TOT.", 2 the training with "TOTALE".
            // If a word appeared more than once on its page, the last one read would be kept.
            if (w.page == 1 && w.text == QLatin1String("TOT.")) y.first = w.box.top();
            if (w.page == 2 && w.text == QLatin1String("TOTALE")) y.second = w.box.top();
        }
        return y;
    };
    // Twelve costs and eighteen training entries are the written case, one of each the mostly
    // blank one.
    const auto written = totals(12, 18);
    const auto blank = totals(1, 1);
    // Needed before comparing: two words not found would both be -1 and count as equally high.
    ASSERT_GT(written.first, 0);
    ASSERT_GT(written.second, 0);
    EXPECT_NEAR(blank.first, written.first, 1.5);
    EXPECT_NEAR(blank.second, written.second, 1.5);
}
