#pragma once

// The common blocks every PDF layout of the program is built from: text, table cells, fill-in
// lines, check boxes, signature boxes, the generation note, the company footer, the two page
// headers, the number formatters and the standard report page. Each call returns a new
// element and keeps no state.
//
// How to build a report with them:
//     Pdf::Document doc = pdfDocument(res, title, author);
//     doc.add({.format = reportPageFormat(), .body = {...},
//              .header = [&](const Pdf::PageInfo& page) { return simpleHeader(res, sub, title); },
//              .footer = [](const Pdf::PageInfo&) { return companyFooter(); }});
//     QByteArray bytes = doc.save();
// Measures are PDF points; colours are RGB.

#include "pdf/document.h"
#include "pdf/layout.h"
#include "pdf/resources.h"

#include <QColor>
#include <QString>

#include <optional>

class QPainter;
class QPointF;

namespace PdfPalette {

inline QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
inline const QColor text{0, 0, 0};
inline const QColor cellBorder{107, 114, 128};
inline const QColor headerLine{75, 85, 99};
inline const QColor headerText{11, 69, 132};
inline const QColor headerStrip{226, 232, 240};
inline const QColor noteText{117, 117, 117};
inline const QColor checkBorder{118, 118, 118};
inline const QColor checkFill{0, 117, 255};
inline const QColor white{255, 255, 255};

} // namespace PdfPalette

// The company's legal name and air operator certificate number printed by the footer.
QString companyLegalName();
QString companyAocNumber();

// A4 portrait with the margins of every report.
Pdf::PageFormat reportPageFormat();

// A document in the resources' theme with its title and author.
Pdf::Document pdfDocument(const PdfResources& res, const QString& title, const QString& author);

struct TxtOptions {
    Pdf::HAlign align = Pdf::HAlign::left;
    bool bold = false;
    QColor color = PdfPalette::text;
    bool italic = false;
    int maxLines = 0; // 0: unlimited
    double size = 9;
    bool underline = false;
    QString family;   // empty: the theme's sans
    double fitHeight = 0; // the height the lines must fit in at a smaller size if need be; 0: any
};
Pdf::El txt(const QString& text, const TxtOptions& options = {});

struct CellOptions {
    Pdf::Alignment alignment = Pdf::Alignment::center();
    QColor border = PdfPalette::cellBorder;
    std::optional<QColor> fill;
    std::optional<double> height;
    Pdf::Insets padding{3, 2, 3, 2};
    // Whether the top side is drawn: a cell under another shares that cell's bottom line.
    bool top = true;
    std::optional<double> width;
};
Pdf::El cellBox(Pdf::El child, const CellOptions& options = {});

struct LineFieldOptions {
    bool bold = false;
    // When given, shown instead of the text (size and bold are then not used).
    Pdf::El child;
    double size = 9;
};
Pdf::El lineField(const QString& text, double width, const LineFieldOptions& options = {});

// Ticked only for true; none and false are unticked.
Pdf::El checkBox(std::optional<bool> ticked, double size = 9);
// The same check box painted by hand at `topLeft`, for pages drawn item by item.
void paintCheckBox(QPainter& painter, const QPointF& topLeft, std::optional<bool> ticked, double size = 9);

// A box exactly width by height; the image (when the bytes decode) fitted inside it.
Pdf::El signatureBox(const std::optional<QByteArray>& image, double height, double width,
                     Pdf::Alignment alignment = Pdf::Alignment::center());

Pdf::El generatedNote(const QString& text);
Pdf::El companyFooter();
Pdf::El simpleHeader(const PdfResources& res, const QString& subtitle, const QString& title);
Pdf::El omHeader(const QString& section, int page, int pageCount, const QString& formReference,
                 const PdfResources& res, const QString& revision, const QString& dateText,
                 const QString& rightLabel = {});

// Two decimals, a point, no grouping: 1234.50.
QString fmtMass(double value);
// The largest whole number not above the value.
QString fmtFloor(double value);
// The nearest whole number, halves away from zero.
QString fmtInt(double value);

// File names built from report content.
namespace PdfNames {

// Every run of characters other than A-Z, a-z and 0-9 becomes one `fill`; then the part is
// cut to `reportNamePartLimit` characters, so that a very long name still gives a file name
// every file system takes.
inline constexpr int reportNamePartLimit = 80;
QString runsReplaced(const QString& text, QChar fill);
// runsReplaced with one `fill` at the very start and one at the very end removed.
QString runsReplacedTrimmed(const QString& text, QChar fill);
// A month key (yyyy-mm) as it is; any other text with its runs replaced by "-", since the
// key comes from a shared record and must not bring a path into a file name.
QString monthPart(const QString& month);

} // namespace PdfNames
