/*
 * Builds the loadsheet's PDF from stored records and inspects the finished bytes: document
 * information, rendered pixels, text, word positions and the embedded records. Signature images
 * come through a blob function that maps ids to small coloured pictures, so a test can tell by the
 * bytes which picture was chosen. Inputs are stored first and the context is made afterwards,
 * since the PDF is built from that context. Page positions are in points from the top left and are
 * scaled to the size of the rendered image.
 */
#include "support/pdf_fixture.h"
#include "support/loadsheet_fixture.h"

#include "forms/form_print.h"
#include "pdf/embed.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QCoroTask>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The signature tests compare whole byte arrays, so the same colour has to give the same bytes on
// every call.
QByteArray pngOf(QColor colour)
{
    return TestPng::filled(QSize(40, 12), colour);
}

// Profile signatures and drawn ones; anything else is missing or not an image.
QCoro::Task<std::optional<QByteArray>> loadsheetBlobs(QString id)
{
    // The id is a by-value parameter, so the coroutine's frame holds its own copy and does not
    // depend on the caller's string.
    if (id == QLatin1String("profile-cap")) co_return pngOf(Qt::darkBlue);
    if (id == QLatin1String("drawn")) co_return pngOf(Qt::darkGreen);
    if (id == QLatin1String("gif")) co_return QByteArray("GIF89a..........");
    co_return std::nullopt;
}

// A loadsheet for the first leg with loads, baggage and the compiler's own signature. The front
// baggage is typed with a decimal comma and has to read as 12.5 later on.
struct LoadsheetPdfFixture : LoadsheetFixture {
    LoadsheetPdfFixture()
    {
        person("cap", "Anna", "Rossi", {{"signature", "profile-cap"}});
        put("form", sheetId(leg1),
            {{"formType", "loadsheet"},
             {"f.st.S1", JsonObject{{"kind", "role"}, {"role", "doctor"}}},
             {"f.st.M", JsonObject{{"kind", "pax"}, {"kg", 80}, {"name", "Patient Bianchi"}}},
             {"f.bagFront", "12,5"},
             {"f.lmcKg", 8}});
        sign(sheetId(leg1), "compiler_sig", "cap", "cap");
    }
    // Runs the coroutine to its end and returns the bytes. An exception thrown while building
    // reaches the caller, which the test without a definition relies on.
    QByteArray build(const FormContext& ctx)
    {
        return awaitTask(ctx.formType().buildPdf(ctx, PdfFixture::resources(), &loadsheetBlobs));
    }
};

// Reads one entry of the document information dictionary; an entry that is absent or not a string
// gives an empty string.
std::string loadsheetInfo(const QByteArray& bytes, const char* key)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // QPDF reads from this buffer in place, so it must stay alive until the last lookup is done.
    const std::string data(bytes.constData(), std::size_t(bytes.size()));
    pdf.processMemoryFile("t.pdf", data.data(), data.size());
    QPDFObjectHandle v = pdf.getTrailer().getKey("/Info").getKey(key);
    return v.isString() ? v.getUTF8Value() : std::string();
}

} // namespace

