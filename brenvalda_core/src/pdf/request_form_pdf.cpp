/*
 * Prints a filled request form as a PDF letter. build takes the form's lines in order and
 * requestLine makes one layout element of each, chosen by the line's style. Styles that can hold
 * blanks go through requestRich, which puts the fill's value or a run of underscores in place of
 * each {id}. The right-aligned, title, subtitle and signature styles pass their text on
 * unreplaced, so a placeholder there would print with its braces.
 */
#include "pdf/request_form_pdf.h"

#include "pdf/common.h"

#include <QRegularExpression>

using namespace Pdf;

namespace {

const QColor requestGrey{97, 97, 97};

// Word characters as a regular expression has them: ASCII letters, digits, underscore.
const QRegularExpression& requestToken()
{
    // Group 1 is the id without its braces. Braces around nothing or around other characters, as
    // in "{a b}", do not match and print as they stand.
    static const QRegularExpression token(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    return token;
}

// Cuts the line into plain and filled runs, with `at` marking the end of the last placeholder. In
// "Io {name}, nato" the match covers 3 to 9, so the runs are "Io ", the value and ", nato".
El requestRich(const RequestForm& form, const RequestFill& fill, const QString& line, double size = 10.5)
{
    std::vector<TextRun> runs;
    const TextStyle plain{.size = size};
    qsizetype at = 0;
    auto matches = requestToken().globalMatch(line);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart() > at)
            runs.push_back({line.mid(at, match.capturedStart() - at), plain});
        const QString id = match.captured(1);
        // An id the form does not list is no error: field is null and an empty value prints 12
        // underscores.
        const RequestField* field = form.field(id);
        const QString value = fill.value(id);
        if (value.isEmpty())
            runs.push_back({QString(field ? field->blankWidth : 12, QChar('_')), {.size = size, .bold = true}});
        else
            runs.push_back({value, {.size = size, .bold = true, .underline = true}});
        at = match.capturedEnd();
    }
    if (at < line.size())
        runs.push_back({line.mid(at), plain});
    // Only an empty line comes here without runs; the empty run keeps the text element from being
    // made with none, and carries the size.
    if (runs.empty())
        runs.push_back({QString(), plain});
    return Pdf::text(TextSpec{.runs = std::move(runs), .lineSpacing = 2.5});
}

El requestLine(const RequestForm& form, const RequestFill& fill, const RequestLine& line)
{
    switch (line.style) {
    case RequestLineStyle::right: return txt(line.text, {.align = HAlign::right, .size = 10.5});
    case RequestLineStyle::rightBold: return txt(line.text, {.align = HAlign::right, .bold = true, .size = 11});
    case RequestLineStyle::title: return txt(line.text, {.align = HAlign::center, .bold = true, .size = 12});
    case RequestLineStyle::subtitle: return txt(line.text, {.align = HAlign::center, .bold = true, .size = 10.5});
    case RequestLineStyle::body: return requestRich(form, fill, line.text);
    case RequestLineStyle::indent:
        // The indent is padding of the box, so the wrapped lines of a long text are indented as
        // well as the first.
        return Pdf::box(BoxSpec{.child = requestRich(form, fill, line.text), .padding = Insets{18, 0, 0, 0}, .expand = true});
    case RequestLineStyle::small: return Pdf::column({requestRich(form, fill, line.text, 8), Pdf::vgap(2)}, Cross::stretch);
    case RequestLineStyle::gap: return Pdf::vgap(8);
    case RequestLineStyle::signature:
        // The 18 points above leave room to sign. Only the top border is on, which draws the
        // signing line over the caption, and the spacer pushes the 190 point box to the right;
        // stretch gives the row the full width it needs for that.
        return Pdf::column({Pdf::vgap(18),
                       Pdf::row({Pdf::spacer(), Pdf::box(BoxSpec{.child = txt(line.text, {.align = HAlign::center, .size = 9}),
                                                  .width = 190, .padding = Insets{0, 3, 0, 0}, .border = Qt::black,
                                                  .borderWidth = 0.75, .left = false, .top = true, .right = false,
                                                  .bottom = false, .alignment = Alignment::topCenter()})})},
                      Cross::stretch);
    case RequestLineStyle::rule:
        // Takes 44 points in all (14 + 16 + 14), with the dashed line centred in the middle 16.
        return Pdf::column({Pdf::vgap(14),
                       Pdf::box(BoxSpec{.child = Pdf::rule({.thickness = 0.75, .color = requestGrey, .dash = std::pair{3.0, 3.0}}),
                                   .height = 16, .alignment = Alignment::centerLeft(), .expand = true}),
                       Pdf::vgap(14)},
                      Cross::stretch);
    case RequestLineStyle::receipt: return requestRich(form, fill, line.text, 9);
    }
    // Reached only by a style without a case above; a gap of no height adds nothing to the page.
    return Pdf::vgap(0);
}

} // namespace

QString RequestForm::fileName(const QString& formalName) const
{
    // Without a name its underscore goes too, giving "Richiesta_Ferie.pdf" and not
    // "Richiesta_Ferie_.pdf".
    const QString name = PdfNames::runsReplacedTrimmed(formalName, QChar('_'));
    return QStringLiteral("Richiesta_") + PdfNames::runsReplacedTrimmed(title, QChar('_')) +
           (name.isEmpty() ? QString() : QStringLiteral("_") + name) + QStringLiteral(".pdf");
}

namespace RequestFormPdf {

QByteArray build(const RequestFill& fill, const PdfResources& res)
{
    const RequestForm& form = fill.form;
    Document doc = pdfDocument(res, form.title, fill.who());
    std::vector<El> body;
    for (const RequestLine& line : form.lines)
        body.push_back(requestLine(form, fill, line));
    // Copied so that the footer function owns its text.
    const QString reference = form.reference;
    doc.add(Section{.format = reportPageFormat(),
                    .body = std::move(body),
                    .footer = [reference](const PageInfo& page) {
                        return Pdf::row({txt(reference, {.color = requestGrey, .size = 7}), Pdf::spacer(),
                                    txt(QStringLiteral("%1 / %2").arg(page.number).arg(page.count),
                                        {.color = requestGrey, .size = 7})});
                    }});
    return doc.save();
}

QString fileName(const RequestFill& fill) { return fill.form.fileName(fill.who()); }

} // namespace RequestFormPdf
