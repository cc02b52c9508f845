/*
 * Lays out the monthly statement as a coloured PDF: a title band, key figures, a checklist, three
 * numbered tables and the signatures. document() gathers the names, dates and signature through
 * StatinoFacts, pushes one element after another into body, and hands that list to a single
 * section with a running header and footer; build() turns the result into bytes. The order of the
 * pushes is the printed order. The small builders at the top fix the look, and the three tables
 * share mdTable(), which expects cells in the order of the column list. The figures come from
 * StatinoMonth, so the key figures, the checklist and the table totals agree.
 */
#include "personnel/statino_modern_pdf.h"

#include "pdf/common.h"

#include <QPainter>
#include <QPainterPath>

using namespace Pdf;

namespace {

// The palette of the whole document. Navy fills the title band and table heads, the accent colour
// draws badges and section lines, and grey is for labels and side notes. White text is readable
// only on the navy and accent fills.
const QColor mdNavy(0x15, 0x5E, 0x75);
const QColor mdAccent(0x08, 0x91, 0xB2);
const QColor mdTint(0xEC, 0xFE, 0xFF);
const QColor mdRule(0xCB, 0xD5, 0xE1);
const QColor mdGrey(0x64, 0x74, 0x8B);
const QColor mdInk(0x0F, 0x17, 0x2A);
const QColor mdZebra(0xF8, 0xFA, 0xFC);
const QColor mdWhite(0xFF, 0xFF, 0xFF);
const QColor mdYes(0x16, 0xA3, 0x4A);
const QColor mdNo(0x94, 0xA3, 0xB8);

// A green disc with a white tick when done, otherwise an empty grey ring. The drawing callback
// captures its values by copy, so it does not depend on this call still running when it is
// painted.
El mdMark(bool done, double size = 9)
{
    return Pdf::canvas(size, size, [done, size](QPainter& painter, const QRectF& r) {
        const QPointF centre = r.center();
        // The half unit of inset keeps the outline inside the canvas. At size 9 the radius is 4
        // and the 0.8 pen reaches 4.4, within the 4.5 available.
        const double radius = size / 2 - 0.5;
        if (!done) {
            painter.setPen(QPen(mdNo, 0.8));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, radius, radius);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(mdYes);
        painter.drawEllipse(centre, radius, radius);
        // The stroke grows with the mark, 1.17 wide at size 9, so the tick keeps its proportions
        // at the other sizes in use.
        QPen pen(mdWhite, 0.13 * size);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // The disc's brush has to be cleared, because drawPath would also fill the area enclosed
        // by the open tick.
        painter.setBrush(Qt::NoBrush);
        // Maps fractions measured from the lower left corner to painter coordinates, whose y grows
        // downwards. At size 10, at(0.26, 0.5) lies 2.6 right of the left edge and 5 above the
        // bottom.
        auto at = [&](double x, double y) { return QPointF(r.left() + x * size, r.bottom() - y * size); };
        QPainterPath tick(at(0.26, 0.5));
        tick.lineTo(at(0.43, 0.32));
        tick.lineTo(at(0.76, 0.7));
        painter.drawPath(tick);
    });
}

// A column is either fixed or flexible: with flex above 0 the width is ignored and the column
// takes a share of the remaining space. So {28} is a fixed column and {0, 3} a flexible one.
struct MdCol {
    double width = 0;
    double flex = 0;
};

// The text is white and the cell has no fill of its own, so it depends on the dark fill that
// mdTable() gives the head row.
El mdHeadCell(const QString& text, HAlign align = HAlign::left)
{
    return Pdf::box(BoxSpec{.child = txt(text, {.align = align, .bold = true, .color = mdWhite, .size = 7}),
                            .padding = Insets::all(4), .alignment = {align, VAlign::center}, .expand = true});
}

// The defaults describe a plain body cell; callers name just what differs, in the declared order
// that designated initializers require.
struct MdCellOptions {
    HAlign align = HAlign::left;
    bool bold = false;
    QColor color = mdInk;
    double size = 8;
};

El mdCell(const QString& text, const MdCellOptions& o = {})
{
    // The alignment is given twice: once for the lines within the text, and once for the text's
    // place inside the expanded cell.
    return Pdf::box(BoxSpec{.child = txt(text, {.align = o.align, .bold = o.bold, .color = o.color, .size = o.size}),
                            .padding = Insets{4, 3, 4, 3}, .alignment = {o.align, VAlign::center}, .expand = true});
}

El mdMarkCell(bool done)
{
    return Pdf::box(BoxSpec{.child = mdMark(done, 8.5), .padding = Insets{0, 2.5, 0, 2.5},
                            .alignment = Alignment::center(), .expand = true});
}

// The column list decides the number of cells. Missing cells become empty elements and surplus
// ones are not printed, so a wrong cell count shifts or loses content without an error.
El mdRow(const std::vector<MdCol>& cols, std::vector<El> cells, const QColor& fill, double ruleBelow)
{
    std::vector<El> parts;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // A flexible column gets no width here, because its share is assigned by the flexible
        // wrapper added below; a fixed width would compete with it.
        El cell = Pdf::box(BoxSpec{.child = i < cells.size() ? cells[i] : El(),
                                   .width = cols[i].flex > 0 ? std::nullopt : std::optional<double>(cols[i].width),
                                   .expand = cols[i].flex > 0, .fillChild = true});
        parts.push_back(cols[i].flex > 0 ? Pdf::flexible(cell, cols[i].flex) : cell);
    }
    // Stretching gives the cells of a row the same height, so short cells stay centred beside a
    // text that wraps. Only the lower border can be drawn, and a ruleBelow of 0 turns it off as
    // well.
    return Pdf::box(BoxSpec{.child = Pdf::row(std::move(parts), Cross::stretch), .fill = fill, .border = mdRule,
                            .borderWidth = ruleBelow, .left = false, .top = false, .right = false,
                            .bottom = ruleBelow > 0, .expand = true, .fillChild = true});
}