TEST(LoadsheetPdf, OpensRendersAndCarriesTheFormsRecords)
{
    LoadsheetPdfFixture f;
    const FormContext ctx = f.sheet(f.leg1);
    const QByteArray bytes = f.build(ctx);
    PdfFixture::keep("loadsheet.pdf", bytes);

    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 1);
    // The size of an A4 page in points.
    EXPECT_NEAR(opened.sizes[0].first, 595.28, 0.5);
    EXPECT_NEAR(opened.sizes[0].second, 841.89, 0.5);
    EXPECT_EQ(opened.title, "Loadsheet");
    EXPECT_EQ(opened.author, "Brenvalda S.r.l.");
    EXPECT_EQ(loadsheetInfo(bytes, "/Subject"), "Form OM-A 8.1.8 Ed. 2 Rev. 00");
    EXPECT_EQ(loadsheetInfo(bytes, "/Keywords"), "form:loadsheet:leg-1");

    // The page through Qt PDF into a PNG, read back: ink on it, in the form's place.
    const PdfFixture::Rendered shown = PdfFixture::render(bytes);
    // The inner block closes the buffer before the bytes are read back, so the pixel counts below
    // come from a complete PNG.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(shown.first.save(&buffer, "PNG"));
    }
    QImage page;
    ASSERT_TRUE(page.loadFromData(png, "PNG"));
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) ++inked;
    // More than one pixel in a hundred must be clearly darker than the paper, which a blank page
    // would not reach.
    EXPECT_GT(inked, page.width() * page.height() / 100);
    // The envelope outline of the chart box is drawn in its blue.
    int blue = 0;
    // The bounds are page points, scaled with integer arithmetic. On an image 1190 pixels wide, x
    // = 392 reads pixel 392 * 1190 / 595 = 784.
    for (int y = 164; y < 386; ++y)
        for (int x = 392; x < 572; ++x) {
            const QColor c = page.pixelColor(x * page.width() / 595, y * page.height() / 842);
            if (c.blue() > 180 && c.red() < 120) ++blue;
        }
    EXPECT_GT(blue, 50);

    // The payload reads back into the same records and so into the same form values.
    const auto payload = PdfData::extract(bytes);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->formId, "form:loadsheet:leg-1");
    EXPECT_EQ(payload->formType, "loadsheet");
    QStringList ids;
    for (const SyncRecord& r : payload->records) ids.append(r.id);
    // The order is part of the expectation: the form comes first, then the duty, the flight and
    // the leg it depends on.
    EXPECT_EQ(ids, (QStringList{"form:loadsheet:leg-1", "duty-1", "flight-1", "leg-1"}));
    for (const SyncRecord& r : payload->records) EXPECT_EQ(r, *f.store.get(r.id)) << r.id.toStdString();
    // The lookup holds nothing but the payload's records, so equal values below show that the
    // payload is enough to rebuild the form.
    MemoryLookup restored(payload->records);
    const auto back = formContext(restored, payload->formId, f.now);
    ASSERT_TRUE(back);
    for (const FieldDef& field : ctx.allFields())
        EXPECT_EQ(back->input(field.key), ctx.input(field.key)) << field.key.toStdString();
    EXPECT_EQ(back->number("bagFront"), 12.5);
    // The lid is not typed on this form but proposed from the leg, so it matches only if the leg's
    // record came along.
    EXPECT_EQ(back->value("lid"), ctx.value("lid"));
    EXPECT_TRUE(back->signature("compiler_sig"));
}

TEST(LoadsheetPdf, PrintsTheFiguresWarningsAndGenerationLine)
{
    LoadsheetPdfFixture f;
    // Over the hold limit and beyond the aft limit of the envelope.
    f.input(f.leg1, "bagRear", 400);
    const QByteArray bytes = f.build(f.sheet(f.leg1));
    const QString text = PdfFixture::flat(PdfFixture::textLayer(bytes));
    for (const char* phrase : {"BRENVALDA SRL", "LOADSHEET AW169 I-BRVA", "HEMS hoist", "Equipped Empty Weight", "3603.50",
                               "19571077", "Dry Operating Mass", "ATTENTION - LIMITS EXCEEDED", "Baggage 413 kg exceeds 250 kg",
                               "C.G. at take-off is outside the limits", "Takeoff", "20 min", "A.T.O.M.", "fwd.limit",
                               "Generated by Brenvalda Ops 05/03/2024 07:05 - Form OM-A 8.1.8 Ed. 2 Rev. 00", "Form OM-A 8.1.8 Ed. 2 Rev. 00 Apr 25",
                               "Note [1]:", "05/03/2024", "1201", "TN BZ", "Anna Rossi"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(phrase))) << phrase;
}

namespace {

// Pixels of the ticked check-box blue in the column of the floats and life-raft boxes.
int loadsheetTickedBlue(const QByteArray& bytes)
{
    // Counts pixels in a strip 14 points wide. The narrow range for green keeps other blues of the
    // page out of the count.
    const QImage page = PdfFixture::render(bytes).first;
    int blue = 0;
    for (int y = 200; y < 600; ++y)
        for (int x = 214; x < 228; ++x) {
            const QColor c = page.pixelColor(x * page.width() / 595, y * page.height() / 842);
            if (c.blue() > 220 && c.red() < 60 && c.green() > 90 && c.green() < 150) ++blue;
        }
    return blue;
}

} // namespace

TEST(LoadsheetPdf, FloatsAndLifeRaftsShowTheCommonCheckBoxes)
{
    LoadsheetPdfFixture f;
    // The zero shows that unticked boxes and the rest of the strip contain none of this blue, so
    // later counts come from the ticks.
    EXPECT_EQ(loadsheetTickedBlue(f.build(f.sheet(f.leg1))), 0);
    f.input(f.leg1, "floats", true);
    const int one = loadsheetTickedBlue(f.build(f.sheet(f.leg1)));
    EXPECT_GT(one, 20);
    f.input(f.leg1, "liferafts", true);
    const QByteArray both = f.build(f.sheet(f.leg1));
    PdfFixture::keep("loadsheet-ticked.pdf", both);
    // The floats stay ticked, so the second box has to add more than 20 pixels to the first count.
    EXPECT_GT(loadsheetTickedBlue(both), one + 20);
}

