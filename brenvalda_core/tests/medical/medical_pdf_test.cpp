/*
 * Builds medical sheet PDFs and reads them back through PdfFixture, as text for the wording and as
 * rendered pixels for the body marks. MedicalSheetPdf::build takes the sheet, the resources, an
 * optional signature image, an optional signer and the time of printing. The tests go through a
 * full signed sheet, sheets without a readable signing time, and sheets with and without marks.
 * File names are checked apart from the building.
 */
#include "medical/medical_pdf.h"
#include "model/lookups.h"
#include "pdf/common.h"
#include "support/entity_fixture.h"
#include "support/pdf_fixture.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QByteArray medicalPdfSignaturePng()
{
    QImage image(120, 40, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the white has to be filled in before the stroke
    // is drawn.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(5, 30, 115, 10);
    // The painter must let go of the image before the image is encoded.
    p.end();
    const QByteArray bytes = TestPng::encoded(image);
    return bytes;
}

} // namespace

TEST(MedicalSheetPdf, FileNames)
{
    EntityFixture f;
    struct Case {
        JsonObject fields;
        const char* name;
    };
    // An ISO date is kept, and slashes drop out, so 01/05/2024 becomes 01052024. A path such as
    // ../../etc leaves nothing of itself in the name and ends as "mission", like an empty date.
    // The last sheet has no patientNo and an id ending in 4, so its p1 is a default and not read
    // from the id.
    const Case cases[] = {
        {{{"data", "2024-05-01"}, {"patientNo", 2}}, "scheda-sanitaria_2024-05-01_p2.pdf"},
        {{{"data", "01/05/2024"}, {"patientNo", 2}}, "scheda-sanitaria_01052024_p2.pdf"},
        {{{"data", ""}, {"patientNo", 2}}, "scheda-sanitaria_mission_p2.pdf"},
        {{{"data", "../../etc"}}, "scheda-sanitaria_mission_p1.pdf"},
    };
    int n = 0;
    for (const Case& c : cases)
        EXPECT_EQ(MedicalSheetPdf::fileName(MedicalSheet(f.put("medicalSheet", "medical:m:" + QString::number(++n), c.fields))),
                  QString::fromLatin1(c.name));
}