// Head on navy, body rows white and zebra in turn, total on tint; 0.4 rules between rows and
// 0.6 under the table. Every row is its own flow item, so the table breaks between rows.
void mdTable(std::vector<El>& body, const std::vector<MdCol>& cols, std::vector<El> head,
             const std::vector<std::vector<El>>& rows, std::vector<El> total)
{
    // The head needs no rule, since its fill already sets it apart.
    body.push_back(mdRow(cols, std::move(head), mdNavy, 0));
    // The colours alternate by position in the list and not by page: rows 0, 2 and 4 are white,
    // rows 1 and 3 zebra. With no rows the head and the total still print.
    for (std::size_t i = 0; i < rows.size(); ++i)
        body.push_back(mdRow(cols, rows[i], i % 2 == 0 ? mdWhite : mdZebra, 0.4));
    body.push_back(mdRow(cols, std::move(total), mdTint, 0.6));
}

// A small label over its value in a box of fixed width, so neighbouring facts keep their places
// whatever the length of the values. An empty value prints as "-" instead of leaving a bare label.
El mdFact(const QString& label, const QString& value, double width = 120)
{
    return Pdf::box(BoxSpec{.child = Pdf::column({txt(label, {.bold = true, .color = mdGrey, .size = 6.5}), Pdf::vgap(1.5),
                                                  txt(value.isEmpty() ? QStringLiteral("-") : value, {.bold = true, .size = 9.5})}),
                            .width = width});
}

// A tile of the key figures. It is flexible without a factor of its own, so the tiles in a row
// share the width; the row must stretch them if they are to have equal heights when a label wraps.
El mdStat(const QString& label, const QString& value)
{
    return Pdf::flexible(Pdf::box(BoxSpec{.child = Pdf::column({txt(label, {.bold = true, .color = mdGrey, .size = 6.5}),
                                                                Pdf::vgap(2),
                                                                txt(value, {.bold = true, .color = mdNavy, .size = 13})}),
                                          .padding = Insets{8, 6, 8, 6}, .margin = Insets{0, 0, 6, 0}, .fill = mdTint,
                                          .border = mdAccent, .borderWidth = 0.5, .radius = 4, .expand = true,
                                          .fillChild = false}));
}

