/*
 * Checks the round trip of form data through a PDF: a payload is attached to a document, saved,
 * and read back from the resulting bytes with PdfData::extract or PdfData::inspect. One helper
 * saves a real one-page PDF, while another puts hand-written JSON between the data markers, so
 * that malformed payloads can be built freely. Around these, the tests cover the attachment and
 * its PDF entries, the order of the JSON keys, the choice between two payloads, the answers for
 * bad input, and the effect of another writer compressing the file.
 */
#include "pdf/common.h"
#include "pdf/embed.h"

#include "support/entity_fixture.h"
#include "support/pdf_fixture.h"

#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

namespace {

// The three records mix a decimal number, non-ASCII text and a nested array, so a loss of type or
// encoding shows up when records are compared. The server stays unset here, and the round-trip
// test relies on that when it expects none back.
PdfPayload embedTestPayload()
{
    EntityFixture fx;
    PdfPayload payload;
    payload.formId = QStringLiteral("form:7");
    payload.formType = QStringLiteral("techLog");
    payload.generatedAt = QStringLiteral("2024-03-05T09:12:00.000Z");
    payload.records << fx.put(QStringLiteral("form"), QStringLiteral("form:7"),
                              {{"f.fuel", 420.5}, {"f.note", "Ölstand prüfen · ok"}})
                    << fx.put(QStringLiteral("leg"), QStringLiteral("leg:1"), {{"from", "LIMJ"}, {"to", "LIMC"}})
                    << fx.put(QStringLiteral("helicopter"), QStringLiteral("heli:9"),
                              {{"registration", "I-BRNV"}, {"seats", JsonArray{1, 2}}});
    return payload;
}

// The attachment has to be added before save(), since the returned bytes are the document as it
// stood at that moment.
QByteArray embedTestPdf(const PdfPayload& payload)
{
    Pdf::Document doc = pdfDocument(PdfFixture::resources(), QStringLiteral("Form"), QString());
    doc.addPage(reportPageFormat(), {txt(QStringLiteral("A form"))});
    PdfData::attach(doc, payload);
    return doc.save();
}

// There are no PDF objects around the markers, so a successful read proves that extraction
// searches the bytes and does not need a well-formed PDF. The JSON is encoded as given, which lets
// a test hide broken text behind valid base64.
QByteArray embedWrapped(const QByteArray& json)
{
    return "%PDF-1.4 junk\n" + PdfMarked::dataMarkers.start + json.toBase64() + PdfMarked::dataMarkers.end + "\n%%EOF";
}

} // namespace

TEST(PdfEmbed, PayloadWrittenIntoAPdfReadsBackFieldByField)
{
    const PdfPayload payload = embedTestPayload();
    const QByteArray bytes = embedTestPdf(payload);
    PdfFixture::keep(QStringLiteral("embed.pdf"), bytes);

    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 1);
    ASSERT_EQ(opened.attachments.count("brenvalda-data.txt"), 1u);
    const auto& [content, subtype] = opened.attachments.at("brenvalda-data.txt");
    EXPECT_EQ(subtype, "/text/plain");
    EXPECT_TRUE(QByteArray::fromStdString(content).startsWith("BRENVALDA-DATA-V1:"));
    EXPECT_TRUE(QByteArray::fromStdString(content).endsWith(":END-BRENVALDA-DATA"));
    // The writer puts everything on one line, although the reader also accepts line breaks inside
    // the base64.
    EXPECT_EQ(QByteArray::fromStdString(content).count('\n'), 0);
    // These searches run over the saved bytes, so they hold only while the dictionaries are
    // written outside compressed object streams.
    EXPECT_TRUE(bytes.contains("/AFRelationship /Data")) << "associated file of the document";
    EXPECT_TRUE(bytes.contains("/AF [")) << "listed in the catalogue";
    // A slash inside a PDF name is escaped as #2f; lowering the case first lets #2F match as well.
    EXPECT_TRUE(bytes.toLower().contains("/text#2fplain")) << "the MIME type as a PDF name";

    const std::optional<PdfPayload> back = PdfData::extract(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->formId, payload.formId);
    EXPECT_EQ(back->formType, payload.formType);
    EXPECT_EQ(back->generatedAt, payload.generatedAt);
    EXPECT_FALSE(back->server);
    // The size is asserted, not just expected, because the loop below indexes three records and
    // must not run on a shorter list.
    ASSERT_EQ(back->records.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back->records[i], payload.records[i]) << i;
    EXPECT_TRUE(PdfData::inspect(bytes).problem.isEmpty());

    // Attaching again replaces the set.
    Pdf::Document doc = pdfDocument(PdfFixture::resources(), QString(), QString());
    doc.addPage(reportPageFormat(), {txt(QStringLiteral("x"))});
    PdfData::attach(doc, payload);
    // The copy differs in form id and server, so the values read back tell which of the two
    // attachments survived.
    PdfPayload second = payload;
    second.formId = QStringLiteral("form:8");
    second.server = QStringLiteral("https://ops.example");
    PdfData::attach(doc, second);
    const QByteArray again = doc.save();
    EXPECT_EQ(PdfFixture::open(again).attachments.size(), 1u);
    EXPECT_EQ(PdfData::extract(again)->formId, QStringLiteral("form:8"));
    EXPECT_EQ(PdfData::extract(again)->server, QStringLiteral("https://ops.example"));
}