TEST(MedicalSheetPdf, TheTextLayerReadsBackEverySectionAndTheSignature)
{
    EntityFixture f;
    const SyncRecord& signer = f.put("user", "u1", {{"firstName", "Giulia"}, {"lastName", "Bianchi"}});
    // Three values here have nothing proper to print: turno holds no listed choice, eta is empty,
    // and the second monitoring entry is bare text instead of an object. Labels must still appear
    // for the first two, and the build has to get past the third.
    const MedicalSheet sheet(f.put(
        "medicalSheet", "medical:chatMessage:m1:2",
        {{"patientNo", 2},          {"data", "2024-05-01"},     {"numProgr", "77"},      {"criticita", "red"},
         {"turno", "purple"},       {"peso", "82"},             {"eta", ""},             {"traspSangue", true},
         {"medico", "Dott. Verdi"}, {"gcsEyes", "4"},           {"gcsVerbal", "5"},      {"gcsMotor", "6"},
         {"rtsRate", "18"},         {"rtsSystolic", "110"},     {"p_o2", true},
         {"signedAt", "2024-05-01T07:05:00Z"},
         {"monitoring", JsonArray{JsonObject{{"t", "10:15"}, {"spo2", "97"}}, "junk"}},
         {"bodyMarks", JsonArray{JsonObject{{"v", "front"}, {"x", 0}, {"y", 0}}}}}));
    // The time is passed in, so the "Generato il" line can be compared word for word whenever the
    // test runs.
    const QDateTime now(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    const QByteArray bytes =
        MedicalSheetPdf::build(sheet, PdfFixture::resources(), medicalPdfSignaturePng(), Person(signer), now);
    PdfFixture::keep("medical_sheet.pdf", bytes);
    const PdfFixture::Opened opened = PdfFixture::open(bytes);
    EXPECT_EQ(opened.title, "Scheda sanitaria");
    EXPECT_EQ(opened.author, companyLegalName().toStdString());
    EXPECT_EQ(opened.subject, "COT 118 Elisoccorso");
    ASSERT_GE(opened.pages, 1);
    EXPECT_TRUE(opened.fonts.allEmbedded);
    const QStringList pages = PdfFixture::pageTexts(bytes);
    // Stops the test if the two page counts differ, because the page labels checked below are
    // built from this one.
    ASSERT_EQ(pages.size(), opened.pages);
    // Joining the pages lets a phrase be found whichever page it lands on.
    const QString text = PdfFixture::flat(pages.join(u' '));

    // The titles come from the table itself, so a section added there is expected in the PDF
    // without a change here.
    for (const MedSection& section : MedTable::sections())
        EXPECT_TRUE(text.contains(section.title.toUpper())) << section.title.toStdString();
    // GCS is 4 + 5 + 6 = 15. RTS adds 4 points each for rate 18, systolic 110 and GCS 15, which
    // makes 12. Times are held in UTC and printed two hours ahead on this date: 07:05 becomes
    // 09:05 and 08:00 becomes 10:00.
    for (const char* phrase : {"SCHEDA SANITARIA - ELISOCCORSO", "Paziente 2 · n. progr. 77 · 2024-05-01",
                               "Criticità dell'evento Rosso", "Peso 82 kg", "GCS totale: 15 RTS totale: 12",
                               "Fronte", "Retro", "Firma del medico",
                               "Giulia Bianchi", "Firmata elettronicamente il 01/05/2024 09:05",
                               "Generato il 01/05/2024 10:00 da Brenvalda Ops.",
                               "Dato sanitario riservato · medical:chatMessage:m1:2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(phrase))) << phrase;
    // Table rows read across only in the laid-out text; the row of junk is left out.
    const QString laidOut = PdfFixture::flat(PdfFixture::textLayer(bytes, true));
    // Empty cells leave no trace in the text, so 97 follows the time directly although it belongs
    // under SpO2. TERAPIA coming straight after it shows that the junk entry added no row.
    EXPECT_TRUE(laidOut.contains(QStringLiteral("MONITORAGGIO Orario PA FC FR SpO2 GCS RTS 10:15 97 TERAPIA")));
    // A choice outside its list and an empty number print nothing, not even the unit.
    EXPECT_TRUE(text.contains(QStringLiteral("Turno Intervento"))) << "the unknown shift value prints empty";
    EXPECT_TRUE(text.contains(QStringLiteral("Età Peso")));
    EXPECT_FALSE(text.contains(QStringLiteral("NON FIRMATA")));
    // Labels count from 1, so a document of two pages needs Pag.1/2 on the first and Pag.2/2 on
    // the second.
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(PdfFixture::squeezed(pages[i]).contains(QStringLiteral("Pag.%1/%2").arg(i + 1).arg(pages.size())));
    EXPECT_GE(opened.images.front(), 1) << "the logo, and the signature";
}

TEST(MedicalSheetPdf, UnsignedOrUnreadableSignatureTimePrintsNonFirmataAndADoctorWithoutSignerPrintsTheMedico)
{
    EntityFixture f;
    const QDateTime now(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    for (const char* signedAt : {"", "yesterday"}) {
        JsonObject fields{{"medico", "Dott. Verdi"}};
        // The first round leaves signedAt out of the sheet altogether and the second stores a word
        // that is no time. Both must print as unsigned.
        if (*signedAt) fields["signedAt"] = signedAt;
        const MedicalSheet sheet(f.put("medicalSheet", "medical:d1:1", fields));
        const QString text = PdfFixture::flat(PdfFixture::textLayer(
            MedicalSheetPdf::build(sheet, PdfFixture::resources(), std::nullopt, std::nullopt, now)));
        EXPECT_TRUE(text.contains(QStringLiteral("Firma del medico NON FIRMATA"))) << signedAt;
        // Scores that can't be worked out print as dashes, since 0 is a real RTS total.
        EXPECT_TRUE(text.contains(QStringLiteral("GCS totale: - RTS totale: -")));
    }
    // With neither a signer nor an image, a readable signedAt is enough to print as signed, and
    // the name falls back to the medico field.
    const MedicalSheet signedSheet(f.put("medicalSheet", "medical:d1:2", {{"medico", "Dott. Verdi"}, {"signedAt", "2024-05-01T07:05:00Z"}}));
    const QString text = PdfFixture::flat(PdfFixture::textLayer(
        MedicalSheetPdf::build(signedSheet, PdfFixture::resources(), std::nullopt, std::nullopt, now)));
    EXPECT_TRUE(text.contains(QStringLiteral("Firma del medico Dott. Verdi Firmata elettronicamente il 01/05/2024 09:05")));
}

TEST(MedicalSheetPdf, BodyMarksAreDrawnInRed)
{
    EntityFixture f;
    const auto redPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 110 && c.blue() < 110) ++n;
            }
        return n;
    };
    const QDateTime now(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    const MedicalSheet plain(f.put("medicalSheet", "medical:d1:1", {}));
    const MedicalSheet marked(f.put("medicalSheet", "medical:d1:2",
                                    {{"bodyMarks", JsonArray{JsonObject{{"v", "front"}, {"x", 0.5}, {"y", 0.3}},
                                                             JsonObject{{"v", "back"}, {"x", 0.5}, {"y", 0.7}}}}}));
    // Adds up the red of every page, so the count doesn't depend on where the body figures land.
    const auto redOf = [&](const MedicalSheet& sheet) {
        const QByteArray bytes = MedicalSheetPdf::build(sheet, PdfFixture::resources(), {}, {}, now);
        const int pages = PdfFixture::open(bytes).pages;
        int n = 0;
        for (int page = 0; page < pages; ++page) n += redPixels(PdfFixture::render(bytes, page).first);
        return n;
    };
    // Both print "NON FIRMATA" in red; the marks are two discs of 8 pt radius more.
    EXPECT_GT(redOf(marked) - redOf(plain), 2 * 150);
}
