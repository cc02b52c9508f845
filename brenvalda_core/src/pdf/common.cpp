/*
 * Builds the shared blocks of the reports as elements: the text and box functions fill a
 * specification and hand it to the layout, which paints it later. Larger blocks are put together
 * from smaller ones, so a change in txt reaches the footer, the notes and both headers. The two
 * headers share one frame and logo cell, and their column widths must agree between the upper band
 * and the strip below it. paintCheckBox is the exception that draws straight onto a painter.
 */
#include "pdf/common.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

using namespace Pdf;

QString companyLegalName() { return QStringLiteral("Brenvalda S.r.l."); }
QString companyAocNumber() { return QStringLiteral("AOC I-217"); }

PageFormat reportPageFormat() { return PageFormat::a4Portrait(Insets{44.6, 28.9, 44.6, 36}); }

Document pdfDocument(const PdfResources& res, const QString& title, const QString& author)
{
    return Document(res.theme(), title, author);
}

El txt(const QString& value, const TxtOptions& o)
{
    TextStyle style{.size = o.size, .bold = o.bold, .italic = o.italic, .underline = o.underline,
                    .color = o.color, .family = o.family};
    return Pdf::text(TextSpec{.runs = {TextRun{value, style}}, .align = o.align, .maxLines = o.maxLines, .fitHeight = o.fitHeight});
}

El cellBox(El child, const CellOptions& o)
{
    // Left, right and bottom are fixed on and only the top can be left out: rows stacked without
    // their top lines show one 0.75 line between them, not two.
    return Pdf::box(BoxSpec{.child = std::move(child), .width = o.width, .height = o.height, .padding = o.padding,
                       .fill = o.fill, .border = o.border, .borderWidth = 0.75, .left = true, .top = o.top,
                       .right = true, .bottom = true, .alignment = o.alignment});
}

El lineField(const QString& value, double width, const LineFieldOptions& o)
{
    El content = o.child ? o.child : txt(value, {.align = HAlign::center, .bold = o.bold, .size = o.size});
    // Only the bottom side is drawn, as the line to write on; the content stands centred at the
    // bottom, and the 1.5 of padding keeps it off that line.
    return Pdf::box(BoxSpec{.child = std::move(content), .width = width, .padding = Insets{0, 0, 0, 1.5},
                       .border = Qt::black, .borderWidth = 0.75, .left = false, .top = false, .right = false,
                       .bottom = true, .alignment = {HAlign::center, VAlign::bottom}});
}

namespace {

// The white tick of a ticked box inside `r`, a square of `size`.
void commonCheckTick(QPainter& painter, const QRectF& r, double size)
{
    // All measures are fractions of the size, so the tick scales with the box: for size 9 the pen
    // is 1.26 wide and the tick starts 1.98 from the left and 4.68 above the bottom.
    QPen pen(PdfPalette::white, 0.14 * size);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Points measured from the bottom-left corner, y upwards.
    auto at = [&](double x, double y) { return QPointF(r.left() + x * size, r.bottom() - y * size); };
    QPainterPath path(at(0.22, 0.52));
    path.lineTo(at(0.42, 0.30));
    path.lineTo(at(0.80, 0.72));
    painter.drawPath(path);
}

} // namespace

El checkBox(std::optional<bool> ticked, double size)
{
    if (ticked != true) {
        return Pdf::box(BoxSpec{.width = size, .height = size, .fill = PdfPalette::white,
                           .border = PdfPalette::checkBorder, .borderWidth = 0.75, .radius = 1.6});
    }
    // The painting function runs after this call has returned, so it takes the size by value; a
    // reference would dangle.
    El tick = Pdf::canvas(size, size, [size](QPainter& painter, const QRectF& r) { commonCheckTick(painter, r, size); });
    return Pdf::box(BoxSpec{.child = tick, .width = size, .height = size, .fill = PdfPalette::checkFill, .radius = 1.6});
}

void paintCheckBox(QPainter& painter, const QPointF& topLeft, std::optional<bool> ticked, double size)
{
    const QRectF r(topLeft, QSizeF(size, size));
    // Saved here and restored at the end, so that the pen, brush and antialiasing set below don't
    // carry over into what the caller draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (ticked == true) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(PdfPalette::checkFill);
        painter.drawRoundedRect(r, 1.6, 1.6);
        commonCheckTick(painter, r, size);
    } else {
        // The border inside the square, as a box draws it.
        painter.setPen(QPen(PdfPalette::checkBorder, 0.75));
        painter.setBrush(PdfPalette::white);
        // Qt centres a stroke on the outline, so the outline moves in by half of the 0.75 pen: at
        // size 9 it is 8.25 wide and the stroke's outer edge comes to exactly 9, the size of a
        // ticked box.
        painter.drawRoundedRect(r.adjusted(0.375, 0.375, -0.375, -0.375), 1.6, 1.6);
    }
    painter.restore();
}

