/*
 * Lays one medical sheet out as a printable document and derives the name of its file. build saves
 * what document returns, so both give the same pages. document walks the sections of the table,
 * turns each into a run of page elements, then adds the signature block and the note of when it
 * was generated. The header, the footer and the body drawing are lambdas called with a page or a
 * painter, so they capture their own copies of the logo, texts and marks and not references to the
 * sheet.
 */
#include "medical/medical_pdf.h"

#include "flight/flight_log.h"
#include "medical/med_sheet_fields.h"
#include "pdf/common.h"
#include "util/dates.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor medPdfBand(238, 238, 238);
const QColor medPdfLine(117, 117, 117);
const QColor medPdfGrey(97, 97, 97);
const QColor medPdfHead(245, 245, 245);
const QColor medPdfWarning(211, 47, 47);
const QColor medPdfMark = QColor::fromRgbF(0.9f, 0.22f, 0.21f);

// Items side by side, carried on to a new line when the width is full.
class MedicalPdfWrap final : public Pdf::Element
{
public:
    MedicalPdfWrap(std::vector<Pdf::El> items, double spacing, double runSpacing)
        : items_(std::move(items)), spacing_(spacing), runSpacing_(runSpacing)
    {
    }

    // Claims the whole width offered even when the items fill less of it, so that paint, given a
    // rectangle of that width, breaks the lines where they were measured.
    QSizeF measure(const Pdf::Ctx& ctx, double maxWidth) const override
    {
        const Placed p = place(ctx, maxWidth);
        return {maxWidth, p.height};
    }

    void paint(const Pdf::Ctx& ctx, QPainter& painter, const QRectF& rect) const override
    {
        // The places are worked out again from the rectangle's width and not kept from measure, so
        // the element holds no state between the two calls. A rectangle of another width would
        // break the lines elsewhere and no longer fit the measured height.
        const Placed p = place(ctx, rect.width());
        for (std::size_t i = 0; i < items_.size(); ++i)
            items_[i]->paint(ctx, painter, QRectF(rect.topLeft() + p.rects[i].topLeft(), p.rects[i].size()));
    }

    void collectText(QStringList& out) const override
    {
        for (const Pdf::El& item : items_) item->collectText(out);
    }

private:
    struct Placed {
        // One rectangle per item, in item order and relative to the element's top left corner;
        // paint pairs them with items_ by index.
        std::vector<QRectF> rects;
        double height = 0;
    };

    // Fills lines from left to right. With width 100, spacing 14 and three items 40 wide, the
    // first stands at 0 and the second at 54, ending at 94; the third would start at 108, so it
    // opens a new line.
    Placed place(const Pdf::Ctx& ctx, double width) const
    {
        Placed out;
        double x = 0, y = 0, lineHeight = 0;
        for (const Pdf::El& item : items_) {
            const QSizeF size = item->measure(ctx, width);
            // The test on x keeps the first item of a line where it is even when it is wider than
            // the line; without it such an item would leave an empty line above itself. The
            // spacing after the last item is not counted against the width.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += lineHeight + runSpacing_;
                lineHeight = 0;
            }
            out.rects.emplace_back(x, y, size.width(), size.height());
            x += size.width() + spacing_;
            lineHeight = std::max(lineHeight, size.height());
        }
        // y is the top of the last line, so its height completes the total and no run spacing is
        // left below it.
        out.height = items_.empty() ? 0 : y + lineHeight;
        return out;
    }

    std::vector<Pdf::El> items_;
    double spacing_;
    double runSpacing_;
};

Pdf::El medPdfText(const QString& text, double size, bool bold = false, bool italic = false, QColor color = Qt::black,
              Pdf::HAlign align = Pdf::HAlign::left)
{
    return txt(text, {.align = align, .bold = bold, .color = color, .italic = italic, .size = size});
}

// A choice field stores a key and prints the label paired with it; a stored key that is not among
// the field's choices prints as blank. Other kinds print their stored text as it is.
QString medPdfValue(const MedicalSheet& sheet, const MedField& field)
{
    const QString stored = sheet.text(field.key);
    QString value;
    if (field.kind == MedKind::choice) {
        for (const auto& [choice, label] : field.choices)
            if (choice == stored) {
                value = label;
                break;
            }
    } else {
        value = stored;
    }
    // A blank value gets no unit, so an unfilled field does not show a unit standing alone.
    if (!value.isEmpty() && !field.unit.isEmpty()) value += u' ' + field.unit;
    return value;
}

