/*
 * Turns one pilot's month into a three-section PDF and holds the date, hour and amount formats
 * used in it. StatinoFacts::of first gathers the names, signature, sending time and review note.
 * StatinoPdf::document then builds one body of elements per section from those facts and the
 * statement, and build saves the result to bytes. Tables are made of StCell values that statinoRow
 * pairs with StCol widths and statinoCellEl draws as bordered boxes. statinoSection wraps each
 * body with the same header and footer, so the sections differ in body alone.
 */
#include "personnel/statino_pdf.h"

#include "model/lookups.h"
#include "pdf/common.h"
#include "util/dates.h"

#include <cmath>

using namespace Pdf;



namespace Statino {

// Reads the number after the first dash: "2024-03" gives 3 and so MARZO. A key without a dash
// counts as month 0, and "2024-13" or "2024-03-05" fails the range or the number test, so these
// come back as they were given.
QString monthName(const QString& monthKey)
{
    static const char* const names[] = {"GENNAIO", "FEBBRAIO", "MARZO",  "APRILE",   "MAGGIO",   "GIUGNO",
                                        "LUGLIO",  "AGOSTO",   "SETTEMBRE", "OTTOBRE", "NOVEMBRE", "DICEMBRE"};
    const qsizetype dash = monthKey.indexOf(u'-');
    bool ok = false;
    const int month = dash < 0 ? 0 : monthKey.mid(dash + 1).toInt(&ok);
    return ok && month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : monthKey;
}

QString fileName(const QString& monthKey, const std::optional<Person>& person, const QString& userId)
{
    return PdfNames::monthPart(monthKey) + QStringLiteral("_Statino_") +
           PdfNames::runsReplaced(person ? person->fullName() : userId, QChar('-')) + QStringLiteral(".pdf");
}

} // namespace Statino

QString statinoDate(const QString& iso) { return iso.isEmpty() ? QStringLiteral("Senza data") : formDate(iso); }

// Hours are not wrapped at a day, so a monthly total of 1500 minutes reads 25:00.
QString hoursText(qint64 minutes) { return QString::number(minutes / 60) + u':' + two(minutes % 60); }

bool isSupportedImage(const QByteArray& bytes)
{
    // Compares the leading bytes alone: the eight-byte PNG signature or the first three bytes of a
    // JPEG. Whether the rest of the image decodes is not tested here.
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8\xff");
}

QString statinoEuro(std::optional<double> amount)
{
    // Just an exact zero is left blank; 0.004 is not zero and prints as "0,00". Thousands are not
    // grouped, so 1234.5 becomes "1234,50".
    if (!amount || *amount == 0)
        return {};
    return QString::number(*amount, 'f', 2).replace(u'.', u',');
}

QString statinoNum0(std::optional<double> km)
{
    if (!km)
        return {};
    // A value equal to its own floor is whole: 12.0 prints "12" and 12.5 prints "12.5". Zero
    // prints "0", whereas statinoEuro leaves it blank.
    if (*km == std::floor(*km))
        return QString::number(qint64(*km));
    return QString::number(*km, 'f', 1);
}

