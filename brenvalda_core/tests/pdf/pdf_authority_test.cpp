/*
 * Builds PDF files from a filled request, reads them back and checks page counts, extracted text,
 * word positions and inked area; the last test checks file names alone. Each test takes a fresh
 * fill from AuthorityTestStore, changes the parts it is about and hands it to
 * AuthorityPackagePdf::build, or puts AtoPdf::page alone into a document. The build time is passed
 * in, so the printed dates do not depend on the clock. Text is compared as one flattened run, or
 * line by line where it matters that values stand in the same row.
 */
#include "pdf/ato_pdf.h"
#include "pdf/authority_package_pdf.h"
#include "pdf/common.h"
#include "pdf/paycheck_pdf.h"
#include "personnel/statino_pdf.h"

#include "model/lookups.h"
#include "support/pdf_fixture.h"
#include "support/authority_fixture.h"
#include "util/dates.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Gives the first line that holds the text, with runs of white space made single, or an empty
// string when there is none. An empty result also passes a check that something is not in the
// line, so such a check says little unless the row is known to be there.
QString authorityLineWith(const QString& page, const QString& text)
{
    for (const QString& line : page.split(QChar('\n')))
        if (line.contains(text))
            return line.simplified();
    return {};
}

} // namespace

TEST(AuthorityPackagePdf, HoldsFormListImagesReportAndLogbookPages)
{
    AuthorityTestStore fx;
    const AuthorityFill fill = fx.fill();
    AuthorityPackagePdf::AttachmentImages images;
    // The two pictures of a1 take one page each, pages[2] and pages[3], under the same heading.
    // The bytes of a2 cannot be decoded as a picture: they must add no page and must not make the
    // build fail.
    images[QStringLiteral("a1")] = {authorityTestPng(Qt::darkBlue), authorityTestPng(Qt::darkGreen)};
    images[QStringLiteral("a2")] = {QByteArray("%PDF-1.4 not decodable")};
    const QByteArray bytes = AuthorityPackagePdf::build(fill, images, PdfFixture::resources(),
                                                        authorityTestPng(Qt::black), authorityBuildTime);
    PdfFixture::keep(QStringLiteral("package.pdf"), bytes);
    // Form, list, two image pages, one report page, logbook cover and one table page.
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 7);
    EXPECT_EQ(opened.title, "Rinnovo abilitazione AW169 · Marco Bianchi");
    EXPECT_EQ(opened.author, "Marco Bianchi");

    const QStringList pages = PdfFixture::pageTexts(bytes, true);
    ASSERT_EQ(pages.size(), 7);
    // Flattening joins the lines of a page, so a text that wraps or spans several blocks can be
    // matched in one piece.
    const QString form = PdfFixture::flat(pages[0]);
    EXPECT_TRUE(form.contains(QStringLiteral("ENAC - Direzione Licenze Rinnovo abilitazione AW169")));
    EXPECT_TRUE(form.contains(QStringLiteral("Licenza: IT.FCL.1234 Note: -")));
    EXPECT_TRUE(form.contains(QStringLiteral("Data 05/03/2024")));
    EXPECT_TRUE(form.contains(QStringLiteral("Firma")));
    EXPECT_TRUE(form.contains(QStringLiteral("Confermato da Laura Verdi il 05/03/2024 con Brenvalda Ops.")));

    const QString list = PdfFixture::flat(pages[1]);
    // One string over the whole list fixes the numbering, the order and the state of all five
    // entries at once.
    EXPECT_TRUE(list.contains(QStringLiteral("Allegati 1. Licenza: allegato 2. Certificato medico (copia): non allegato "
                                             "3. Training report: allegato 4. Libretto: allegato 5. Skill test: non allegato")))
        << list.toStdString();
    EXPECT_TRUE(PdfFixture::flat(pages[2]).contains(QStringLiteral("Allegato 1: Licenza")));
    EXPECT_TRUE(PdfFixture::flat(pages[3]).contains(QStringLiteral("Allegato 1: Licenza")));
    // The heading checks would pass on a page without its picture, so the inked area shows that
    // the picture itself was drawn.
    EXPECT_GT(PdfFixture::render(bytes, 2).inked, 0.3) << "the image fills the page";

    const QString report = pages[4];
    EXPECT_TRUE(PdfFixture::flat(report).contains(QStringLiteral("Allegato 3: Training report")));
    EXPECT_TRUE(PdfFixture::flat(report).contains(QStringLiteral("04/03/2024 · OPC · I-BRNV AW169")));
    EXPECT_TRUE(PdfFixture::flat(report).contains(QStringLiteral("Examiner: Laura Verdi")));
    EXPECT_TRUE(PdfFixture::flat(report).contains(QStringLiteral("Trainee: Marco Bianchi")));
    EXPECT_TRUE(PdfFixture::flat(report).contains(QStringLiteral("Examiner checklist: Proficiency check")));
    // Checked as a line, because the result, the name and the time have to stand in the row of
    // their own item; a flattened page could not show that.
    EXPECT_EQ(authorityLineWith(report, QStringLiteral("Walk-around")),
              QStringLiteral("Pre-flight: Walk-around Satisfactory Laura Verdi 04/03/2024 10:15"));
    // An item without a result shows a bare dash, with neither name nor time.
    EXPECT_EQ(authorityLineWith(report, QStringLiteral("Briefing")), QStringLiteral("Pre-flight: Briefing -"));
    EXPECT_EQ(authorityLineWith(report, QStringLiteral("Autorotation")),
              QStringLiteral("Pre-flight: Autorotation Unsatisfactory Laura Verdi 04/03/2024 10:40"));
    EXPECT_TRUE(PdfFixture::flat(report).contains(QStringLiteral("From the Training mission in Brenvalda Ops, 05/03/2024 10:00.")));

    // Logbook pages of the AW169 only, without opening totals.
    EXPECT_TRUE(PdfFixture::flat(pages[5]).contains(QStringLiteral("Helicopter · AW169 · Part-FCL")));
    // An exact count, so that a lost row or a doubled one is noticed too.
    EXPECT_EQ(pages[6].count(QStringLiteral("AW169")), 3);
    EXPECT_FALSE(pages[6].contains(QStringLiteral("H145")));
}

