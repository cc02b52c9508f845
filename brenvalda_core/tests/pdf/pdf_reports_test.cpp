/*
 * Checks two document builders by reading their PDFs back: manual notes, which can be recovered
 * from the file they were printed to, and request forms, whose lines hold tokens to be filled in.
 * The usual path is to build the bytes, check page count and metadata through PdfFixture, then
 * search the text layer of the pages. The file names both builders propose are compared with
 * tables of awkward titles. reportsTestForm supplies the request form for both request tests, with
 * extra lines when a second page is wanted.
 */
#include "pdf/common.h"
#include "pdf/manual_doc.h"
#include "pdf/request_form_pdf.h"

#include "support/pdf_fixture.h"
#include "util/dates.h"
#include "support/png_fixture.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray reportsTestPng()
{
    return TestPng::filled(QSize(300, 200), QColor(20, 60, 140));
}

} // namespace

// Follows a note through the whole round trip: printed over two pages, carried as an attachment,
// and extracted again as an equal value.
TEST(ManualDoc, TextPdfCarriesItsNoteAndFlowsOverPages)
{
    // Greek and Cyrillic text and an empty line are in the body so that the fonts, the text layer
    // and the attachment all have to carry them.
    ManualNote note{.title = QStringLiteral("Briefing hoist"),
                    .body = QStringLiteral("Primo paragrafo.\n\nDopo una riga vuota · Ελληνικά · Кириллица"),
                    .author = QStringLiteral("Anna Rossi"),
                    .folderLabel = QStringLiteral("Procedure"),
                    .updatedAt = QStringLiteral("2024-03-05T08:30:00.000Z")};
    // Seventy more lines push the text past the first page; the checks below expect exactly two
    // pages, so this number depends on the page layout.
    for (int i = 0; i < 70; ++i)
        note.body += QStringLiteral("\nLine %1 of a long body that wraps and flows over sheets.").arg(i);
    const QByteArray bytes = ManualDoc::buildText(note, PdfFixture::resources());
    PdfFixture::keep(QStringLiteral("manual.pdf"), bytes);
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 2);
    EXPECT_EQ(opened.title, "Briefing hoist");
    EXPECT_EQ(opened.author, "Anna Rossi");
    ASSERT_EQ(opened.attachments.count("brenvalda-note.txt"), 1u);
    // The prefix marks the attachment as a note and carries a format version. Files already
    // written start with it, so a change here means they need to stay readable.
    EXPECT_TRUE(QByteArray::fromStdString(opened.attachments.at("brenvalda-note.txt").first).startsWith("BRENVALDA-NOTE-V1:"));

    const QStringList pages = PdfFixture::pageTexts(bytes);
    // ASSERT, because the loop below indexes both pages.
    ASSERT_EQ(pages.size(), 2);
    // Title, folder, author line and page number are expected on both pages, not just on the
    // first.
    for (int i = 0; i < 2; ++i) {
        const QString page = PdfFixture::flat(pages[i]);
        EXPECT_TRUE(page.contains(QStringLiteral("Briefing hoist"))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("Procedure"))) << i;
        // 08:30 UTC is 09:30 in Rome in March.
        EXPECT_TRUE(page.contains(QStringLiteral("Written by Anna Rossi · 05/03/2024 09:30"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of 2").arg(i + 1))) << i;
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Ελληνικά · Кириллица")));

    // Equality covers the whole note, so a field lost or altered on the way into the attachment or
    // out of it fails here. A PDF header without a note inside gives no value.
    const std::optional<ManualNote> back = ManualDoc::extract(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, note);
    EXPECT_FALSE(ManualDoc::extract(QByteArray("%PDF-1.4 nothing here")));
}

// An empty title stays empty in the metadata but prints as "Document". With no author and a time
// that can't be parsed, the whole "Written by" line is left out.
TEST(ManualDoc, EmptyTitleAuthorAndTimeStillMakeAPage)
{
    const ManualNote note{.body = QStringLiteral("a\n\nb"), .updatedAt = QStringLiteral("not a time")};
    const QByteArray bytes = ManualDoc::buildText(note, PdfFixture::resources());
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 1);
    EXPECT_EQ(opened.title, "");
    const QString page = PdfFixture::flat(PdfFixture::textLayer(bytes));
    EXPECT_TRUE(page.contains(QStringLiteral("Document")));
    EXPECT_TRUE(page.contains(QStringLiteral("Page 1 of 1")));
    EXPECT_FALSE(page.contains(QStringLiteral("Written by")));

    // The empty line between a and b keeps a line's height.
    const QString layout = PdfFixture::textLayer(bytes, true);
    const QStringList lines = layout.split(QChar('\n'));
    // -1 means not found. The text is read with its layout kept, so the line numbers reflect the
    // vertical distance on the page.
    qsizetype a = -1, b = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == u"a") a = i;
        if (lines[i].trimmed() == u"b") b = i;
    }
    ASSERT_GE(a, 0);
    EXPECT_GE(b - a, 2) << "a blank line between the paragraphs";
}