Pdf::El medPdfMonitoring(const MedicalSheet& sheet)
{
    const auto& columns = MedTable::monitoringColumns();
    const auto cell = [](const QString& text, bool head, bool first, bool top) {
        // Left edges are asked for in the first column only and top edges in the heading row only,
        // so that two neighbouring cells do not both draw the line between them.
        return Pdf::flexible(Pdf::box(Pdf::BoxSpec{.child = medPdfText(text, 8.6, head), .padding = Pdf::Insets::all(2),
                                    .fill = head ? std::optional<QColor>(medPdfHead) : std::nullopt, .border = medPdfLine,
                                    .borderWidth = 0.5, .left = first, .top = top, .expand = true}));
    };
    std::vector<Pdf::El> rows;
    std::vector<Pdf::El> head;
    for (int i = 0; i < columns.size(); ++i) head.push_back(cell(columns[i].second, true, i == 0, true));
    rows.push_back(Pdf::row(std::move(head), Pdf::Cross::stretch));
    QList<JsonObject> data = sheet.monitoring();
    // A sheet with no monitoring entries still prints one blank row under the headings: the empty
    // object has none of the columns, so each cell comes out empty.
    if (data.isEmpty()) data.append(JsonObject{});
    for (const JsonObject& entry : data) {
        std::vector<Pdf::El> cells;
        for (int i = 0; i < columns.size(); ++i) {
            // A column the entry lacks and a value that gives no text both end as an empty cell,
            // which keeps the later cells under their own headings.
            const Json* v = entry.if_contains(toStdView(columns[i].first.toUtf8()));
            cells.push_back(cell(v ? textOf(*v).value_or(QString()) : QString(), false, i == 0, false));
        }
        rows.push_back(Pdf::row(std::move(cells), Pdf::Cross::stretch));
    }
    return Pdf::column(std::move(rows), Pdf::Cross::stretch);
}

Pdf::El medPdfBodyView(const MedicalSheet& sheet, const QString& side, const QString& caption)
{
    // Copied into the lambda below, which paints after this function has returned.
    const QList<BodyMark> marks = sheet.marks();
    Pdf::El drawing = Pdf::canvas(110, 220, [marks, side](QPainter& p, const QRectF& r) {
        const double w = r.width(), h = r.height();
        // Turns fractions of the drawing into points on the page: on the 110 by 220 canvas, (0.5,
        // 0.062) lies 55 from the left and 13.64 from the top. Marks use the same fractions, so
        // the figure and the marks have to go through this one conversion to stay aligned.
        const auto at = [&](double x, double y) { return QPointF(r.left() + x * w, r.top() + y * h); };
        const auto rect = [&](double x0, double y0, double x1, double y1) { return QRectF(at(x0, y0), at(x1, y1)); };
        p.setPen(QPen(medPdfGrey, 0.8));
        p.setBrush(medPdfBand);
        p.drawEllipse(at(0.5, 0.062), 0.11 * w, 0.049 * h);
        p.drawRoundedRect(rect(0.27, 0.145, 0.73, 0.5), 8, 8);
        p.drawRoundedRect(rect(0.10, 0.155, 0.26, 0.46), 6, 6);
        p.drawRoundedRect(rect(0.74, 0.155, 0.90, 0.46), 6, 6);
        p.drawRoundedRect(rect(0.29, 0.49, 0.49, 0.93), 6, 6);
        p.drawRoundedRect(rect(0.51, 0.49, 0.71, 0.93), 6, 6);
        // Marks are painted after the figure so that they lie on top of it. Their radius is a
        // fixed 8 and does not follow the size of the drawing as their position does.
        p.setPen(QPen(medPdfMark, 1.4));
        p.setBrush(medPdfMark);
        for (const BodyMark& m : marks)
            if (m.side == side) p.drawEllipse(at(m.x, m.y), 8.0, 8.0);
    });
    return Pdf::column({medPdfText(caption, 7.5), Pdf::vgap(2), drawing}, Pdf::Cross::center);
}