TEST(AuthorityPackagePdf, UnconfirmedRequestAndEmptyTemplate)
{
    AuthorityTestStore fx;
    AuthorityFill fill = fx.fill();
    // Without a confirmation the form must still be built, only without the line that says who
    // confirmed it.
    fill.confirmed.reset();
    fill.attachments.clear();
    // The value is free text and must be printed as it stands, not parsed or replaced by the build
    // date.
    fill.fields = {{QStringLiteral("data"), QStringLiteral("Data"), QStringLiteral("1 aprile 2024")}};
    // These values are filled in by position, so a change in the order of the members of
    // EnacFormPrint or of its rows changes what they mean here.
    fill.enacForm = EnacFormPrint{QStringLiteral("LIC-11"), QStringLiteral("Ed. 2"),
                                  {{QStringLiteral("Il sottoscritto Marco Bianchi"), false, 0},
                                   {QStringLiteral("CHIEDE"), true, 6}}};
    const QByteArray bytes = AuthorityPackagePdf::build(fill, {}, PdfFixture::resources(), authorityTestPng(Qt::black),
                                                        authorityBuildTime);
    // The list page stays even with nothing to list, which makes two pages, the second holding its
    // heading alone.
    PdfFixture::checkReport(bytes, 2);
    const QStringList pages = PdfFixture::pageTexts(bytes);
    // Stops the test when the second page is missing, as both pages are read by index below.
    ASSERT_GT(pages.size(), 1);
    const QString form = PdfFixture::flat(pages[0]);
    EXPECT_TRUE(form.contains(QStringLiteral("Il sottoscritto Marco Bianchi CHIEDE")));
    EXPECT_TRUE(form.contains(QStringLiteral("Data 1 aprile 2024")));
    EXPECT_TRUE(form.contains(QStringLiteral("Il richiedente")));
    EXPECT_TRUE(form.contains(QStringLiteral("Modulo ENAC LIC-11 (Ed. 2)")));
    EXPECT_FALSE(form.contains(QStringLiteral("Confermato")));
    EXPECT_EQ(PdfFixture::flat(pages[1]), QStringLiteral("Allegati"));

    // A confirmation time that is no date must end the build with an exception instead of giving a
    // form with a wrong or empty date.
    fill.confirmed = AuthorityConfirmation{QStringLiteral("yesterday"), QStringLiteral("u-exam")};
    EXPECT_THROW(AuthorityPackagePdf::build(fill, {}, PdfFixture::resources(), std::nullopt, authorityBuildTime),
                 std::invalid_argument);
}