StatinoFacts StatinoFacts::of(const RecordLookup& lookup, const QString& userId, const QString& month,
                              const StatinoMonth& statement, const StatinoBlob& blob)
{
    StatinoFacts f;
    f.person = Lookups::person(lookup, userId);
    // Points into the caller's statement instead of copying, so the statement must outlive these
    // facts.
    f.paycheck = statement.paycheck ? &*statement.paycheck : nullptr;
    std::optional<QString> blobId;
    if (f.paycheck)
        blobId = f.paycheck->str("sentSignature");
    // The signature sent with the paycheck comes first. The person's own is taken when there is no
    // paycheck, or when its signature id is missing or empty.
    if ((!blobId || blobId->isEmpty()) && f.person)
        blobId = f.person->signatureId();
    // The loader itself may be an empty function, so it is tested before it is called.
    if (blobId && !blobId->isEmpty() && blob) {
        try {
            // Bytes in another image format are dropped here, so the layouts never get a signature
            // they would have to check again.
            if (auto bytes = blob(*blobId); bytes && isSupportedImage(*bytes))
                f.signature = bytes;
        } catch (const std::exception&) {
            // A signature that cannot be loaded leaves the boxes empty.
        }
    }
    if (f.paycheck) {
        const QDateTime sent = QDateTime::fromString(f.paycheck->str("sentAt").value_or(QString()), Qt::ISODateWithMs);
        // A missing or unreadable time parses as invalid and leaves sentAt unset, which prints as
        // a blank date.
        if (sent.isValid())
            f.sentAt = toLocal(sent);
        if (const auto reviewer = Lookups::person(lookup, f.paycheck->str("reviewedBy")))
            f.reviewerName = reviewer->fullName();
        f.reviewNote = f.paycheck->str("reviewNote").value_or(QString());
    }
    // Last name in capitals, then the first name. Trimming removes the joining space when one of
    // the two is missing. The user id stands in when no person is found, not when a found person
    // has no names.
    f.pilotName = f.person ? (f.person->record().str("lastName").value_or(QString()).toUpper() + u' ' +
                              f.person->record().str("firstName").value_or(QString()))
                                 .trimmed()
                           : userId;
    f.monthName = Statino::monthName(month);
    // The year is the first four characters of the month key; a shorter key gives an empty year.
    f.year = month.size() >= 4 ? month.left(4) : QString();
    return f;
}

// ---- company layout -----------------------------------------------------------------------

namespace {

const QColor statinoTitleColor(0x0B, 0x45, 0x84);
const QColor statinoRule(0x6B, 0x72, 0x80);
const QColor statinoFill(0xF1, 0xF5, 0xF9);

// {26} is a column 26 wide, while {0, 3} takes three shares of the width the fixed columns leave.
// A flex above 0 makes statinoCellEl ignore the width.
struct StCol {
    double width = 0; // fixed width, or 0 for flex
    double flex = 0;
};

// The tables fill these fields by position, as in {text, align, bold, fill, size}, so a change in
// their order changes the cells without any error where the types still convert.
struct StCell {
    QString text;
    HAlign align = HAlign::center;
    bool bold = false;
    bool fill = false;
    double size = 8;
};

// Each cell draws its right and bottom edges, and the first one in a row also its left edge.
// Neighbouring cells thus share one line instead of drawing it twice. The top edge is left to
// statinoRow.
El statinoCellEl(const StCell& c, const StCol& col, bool first)
{
    // An empty cell holds a blank, so that a blank row keeps the height of a line to write on.
    El content = txt(c.text.isEmpty() ? QStringLiteral(" ") : c.text,
                     {.align = c.align, .bold = c.bold, .maxLines = 2, .size = c.size});
    El cell = Pdf::box(BoxSpec{.child = content, .width = col.flex > 0 ? std::nullopt : std::optional<double>(col.width),
                               .padding = Insets{3, 2.2, 3, 2.2},
                               .fill = c.fill ? std::optional<QColor>(statinoFill) : std::nullopt,
                               .border = statinoRule, .borderWidth = 0.6, .left = first, .top = false, .right = true,
                               .bottom = true, .alignment = {c.align, VAlign::center}, .expand = col.flex > 0});
    // A flexible cell needs both this wrapper, which gives it its share of the row, and expand in
    // the box, which makes the border fill that share.
    return col.flex > 0 ? Pdf::flexible(cell, col.flex) : cell;
}

// The columns decide how many cells are drawn: missing cells become blank ones and surplus cells
// are ignored. An empty list therefore gives a full blank row with its borders.
El statinoRow(const std::vector<StCol>& cols, const std::vector<StCell>& cells, bool top = false)
{
    std::vector<El> parts;
    for (std::size_t i = 0; i < cols.size(); ++i)
        parts.push_back(statinoCellEl(i < cells.size() ? cells[i] : StCell{}, cols[i], i == 0));
    // Stretching gives the cells the height of the tallest one, so that their bottom edges meet
    // when a text takes two lines.
    El r = Pdf::row(std::move(parts), Cross::stretch);
    if (!top)
        return r;
    // The first row of a table gets its top line from this outer box. Later rows pass top as
    // false, because the bottom edge of the row above already closes them.
    return Pdf::box(BoxSpec{.child = r, .border = statinoRule, .borderWidth = 0.6, .left = false, .top = true,
                            .right = false, .bottom = false, .expand = true, .fillChild = true});
}

StCell statinoHead(const QString& text, double size = 8) { return {text, HAlign::center, true, true, size}; }

El statinoField(const QString& label, const QString& value, double width = 140)
{
    return Pdf::row({txt(label, {.bold = true, .size = 9}), Pdf::hgap(6), lineField(value, width, {.bold = true, .size = 9.5})},
                    Cross::end);
}

El statinoSignature(const StatinoFacts& f, const QString& label)
{
    return Pdf::column({txt(label, {.align = HAlign::center, .bold = true, .size = 8.5}), signatureBox(f.signature, 34, 140),
                        Pdf::rule({.thickness = 0.75, .width = 150})},
                       Cross::center);
}

El statinoTitle(const QString& text)
{
    return txt(text, {.align = HAlign::center, .bold = true, .color = statinoTitleColor, .size = 13});
}

// The header function holds res by reference but its own copy of the month and year text. It does
// not refer to f, which is a local of document and is gone by the time the pages are saved.
Section statinoSection(const PdfResources& res, const StatinoFacts& f, std::vector<El> body)
{
    const QString right = f.monthName + u' ' + f.year;
    return Section{.format = reportPageFormat(),
                   .body = std::move(body),
                   .header = [&res, right](const PageInfo&) {
                       return Pdf::column({simpleHeader(res, right, QStringLiteral("STATINO PILOTI")), Pdf::vgap(10)},
                                          Cross::stretch);
                   },
                   .footer = [](const PageInfo&) { return companyFooter(); }};
}

El statinoPilotRow(const StatinoFacts& f)
{
    return Pdf::row({statinoField(QStringLiteral("PILOTA"), f.pilotName, 170), Pdf::spacer(),
                     statinoField(QStringLiteral("MESE"), f.monthName, 80), Pdf::spacer(),
                     statinoField(QStringLiteral("ANNO"), f.year, 40)},
                    Cross::end);
}

} // namespace