El signatureBox(const std::optional<QByteArray>& bytes, double height, double width, Alignment alignment)
{
    // Missing, empty or undecodable bytes all leave the picture null; the box is then empty but
    // keeps its width and height, so the layout around it doesn't shift.
    QImage picture;
    if (bytes && !bytes->isEmpty())
        picture = QImage::fromData(*bytes);
    El child = picture.isNull() ? El() : Pdf::image(ImageSpec{.image = picture, .alignment = alignment});
    return Pdf::box(BoxSpec{.child = child, .width = width, .height = height, .fillChild = true});
}

El generatedNote(const QString& value)
{
    return Pdf::column({Pdf::vgap(3), txt(value, {.color = PdfPalette::noteText, .size = 5.5})});
}

El companyFooter()
{
    const QString name = companyLegalName();
    return Pdf::column(
        {Pdf::rule({.thickness = 0.7, .color = PdfPalette::cellBorder}), Pdf::vgap(4),
         txt(QStringLiteral("This document is exclusive property of ") + name +
                 QStringLiteral(" and cannot be transferred, duplicated or shown to any third party without the "
                                "formal authorization of the legal representative of the company."),
             {.size = 6}),
         Pdf::vgap(2),
         txt(QStringLiteral("The present copy shall be promptly returned either on request of the owner or ceased use."),
             {.size = 6}),
         Pdf::vgap(2),
         Pdf::row({txt(QStringLiteral("Uncontrolled when printed/downloaded."), {.size = 6}), Pdf::spacer(),
              txt(name + QStringLiteral(" - ") + companyAocNumber(), {.size = 6})})},
        Cross::stretch);
}

namespace {

El commonLogoCell(const PdfResources& res)
{
    // Draws only its right line, since the frame and the strip's top line supply the other sides.
    // The strip's first cell has the same 126.5 width, so the vertical line runs on below.
    return Pdf::box(BoxSpec{.child = Pdf::image(ImageSpec{.image = res.logo}), .width = 126.5, .padding = Insets{2, 3, 2, 3},
                       .border = PdfPalette::headerLine, .borderWidth = 0.75, .left = false, .top = false,
                       .right = true, .bottom = false, .fillChild = true});
}

El commonFrame(El band, El strip)
{
    // The band is 38 high and the strip 13.5 in both headers. omHeader divides the same 38 into
    // its three lines, so both places must change together.
    return Pdf::box(BoxSpec{.child = Pdf::column({Pdf::box(BoxSpec{.child = std::move(band), .height = 38, .expand = true,
                                                    .fillChild = true}),
                                        Pdf::box(BoxSpec{.child = std::move(strip), .height = 13.5,
                                                    .fill = PdfPalette::headerStrip, .border = PdfPalette::headerLine,
                                                    .borderWidth = 0.75, .left = false, .top = true, .right = false,
                                                    .bottom = false, .expand = true, .fillChild = true})},
                                       Cross::stretch),
                       .border = PdfPalette::headerLine, .borderWidth = 0.75, .expand = true, .fillChild = true});
}

El commonHeaderText(const QString& value, double size, bool italic = false)
{
    return txt(value, {.align = HAlign::center, .bold = true, .color = PdfPalette::headerText, .italic = italic,
                       .size = size});
}

El commonSideCell(El child, double width, bool leftLine, bool rightLine)
{
    // The width counts even with a null child, which lets an empty cell hold a column open. With
    // neither side line the border width is 0.
    return Pdf::box(BoxSpec{.child = std::move(child), .width = width, .border = PdfPalette::headerLine,
                       .borderWidth = leftLine || rightLine ? 0.75 : 0, .left = leftLine, .top = false,
                       .right = rightLine, .bottom = false, .alignment = Alignment::center()});
}

} // namespace

El simpleHeader(const PdfResources& res, const QString& subtitle, const QString& title)
{
    El band = Pdf::row({commonLogoCell(res),
                   Pdf::flexible(Pdf::box(BoxSpec{.child = commonHeaderText(title, 12), .alignment = Alignment::center(),
                                        .expand = true})),
                   commonSideCell(commonHeaderText(subtitle, 12, true), 126, true, false)},
                  Cross::stretch);
    El strip = Pdf::row({commonSideCell(nullptr, 126.5, false, true)}, Cross::stretch);
    return commonFrame(std::move(band), std::move(strip));
}

