/*
 * Prints the loadsheet as a single page. buildPdf collects texts, masses, signatures and the
 * computed result in a LoadsheetPageData, and paintLoadsheet then draws from that alone, without
 * touching the form context. LoadsheetPainter holds the drawing helpers, which take positions in
 * points. The left half moves down with the number of cabin rows, while the chart, envelope table,
 * notes and generation line have fixed places. The signatures are awaited first and the records
 * read afterwards, so the printed values belong to one evaluation.
 */
#include "forms/form_pdf.h"
#include "forms/form_print.h"
#include "forms/loadsheet_form.h"
#include "mb/cg_chart.h"
#include "pdf/common.h"
#include "pdf/resources.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace {

const QColor lsRed(0xDC, 0x26, 0x26);
const QColor lsYellow(0xFE, 0xF0, 0x8A);
const QColor lsGreen(0xD1, 0xFA, 0xE5);
const QColor lsPlate(0xE5, 0xE7, 0xEB);
const QColor lsFrame(0x80, 0x80, 0x80);
const QColor lsLight(0xC8, 0xC8, 0xC8);
const QColor lsGrey(0x6B, 0x72, 0x80);
// One colour for each of the six fuel steps, shared by the fuel-burn table and the chart legend.
// Each use must keep its index below six. QColor ignores the missing alpha of these values and
// makes them opaque.
const QRgb lsColumnColours[] = {0x15803D, 0x22C55E, 0x86EFAC, 0xFDBA74, 0xF97316, 0xC2410C};

// Draws on the page in points; texts stand with the top-left corner of their box at (x, y).
class LoadsheetPainter
{
public:
    // Keeps a reference to the painter, which therefore has to outlive this object.
    LoadsheetPainter(QPainter& p, QString family) : p_(p), family_(std::move(family)) {}