// The server is filled in because the shared payload lacks one, and its place between generatedAt
// and records is part of the expected order. The keys are collected by iterating, since lookups by
// name would pass in any order.
TEST(PdfEmbed, PayloadJsonKeepsItsKeyOrder)
{
    PdfPayload payload = embedTestPayload();
    payload.server = QStringLiteral("s");
    const JsonObject json = payload.toJson();
    QStringList keys;
    for (const auto& member : json)
        keys << toQString(std::string_view(member.key()));
    EXPECT_EQ(keys, (QStringList{"app", "v", "formId", "formType", "generatedAt", "server", "records"}));
    EXPECT_EQ(json.at("app"), "brenvalda");
    EXPECT_EQ(json.at("v"), 1);
}

TEST(PdfEmbed, TheLaterOfTwoPayloadsAndWhitespaceInsideAreRead)
{
    const QByteArray first = embedWrapped(R"({"formId":"a"})");
    // The null formType checks a second point: null is accepted for this field, whereas a number
    // there makes the payload damaged.
    const QByteArray second = embedWrapped(R"({"formId":"b","formType":null})");
    EXPECT_EQ(PdfData::extract(first + second)->formId, QStringLiteral("b"));

    QByteArray base64 = QByteArray(R"({"formId":"spaced","records":[]})").toBase64();
    // Five blank bytes go in after the fourth character, so offset 12 below falls after the
    // seventh original one. A lone 0xA0 is the Latin-1 no-break space and not valid UTF-8, so the
    // reader has to drop it as a byte before decoding.
    base64.insert(4, "\r\n  \t");
    base64.insert(12, "\xa0");
    base64.append("\n");
    const QByteArray spaced = "x" + PdfMarked::dataMarkers.start + base64 + PdfMarked::dataMarkers.end;
    const auto read = PdfData::extract(spaced);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->formId, QStringLiteral("spaced"));
    EXPECT_TRUE(read->records.isEmpty());
}

TEST(PdfEmbed, DamagedOrForeignDataGivesNoneWithAClearAnswer)
{
    // The two answers depend on the start marker: without one the file simply carries no data, and
    // with one any failure to read what follows counts as damage.
    const QString none = QStringLiteral("This PDF carries no Brenvalda Ops form data.");
    const QString damaged = QStringLiteral("The Brenvalda Ops form data in this PDF is damaged and cannot be read.");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString problem;
    };
    // This payload reads correctly alone. One case below appends a second start marker with no
    // end, and the result is damaged: the reader does not fall back to the earlier complete
    // payload.
    const QByteArray valid = embedWrapped(R"({"formId":"a"})");
    const Case cases[] = {
        {"no marker", QByteArray("%PDF-1.7 plain file"), none},
        {"empty file", QByteArray(), none},
        {"no end marker", "%PDF " + PdfMarked::dataMarkers.start + QByteArray("eyJ9"), damaged},
        {"end marker only before the last start", valid + PdfMarked::dataMarkers.start + "eyJ9", damaged},
        {"bad base64", "%PDF " + PdfMarked::dataMarkers.start + "@@@@" + PdfMarked::dataMarkers.end, damaged},
        {"invalid utf-8", embedWrapped("{\"formId\":\"\xff\xfe\"}"), damaged},
        {"not json", embedWrapped("{formId: a}"), damaged},
        {"not an object", embedWrapped(R"(["formId"])"), damaged},
        {"formId a number", embedWrapped(R"({"formId":7})"), damaged},
        {"formId missing", embedWrapped(R"({"formType":"x"})"), damaged},
        {"formType not text", embedWrapped(R"({"formId":"a","formType":3})"), damaged},
        {"server not text", embedWrapped(R"({"formId":"a","server":true})"), damaged},
        {"records not a list", embedWrapped(R"({"formId":"a","records":{}})"), damaged},
        {"record not an object", embedWrapped(R"({"formId":"a","records":[1]})"), damaged},
        {"record unreadable", embedWrapped(R"({"formId":"a","records":[{"id":5}]})"), damaged},
    };
    // Both entry points are checked on the same bytes, so inspect() cannot report a problem while
    // extract() still returns a payload.
    for (const Case& c : cases) {
        const PdfData::Inspection inspection = PdfData::inspect(c.bytes);
        EXPECT_FALSE(inspection.payload) << c.name;
        EXPECT_EQ(inspection.problem, c.problem) << c.name;
        EXPECT_FALSE(PdfData::extract(c.bytes)) << c.name;
    }

    // A payload without records or form type is still a payload; "app" and "v" are not read.
    const auto bare = PdfData::extract(embedWrapped(R"({"app":"other","v":9,"formId":"a"})"));
    // Only formId is required. The comparisons with QString() accept null and empty strings alike,
    // because Qt treats them as equal.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->formType, QString());
    EXPECT_EQ(bare->generatedAt, QString());
    EXPECT_TRUE(bare->records.isEmpty());
}

// Extraction depends on the markers being readable in the file's bytes. Once the attachment stream
// is compressed they no longer appear there, so nothing is found even though a PDF library can
// still open the attachment.
TEST(PdfEmbed, APdfSavedAgainWithCompressedAttachmentsCarriesNoData)
{
    const QByteArray bytes = embedTestPdf(embedTestPayload());
    QPDF pdf;
    // QPDF reads from this buffer without copying it, so bytes must stay alive until the writer
    // has finished.
    pdf.processMemoryFile("in.pdf", bytes.constData(), std::size_t(bytes.size()));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setCompressStreams(true);
    // Object streams also pack the dictionaries into compressed data, as many PDF tools do when
    // saving.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    // The constructor copies the buffer, so the result does not depend on the writer's memory.
    const QByteArray resaved(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    EXPECT_EQ(PdfFixture::open(resaved).attachments.size(), 1u) << "the file is still attached";
    EXPECT_FALSE(PdfData::extract(resaved));
}