// Covers the note's JSON form and PDFs made from a photo, which hold no note to recover.
TEST(ManualDoc, NoteJsonAndPhotoPdf)
{
    // A null body reads as an empty string, and absent members are accepted. A member of the wrong
    // type, such as the number given for author below, refuses the whole note.
    const auto note = ManualNote::fromJson(JsonObject{{"title", "t"}, {"body", nullptr}});
    ASSERT_TRUE(note);
    EXPECT_EQ(note->title, QStringLiteral("t"));
    EXPECT_EQ(note->body, QString());
    EXPECT_FALSE(ManualNote::fromJson(JsonObject{{"author", 3}}));
    // Pins the names of the members and also their order, since the two lists are compared
    // position by position.
    QStringList keys;
    for (const auto& member : ManualNote{}.toJson())
        keys << toQString(std::string_view(member.key()));
    EXPECT_EQ(keys, (QStringList{"title", "body", "author", "folderLabel", "updatedAt"}));

    const QByteArray photo = ManualDoc::fromImage(reportsTestPng(), QStringLiteral("Hangar"));
    const PdfFixture::Opened opened = PdfFixture::open(photo);
    EXPECT_EQ(opened.pages, 1);
    EXPECT_EQ(opened.title, "Hangar");
    EXPECT_TRUE(opened.attachments.empty());
    // The photo PDF has no attachments, so extract has nothing to find and must say so with an
    // empty result.
    EXPECT_FALSE(ManualDoc::extract(photo));
    const PdfFixture::Rendered shown = PdfFixture::render(photo);
    EXPECT_EQ(shown.pages, 1);
    EXPECT_GT(shown.inked, 0.3) << "the photo fills the page width";
    // Bytes that can't be decoded as an image raise an exception; no empty or broken PDF is
    // returned.
    EXPECT_THROW(ManualDoc::fromImage(QByteArray("not an image"), QStringLiteral("x")), std::invalid_argument);
}