    void text(double x, double y, const QString& t, double size = 7, bool bold = false, QColor color = Qt::black,
              double w = 300, Qt::Alignment align = Qt::AlignLeft, bool italic = false)
    {
        // Font and pen are set on every call, so no text inherits the style of the one before.
        QFont f(family_);
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setItalic(italic);
        p_.setFont(f);
        p_.setPen(color);
        // The box is one and a half times the text size high, 10.5 for size 7. Single-line mode
        // turns a line break in the data into a space, so a text cannot run into the row below.
        p_.drawText(QRectF(x, y, w, size * 1.5), static_cast<int>(align | Qt::AlignTop) | Qt::TextSingleLine, t);
    }
    // Right-aligned so that it ends at x.
    void right(double x, double y, const QString& t, double size = 7, bool bold = false, QColor color = Qt::black,
               double w = 80)
    {
        text(x - w, y, t, size, bold, color, w, Qt::AlignRight);
    }
    void centred(double cx, double y, const QString& t, double size = 7, bool bold = false, double w = 200,
                 QColor color = Qt::black)
    {
        // The box is laid evenly around cx: with cx 100 and width 40 it starts at 80.
        text(cx - w / 2, y, t, size, bold, color, w, Qt::AlignHCenter);
    }
    // Wrapped within the width; gives the height used.
    double wrapped(double x, double y, double w, const QString& t, double size = 6.5)
    {
        QFont f(family_);
        f.setPointSizeF(size);
        p_.setFont(f);
        p_.setPen(Qt::black);
        // Measured in a box far taller than needed and then drawn at the height found. The font
        // has to be set before this, as the measure depends on it, and the caller moves down by
        // the height returned.
        const QRectF bounds = p_.boundingRect(QRectF(x, y, w, 1000), Qt::TextWordWrap, t);
        p_.drawText(QRectF(x, y, w, bounds.height()), Qt::TextWordWrap, t);
        return bounds.height();
    }
    // Takes two corners, not a corner and a size. The frame is drawn unless stroke is passed as
    // std::nullopt, which the coloured plates do.
    void rect(double x1, double y1, double x2, double y2, std::optional<QColor> fill = std::nullopt, double radius = 0,
              std::optional<QColor> stroke = lsFrame, double width = 0.75)
    {
        p_.setPen(stroke ? QPen(*stroke, width) : QPen(Qt::NoPen));
        // Without a fill the brush is cleared, or the rectangle would be filled with the colour of
        // an earlier one.
        p_.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
        if (radius > 0)
            p_.drawRoundedRect(QRectF(x1, y1, x2 - x1, y2 - y1), radius, radius);
        else
            p_.drawRect(QRectF(x1, y1, x2 - x1, y2 - y1));
    }
    void line(double x1, double y1, double x2, double y2, QColor color = lsFrame, double width = 0.75)
    {
        p_.setPen(QPen(color, width));
        p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void numbers(double y, const QString& mass, const QString& arm, const QString& moment)
    {
        // The right edges of the three number columns, two to three points inside the rules at
        // 290.4, 335.4 and 384.2. Tables that use these helpers must keep their rules there.
        right(288.3, y, mass);
        right(333.4, y, arm);
        right(381.4, y, moment);
    }
    void numbers(double y, const MbLine& l) { numbers(y, fmtMass(l.mass), fmtInt(l.arm), fmtInt(l.moment)); }
    void image(const std::optional<QByteArray>& bytes, const QRectF& box)
    {
        // A missing signature, or bytes that are no readable image, leaves the place blank and
        // does not stop the print.
        if (!bytes) return;
        QImage img;
        if (!img.loadFromData(*bytes)) return;
        // Fits the image without distortion, at the left and centred in height. An image of 200 by
        // 50 in a box of 110 by 28 becomes 110 by 27.5 and starts 0.25 below the top.
        const QSizeF fitted = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p_.drawImage(QRectF(box.left(), box.top() + (box.height() - fitted.height()) / 2, fitted.width(), fitted.height()), img);
    }
    // The common check box, centred in a table row 12 high whose top is y.
    void check(double x, double y, bool ticked) { paintCheckBox(p_, QPointF(x, y + 1.5), ticked); }
    QPainter& painter() { return p_; }

private:
    QPainter& p_;
    QString family_;
};

// Everything the page prints, gathered before painting.
struct LoadsheetPageData {
    QString family;
    // A copy, so the page does not depend on the definition kept by the form context.
    MbDefinition def;
    MbResult result;
    QString formRef;
    QString model;
    QString registration;
    QString date, lid, trip, compiler, pic;
    std::optional<QByteArray> compilerSig, picSig;
    // The mass of each bay as entered, printed beside the bay headings; the mass, arm and moment
    // of the baggage line come from the result.
    double bagFront = 0, bagRear = 0;
    bool floats = false, liferafts = false;
    // Station id to the printed mass, when the station's load gives one.
    QHash<QString, QString> stationMass;
    QString generated;
};

// Later shapes cover earlier ones, so plates and frames are drawn before the texts that stand on
// them.
void paintLoadsheet(QPainter& painter, const LoadsheetPageData& d)
{
    LoadsheetPainter p(painter, d.family);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qsizetype rows = d.def.rows.size();
    // Top of the baggage table, 18 points below the cabin rows, which start at 228 and take 32
    // each. With three rows T is 342, the totals at U start at 406 and the fuel-burn table at V
    // starts at 457.7, so whatever is placed by these three moves along.
    const double T = 246 + 32.0 * rows;
    const double U = T + 64;
    const double V = U + 51.7;

    // 1-2. Reference and titles.
    p.rect(384.2, 28.5, 557.5, 38.6);
    p.centred((384.2 + 557.5) / 2, 29.6, d.formRef, 6, false, 173);
    p.centred(297.6, 42, QStringLiteral("BRENVALDA SRL"), 8, true);
    p.centred(297.6, 53.2, "LOADSHEET " + d.model + " " + d.registration, 8, true, 400);
    p.centred(297.6, 64.5, d.def.configuration, 7, false, 400);

    // 3. Flight band.
    p.rect(37.9, 78.4, 557.1, 116.7);
    // The dividers stop at 105.5, above the strip that holds "True mass".
    for (double x : {124.0, 210.5, 512.0}) p.line(x, 79.5, x, 105.5, lsLight);
    p.text(40, 80, QStringLiteral("Date"), 6);
    p.text(40, 93, d.date, 8);
    p.text(126.5, 80, QStringLiteral("LID"), 6);
    p.text(126.5, 93, d.lid, 8);
    p.text(213, 80, QStringLiteral("Trip"), 6);
    p.text(222, 93, d.trip, 8, false, Qt::black, 285);
    p.text(514.5, 80, QStringLiteral("TOT PAX"), 6);
    p.centred((512.0 + 557.1) / 2, 93, QString::number(d.result.paxCount), 8, true, 45);
    p.line(512.0, 105.5, 557.1, 105.5);
    p.line(512.0, 105.5, 512.0, 116.7);
    p.centred((512.0 + 557.1) / 2, 107.5, QStringLiteral("True mass"), 5.5, false, 45);

    // 4. Signatures.
    p.rect(37.9, 116.7, 557.1, 147.4);
    p.line(297.5, 116.7, 297.5, 147.4);
    p.text(40, 119, QStringLiteral("The Compiler"), 6);
    p.text(53.5, 134.9, d.compiler, 7, false, Qt::black, 90);
    p.image(d.compilerSig, QRectF(140, 118, 110, 28));
    p.text(299, 119, QStringLiteral("The Pilot in Command/Commander"), 6);
    p.text(312.5, 134.9, d.pic, 7, false, Qt::black, 90);
    p.image(d.picSig, QRectF(400, 118, 110, 28));

    // 5-6. Headings and the basic lines.
    p.centred((37.9 + 247.2) / 2, 155, QStringLiteral("description"), 6.5, true);
    p.centred((247.2 + 290.4) / 2, 155, QStringLiteral("mass⁴ kg"), 6.5, true, 43);
    p.centred((290.4 + 335.4) / 2, 155, QStringLiteral("arm⁴ mm"), 6.5, true, 45);
    p.centred((335.4 + 384.2) / 2, 155, QStringLiteral("mom kgmm"), 6.5, true, 49);
    p.rect(37.9, 165.0, 384.2, 213.8);
    for (double y : {177.0, 189.0, 201.0}) p.line(37.9, y, 384.2, y);
    for (double x : {247.2, 290.4, 335.4}) p.line(x, 165.0, x, 213.8);
    // The order is fixed by the form, and the loop prints index 3 in bold, so the last entry has
    // to stay the sum line. Each row is 12 high, which puts the texts at 166.4, 178.4, 190.4 and
    // 202.4.
    const MbLine basic[] = {d.result.empty, d.result.pic, d.result.sic, d.result.dom};
    for (int i = 0; i < 4; ++i) {
        p.text(40.7, 166.4 + 12 * i, basic[i].label, 7, i == 3);
        p.numbers(166.4 + 12 * i, basic[i]);
    }

    // 7. Cabin rows with their seat diagram.
    if (rows > 0) {
        p.rect(247.2, 228, 384.2, 228 + 32.0 * rows);
        for (qsizetype i = 1; i < rows; ++i) p.line(247.2, 228 + 32.0 * i, 384.2, 228 + 32.0 * i);
        p.line(290.4, 228, 290.4, 228 + 32.0 * rows);
        p.line(335.4, 228, 335.4, 228 + 32.0 * rows);
    }
    for (qsizetype i = 0; i < rows; ++i) {
        const MbRow& row = d.def.rows[i];
        const double Y = 228 + 32.0 * i;
        p.right(79.7, Y + 10.5, row.label);
        // Rows of the result are matched with those of the definition by index. A row the result
        // lacks is treated as an empty line and does not read past the end.
        const MbLine line = i < d.result.rows.size() ? d.result.rows[i] : MbLine{};
        // A row without load still shows its arm, taken from the definition, beside zeros for mass
        // and moment.
        if (line.mass > 0)
            p.numbers(Y + 11.2, line);
        else
            p.numbers(Y + 11.2, QStringLiteral("0.00"), fmtInt(row.arm), QStringLiteral("0"));
        // Only a row that consists of one stretcher gets the long frame. A stretcher that shares
        // its row is drawn as a seat box below.
        if (row.stations.size() == 1 && row.stations[0].kind == MbStationKind::stretcher) {
            const MbStation& s = row.stations[0];
            p.rect(100, Y + 1, 230, Y + 30, std::nullopt, 6);
            p.rect(146.3, Y + 2.9, 183.8, Y + 14.1, lsGreen, 0, std::nullopt);
            p.centred(165.05, Y + 4, s.label, 6, true, 37.5);
            // A station without a known mass is not in the hash, so value() gives empty text and
            // the place stays blank.
            p.centred(165.05, Y + 18.4, d.stationMass.value(s.id), 6.5, false, 60);
            continue;
        }
        const qsizetype n = row.stations.size();
        for (qsizetype j = 0; j < n; ++j) {
            const MbStation& s = row.stations[j];
            // Spreads the boxes evenly over 79.5 points: three stations start at 110.7, 150.45 and
            // 190.2. A single station is handled apart because n - 1 would be a division by zero.
            const double x = n == 1 ? 110.7 : 110.7 + j * 79.5 / (n - 1);
            p.rect(x, Y + 4.2, x + 29.2, Y + 27.5, std::nullopt, 2, lsLight);
            p.centred(x + 14.6, Y + 5.2, s.label, 5.5, true, 29.2);
            p.centred(x + 14.6, Y + 17.8, d.stationMass.value(s.id), 5.5, false, 29.2);
        }
    }

    // 8-9. Baggage bays and the baggage, equipment and fuel table.
    p.rect(97, T - 10, 131, T, std::nullopt, 2, lsLight);
    p.centred(114, T - 9, QStringLiteral("front"), 5.5, false, 34);
    p.rect(151, T - 10, 185, T, std::nullopt, 2, lsLight);
    p.centred(168, T - 9, QStringLiteral("rear"), 5.5, false, 34);
    p.rect(37.9, T, 384.2, T + 60);
    for (double dy : {12.0, 24.0, 36.0, 48.0}) p.line(37.9, T + dy, 384.2, T + dy);
    for (double x : {247.2, 290.4, 335.4}) p.line(x, T, x, T + 60);
    p.text(40.7, T + 1, QStringLiteral("Baggage/s"));
    p.right(137.9, T + 1, fmtInt(d.bagFront));
    p.right(191.6, T + 1, fmtInt(d.bagRear));
    p.text(197.4, T + 1, "(max " + fmtInt(d.def.baggageMaxKg) + " kg)", 6, false, Qt::black, 50);
    p.numbers(T + 1, d.result.baggage);
    p.text(40.7, T + 13, QStringLiteral("floats"));
    p.check(216.5, T + 12, d.floats);
    p.numbers(T + 13, fmtInt(d.result.floats.mass), fmtInt(d.result.floats.arm), fmtInt(d.result.floats.moment));
    p.text(40.7, T + 25, QStringLiteral("life rafts"));
    p.check(216.5, T + 24, d.liferafts);
    p.numbers(T + 25, fmtInt(d.result.liferafts.mass), fmtInt(d.result.liferafts.arm), fmtInt(d.result.liferafts.moment));
    p.text(40.7, T + 37, QStringLiteral("Taxi Fuel¹:"));
    p.right(193, T + 37, fmtInt(d.result.taxiFuel));
    // The yellow plate goes down before its text, which it would otherwise cover.
    p.rect(195.1, T + 35.7, 245.4, T + 47.7, lsYellow, 0, std::nullopt);
    p.right(243.3, T + 37, QStringLiteral("F.O.B.:"), 7, true);
    p.numbers(T + 37, fmtInt(d.result.fob.mass), fmtFloor(d.result.fob.arm), fmtInt(d.result.fob.moment));
    p.text(40.7, T + 49, QStringLiteral("L.M.C.²"));
    // With no last-minute change in the result the mass stays blank and arm and moment show
    // dashes, so it cannot be taken for a change of 0 kg.
    if (d.result.lmc)
        p.numbers(T + 49, *d.result.lmc);
    else
        p.numbers(T + 49, QString(), QStringLiteral("-"), QStringLiteral("-"));

    // 10. Totals.
    p.right(243.3, U + 0.8, QStringLiteral("A.U.M."), 7, true);
    p.rect(247.2, U, 384.2, U + 12);
    p.line(290.4, U, 290.4, U + 12);
    p.line(335.4, U, 335.4, U + 12);
    p.numbers(U + 0.8, fmtMass(d.result.aum.mass), fmtFloor(d.result.aum.arm), fmtInt(d.result.aum.moment));
    p.right(243.3, U + 12.8, QStringLiteral("Taxi Fuel Burnt"));
    p.right(288.3, U + 12.8, fmtMass(d.result.taxiFuel));
    p.centred((290.4 + 335.4) / 2, U + 12.8, QStringLiteral("C.G."), 6.5, false, 45);
    p.centred((335.4 + 384.2) / 2, U + 12.8, QStringLiteral("Mom."), 6.5, false, 49);
    p.right(243.3, U + 24.8, QStringLiteral("T.O.M."), 7, true);
    p.rect(247.2, U + 24, 290.4, U + 36);
    // Printed from the result as it stands; nothing is added or subtracted on the page.
    p.right(288.3, U + 24.8, fmtMass(d.result.tom), 7, true);

    // 11. Fuel-burn table.
    p.line(37.9, V + 10.8, 384.2, V + 10.8, lsLight);
    p.line(37.9, V + 46.2, 384.2, V + 46.2, lsLight);
    p.right(92.9, V, QStringLiteral("fuel Kg³"));
    p.right(92.9, V + 12.1, QStringLiteral("TOM"));
    p.right(92.9, V + 23.3, QStringLiteral("Long CG"));
    p.right(92.9, V + 34.6, QStringLiteral("Payload"));
    // Right edges of the six columns, with the label column ending at 92.9. There must be as many
    // edges as colours in lsColumnColours.
    const double edges[] = {139.8, 188.5, 237.3, 285.3, 333.4, 381.4};
    for (int k = 0; k < 6; ++k) {
        const double x = edges[k];
        // A step can be missing in two ways: the list is shorter than six, or its entry is empty.
        // Both give a column of dashes on a grey plate.
        const std::optional<MbFuelStep> step = k < d.result.steps.size() ? d.result.steps[k] : std::nullopt;
        if (step) {
            p.right(x, V, fmtFloor(step->fuel));
            p.right(x, V + 12.1, fmtFloor(step->mass));
            // A C.G. outside the limits is red and also bold, so it still stands out on a black
            // and white print.
            p.right(x, V + 23.3, fmtInt(step->cg), 7, !step->inLimits, step->inLimits ? QColor(Qt::black) : lsRed);
            // A negative margin means the step has no payload left, so it is printed in red.
            p.right(x, V + 34.6, fmtFloor(step->margin), 7, false, step->margin < 0 ? lsRed : QColor(Qt::black));
        } else {
            p.rect(x - 46, V + 11.5, x + 2, V + 45.5, lsPlate, 0, std::nullopt);
            p.right(x, V, QStringLiteral("-"));
            p.right(x, V + 12.1, QStringLiteral("-"), 7, false, lsLight);
            p.right(x, V + 23.3, QStringLiteral("-"), 7, false, lsLight);
            p.right(x, V + 34.6, QStringLiteral("-"), 7, false, lsLight);
        }
        // The heading is the time flown: with a step of 20 minutes, column 3 reads "60 min".
        // Column 0 is the take-off itself. It is printed for missing steps too.
        p.right(x, V + 47.3, k == 0 ? QStringLiteral("Takeoff") : QString::number(k * d.def.fuelStepMinutes) + " min", 6.5,
                true, QColor(lsColumnColours[k]));
    }

    // 12-13. Consumption, endurance and the lateral C.G.
    p.text(40, V + 59.2, "average fuel consumption³ = " + fmtInt(d.def.fuelConsumptionKgH) + " kg/hr");
    p.rect(240, V + 58.3, 335.4, V + 67.5, lsYellow, 0, std::nullopt);
    p.right(333.4, V + 59.2, QStringLiteral("endurance with T.O.M.:"), 7, false, Qt::black, 95);
    p.text(346.4, V + 59.2, QString::number(d.result.enduranceMin) + " min.", 7, false, Qt::black, 60, Qt::AlignLeft, true);
    // The lateral line appears only for definitions with a lateral envelope; elsewhere there are
    // no limits to compare with.
    if (!d.def.latEnvelope.isEmpty()) {
        QString lat = "lateral C.G. at take-off = " + QString::number(d.result.latCg, 'f', 1) + " mm";
        // The limits depend on the mass, so they are looked up at the take-off mass. When there
        // are none for it, the C.G. is printed without them.
        if (const auto l = d.def.latLimitsAt(d.result.tom))
            lat += " (limits " + QString::number(l->min, 'f', 0) + " / " + QString::number(l->max, 'f', 0) + " mm)";
        // Step 0 is the take-off. When it is missing there is no verdict, and the line stays black
        // and does not claim an excess.
        const bool inside = d.result.steps.isEmpty() || !d.result.steps[0] || d.result.steps[0]->latInLimits;
        p.text(40, V + 69.5, lat, 7, !inside, inside ? QColor(Qt::black) : lsRed, 300);
    }

    // 14. Warnings.
    if (!d.result.warnings.isEmpty()) {
        const double top = V + 75;
        // One line of 9 for each warning and one for the heading, plus a margin of 10: two
        // warnings give a box 37 high.
        const double height = 10 + 9.0 * (d.result.warnings.size() + 1);
        p.rect(37.9, top, 37.9 + 519.2, top + height, std::nullopt, 0, lsRed, 1.2);
        p.text(42.9, top + 5, QStringLiteral("ATTENTION - LIMITS EXCEEDED"), 7, true, lsRed);
        for (qsizetype i = 0; i < d.result.warnings.size(); ++i)
            p.text(42.9, top + 14 + 9.0 * i, "• " + d.result.warnings[i], 7, false, lsRed, 505);
    }

    // 15. Chart, its labels and legend, and the envelope table.
    const CgChartGeom geom(d.def, d.result);
    const QRectF box(392, 164, CgChartGeom::boxWidth, CgChartGeom::boxHeight);
    geom.paint(painter, box);
    // Ending 3.5 pt short of the axis keeps the lowest mass clear of the first C.G. label below it.
    for (double m : geom.massTicks()) p.right(415.5, 386 - geom.py(m) - 3.5, fmtInt(m), 5.5, false, lsGrey, 26.5);
    // px counts from the left edge of the chart box, so the box's 392 is added to get the place on
    // the page.
    for (double cg : geom.cgTicks()) p.centred(392 + geom.px(cg), 366, fmtInt(cg), 5, false, 30, lsGrey);
    // The plot area begins 30 points inside the box, and the title is centred on that area and not
    // on the whole box.
    p.centred(392 + 30 + CgChartGeom::w / 2, 376, QStringLiteral("STA (mm)"), 6, false, 60, lsGrey);
    p.text(394, 158, QStringLiteral("weight (kg)"), 6, false, lsGrey, 60);
    // Capped at six because each entry takes a colour from lsColumnColours, which has no more.
    const qsizetype legend = std::min<qsizetype>(6, d.result.steps.size());
    for (qsizetype k = 0; k < legend; ++k) {
        // Two rows of three: entry 4 stands in the second column of the second row, at x 466.7 and
        // y 402.5.
        const double x = 429.2 + 37.5 * (k % 3);
        const double y = k < 3 ? 393.5 : 402.5;
        painter.fillRect(QRectF(x, y + 1.2, 3, 3), QColor(lsColumnColours[k]));
        p.text(x + 6.2, y - 1.4, k == 0 ? QStringLiteral("Takeoff") : QString::number(k * d.def.fuelStepMinutes) + " min.", 5.5,
               false, Qt::black, 32);
    }
    p.text(426.7, 423, QStringLiteral("Range of longitudinal limit of C.G.⁴"), 6, true, Qt::black, 135);
    const QList<MbLimit>& env = geom.envelope();
    const qsizetype N = env.size();
    // One row of 12 for the headings and one for each of the N limits: with four limits the table
    // runs from 436 to 496.
    p.rect(420.5, 436, 557.1, 436 + 12.0 * (N + 1));
    for (qsizetype k = 1; k <= N; ++k) p.line(420.5, 436 + 12.0 * k, 557.1, 436 + 12.0 * k);
    p.line(462.5, 436, 462.5, 436 + 12.0 * (N + 1));
    p.line(501.5, 436, 501.5, 436 + 12.0 * (N + 1));
    p.centred((420.5 + 462.5) / 2, 438.7, QStringLiteral("A.T.O.M."), 6, true, 42);
    p.centred((462.5 + 501.5) / 2, 438.7, QStringLiteral("fwd.limit"), 6, true, 39);
    p.centred((501.5 + 557.1) / 2, 438.7, QStringLiteral("aft.limit"), 6, true, 55);
    for (qsizetype k = 0; k < N; ++k) {
        // Skips the heading row, so the first limit is printed at 450.6.
        const double y = 436 + 12.0 * (k + 1) + 2.6;
        p.centred((420.5 + 462.5) / 2, y, fmtInt(env[k].mass), 6, false, 42);
        p.centred((462.5 + 501.5) / 2, y, fmtInt(env[k].min), 6, false, 39);
        p.centred((501.5 + 557.1) / 2, y, fmtInt(env[k].max), 6, false, 55);
    }

    // 16. Notes and footnotes.
    double y = 638;
    for (const QString& note : d.def.notes) {
        p.text(43, y, QStringLiteral("•"), 6.5);
        y += p.wrapped(50, y, 500, note) + 2;
        p.line(42, y, 552.5, y, lsLight, 0.5);
        y += 2;
    }
    for (qsizetype i = 0; i < d.def.footnotes.size(); ++i) {
        y += p.wrapped(43, y, 507, "Note [" + QString::number(i + 1) + "]: " + d.def.footnotes[i]) + 2;
        // The rule separates footnotes, so the last one has none; the frame closes the block
        // there.
        if (i + 1 < d.def.footnotes.size()) p.line(42, y, 552.5, y, lsLight, 0.5);
        y += 2;
    }
    // Drawn after the texts because its lower edge is known only now. With neither notes nor
    // footnotes y is still 638, and the minimum of 640 keeps the frame 4 points high.
    p.rect(40, 636, 554.5, std::max(y, 640.0), std::nullopt, 0, lsFrame, 0.5);

    // 17. Generation line.
    // The generation note: 3 of space above its text, in the note colour.
    p.text(40, 815, d.generated, 5.5, false, PdfPalette::noteText, 514);
}

} // namespace

