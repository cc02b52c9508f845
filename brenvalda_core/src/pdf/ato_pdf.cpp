/*
 * Lays out a training application as a single fixed form page. Small helpers build the cells,
 * label and value pairs, heading bars and signature lines, and page() fills them with the
 * request's values, looked up by id. The confirmation decides two things: whether the applicant's
 * signature is printed and whether a closing note names who confirmed and when. Its time is read
 * before any layout, so an unreadable one stops the page at the start.
 */
#include "pdf/ato_pdf.h"

#include "pdf/common.h"
#include "util/dates.h"

#include <stdexcept>

using namespace Pdf;

namespace {

const QColor atoTitle{11, 69, 132};
const QColor atoShade{241, 245, 249};
const QColor atoSmall{97, 97, 97};
// Full width of the bars and texts. The licence row reaches the same 506 with its own fixed
// widths, so change them together.
constexpr double atoWidth = 506;

// Options of one cell. The calls name the fields in designated initialisers, which must follow the
// order declared here, so moving a field breaks them.
struct AtoCell {
    Alignment align = Alignment::centerLeft();
    bool bold = false;
    double flex = 0;
    double h = 16;
    bool head = false;
    double size = 8.5;
    std::optional<double> width;
};

// A flex above 0 wins over a width: the cell then takes its share of the row and the width is
// dropped. With the default height of 16 the text gets 16 - 4 = 12, the 4 being the padding above
// and below it. A head cell is bold and shaded whatever the bold option says.
El atoCell(const QString& value, const AtoCell& o = {})
{
    // The cells do not grow: a text that needs more lines than the cell holds is set smaller.
    El cell = cellBox(txt(value, {.align = o.align.h, .bold = o.bold || o.head, .size = o.size, .fitHeight = o.h - 4}),
                      {.alignment = o.align,
                       .fill = o.head ? std::optional<QColor>(atoShade) : std::nullopt,
                       .height = o.h,
                       .padding = Insets{4, 2, 4, 2},
                       .width = o.flex > 0 ? std::nullopt : o.width});
    return o.flex > 0 ? Pdf::flexible(cell, o.flex) : cell;
}

// The label takes 2 of 7 shares and the value 5, so pairs set below each other line up. Both cells
// get the same height, which keeps the row even.
El atoPair(const QString& label, const QString& value, double h = 16)
{
    return Pdf::row({atoCell(label, {.flex = 2, .h = h, .head = true}), atoCell(value, {.flex = 5, .h = h})});
}

// The gap of 5 belongs to the bar, so callers need no space of their own before a heading.
El atoBar(const QString& label)
{
    return Pdf::column({Pdf::vgap(5), atoCell(label, {.h = 15, .head = true, .width = atoWidth})});
}

// Unlike atoCell(), the value is set at a fixed size with no height to fit, inside a box 64 high.
El atoBlock(const QString& label, const QString& value, double w)
{
    return Pdf::box(BoxSpec{.child = Pdf::column({txt(label, {.bold = true, .size = 7.5}), Pdf::vgap(2),
                                                  txt(value, {.size = 8.5})}),
                            .width = w, .height = 64, .padding = Insets::all(4), .alignment = Alignment::topLeft()});
}

// The shares add up to 3 + 1 + 2 + 2 + 2 = 10. The other rows of the experience table keep the
// same total so that their columns stay aligned.
El atoTwoYears(const QString& label, const QString& total, const QString& last)
{
    return Pdf::row({atoCell(label, {.flex = 3, .head = true}), atoCell(QStringLiteral("Tot"), {.flex = 1, .head = true}),
                     atoCell(total, {.flex = 2}), atoCell(QStringLiteral("Last 12 months"), {.flex = 2, .head = true}),
                     atoCell(last, {.flex = 2})});
}

// Without an image the rule and the label are still drawn, which leaves a line to sign on. The
// name is added below only when it is not empty.
El atoSignLine(const QString& label, const std::optional<QByteArray>& image, const QString& name = {})
{
    std::vector<El> parts{signatureBox(image, 28, 200, Alignment::centerLeft()), Pdf::rule({.thickness = 0.6, .width = 200}),
                          txt(label, {.size = 8})};
    if (!name.isEmpty())
        parts.push_back(txt(name, {.bold = true, .size = 8.5}));
    return Pdf::column(std::move(parts));
}

El atoText(const QString& value)
{
    return Pdf::box(BoxSpec{.child = txt(value, {.size = 8.5}), .width = atoWidth, .padding = Insets::all(4)});
}

} // namespace