namespace StatinoPdf {

QByteArray build(const PdfResources& res, const RecordLookup& lookup, const QString& userId, const QString& month,
                 const StatinoMonth& s, const StatinoBlob& blob)
{
    return document(res, lookup, userId, month, s, blob).save();
}

Document document(const PdfResources& res, const RecordLookup& lookup, const QString& userId, const QString& month,
                  const StatinoMonth& s, const StatinoBlob& blob)
{
    // Worked out once for the three sections, so the signature is loaded a single time and the
    // names agree throughout.
    const StatinoFacts f = StatinoFacts::of(lookup, userId, month, s, blob);
    Document doc = pdfDocument(res, f.title(), f.author());

    // Page 1: attendance.
    {
        // The fixed columns take 26 + 48 + 42 = 116; services and notes share the rest as 3 to
        // 2.4.
        const std::vector<StCol> cols{{26}, {48}, {0, 3}, {42}, {0, 2.4}};
        std::vector<El> body{statinoTitle(QStringLiteral("PRESENZE PERSONALE PILOTA")), Pdf::vgap(8), statinoPilotRow(f),
                             Pdf::vgap(8)};
        body.push_back(statinoRow(cols,
                                  {statinoHead(QStringLiteral("GM")), statinoHead(QStringLiteral("SERVIZIO")),
                                   statinoHead(QStringLiteral("TIPOLOGIA DEL SERVIZIO")),
                                   statinoHead(QStringLiteral("DIARIA")), statinoHead(QStringLiteral("NOTE"))},
                                  true));
        for (const StatinoDay& d : s.days) {
            // The day number is cut from the ISO date: "2024-03-05" gives "05", and the conversion
            // to a number drops the zero, so "5" is printed.
            body.push_back(statinoRow(
                cols, {{QString::number(d.date.mid(8, 2).toInt())},
                       {d.inService ? QStringLiteral("X") : QString(), HAlign::center, true},
                       {d.services, HAlign::left, false, false, 7.5},
                       {d.perDiem ? QStringLiteral("X") : QString(), HAlign::center, true},
                       {d.notes, HAlign::left, false, false, 7}}));
        }
        body.push_back(Pdf::vgap(8));
        body.push_back(Pdf::row({statinoField(QStringLiteral("GIORNI DI SERVIZIO NEL MESE"), QString::number(s.serviceDays()), 40),
                                 Pdf::hgap(30), statinoField(QStringLiteral("TOT. DIARIE"), QString::number(s.diarie()), 40)}));
        body.push_back(Pdf::vgap(8));
        // The flexible note column takes the free width, so a long note wraps beside the signature
        // instead of pushing it off the page.
        body.push_back(Pdf::row({Pdf::flexible(Pdf::column({txt(QStringLiteral("NOTE DIREZIONE:"), {.bold = true, .size = 8.5}),
                                                            Pdf::vgap(3), txt(f.reviewNote, {.size = 8})})),
                                 statinoSignature(f, QStringLiteral("IL PILOTA (firma)"))}));
        doc.add(statinoSection(res, f, std::move(body)));
    }

    // Page 2: documented expenses.
    {
        const std::vector<StCol> cols{{54}, {0, 3.4}, {54}, {36}, {54}, {0, 1.4}};
        QStringList vehicleParts;
        // Empty parts are skipped so that the join adds no stray space. Without a vehicle, both
        // its fields print as blank lines.
        if (s.vehicle) {
            if (!s.vehicle->type.isEmpty()) vehicleParts << s.vehicle->type;
            if (!s.vehicle->model.isEmpty()) vehicleParts << s.vehicle->model;
        }
        // Formatted here and not with statinoEuro, so that a rate of zero still shows, as "0,00".
        const QString rate = QString::number(s.kmRate, 'f', 2).replace(u'.', u',');
        std::vector<El> body{statinoTitle(QStringLiteral("DISTINTA ANALITICA DELLE SPESE DOCUMENTATE")), Pdf::vgap(8)};
        body.push_back(Pdf::row(
            {Pdf::column({statinoField(QStringLiteral("MESE DI:"), f.monthName, 90), Pdf::vgap(4),
                          statinoField(QStringLiteral("ANNO:"), f.year, 90), Pdf::vgap(4),
                          statinoField(QStringLiteral("PILOTA:"), f.pilotName, 160)},
                         Cross::start),
             Pdf::spacer(),
             Pdf::column({statinoField(QStringLiteral("TIPO DI VETTURA:"), vehicleParts.join(u' '), 120), Pdf::vgap(4),
                          statinoField(QStringLiteral("TARGA:"), s.vehicle ? s.vehicle->plate : QString(), 120),
                          Pdf::vgap(4), txt(QStringLiteral("Rimborso chilometrico: € ") + rate + QStringLiteral("/km"), {.size = 7.5})},
                         Cross::end)}));
        body.push_back(Pdf::vgap(8));
        body.push_back(statinoRow(cols,
                                  {statinoHead(QStringLiteral("DATA")), statinoHead(QStringLiteral("MOTIVAZIONE")),
                                   statinoHead(QStringLiteral("IMPORTO (€)")), statinoHead(QStringLiteral("KM")),
                                   statinoHead(QStringLiteral("IMPORTO (€)")), statinoHead(QStringLiteral("NOTE"))},
                                  true));
        for (const StatinoCost& c : s.costs) {
            body.push_back(statinoRow(cols, {{statinoDate(c.date)},
                                             {c.description, HAlign::left, false, false, 7.5},
                                             {statinoEuro(c.amount)},
                                             {statinoNum0(c.km)},
                                             {statinoEuro(c.kmAmount)},
                                             {c.note, HAlign::center, false, false, 7}}));
        }
        // Pads the table to 12 rows: 5 costs are followed by 7 blank rows, and 12 or more by none.
        for (qsizetype i = s.costs.size(); i < 12; ++i)
            body.push_back(statinoRow(cols, {}));
        // The sums stand under their own columns, and the grand total goes in the notes column. A
        // sum of zero is left blank by statinoEuro.
        body.push_back(statinoRow(cols, {statinoHead(QStringLiteral("TOT.")), statinoHead(QString()),
                                         statinoHead(statinoEuro(s.costTotal())), statinoHead(QString()),
                                         statinoHead(statinoEuro(s.kmTotal())), statinoHead(statinoEuro(s.total()))}));
        body.push_back(Pdf::vgap(14));
        body.push_back(Pdf::row(
            {Pdf::column({txt(QStringLiteral("DATA"), {.bold = true, .size = 8.5}), Pdf::vgap(6),
                          txt(f.sentAt ? f.sentAt->toString(QStringLiteral("dd/MM/yyyy")) : QString(), {.size = 9})}),
             Pdf::hgap(24), statinoSignature(f, QStringLiteral("IL PILOTA (firma)")), Pdf::spacer(),
             Pdf::box(BoxSpec{.child = Pdf::column({txt(QStringLiteral("Visto per il controllo e per autorizzazione al pagamento"),
                                                        {.align = HAlign::center, .size = 8}),
                                                    Pdf::vgap(6), txt(f.reviewerName, {.align = HAlign::center, .bold = true, .size = 8.5}),
                                                    Pdf::vgap(22), Pdf::rule({.thickness = 0.75, .width = 150})},
                                                   Cross::center),
                              .width = 170})}));
        doc.add(statinoSection(res, f, std::move(body)));
    }

    // Page 3: training given.
    {
        const std::vector<StCol> cols{{58}, {0, 2.2}, {0, 1.8}, {48}, {48}, {64}};
        // The heading, row and total loops below all follow this order, which keeps hours under
        // their heading. Its three entries match the last three columns; a further category needs
        // a further column, or statinoRow drops its cell.
        const TngCategory categories[] = {TngCategory::gi, TngCategory::fi, TngCategory::tri};
        std::vector<El> body{statinoTitle(QStringLiteral("RIEPILOGO ATTIVITA' ADDESTRATIVA PERSONALE NAVIGANTE")),
                             Pdf::vgap(8), statinoPilotRow(f), Pdf::vgap(8)};
        std::vector<StCell> head{statinoHead(QStringLiteral("DATA")), statinoHead(QStringLiteral("TIPOLOGIA TRAINING")),
                                 statinoHead(QStringLiteral("APPLICANT"))};
        // The line break makes two lines, which is as many as statinoCellEl lets a cell show.
        for (TngCategory c : categories)
            head.push_back(statinoHead(label(c) + QStringLiteral("\nhh:mm"), 7));
        body.push_back(statinoRow(cols, head, true));
        for (const TngRow& r : s.training) {
            std::vector<StCell> cells{{statinoDate(r.date)}, {r.type, HAlign::left}, {r.applicant, HAlign::left}};
            // Each row gets one cell per category, and the minutes go in the matching one. The
            // others are pushed as blanks to hold their columns.
            for (TngCategory c : categories)
                cells.push_back({r.category == c && r.minutes ? hoursText(*r.minutes) : QString()});
            body.push_back(statinoRow(cols, cells));
        }
        // Pads to 18 rows in the same way: 4 trainings leave 14 blank rows.
        for (qsizetype i = s.training.size(); i < 18; ++i)
            body.push_back(statinoRow(cols, {}));
        std::vector<StCell> total{statinoHead(QString()), {QStringLiteral("TOTALE ORE MENSILI"), HAlign::left, true, true},
                                  {QStringLiteral("hh:mm"), HAlign::center, false, true}};
        // A category without training totals "0:00", since hoursText has no blank form, unlike the
        // euro totals.
        for (TngCategory c : categories)
            total.push_back(statinoHead(hoursText(s.tngMinutes(c))));
        body.push_back(statinoRow(cols, total));
        body.push_back(Pdf::vgap(14));
        // The fixed width of the code box lines the meanings up in one column.
        auto legend = [](const char* code, const char* meaning) {
            return Pdf::row({Pdf::box(BoxSpec{.child = txt(QString::fromUtf8(code), {.bold = true, .size = 8}), .width = 50}),
                             txt(QString::fromUtf8(meaning), {.size = 8})});
        };
        body.push_back(Pdf::row({Pdf::flexible(Pdf::column({txt(QStringLiteral("LEGENDA"), {.bold = true, .size = 8.5}), Pdf::vgap(3),
                                                            legend("GI", "Ground instructor"),
                                                            legend("FI/FE", "Flight instructor/Examiner"),
                                                            legend("TRI/TRE", "Type Rating Instructor/Examiner"),
                                                            legend("SFI/SFE", "Synthetic Flight Instructor/Examiner")})),
                                 statinoSignature(f, QStringLiteral("IL PILOTA"))}));
        doc.add(statinoSection(res, f, std::move(body)));
    }
    return doc;
}

} // namespace StatinoPdf