TEST(LoadsheetPdf, BlocksUnderTheCabinMoveDownByARowPitchAndTheRightColumnStays)
{
    // The tops of the words that stand for each block: y of the sample's four rows, and with a fifth.
    auto tops = [](LoadsheetPdfFixture& f) {
        f.input(f.leg1, "bagRear", 400); // a warning box
        // A word may be printed in several places. The first one listed is kept, by the same rule
        // for both documents, so that like is compared with like.
        QHash<QString, double> at;
        for (const PdfFixture::PlacedWord& w : PdfFixture::placedWords(f.build(f.sheet(f.leg1))))
            if (!at.contains(w.text)) at.insert(w.text, w.box.top());
        return at;
    };
    LoadsheetPdfFixture four;
    const auto a = tops(four);
    LoadsheetPdfFixture five;
    MbDefinition def = sampleMbDefinition();
    // Both documents get the same baggage, so this extra row is what accounts for the 32 points of
    // movement.
    def.rows.append(MbRow{.label = QStringLiteral("row 4"), .arm = 6100, .stations = {MbStation{.id = QStringLiteral("S6"), .label = QStringLiteral("S6")}}});
    five.put("helicopter", "heli", {{"mb", def.toJson()}});
    const auto b = tops(five);
    // Baggage table at 374, totals at 438, fuel-burn table at 489.7, warnings at 564.7; text a little lower.
    const struct {
        // Holds the word to look for, its expected top with four rows, and how far the fifth row
        // pushes it down; 0 stands for the right column.
        const char* word;
        double y;
        double shift;
    } cases[] = {{"Baggage/s", 375, 32}, {"A.U.M.", 438.8, 32}, {"TOM", 501.8, 32}, {"ATTENTION", 569.7, 32},
                 {"A.T.O.M.", 438.7, 0}, {"Range", 423, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(a.contains(c.word) && b.contains(c.word)) << c.word;
        // The place may be off by 3 points because text sits a little below its block's top. The
        // movement has no such slack and is held to half a point.
        EXPECT_NEAR(a.value(c.word), c.y, 3) << c.word;
        EXPECT_NEAR(b.value(c.word) - a.value(c.word), c.shift, 0.5) << c.word;
    }
}

TEST(LoadsheetPdf, NoDefinitionNoPdf)
{
    LoadsheetPdfFixture f;
    // With both fields empty no definition can be read, and building throws instead of returning
    // an empty document.
    f.put("helicopter", "heli", {{"mb", nullptr}, {"configuration", nullptr}});
    const FormContext ctx = f.sheet(f.leg1);
    EXPECT_THROW(f.build(ctx), std::runtime_error);
}

TEST(FormPrintSignatureImage, OwnSignaturesPrintTheProfileImageButOnBehalfOnlyWhatWasDrawn)
{
    LoadsheetPdfFixture f;
    // Makes a new context for each question, so a signature written just before is seen.
    auto image = [&](const QString& key) {
        const FormContext ctx = f.sheet(f.leg1);
        return awaitTask(signatureImage(ctx, &loadsheetBlobs, key));
    };
    EXPECT_EQ(image("compiler_sig"), pngOf(Qt::darkBlue));
    const QString sheet = LoadsheetFixture::sheetId(f.leg1);
    // The commander's mark was made by someone else on his behalf and has no drawing. His profile
    // picture exists but is not used for it.
    f.sign(sheet, "pic_sig", "tcm", "cap", "tcm");
    EXPECT_FALSE(image("pic_sig"));
    f.putAs("tcm", "form", sheet,
            {{"sig.pic_sig", JsonObject{{"userId", "cap"}, {"onBehalfBy", "tcm"}, {"at", "2024-03-05T06:03:00.000Z"}, {"blob", "drawn"}}}});
    EXPECT_EQ(image("pic_sig"), pngOf(Qt::darkGreen));
    // This blob is found but is no readable picture. The result is then empty; it does not fall
    // back to the signer's profile picture.
    f.putAs("cap", "form", sheet, {{"sig.pic_sig", JsonObject{{"userId", "cap"}, {"blob", "gif"}}}});
    EXPECT_FALSE(image("pic_sig"));
    // A mark in the signer's name written by someone else prints nothing.
    f.putAs("tcm", "form", sheet, {{"sig.compiler_sig", JsonObject{{"userId", "cap"}}}});
    EXPECT_FALSE(image("compiler_sig"));
}