namespace AtoPdf {

Section page(const AuthorityFill& fill, const QDateTime& buildTime, const std::optional<QByteArray>& signature)
{
    // Values are trimmed here, so a value of blanks counts as empty in the checks below.
    auto v = [&fill](const char* id) { return fill.value(QString::fromLatin1(id)).trimmed(); };
    // Upper case on both parts, so that "cpl" and "h" still match the row CPL (H).
    const QString kind = v("licenceKind").toUpper();
    const QString category = v("licenceCategory").toUpper();
    std::optional<QDateTime> confirmedAt;
    if (fill.confirmed) {
        const QDateTime at = QDateTime::fromString(fill.confirmed->at, Qt::ISODateWithMs);
        // A confirmed request whose time cannot be parsed throws instead of being printed without
        // its note.
        if (!at.isValid())
            throw std::invalid_argument("The confirmation time of the request cannot be read: " +
                                        fill.confirmed->at.toStdString());
        confirmedAt = toLocal(at);
    }
    // The four licence rows are always printed, and the number appears only in the one matching
    // both kind and category. With ATPL and A it stands in the third row, and with any other pair,
    // such as an empty kind, in none.
    auto licenceRow = [&](const QString& k, const QString& c) {
        return Pdf::row({atoCell(k + QStringLiteral(" (") + c + u')', {.head = true, .width = 70}),
                         atoCell(kind == k && category == c ? v("licenceNumber") : QString(), {.width = 130})});
    };
    // The elements run from top to bottom in this order. The licence row adds up to 70 + 130 + 110
    // + 98 + 98 = 506. The PIC row has no twelve-month figure, so a blank cell of 4 shares
    // replaces two of 2 and keeps the total at 10. The label of the types row is 32 high to match
    // the two rows of 16 beside it. The Head of Training's line gets no image, and the applicant's
    // gets one only after confirmation. The typed date wins over the build date.
    std::vector<El> body{
        Pdf::box(BoxSpec{.child = txt(QStringLiteral("APPLICANT'S PERSONAL DETAILS*"),
                                      {.align = HAlign::center, .bold = true, .color = atoTitle, .size = 13}),
                         .width = atoWidth, .alignment = Alignment::topCenter()}),
        Pdf::vgap(8),
        atoPair(QStringLiteral("COURSE TYPE:"), v("courseType")),
        atoPair(QStringLiteral("ATO COURSE CODE"), v("courseCode")),
        atoPair(QStringLiteral("DEPARTMENT / AOC REQUESTING TRAINING"), v("department")),
        Pdf::vgap(8),
        atoPair(QStringLiteral("Last name"), v("lastName")),
        atoPair(QStringLiteral("First name"), v("firstName")),
        atoPair(QStringLiteral("Place of birth"), v("birthPlace")),
        atoPair(QStringLiteral("Date of birth"), v("birthDate")),
        atoPair(QStringLiteral("Company"), v("company")),
        atoPair(QStringLiteral("Phone contact"), v("phone")),
        atoPair(QStringLiteral("Home address"), v("address"), 24),
        atoPair(QStringLiteral("E-mail"), v("email")),
        atoBar(QStringLiteral("LICENSES, RATINGS, and CERTIFICATES")),
        Pdf::row({Pdf::column({Pdf::row({atoCell(QString(), {.head = true, .width = 70}),
                                         atoCell(QStringLiteral("Licence held"), {.head = true, .width = 130})}),
                               licenceRow(QStringLiteral("ATPL"), QStringLiteral("H")),
                               licenceRow(QStringLiteral("CPL"), QStringLiteral("H")),
                               licenceRow(QStringLiteral("ATPL"), QStringLiteral("A")),
                               licenceRow(QStringLiteral("CPL"), QStringLiteral("A"))}),
                  atoBlock(QStringLiteral("Type ratings held"), v("typeRatings"), 110),
                  atoBlock(QStringLiteral("Additional ratings held"), v("additionalRatings"), 98),
                  atoBlock(QStringLiteral("Certificates"), v("certificates"), 98)}),
        atoBar(QStringLiteral("FLIGHT EXPERIENCE")),
        atoTwoYears(QStringLiteral("Flight time (hours)"), v("flightTotal"), v("flight12")),
        Pdf::row({atoCell(QStringLiteral("PIC (hours)"), {.flex = 3, .head = true}),
                  atoCell(QStringLiteral("Tot"), {.flex = 1, .head = true}), atoCell(v("flightPic"), {.flex = 2}),
                  atoCell(QString(), {.flex = 4})}),
        atoTwoYears(QStringLiteral("Multi engine (hours)"), v("multiTotal"), v("multi12")),
        atoTwoYears(QStringLiteral("IFR time (hours)"), v("ifrTotal"), v("ifr12")),
        atoTwoYears(QStringLiteral("Night-time (hours)"), v("nightTotal"), v("night12")),
        Pdf::vgap(4),
        Pdf::row({atoCell(QStringLiteral("Medical certificate"), {.flex = 3, .head = true}),
                  atoCell(QStringLiteral("Class"), {.flex = 1, .head = true}), atoCell(v("medicalClass"), {.flex = 2}),
                  atoCell(QStringLiteral("Valid until"), {.flex = 2, .head = true}),
                  atoCell(v("medicalUntil"), {.flex = 2})}),
        Pdf::vgap(4),
        Pdf::row({atoCell(QStringLiteral("Flight time on types held"), {.flex = 3, .h = 32, .head = true}),
                  Pdf::flexible(Pdf::column({Pdf::row({atoCell(QStringLiteral("Tot"), {.flex = 1, .head = true}),
                                                       atoCell(v("typesTotal"), {.flex = 5})}),
                                             Pdf::row({atoCell(QStringLiteral("Last 12 months"), {.flex = 1, .head = true}),
                                                       atoCell(v("types12"), {.flex = 5})})},
                                            Cross::stretch),
                                8)}),
        atoBar(QStringLiteral("Details of a person or an organisation and a phone number to contact in case of emergency")),
        atoCell(v("emergency"), {.h = 30, .width = atoWidth}),
        atoBar(QStringLiteral("Declaration to be signed by the Head of Training")),
        atoText(QStringLiteral("I have received information from the applicant regarding his/her experience, and found the "
                               "experience and prerequisites complying with the applicable requirements in the Regulation "
                               "EU No 1178/2011")),
        Pdf::row({atoSignLine(QStringLiteral("HEAD OF TRAINING: ") + v("headOfTraining") + QStringLiteral("  -  SIGNATURE"),
                              std::nullopt)},
                 Cross::end),
        Pdf::vgap(6),
        atoText(QStringLiteral("I consent the processing of my data by the ATO and the competent Agencies and Government "
                               "representatives in relation to the above information.")),
        Pdf::row({txt(QStringLiteral("DATE: ") +
                          (v("data").isEmpty() ? formDate(isoDate(toLocal(buildTime))) : v("data")),
                      {.bold = true, .size = 9}),
                  Pdf::spacer(),
                  atoSignLine(QStringLiteral("APPLICANT'S SIGNATURE"), fill.confirmed ? signature : std::nullopt)},
                 Cross::end),
        Pdf::vgap(4),
        txt(QStringLiteral("*Attach an ID copy"), {.italic = true, .size = 8}),
        Pdf::vgap(10),
        txt(QStringLiteral("ATO_TM_F1 Ed.7 Rev.1"), {.color = atoSmall, .size = 6.5}),
    };
    // Added after the list because it exists only for a confirmed request. The day shown is the
    // local one, which near midnight can differ from the day in the stored time.
    if (confirmedAt) {
        body.push_back(txt(QStringLiteral("Confirmed by ") + fill.confirmerName() + QStringLiteral(" on ") +
                               formDate(isoDate(*confirmedAt)) + QStringLiteral(" with Brenvalda Ops."),
                           {.color = atoSmall, .size = 6.5}));
    }
    // The whole form is one column in a section marked as a single page, so anything added to it
    // uses up room on the same sheet.
    return Section{.format = reportPageFormat(), .body = {Pdf::column(std::move(body), Cross::start)}, .singlePage = true};
}

} // namespace AtoPdf