// The mark and the label have fixed widths, so the details of successive rows begin at the same
// position.
El mdStatusRow(const QString& label, bool done, const QString& detail)
{
    return Pdf::box(BoxSpec{.child = Pdf::row({Pdf::box(BoxSpec{.child = mdMark(done, 10), .width = 10}), Pdf::hgap(7),
                                               Pdf::box(BoxSpec{.child = txt(label, {.bold = true, .size = 8.5}), .width = 150}),
                                               txt(detail, {.color = mdGrey, .size = 8})},
                                              Cross::center),
                            .padding = Insets{0, 2.5, 0, 2.5}, .expand = true});
}

// Title line of a numbered section. The spacer pushes the note to the right edge, and the lower
// border of the box is the line under the title.
El mdSection(const QString& number, const QString& title, const QString& note)
{
    // A square of 18 with a corner radius of 9 comes out as a circle.
    El badge = Pdf::box(BoxSpec{.child = txt(number, {.align = HAlign::center, .bold = true, .color = mdWhite, .size = 9}),
                                .width = 18, .height = 18, .fill = mdAccent, .radius = 9, .alignment = Alignment::center()});
    return Pdf::box(BoxSpec{.child = Pdf::row({badge, Pdf::hgap(8), txt(title, {.bold = true, .color = mdNavy, .size = 11.5}),
                                               Pdf::spacer(), txt(note, {.color = mdGrey, .size = 7.5})},
                                              Cross::end),
                            .padding = Insets{0, 0, 0, 4}, .margin = Insets{0, 16, 0, 6}, .border = mdAccent,
                            .borderWidth = 1.2, .left = false, .top = false, .right = false, .bottom = true,
                            .expand = true});
}

// Draws two variants. Without under, the pilot's signature stands above the line; with it, the
// space above stays blank and the given name is printed below.
El mdSignature(const StatinoFacts& f, const QString& label, const std::optional<QString>& under = std::nullopt)
{
    std::vector<El> parts{txt(label, {.bold = true, .color = mdGrey, .size = 7})};
    // The test is whether under is set, not whether it holds text. An empty reviewer name
    // therefore still gives the blank variant, and the pilot's signature does not end up in the
    // reviewer's place. Both variants reserve the same 140 by 34 area.
    parts.push_back(under ? Pdf::sized(140, 34) : signatureBox(f.signature, 34, 140));
    parts.push_back(Pdf::rule({.thickness = 0.75, .color = mdInk, .width = 160}));
    if (under) {
        parts.push_back(Pdf::vgap(2));
        parts.push_back(txt(*under, {.bold = true, .size = 8.5}));
    }
    return Pdf::column(std::move(parts));
}

QString mdVoci(qsizetype n) { return QString::number(n) + QStringLiteral(" voci"); }

} // namespace