TEST(AtoPdf, ApplicantFormShowsTheLicenceInItsRowAndTheConfirmation)
{
    AuthorityTestStore fx;
    AuthorityFill fill = fx.fill();
    // Swaps the first page for the applicant form; the list page still follows, hence two pages.
    fill.atoForm = true;
    fill.attachments.clear();
    // Kind and category together choose the licence row. Blanks and letter case must not matter: "
    // cpl " and "h" lead to the row "CPL (H)".
    fill.fields = {{QStringLiteral("licenceKind"), QString(), QStringLiteral(" cpl ")},
                   {QStringLiteral("licenceCategory"), QString(), QStringLiteral("h")},
                   {QStringLiteral("licenceNumber"), QString(), QStringLiteral("IT.FCL.777")},
                   {QStringLiteral("lastName"), QString(), QStringLiteral("Bianchi")},
                   {QStringLiteral("flightTotal"), QString(), QStringLiteral("1234:30")},
                   {QStringLiteral("headOfTraining"), QString(), QStringLiteral("G. Neri")}};
    const QByteArray bytes = AuthorityPackagePdf::build(fill, {}, PdfFixture::resources(), authorityTestPng(Qt::black),
                                                        authorityBuildTime);
    PdfFixture::keep(QStringLiteral("ato.pdf"), bytes);
    PdfFixture::checkReport(bytes, 2);
    const QString page = PdfFixture::pageTexts(bytes, true).front();
    // "CPL (H)" is not part of "ATPL (H)", so the search cannot take the one row's label for the
    // other's.
    EXPECT_TRUE(authorityLineWith(page, QStringLiteral("CPL (H)")).contains(QStringLiteral("IT.FCL.777")));
    EXPECT_FALSE(authorityLineWith(page, QStringLiteral("ATPL (H)")).contains(QStringLiteral("IT.FCL.777")));
    // Counting over the whole page covers the licence rows that are not looked at one by one.
    EXPECT_EQ(page.count(QStringLiteral("IT.FCL.777")), 1);
    const QString flat = PdfFixture::flat(page);
    EXPECT_TRUE(flat.contains(QStringLiteral("APPLICANT'S PERSONAL DETAILS*")));
    EXPECT_TRUE(flat.contains(QStringLiteral("Last name Bianchi")));
    EXPECT_TRUE(flat.contains(QStringLiteral("1234:30")));
    EXPECT_TRUE(flat.contains(QStringLiteral("HEAD OF TRAINING: G. Neri - SIGNATURE")));
    EXPECT_TRUE(flat.contains(QStringLiteral("DATE: 05/03/2024")));
    EXPECT_TRUE(flat.contains(QStringLiteral("ATO_TM_F1 Ed.7 Rev.1")));
    EXPECT_TRUE(flat.contains(QStringLiteral("Confirmed by Laura Verdi on 05/03/2024 with Brenvalda Ops.")));

    // Without any field and unconfirmed: every label, bar and rule on one sheet, no line.
    AuthorityFill empty = fill;
    empty.fields.clear();
    empty.confirmed.reset();
    // The page goes into a document of its own here, so no attachment list follows and the file
    // has a single sheet.
    Pdf::Document doc = pdfDocument(PdfFixture::resources(), QString(), QString());
    doc.add(AtoPdf::page(empty, authorityBuildTime, authorityTestPng(Qt::black)));
    const QByteArray alone = doc.save();
    PdfFixture::checkReport(alone, 1);
    const QString bare = PdfFixture::flat(PdfFixture::textLayer(alone));
    EXPECT_TRUE(bare.contains(QStringLiteral("Declaration to be signed by the Head of Training")));
    EXPECT_TRUE(bare.contains(QStringLiteral("*Attach an ID copy")));
    EXPECT_FALSE(bare.contains(QStringLiteral("Confirmed by")));
    EXPECT_FALSE(bare.contains(QStringLiteral("IT.FCL")));
}