El omHeader(const QString& section, int page, int pageCount, const QString& formReference, const PdfResources& res,
            const QString& revision, const QString& dateText, const QString& rightLabel)
{
    const double third = 38.0 / 3;
    // `under` is false for the last line, because the strip's top line already closes the band
    // there.
    auto line = [](El child, double height, bool under) {
        return Pdf::box(BoxSpec{.child = std::move(child), .height = height, .border = PdfPalette::headerLine,
                           .borderWidth = under ? 0.75 : 0, .left = false, .top = false, .right = false,
                           .bottom = under, .alignment = Alignment::center(), .expand = true});
    };
    El revisionRow = Pdf::row({Pdf::box(BoxSpec{.child = commonHeaderText(QStringLiteral("Revision: ") + revision, 7.5),
                                      .width = 62.7, .border = PdfPalette::headerLine, .borderWidth = 0.75,
                                      .left = false, .top = false, .right = true, .bottom = false,
                                      .alignment = Alignment::center()}),
                          Pdf::flexible(Pdf::box(BoxSpec{.child = commonHeaderText(dateText, 7.5), .alignment = Alignment::center(),
                                               .expand = true}))},
                         Cross::stretch);
    // The middle line is boxed by hand instead of through `line`, since its two cells have to fill
    // the box rather than sit centred in it.
    El right = Pdf::column({line(commonHeaderText(formReference, 8.3), third, true),
                       Pdf::box(BoxSpec{.child = revisionRow, .height = third, .border = PdfPalette::headerLine,
                                   .borderWidth = 0.75, .left = false, .top = false, .right = false, .bottom = true,
                                   .expand = true, .fillChild = true}),
                       line(commonHeaderText(QStringLiteral("Pag. %1 of %2").arg(page).arg(pageCount), 8.3), third,
                            false)},
                      Cross::stretch);
    El band = Pdf::row({commonLogoCell(res),
                   Pdf::flexible(Pdf::box(BoxSpec{.child = commonHeaderText(QStringLiteral("OPERATIONS MANUAL"), 12),
                                        .alignment = Alignment::center(), .expand = true})),
                   Pdf::box(BoxSpec{.child = right, .width = 126, .border = PdfPalette::headerLine, .borderWidth = 0.75,
                               .left = true, .top = false, .right = false, .bottom = false, .fillChild = true})},
                  Cross::stretch);
    // The empty 126 at the right mirrors the column above it, so that the right label is centred
    // under the manual's title and not across all the space left.
    El strip = Pdf::row({commonSideCell(commonHeaderText(section, 9), 126.5, false, true),
                    Pdf::flexible(Pdf::box(BoxSpec{.child = rightLabel.isEmpty() ? El() : commonHeaderText(rightLabel, 9),
                                         .alignment = Alignment::center(), .expand = true})),
                    Pdf::sized(126, 0)},
                   Cross::stretch);
    return commonFrame(std::move(band), std::move(strip));
}

QString fmtMass(double value) { return QString::number(value, 'f', 2); }

QString fmtFloor(double value) { return QString::number(qint64(std::floor(value))); }

QString fmtInt(double value) { return QString::number(qint64(std::round(value))); }

namespace PdfNames {

QString runsReplaced(const QString& text, QChar fill)
{
    QString out;
    out.reserve(text.size());
    // True while inside a run of replaced characters, so only the first of them writes the fill.
    // Accented letters are replaced too: "Città & Co" with "-" gives "Citt-Co".
    bool run = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (plain) {
            out.append(c);
            run = false;
        } else if (!run) {
            out.append(fill);
            run = true;
        }
    }
    return out.left(reportNamePartLimit);
}

QString runsReplacedTrimmed(const QString& text, QChar fill)
{
    // The cut to the limit has been made by now, so a fill left at the cut end goes as well. Runs
    // are already single, so one removal per end is enough; text with no plain character gives
    // "-", then an empty string.
    QString out = runsReplaced(text, fill);
    if (out.startsWith(fill))
        out.remove(0, 1);
    if (out.endsWith(fill))
        out.chop(1);
    return out;
}

QString monthPart(const QString& month)
{
    static const QRegularExpression key(QStringLiteral("^\\d{4}-\\d{2}$"));
    return key.match(month).hasMatch() ? month : runsReplaced(month, QChar('-'));
}

} // namespace PdfNames