namespace StatinoModernPdf {

// QString::number writes a decimal point whatever the locale, so the point can simply be replaced.
// 1234.5 becomes "€ 1234,50", without a thousands separator.
QString euroTot(double amount) { return QStringLiteral("€ ") + QString::number(amount, 'f', 2).replace(u'.', u','); }

QByteArray build(const PdfResources& res, const RecordLookup& lookup, const QString& userId, const QString& month,
                 const StatinoMonth& s, const StatinoBlob& blob)
{
    // The layout stays in document(), so the bytes and the unsaved document come from the same
    // code.
    return document(res, lookup, userId, month, s, blob).save();
}

Document document(const PdfResources& res, const RecordLookup& lookup, const QString& userId, const QString& month,
                  const StatinoMonth& s, const StatinoBlob& blob)
{
    // Collected once at the start; the rest of the layout reads names, dates, signature and review
    // from here.
    const StatinoFacts f = StatinoFacts::of(lookup, userId, month, s, blob);
    // Without a paycheck the statement is shown as a draft. A paycheck without a status text hands
    // an empty text to the parser, which then decides.
    const PaycheckStatus status = f.paycheck ? parsePaycheckStatus(f.paycheck->str("status").value_or(QString()))
                                             : PaycheckStatus::draft;
    // Total over all categories, for the key figures and the checklist. Each row has exactly one
    // category, so it equals the sum of the three category totals in section 3.
    qint64 tngMinutes = 0;
    for (const TngRow& r : s.training)
        tngMinutes += r.minutes.value_or(0);
    const bool approved = !f.reviewerName.isEmpty() || !f.reviewNote.isEmpty();
    // Empty parts are left out before joining, so a vehicle with just a model prints without a
    // leading space. With no vehicle the list stays empty and the fact shows "-".
    QStringList vehicleParts;
    if (s.vehicle) {
        if (!s.vehicle->type.isEmpty()) vehicleParts << s.vehicle->type;
        if (!s.vehicle->model.isEmpty()) vehicleParts << s.vehicle->model;
    }
    const QString monthYear = f.monthName + u' ' + f.year;
    // Empty until the statement has been sent. The same text serves the checklist and the date
    // beside the signatures.
    const QString sentDay = f.sentAt ? f.sentAt->toString(QStringLiteral("dd/MM/yyyy")) : QString();

    std::vector<El> body;
    // The logo gets a white plate of its own because the band behind it is navy.
    El plate = Pdf::box(BoxSpec{.child = Pdf::image(ImageSpec{.image = res.logo}), .width = 96, .height = 34,
                                .padding = Insets::all(3), .fill = mdWhite, .radius = 3, .fillChild = true});
    // The title band is part of the body, so it prints once at the top; the section's header takes
    // over on later pages.
    body.push_back(Pdf::box(BoxSpec{
        .child = Pdf::row({plate, Pdf::hgap(14),
                           Pdf::flexible(Pdf::column({txt(QStringLiteral("STATINO PILOTI"), {.bold = true, .color = mdWhite, .size = 16}),
                                                      Pdf::vgap(2),
                                                      txt(QStringLiteral("Presenze · Spese documentate · Attività addestrativa"),
                                                          {.color = mdWhite, .size = 8})})),
                           txt(monthYear, {.bold = true, .color = mdWhite, .size = 13})},
                          Cross::center),
        .padding = Insets::all(12), .fill = mdNavy, .radius = 6, .expand = true}));
    body.push_back(Pdf::vgap(10));
    body.push_back(Pdf::row({mdFact(QStringLiteral("PILOTA"), f.pilotName, 190), mdFact(QStringLiteral("MESE"), f.monthName, 90),
                             mdFact(QStringLiteral("ANNO"), f.year, 60), mdFact(QStringLiteral("STATO"), label(status), 80)}));
    body.push_back(Pdf::vgap(10));
    // The third tile is s.total(), documented costs plus kilometre refunds and allowances: 120 of
    // costs and 21 of refunds show as "€ 141,00". The stretch keeps the four tiles equally high.
    body.push_back(Pdf::row({mdStat(QStringLiteral("GIORNI DI SERVIZIO NEL MESE"), QString::number(s.serviceDays())),
                             mdStat(QStringLiteral("TOT. DIARIE"), QString::number(s.diarie())),
                             mdStat(QStringLiteral("SPESE E CHILOMETRI"), euroTot(s.total())),
                             mdStat(QStringLiteral("ORE TNG"), hoursText(tngMinutes))},
                            Cross::stretch));
    body.push_back(Pdf::vgap(10));
    // Most marks follow from the data itself and not from stored flags, so they change with the
    // lists. The attendance mark needs a day on service: a month with travel alone keeps it empty
    // even though the per diems beside it are counted.
    body.push_back(Pdf::box(BoxSpec{
        .child = Pdf::column(
            {txt(QStringLiteral("STATO DEL FOGLIO"), {.bold = true, .color = mdGrey, .size = 7}), Pdf::vgap(2),
             mdStatusRow(QStringLiteral("Presenze compilate"), s.serviceDays() > 0,
                         QStringLiteral("%1 giorni di servizio, %2 diarie").arg(s.serviceDays()).arg(s.diarie())),
             mdStatusRow(QStringLiteral("Spese documentate"), !s.costs.isEmpty(),
                         s.costs.isEmpty() ? QStringLiteral("Nessuna spesa")
                                           : mdVoci(s.costs.size()) + QStringLiteral(", ") + euroTot(s.total())),
             mdStatusRow(QStringLiteral("Attività addestrativa (TNG)"), !s.training.isEmpty(),
                         s.training.isEmpty() ? QStringLiteral("Nessuna attività")
                                              : mdVoci(s.training.size()) + QStringLiteral(", ") + hoursText(tngMinutes) +
                                                    QStringLiteral(" ore")),
             mdStatusRow(QStringLiteral("Firma del pilota"), f.signature.has_value(),
                         f.signature ? QStringLiteral("Firmato") : QStringLiteral("Non firmato")),
             mdStatusRow(QStringLiteral("Inviato"), f.sentAt.has_value(),
                         f.sentAt ? sentDay : QStringLiteral("Non ancora inviato")),
             mdStatusRow(QStringLiteral("Autorizzazione al pagamento"), approved,
                         f.reviewerName.isEmpty() ? QStringLiteral("In attesa") : f.reviewerName)},
            Cross::stretch),
        .padding = Insets{10, 6, 10, 6}, .border = mdRule, .borderWidth = 0.6, .radius = 4, .expand = true}));

    // 1. Attendance.
    body.push_back(mdSection(QStringLiteral("1"), QStringLiteral("PRESENZE PERSONALE PILOTA"),
                             QStringLiteral("Servizio e diaria per giorno")));
    {
        // Day, service mark, service text, per diem mark, notes; the cells below and both outer
        // rows must keep this order. The fixed columns take 28 + 48 + 40 = 116, and the two text
        // columns share the rest at 3 to 2.4.
        const std::vector<MdCol> cols{{28}, {48}, {0, 3}, {40}, {0, 2.4}};
        std::vector<std::vector<El>> rows;
        for (const StatinoDay& d : s.days) {
            // Takes the day out of the ISO date and drops its leading zero: "2024-05-03" gives
            // "03", then 3.
            rows.push_back({mdCell(QString::number(d.date.mid(8, 2).toInt()), {.align = HAlign::center, .bold = true}),
                            mdMarkCell(d.inService), mdCell(d.services, {.size = 7.5}), mdMarkCell(d.perDiem),
                            mdCell(d.notes, {.size = 7})});
        }
        // In the total row each count stands under its column of marks, and its caption fills the
        // text column to the right of it.
        mdTable(body, cols,
                {mdHeadCell(QStringLiteral("GM"), HAlign::center), mdHeadCell(QStringLiteral("SERVIZIO"), HAlign::center),
                 mdHeadCell(QStringLiteral("TIPOLOGIA DEL SERVIZIO")), mdHeadCell(QStringLiteral("DIARIA"), HAlign::center),
                 mdHeadCell(QStringLiteral("NOTE"))},
                rows,
                {mdCell(QString()), mdCell(QString::number(s.serviceDays()), {.align = HAlign::center, .bold = true}),
                 mdCell(QStringLiteral("GIORNI DI SERVIZIO NEL MESE"), {.bold = true, .size = 7.5}),
                 mdCell(QString::number(s.diarie()), {.align = HAlign::center, .bold = true}),
                 mdCell(QStringLiteral("TOT. DIARIE"), {.bold = true, .size = 7.5})});
    }
    body.push_back(Pdf::vgap(8));
    // The box is printed without a review note too, with "-" in it, so the page keeps its
    // structure.
    body.push_back(Pdf::box(BoxSpec{.child = Pdf::column({txt(QStringLiteral("NOTE DIREZIONE"), {.bold = true, .color = mdGrey, .size = 7}),
                                                          Pdf::vgap(3),
                                                          txt(f.reviewNote.isEmpty() ? QStringLiteral("-") : f.reviewNote, {.size = 8.5})}),
                                    .padding = Insets::all(8), .fill = mdZebra, .border = mdRule, .borderWidth = 0.5,
                                    .radius = 4, .expand = true}));

    // 2. Expenses.
    body.push_back(mdSection(QStringLiteral("2"), QStringLiteral("DISTINTA ANALITICA DELLE SPESE DOCUMENTATE"),
                             QStringLiteral("Importi in euro")));
    // Month, year and pilot are repeated here so that the expense section can be read on its own.
    body.push_back(Pdf::row({mdFact(QStringLiteral("MESE DI"), f.monthName, 100), mdFact(QStringLiteral("ANNO"), f.year, 60),
                             mdFact(QStringLiteral("PILOTA"), f.pilotName, 150),
                             mdFact(QStringLiteral("TIPO DI VETTURA"), vehicleParts.join(u' '), 100),
                             mdFact(QStringLiteral("TARGA"), s.vehicle ? s.vehicle->plate : QString(), 70)}));
    body.push_back(Pdf::vgap(3));
    // Shown with two decimals, while the refunds were worked out with the full rate. A rate of
    // 0.4256 prints as 0,43, yet 100 km are refunded with 42.56.
    body.push_back(txt(QStringLiteral("Rimborso chilometrico: € ") + QString::number(s.kmRate, 'f', 2).replace(u'.', u',') +
                           QStringLiteral("/km"),
                       {.color = mdGrey, .size = 7.5}));
    body.push_back(Pdf::vgap(6));
    {
        // Date, reason, documented amount, kilometres, refund, notes. Two columns carry the same
        // heading, so only their position tells the documented amount from the refund.
        const std::vector<MdCol> cols{{54}, {0, 3.4}, {54}, {34}, {54}, {0, 1.4}};
        std::vector<std::vector<El>> rows;
        for (const StatinoCost& c : s.costs) {
            // The amounts and kilometres are passed on as optionals, so the formatting helpers can
            // still tell a missing value from a zero.
            rows.push_back({mdCell(statinoDate(c.date)), mdCell(c.description, {.size = 7.5}),
                            mdCell(statinoEuro(c.amount), {.align = HAlign::right}),
                            mdCell(statinoNum0(c.km), {.align = HAlign::right}),
                            mdCell(statinoEuro(c.kmAmount), {.align = HAlign::right}), mdCell(c.note, {.size = 7})});
        }
        // The total row has a different use for two columns: the kilometres stay blank because
        // they are not added up, and the notes column holds the grand total. Costs of 120 and
        // refunds of 21 put 141 there.
        mdTable(body, cols,
                {mdHeadCell(QStringLiteral("DATA")), mdHeadCell(QStringLiteral("MOTIVAZIONE")),
                 mdHeadCell(QStringLiteral("IMPORTO (€)"), HAlign::right), mdHeadCell(QStringLiteral("KM"), HAlign::right),
                 mdHeadCell(QStringLiteral("IMPORTO (€)"), HAlign::right), mdHeadCell(QStringLiteral("NOTE"))},
                rows,
                {mdCell(QStringLiteral("TOT."), {.bold = true}),
                 mdCell(s.costs.isEmpty() ? QStringLiteral("Nessuna spesa") : mdVoci(s.costs.size()), {.size = 7.5}),
                 mdCell(statinoEuro(s.costTotal()), {.align = HAlign::right, .bold = true}), mdCell(QString()),
                 mdCell(statinoEuro(s.kmTotal()), {.align = HAlign::right, .bold = true}),
                 mdCell(statinoEuro(s.total()), {.bold = true})});
    }

    // 3. Training given.
    body.push_back(mdSection(QStringLiteral("3"), QStringLiteral("RIEPILOGO ATTIVITA' ADDESTRATIVA PERSONALE NAVIGANTE"),
                             QStringLiteral("Ore hh:mm")));
    {
        // Four describing columns followed by one for each category, seven in all. Another
        // category needs another width here as well.
        const std::vector<MdCol> cols{{24}, {54}, {0, 2.2}, {0, 1.8}, {46}, {46}, {60}};
        // This order drives the cells, the headings and the totals alike. Both loops must run over
        // the same array, or hours would stand under the wrong heading.
        const TngCategory categories[] = {TngCategory::gi, TngCategory::fi, TngCategory::tri};
        std::vector<std::vector<El>> rows;
        for (const TngRow& r : s.training) {
            // The mark tells whether the row has minutes at all, so a training without a duration
            // shows the empty ring.
            std::vector<El> cells{mdMarkCell(r.minutes.has_value()), mdCell(statinoDate(r.date)), mdCell(r.type),
                                  mdCell(r.applicant)};
            // The duration goes into the column of the row's own category and the other two stay
            // blank. Without minutes all three are blank, not zero.
            for (TngCategory c : categories)
                cells.push_back(mdCell(r.category == c && r.minutes ? hoursText(*r.minutes) : QString(), {.align = HAlign::center}));
            rows.push_back(std::move(cells));
        }
        // Head and total begin with the four describing cells; the loop below adds the three
        // categories, which makes up the seven columns.
        std::vector<El> head{mdHeadCell(QString(), HAlign::center), mdHeadCell(QStringLiteral("DATA")),
                             mdHeadCell(QStringLiteral("TIPOLOGIA TRAINING")), mdHeadCell(QStringLiteral("APPLICANT"))};
        std::vector<El> total{mdCell(QString()), mdCell(QString()), mdCell(QStringLiteral("TOTALE ORE MENSILI"), {.bold = true}),
                              mdCell(QStringLiteral("hh:mm"), {.color = mdGrey})};
        for (TngCategory c : categories) {
            head.push_back(mdHeadCell(label(c) + QStringLiteral("\nhh:mm"), HAlign::center));
            // Rows without minutes add nothing: 90 and 30 minutes plus one row without a duration
            // total 120 minutes.
            total.push_back(mdCell(hoursText(s.tngMinutes(c)), {.align = HAlign::center, .bold = true}));
        }
        mdTable(body, cols, std::move(head), rows, std::move(total));
    }
    body.push_back(Pdf::vgap(8));
    body.push_back(txt(QStringLiteral("LEGENDA"), {.bold = true, .color = mdGrey, .size = 7}));
    body.push_back(Pdf::vgap(3));
    // std::pair deduces const char* for literals of any length, which gives the four entries one
    // common type, as the braced list requires. The texts are read as Latin-1 below, so they
    // should stay plain ASCII.
    for (const auto& [code, meaning] : {std::pair{"GI", "Ground instructor"}, std::pair{"FI/FE", "Flight instructor/Examiner"},
                                        std::pair{"TRI/TRE", "Type Rating Instructor/Examiner"},
                                        std::pair{"SFI/SFE", "Synthetic Flight Instructor/Examiner"}}) {
        body.push_back(Pdf::row({Pdf::box(BoxSpec{.child = txt(QString::fromLatin1(code), {.bold = true, .size = 8}), .width = 50}),
                                 txt(QString::fromLatin1(meaning), {.size = 8})}));
    }
    body.push_back(Pdf::vgap(18));
    // The date is the day of sending and stays blank before that. The reviewer's name is passed
    // even when empty, which selects the variant with the blank signing space.
    body.push_back(Pdf::row({Pdf::column({txt(QStringLiteral("DATA"), {.bold = true, .color = mdGrey, .size = 7}), Pdf::vgap(6),
                                          txt(sentDay, {.bold = true, .size = 9.5})}),
                             Pdf::hgap(30), mdSignature(f, QStringLiteral("IL PILOTA (firma)")), Pdf::spacer(),
                             Pdf::box(BoxSpec{.child = mdSignature(f, QStringLiteral("Visto per il controllo e per autorizzazione al pagamento"),
                                                                   f.reviewerName),
                                              .width = 190})}));

    Document doc = pdfDocument(res, f.title(), f.author());
    // The header callback takes its own copies of the name and the month, because the local facts
    // are gone once this function returns.
    const QString pilot = f.pilotName;
    // body is moved into the section and must not be used after this call.
    doc.add(Section{.format = reportPageFormat(),
                    .body = std::move(body),
                    .header = [pilot, monthYear](const PageInfo& page) -> El {
                        // The first page already has the title band, so its running header is an
                        // element of no height.
                        if (page.number == 1)
                            return Pdf::vgap(0);
                        return Pdf::column({Pdf::row({txt(QStringLiteral("STATINO PILOTI"), {.bold = true, .color = mdNavy, .size = 8}),
                                                      Pdf::spacer(),
                                                      txt(pilot + QStringLiteral(" · ") + monthYear, {.color = mdGrey, .size = 8})}),
                                            Pdf::vgap(8)},
                                           Cross::stretch);
                    },
                    .footer = [](const PageInfo& page) {
                        // Page number and page count are asked for page by page, as neither is
                        // known while the body is being put together.
                        return Pdf::column({companyFooter(), Pdf::vgap(3),
                                            Pdf::row({Pdf::spacer(), txt(QStringLiteral("%1 / %2").arg(page.number).arg(page.count),
                                                                         {.color = mdGrey, .size = 7})})},
                                           Cross::stretch);
                    }});
    return doc;
}

} // namespace StatinoModernPdf
