/*
 * Turns a note into a PDF and back again, and wraps a photo into a one-page PDF. buildText lays
 * the body out line by line as a flowing section and attaches the note's JSON, wrapped in markers,
 * to the same PDF. extract looks for that marked object and hands it to fromJson, so a note is
 * read back from the attachment and not from the printed text. toJson and fromJson both walk one
 * table of keys and one of members, which must stay in step.
 */
#include "pdf/manual_doc.h"

#include "pdf/common.h"
#include "pdf/embed.h"
#include "util/dates.h"
#include "util/names.h"

#include <stdexcept>

using namespace Pdf;

namespace {

// Key i belongs to member i of manualMember, and the loops in toJson and fromJson run over exactly
// these five. Notes already attached to PDFs use these keys: after a rename the old key is ignored
// and the member reads back empty.
const char* const manualKeys[] = {"title", "body", "author", "folderLabel", "updatedAt"};

// i must be 0 to 4; it is not checked.
QString* manualMember(ManualNote& note, int i)
{
    QString* members[] = {&note.title, &note.body, &note.author, &note.folderLabel, &note.updatedAt};
    return members[i];
}

El manualFooter(const ManualNote& note, const std::optional<QDateTime>& updated, const PageInfo& page)
{
    // Only the parts that exist are joined, so a note without an author or a time shows no stray
    // separator.
    QStringList parts;
    if (!note.author.isEmpty())
        parts << QStringLiteral("Written by ") + note.author;
    if (updated)
        parts << updated->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return Pdf::column({companyFooter(),
                   Pdf::row({txt(parts.join(QStringLiteral(" · ")), {.size = 6}), Pdf::spacer(),
                        txt(QStringLiteral("Page %1 of %2").arg(page.number).arg(page.count), {.size = 6})})},
                  Cross::stretch);
}

} // namespace

JsonObject ManualNote::toJson() const
{
    JsonObject json;
    // manualMember needs a note it may change, so this const method works on a copy.
    ManualNote copy = *this;
    for (int i = 0; i < 5; ++i)
        json[manualKeys[i]] = ::toJson(*manualMember(copy, i));
    return json;
}

std::optional<ManualNote> ManualNote::fromJson(const JsonObject& json)
{
    ManualNote note;
    for (int i = 0; i < 5; ++i) {
        const auto* value = json.if_contains(manualKeys[i]);
        if (!value || value->is_null())
            continue;
        if (!value->is_string())
            return std::nullopt;
        *manualMember(note, i) = toQString(value->get_string());
    }
    return note;
}

namespace ManualDoc {

QByteArray buildText(const ManualNote& note, const PdfResources& res)
{
    Document doc = pdfDocument(res, note.title, note.author);
    std::optional<QDateTime> updated;
    // A time that does not parse only drops out of the footer; the attached note keeps the text as
    // it was.
    const QDateTime parsed = QDateTime::fromString(note.updatedAt, Qt::ISODateWithMs);
    if (parsed.isValid())
        updated = toLocal(parsed);
    std::vector<El> body;
    // The split keeps empty parts, so even an empty body gives the section one line.
    for (const QString& line : note.body.split(QChar('\n'))) {
        // An empty line is a blank, so that it keeps the height of a line.
        body.push_back(Pdf::text(TextSpec{.runs = {TextRun{line.isEmpty() ? QStringLiteral(" ") : line, {.size = 10.5}}},
                                     .lineSpacing = 2}));
        body.push_back(Pdf::vgap(3));
    }
    const QString title = note.title.isEmpty() ? QStringLiteral("Document") : note.title;
    // res is captured by reference, which holds because doc does not outlive this call; the other
    // captures are copies.
    doc.add(Section{.format = reportPageFormat(),
                    .body = std::move(body),
                    .header = [&res, title, folder = note.folderLabel](const PageInfo&) {
                        return Pdf::column({simpleHeader(res, folder, title), Pdf::vgap(10)}, Cross::stretch);
                    },
                    .footer = [note, updated](const PageInfo& page) { return manualFooter(note, updated, page); }});
    doc.setAttachments({Attachment{.name = noteFileName,
                                   .data = PdfMarked::wrap(PdfMarked::noteMarkers, note.toJson())}});
    return doc.save();
}

QByteArray fromImage(const QByteArray& bytes, const QString& title)
{
    const QImage photo = QImage::fromData(bytes);
    if (photo.isNull())
        throw std::invalid_argument("The photo cannot be read as an image.");
    Document doc(Theme{}, title);
    // flex makes the photo fit the height of the page. Sized by width alone, a photo of 1000 x
    // 2000 pixels would be 1110 points high at 555 wide, more than the 842 of an A4 sheet.
    doc.addPage(PageFormat::a4Portrait(Insets::all(20)), {Pdf::image(ImageSpec{.image = photo, .flex = 1})});
    return doc.save();
}

std::optional<ManualNote> extract(const QByteArray& pdf)
{
    const PdfMarked::Read read = PdfMarked::find(pdf, PdfMarked::noteMarkers);
    if (read.found != PdfMarked::Found::object)
        return std::nullopt;
    return ManualNote::fromJson(read.object);
}

QString fileName(const QString& title, const QDateTime& moment)
{
    const QDateTime local = toLocal(moment);
    QString name = title.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Document");
    name = safeName(name);
    // The cut can fall just after a space, hence the second trim.
    if (name.size() > 80)
        name = name.left(80).trimmed();
    // Keeps the extension from doubling: a name "Report.PDF" ends up as "Report.pdf".
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name.chop(4);
    return local.toString(QStringLiteral("yyyy-MM-dd_HHmmss_")) + name + QStringLiteral(".pdf");
}

} // namespace ManualDoc