TEST(ManualDoc, FileNamesAreSafeOnEveryFileSystem)
{
    // The 900 milliseconds are dropped, not rounded up: the names show 093015. The last check of
    // this test crosses midnight, as 22:00 UTC on 1 July becomes 000000 on 2 July.
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 30, 15, 900), localZone());
    struct Case {
        QString title;
        QString name;
    };
    // Each forbidden character turns into its own underscore, so "C:\temp" gives "C__temp". A
    // typed .PDF ending is removed before .pdf is added, a blank title becomes "Document", and the
    // title part is cut at 80 characters. CON and lpt1.txt get a leading underscore, because
    // Windows reserves those device names even with an extension.
    const Case cases[] = {
        {QStringLiteral("  Flight report.PDF  "), QStringLiteral("2024-03-05_093015_Flight report.pdf")},
        {QStringLiteral("a/b"), QStringLiteral("2024-03-05_093015_a_b.pdf")},
        {QString(), QStringLiteral("2024-03-05_093015_Document.pdf")},
        {QStringLiteral("   "), QStringLiteral("2024-03-05_093015_Document.pdf")},
        {QStringLiteral("C:\\temp\\x: y"), QStringLiteral("2024-03-05_093015_C__temp_x_ y.pdf")},
        {QStringLiteral(".."), QStringLiteral("2024-03-05_093015__.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("2024-03-05_093015__.._etc_passwd.pdf")},
        {QStringLiteral("CON"), QStringLiteral("2024-03-05_093015__CON.pdf")},
        {QStringLiteral("lpt1.txt"), QStringLiteral("2024-03-05_093015__lpt1.txt.pdf")},
        {QString(100, QChar('x')), QStringLiteral("2024-03-05_093015_") + QString(80, QChar('x')) + QStringLiteral(".pdf")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ManualDoc::fileName(c.title, at), c.name) << c.title.toStdString();
    // The device's clock: a UTC moment prints in local time.
    EXPECT_EQ(ManualDoc::fileName(QStringLiteral("x"), QDateTime(QDate(2024, 7, 1), QTime(22, 0), QTimeZone::utc())),
              QStringLiteral("2024-07-02_000000_x.pdf"));
}

namespace {

// Builds a form that mixes the line styles with three sorts of braces: tokens naming a field, a
// token naming no field, and braces around plain words.
RequestForm reportsTestForm(int extraLines = 0)
{
    RequestForm form;
    form.id = QStringLiteral("badge");
    form.title = QStringLiteral("Tesserino aeroportuale (Bolzano)");
    form.reference = QStringLiteral("Allegato 3 - PRO-12");
    // The rank has no source, so only a typed value can fill it, while the name can come from
    // person.formalName. The blank widths 18 and 30 differ from the 12 used for unknown tokens,
    // which lets the test tell them apart.
    form.fields = {{.id = QStringLiteral("rank"), .label = QStringLiteral("Grado"), .blankWidth = 18},
                   {.id = QStringLiteral("name"), .label = QStringLiteral("Nome"),
                    .source = QStringLiteral("person.formalName"), .blankWidth = 30}};
    // The gap and rule lines carry text on purpose: it must not reach the page.
    form.lines = {{QStringLiteral("Al Comando Aeroporto"), RequestLineStyle::right},
                  {QStringLiteral("OGGETTO"), RequestLineStyle::title},
                  {QStringLiteral("Il sottoscritto {rank} {name}"), RequestLineStyle::body},
                  {QStringLiteral("ignored text"), RequestLineStyle::gap},
                  {QStringLiteral("chiede {unknown} e {not a token}"), RequestLineStyle::indent},
                  {QStringLiteral("ignored too"), RequestLineStyle::rule},
                  {QStringLiteral("Firma"), RequestLineStyle::signature},
                  {QStringLiteral("Ricevuta {name}"), RequestLineStyle::receipt}};
    // Numbered from 0, so 60 extra lines end with number 59, the one looked for on the last page.
    for (int i = 0; i < extraLines; ++i)
        form.lines << RequestLine{QStringLiteral("Riga di testo numero %1 del modulo.").arg(i), RequestLineStyle::body};
    return form;
}

} // namespace

TEST(RequestFormPdf, TokensPrintTypedOrSourceValuesElseBlanks)
{
    const RequestForm form = reportsTestForm();
    RequestFill fill;
    // The name comes from a source and the rank is typed, so the single line "Il sottoscritto"
    // exercises both ways of filling a token.
    fill.sources[QStringLiteral("person.formalName")] = QStringLiteral("Cap. Marco Bianchi");
    fill.values[QStringLiteral("rank")] = QStringLiteral("Comandante");
    const QByteArray bytes = RequestFormPdf::build(fill, form, PdfFixture::resources());
    PdfFixture::keep(QStringLiteral("request.pdf"), bytes);
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 1);
    EXPECT_EQ(opened.title, "Tesserino aeroportuale (Bolzano)");
    // The PDF's author is the person's name from the fill, not something set on the form.
    EXPECT_EQ(opened.author, "Cap. Marco Bianchi");
    const QString page = PdfFixture::flat(PdfFixture::textLayer(bytes));
    EXPECT_TRUE(page.contains(QStringLiteral("Il sottoscritto Comandante Cap. Marco Bianchi")));
    EXPECT_TRUE(page.contains(QStringLiteral("chiede ____________ e {not a token}"))) << "12 for an unknown field";
    EXPECT_TRUE(page.contains(QStringLiteral("Ricevuta Cap. Marco Bianchi")));
    EXPECT_FALSE(page.contains(QStringLiteral("ignored")));
    EXPECT_TRUE(page.contains(QStringLiteral("Allegato 3 - PRO-12")));
    EXPECT_TRUE(PdfFixture::squeezed(page).endsWith(QStringLiteral("1/1")));
    // The values are bold: Liberation Sans Bold is in the file.
    bool bold = false;
    // A search inside the name, not a comparison, because embedded fonts usually carry a prefix
    // and a style suffix around the family name.
    for (const std::string& font : opened.fonts.names)
        bold = bold || font.find("Bold") != std::string::npos;
    EXPECT_TRUE(bold);

    RequestFill empty;
    empty.values[QStringLiteral("rank")] = QString(); // typed empty: the blank, not the source
    const QString blank = PdfFixture::flat(PdfFixture::textLayer(RequestFormPdf::build(empty, form, PdfFixture::resources())));
    // Without values, each token prints as many underscores as its own blankWidth, here 18, a
    // space and 30.
    EXPECT_TRUE(blank.contains(QStringLiteral("Il sottoscritto ") + QString(18, QChar('_')) + u' ' + QString(30, QChar('_'))));
}

// The page number has to show the total on the first page too, so "1/2" can only be printed
// correctly once the length of the form is known.
TEST(RequestFormPdf, LongFormsNumberTheirPagesAndNamesAreSafe)
{
    const QByteArray bytes = RequestFormPdf::build(RequestFill{}, reportsTestForm(60), PdfFixture::resources());
    PdfFixture::checkReport(bytes, 2);
    const QStringList pages = PdfFixture::pageTexts(bytes);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(PdfFixture::squeezed(pages[0]).endsWith(QStringLiteral("1/2")));
    EXPECT_TRUE(PdfFixture::squeezed(pages[1]).endsWith(QStringLiteral("2/2")));
    EXPECT_TRUE(PdfFixture::flat(pages[1]).contains(QStringLiteral("Riga di testo numero 59 del modulo.")));

    RequestFill fill;
    fill.sources[QStringLiteral("person.formalName")] = QStringLiteral("Cap. Marco Bianchi");
    // Here the parentheses and the full stop vanish and spaces become single underscores. The name
    // of the person is taken from the fill's source.
    EXPECT_EQ(RequestFormPdf::fileName(reportsTestForm(), fill),
              QStringLiteral("Richiesta_Tesserino_aeroportuale_Bolzano_Cap_Marco_Bianchi.pdf"));
    RequestForm form = reportsTestForm();
    struct Case {
        QString title;
        QString who;
        QString name;
    };
    // Unlike the manual's names, a run of unusable characters gives one underscore: "CON: a"
    // becomes "CON_a". A person's name with nothing usable drops out together with its separator,
    // the title is cut at 80 characters, and a letter outside ASCII is left out, so "Zoë" ends as
    // "Zo".
    const Case cases[] = {
        {QStringLiteral("../CON: a/b"), QString(), QStringLiteral("Richiesta_CON_a_b.pdf")},
        {QStringLiteral("x"), QStringLiteral("...//"), QStringLiteral("Richiesta_x.pdf")},
        {QString(200, QChar('a')), QStringLiteral("Zoë"),
         QStringLiteral("Richiesta_") + QString(80, QChar('a')) + QStringLiteral("_Zo.pdf")},
    };
    for (const Case& c : cases) {
        // The same form is reused with another title in each round; the person is passed straight
        // to form.fileName, without a fill.
        form.title = c.title;
        EXPECT_EQ(form.fileName(c.who), c.name) << c.title.toStdString();
    }
}