// Runs in three stages: fetch the signatures, read all values into d, then render. Nothing in the
// paint step goes back to the context, so a new printed value has to be added to LoadsheetPageData
// and filled here.
QCoro::Task<QByteArray> LoadsheetForm::buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const
{
    const std::optional<MbDefinition> def = definition(ctx);
    // Stops before any signature is loaded. As this is a coroutine, the caller meets the exception
    // when it awaits the task.
    if (!def) throw std::runtime_error("the helicopter has no mass & balance data");
    LoadsheetPageData d;
    d.family = resources.sans.family;
    d.def = *def;
    // Built before the await: a braced list inside it trips the compiler's coroutine support.
    const QStringList signatureKeys{QStringLiteral("compiler_sig"), QStringLiteral("pic_sig")};
    const auto images = co_await signatureImages(ctx, loadBlob, signatureKeys);
    d.compilerSig = images.value(QStringLiteral("compiler_sig"));
    d.picSig = images.value(QStringLiteral("pic_sig"));
    {
        // After the awaited images: the records are read again.
        const FormContext::EvaluationScope scope(ctx);
        // The result is computed again from the inputs as they stand now, in the same scope that
        // supplies the texts, so figures and texts agree. The braces end this scope before the
        // next co_await.
        d.result = computeMassBalance(*def, input(ctx, *def));
        const auto heli = ctx.helicopter();
        // The definition may carry its own form reference; the general one of this form is used
        // only when that is empty.
        d.formRef = def->formRef.isEmpty() ? reference() : def->formRef;
        // The model named in the definition goes first, then the helicopter's own, and without
        // either the title is printed without one.
        d.model = !def->model.isEmpty() ? def->model : heli ? heli->model() : QString();
        d.registration = heli ? heli->record().str("registration").value_or(QString()) : QString();
        d.date = PrintValues::dateText(ctx, QStringLiteral("date"));
        d.lid = ctx.text(QStringLiteral("lid"));
        d.trip = ctx.text(QStringLiteral("trip"));
        d.compiler = PrintValues::personName(ctx, QStringLiteral("compiler"));
        d.pic = PrintValues::personName(ctx, QStringLiteral("pic"));
        d.bagFront = ctx.number(QStringLiteral("bagFront")).value_or(0);
        d.bagRear = ctx.number(QStringLiteral("bagRear")).value_or(0);
        d.floats = ctx.checked(QStringLiteral("floats"));
        d.liferafts = ctx.checked(QStringLiteral("liferafts"));
        // Only stations with both a load and a known mass are entered. The others are left out and
        // not stored as 0, which is why their boxes print blank.
        for (const MbStation& s : def->stations())
            if (const auto l = load(ctx, s.id))
                if (const auto kg = loadKg(ctx, *l, *def)) d.stationMass.insert(s.id, fmtMass(*kg));
        d.generated = generatedLine(ctx) + fobSourceNote(ctx);
    }

    FormPage page;
    // d is captured by value, so the page owns all it paints and does not depend on when
    // renderForm calls it.
    page.paint = [d](QPainter& painter) { paintLoadsheet(painter, d); };
    QList<FormPage> pages;
    pages.append(std::move(page));
    QByteArray bytes = co_await renderForm(ctx, resources, std::move(pages));
    co_return bytes;
}