TEST(AtoPdf, LongLabelsFitTheirFixedCells)
{
    AuthorityTestStore fx;
    AuthorityFill fill = fx.fill();
    // With no values filled in, the words found on the page come from the form's own labels.
    fill.fields.clear();
    fill.confirmed.reset();
    Pdf::Document doc = pdfDocument(PdfFixture::resources(), QString(), QString());
    doc.add(AtoPdf::page(fill, authorityBuildTime, std::nullopt));
    const std::vector<PdfFixture::PlacedWord> words = PdfFixture::placedWords(doc.save());
    // From the first word of a label to its last, every line stays inside the cell's height
    // less its inner space, so no line is cut off by the cell under it.
    auto heights = [&](const QStringList& label) {
        QList<double> out;
        // Written as a sum because the sizes are compared as unsigned numbers: words.size() -
        // label.size() would wrap to a huge value on a page with fewer words than the label has.
        for (std::size_t i = 0; i + label.size() <= words.size(); ++i) {
            bool match = true;
            for (qsizetype k = 0; k < label.size() && match; ++k) match = words[i + std::size_t(k)].text == label[k];
            if (!match) continue;
            // Starts with the box of the first word and widens it over the others, so a label
            // wrapped onto several lines gives the height of all its lines together.
            double top = words[i].box.top(), bottom = words[i].box.bottom();
            for (qsizetype k = 1; k < label.size(); ++k) {
                top = std::min(top, words[i + std::size_t(k)].box.top());
                bottom = std::max(bottom, words[i + std::size_t(k)].box.bottom());
            }
            // Every place where the label stands is kept, as the same words may occur more than
            // once on the form.
            out << bottom - top;
        }
        return out;
    };
    const struct {
        QStringList label;
        // Height of the label's cell in points.
        double cell;
    } cases[] = {
        {{"DEPARTMENT", "/", "AOC", "REQUESTING", "TRAINING"}, 16},
        {{"Last", "12", "months"}, 16},
        {{"Flight", "time", "on", "types", "held"}, 32},
    };
    for (const auto& c : cases) {
        const QList<double> found = heights(c.label);
        // Without this an unmatched label would give an empty list, and the loop below would pass
        // without checking anything.
        ASSERT_FALSE(found.isEmpty()) << qPrintable(c.label.join(u' '));
        // The inner space takes 4 points and 0.5 is tolerance: a cell of 16 allows 12.5 and a cell
        // of 32 allows 28.5.
        for (double h : found) EXPECT_LE(h, c.cell - 4 + 0.5) << qPrintable(c.label.join(u' '));
    }
}