std::vector<Pdf::El> medPdfSection(const MedicalSheet& sheet, const MedSection& section)
{
    // The heading and its gap are elements 0 and 1 of the result; the merge further down relies on
    // these positions.
    std::vector<Pdf::El> out{Pdf::box(Pdf::BoxSpec{.child = medPdfText(section.title.toUpper(), 8.6, true),
                                                   .padding = Pdf::Insets{4, 2, 4, 2}, .fill = medPdfBand,
                                                   .expand = true}),
                             Pdf::vgap(3)};
    if (section.special == u"bodymap")
        out.push_back(Pdf::row({Pdf::spacer(), medPdfBodyView(sheet, QStringLiteral("front"), QStringLiteral("Fronte")), Pdf::hgap(30),
                           medPdfBodyView(sheet, QStringLiteral("back"), QStringLiteral("Retro")), Pdf::spacer()}));
    if (section.special == u"monitoring") out.push_back(medPdfMonitoring(sheet));
    // Check boxes are gathered apart from the other fields, so they print together and first even
    // where the table mixes them. Within each group the table's order is kept.
    std::vector<Pdf::El> checks;
    std::vector<const MedField*> others;
    for (const MedField& field : section.fields) {
        if (field.kind == MedKind::check) {
            // Only a stored true ticks the box. A missing value, or one of another type, leaves it
            // empty, and the type test has to come before as_bool, which accepts nothing but a
            // boolean.
            const Json& v = sheet.record()[field.key];
            checks.push_back(Pdf::row({checkBox(v.is_bool() && v.as_bool(), 7.5), Pdf::hgap(3), medPdfText(field.label, 8.2)},
                                 Pdf::Cross::center));
        } else {
            others.push_back(&field);
        }
    }
    // Taken before the vector is moved into the wrap, since afterwards its size no longer tells
    // whether there were any.
    const bool hasChecks = !checks.empty();
    if (hasChecks) out.push_back(std::make_shared<MedicalPdfWrap>(std::move(checks), 14, 4));
    if (hasChecks && !others.empty()) out.push_back(Pdf::vgap(4));
    for (const MedField* field : others) {
        out.push_back(Pdf::row({Pdf::box(Pdf::BoxSpec{.child = medPdfText(field->label, 8.6, false, true), .width = 120}),
                           Pdf::flexible(medPdfText(medPdfValue(sheet, *field), 9.2))}));
        out.push_back(Pdf::vgap(3));
    }
    if (section.special == u"scores") {
        // A total the sheet cannot give is printed as a dash, not as 0, which would read as a
        // score.
        const auto total = [](std::optional<int> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        out.push_back(medPdfText(QStringLiteral("GCS totale: ") + total(sheet.gcsTotal()) + QStringLiteral("    RTS totale: ") +
                                     total(sheet.rtsTotal()),
                                 8.6, true));
    }
    // The heading stays on the page of its first line.
    if (out.size() > 2) {
        // Element 2 is whatever comes first under the heading: the body map, the monitoring table,
        // the check boxes or the first field. Only these three are joined, so the rest of a long
        // section can still run on to the next page. For check boxes and two fields, eight
        // elements become six.
        Pdf::El head = Pdf::box(Pdf::BoxSpec{.child = Pdf::column({out[0], out[1], out[2]}, Pdf::Cross::stretch),
                                             .expand = true});
        out.erase(out.begin(), out.begin() + 3);
        out.insert(out.begin(), head);
    }
    // Added after the merge, because an element put in front earlier would shift the three
    // positions it joins.
    out.insert(out.begin(), Pdf::vgap(9));
    return out;
}

// A sheet without a whole patient number counts as patient 1. The file name and the page header
// both ask here, so they agree.
int medPdfPatientNo(const MedicalSheet& sheet)
{
    return static_cast<int>(sheet.record().whole("patientNo").value_or(1));
}

} // namespace

namespace MedicalSheetPdf {

QString stamp(const QDateTime& time)
{
    return time.toTimeZone(localZone()).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString fileName(const MedicalSheet& sheet)
{
    QString day;
    // The sheet's date is free text, so characters such as slashes are dropped before it becomes
    // part of a file name: 05/03/2024 gives 05032024, while 2024-03-05 stays whole. Comparing with
    // the range 0 to 9 also drops the digits of other scripts, which QChar::isDigit would accept.
    for (const QChar c : sheet.text(QStringLiteral("data")))
        if ((c >= u'0' && c <= u'9') || c == u'-') day += c;
    if (day.isEmpty()) day = QStringLiteral("mission");
    return QStringLiteral("scheda-sanitaria_") + day + QStringLiteral("_p") + QString::number(medPdfPatientNo(sheet)) +
           QStringLiteral(".pdf");
}

QByteArray build(const MedicalSheet& sheet, const PdfResources& resources, const std::optional<QByteArray>& signature,
                 const std::optional<Person>& signer, const std::optional<QDateTime>& now)
{
    return document(sheet, resources, signature, signer, now).save();
}

Pdf::Document document(const MedicalSheet& sheet, const PdfResources& resources, const std::optional<QByteArray>& signature,
                       const std::optional<Person>& signer, const std::optional<QDateTime>& now)
{
    Pdf::Document doc = pdfDocument(resources, QStringLiteral("Scheda sanitaria"), companyLegalName());
    doc.setSubject(QStringLiteral("COT 118 Elisoccorso"));

    const QString subtitle = QStringLiteral("Paziente ") + QString::number(medPdfPatientNo(sheet)) +
                             QStringLiteral(" · n. progr. ") + sheet.text(QStringLiteral("numProgr")) +
                             QStringLiteral(" · ") + sheet.text(QStringLiteral("data"));
    // Copying a QImage shares its pixels until one copy is changed, so capturing the logo by value
    // costs little.
    const QImage logo = resources.logo;
    const Pdf::PageBlock header = [logo, subtitle](const Pdf::PageInfo&) {
        return Pdf::column({Pdf::row({Pdf::image(Pdf::ImageSpec{.image = logo, .alignment = Pdf::Alignment::centerLeft(), .width = 130, .height = 30}),
                            Pdf::spacer(),
                            Pdf::column({medPdfText(QStringLiteral("SCHEDA SANITARIA - ELISOCCORSO"), 11, true, false, Qt::black,
                                               Pdf::HAlign::right),
                                    medPdfText(subtitle, 8.6, false, false, Qt::black, Pdf::HAlign::right)},
                                   Pdf::Cross::end)},
                           Pdf::Cross::center),
                       Pdf::rule(Pdf::RuleSpec{.thickness = 0.6})},
                      Pdf::Cross::stretch);
    };
    const QString recordId = sheet.id();
    // The page number and count come in as an argument, as they are known only once the body has
    // been divided into pages.
    const Pdf::PageBlock footer = [recordId](const Pdf::PageInfo& page) {
        return Pdf::column({Pdf::rule(Pdf::RuleSpec{.thickness = 0.4}),
                       Pdf::row({Pdf::flexible(medPdfText(QStringLiteral("Dato sanitario riservato · ") + recordId, 6.5, false, false,
                                                medPdfGrey)),
                            medPdfText(QStringLiteral("Pag. %1/%2").arg(page.number).arg(page.count), 6.5, false, false,
                                       medPdfGrey, Pdf::HAlign::right)})},
                      Pdf::Cross::stretch);
    };

    std::vector<Pdf::El> body;
    // The returned vector lives until the inner loop ends, so its elements can be moved out one by
    // one.
    for (const MedSection& section : MedTable::sections())
        for (Pdf::El& el : medPdfSection(sheet, section)) body.push_back(std::move(el));

    // Whether the sheet prints as signed depends on this time alone: when it is absent or cannot
    // be read, the block says NON FIRMATA.
    const std::optional<QDateTime> signedAt = FlightTime::parse(toJson(sheet.signedAt().value_or(QString())));
    std::vector<Pdf::El> signedBlock{medPdfText(QStringLiteral("Firma del medico"), 8.6, false, true), Pdf::vgap(2)};
    if (!signedAt) {
        signedBlock.push_back(medPdfText(QStringLiteral("NON FIRMATA"), 9.6, true, false, medPdfWarning));
    } else {
        // The name comes from the signer's person record when the caller has one, otherwise from
        // the doctor's name written on the sheet.
        signedBlock.push_back(medPdfText(signer ? signer->fullName() : sheet.text(QStringLiteral("medico")), 9));
        signedBlock.push_back(medPdfText(QStringLiteral("Firmata elettronicamente il ") + stamp(*signedAt), 9));
    }
    body.push_back(Pdf::vgap(14));
    body.push_back(Pdf::box(Pdf::BoxSpec{.child = Pdf::row({Pdf::flexible(Pdf::column(std::move(signedBlock))), signatureBox(signature, 36, 150)},
                                            Pdf::Cross::end),
                               .padding = Pdf::Insets::all(8), .border = medPdfLine, .borderWidth = 0.8, .expand = true}));
    body.push_back(Pdf::vgap(6));
    body.push_back(generatedNote(QStringLiteral("Generato il ") + stamp(now.value_or(QDateTime::currentDateTimeUtc())) +
                                 QStringLiteral(" da Brenvalda Ops. Conservare secondo la normativa sulla documentazione sanitaria.")));

    doc.add(Pdf::Section{.format = reportPageFormat(), .body = std::move(body), .header = header, .footer = footer});
    return doc;
}

} // namespace MedicalSheetPdf