TEST(ReportFileNames, MadeFromContentAndSafeEverywhere)
{
    AuthorityTestStore fx;
    AuthorityFill fill = fx.fill();
    // At UTC+1 this is 00:30 on the next day, so the names below start with 2024-03-06: the date
    // in a name is the local one, not the UTC one.
    const QDateTime at(QDate(2024, 3, 5), QTime(23, 30), QTimeZone::utc()); // 6 March in Rome
    struct Case {
        QString name;
        QString subject;
        QString file;
    };
    // A run of characters outside the plain set becomes one hyphen, and hyphens at the ends are
    // dropped: "Zoë" ends as "Zo", and "../..//" leaves nothing. An empty name gets a fixed text
    // in its place, and a name of 300 characters is cut to 80.
    const Case cases[] = {
        {QStringLiteral("  Rinnovo d'abilitazione  "), QStringLiteral("Training 04/03/2024 · I-BRNV · Zoë"),
         QStringLiteral("2024-03-06_Rinnovo-d-abilitazione_Training-04-03-2024-I-BRNV-Zo.pdf")},
        {QString(), QStringLiteral("../..//"), QStringLiteral("2024-03-06_Untitled-request_.pdf")},
        {QStringLiteral("CON"), QStringLiteral("a:b\\c"), QStringLiteral("2024-03-06_CON_a-b-c.pdf")},
        {QString(300, QChar('x')), QStringLiteral("y"),
         QStringLiteral("2024-03-06_") + QString(80, QChar('x')) + QStringLiteral("_y.pdf")},
    };
    for (const Case& c : cases) {
        fill.name = c.name;
        fill.subjectLabel = c.subject;
        EXPECT_EQ(AuthorityPdf::fileName(fill, at), c.file) << c.name.toStdString();
    }

    // The reference is used again after further puts, so this relies on the store leaving its
    // records in place when others are added.
    const SyncRecord& paycheck = fx.put(QStringLiteral("paycheck"), QStringLiteral("paycheck:1"),
                                        {{"month", "2025-03"}, {"userId", "u-7"}});
    fx.put(QStringLiteral("user"), QStringLiteral("u-odd"), {{"firstName", "Jörg"}, {"lastName", "Müller."}});
    // Unlike the request names above, a hyphen at the end stays: the full stop after the last name
    // turns into the final "-".
    EXPECT_EQ(PaycheckPdf::fileName(paycheck, Lookups::person(fx.store, QStringLiteral("u-odd"))),
              QStringLiteral("2025-03_Paycheck_J-rg-M-ller-.pdf"));
    // With no person to name, the record's userId takes that place.
    EXPECT_EQ(PaycheckPdf::fileName(paycheck, std::nullopt), QStringLiteral("2025-03_Paycheck_u-7.pdf"));
    // A record without a month leaves the part before the first underscore empty; the name is
    // still built.
    const SyncRecord& bare = fx.put(QStringLiteral("paycheck"), QStringLiteral("paycheck:2"), {{"userId", "u 8"}});
    EXPECT_EQ(PaycheckPdf::fileName(bare, std::nullopt), QStringLiteral("_Paycheck_u-8.pdf"));
    // The dots and slashes in front shrink to one hyphen, so "../../etc" becomes "-etc" and no
    // path separator reaches the name.
    const SyncRecord& sneaky = fx.put(QStringLiteral("paycheck"), QStringLiteral("paycheck:3"),
                                      {{"month", "../../etc"}, {"userId", "NUL"}});
    EXPECT_EQ(PaycheckPdf::fileName(sneaky, std::nullopt), QStringLiteral("-etc_Paycheck_NUL.pdf"));

    // The id in the last argument is used only when there is no person, as in the next check. The
    // month goes through the same replacement, so "2025/03" becomes "2025-03".
    EXPECT_EQ(Statino::fileName(QStringLiteral("2025-03"), Lookups::person(fx.store, QStringLiteral("u-odd")), QStringLiteral("u")),
              QStringLiteral("2025-03_Statino_J-rg-M-ller-.pdf"));
    EXPECT_EQ(Statino::fileName(QStringLiteral("2025/03"), std::nullopt, QStringLiteral("u:1")),
              QStringLiteral("2025-03_Statino_u-1.pdf"));
}
