/*
 * Turns a duty's fuel uplift into a delivery record: a set of form fields with default values, and
 * the PDF printed from them. upliftOf picks the uplift by helicopter and date, and the fuel
 * defaults, the photo and the source record ids all go through it, so they agree on which uplift
 * the record describes. sections() attaches the defaults as functions of the context, while
 * buildPdf prints most values through ctx.text under the same field keys. No state is kept between
 * calls; the uplift is looked up again wherever it is needed.
 */
#include "forms/defs/refuelling_form.h"

#include "forms/defs/def_common.h"
#include "util/dates.h"

#include <cmath>

using FormDefs::field;
using Pdf::El;

const RefuellingForm& RefuellingForm::instance()
{
    // Built on the first call and shared from then on. The constructor is private and the object
    // const, so the form must stay free of per-duty data; that comes in through the context.
    static const RefuellingForm form;
    return form;
}

Json RefuellingForm::num(const std::optional<double>& n)
{
    if (!n) return nullptr;
    // Whole values become integers, so 412.0 gives 412 and no decimals, while 412.456 falls
    // through to the next line and gives 412.46. The 9.0e15 bound stays inside the range where a
    // double holds whole numbers exactly and llround cannot overflow.
    if (*n == std::round(*n) && std::fabs(*n) < 9.0e15) return Json(qint64(std::llround(*n)));
    return Json(std::round(*n * 100) / 100);
}

// None without a helicopter or a date. Callers have to handle the empty result, which is the
// normal case on a day without refuelling.
std::optional<FuelUplift> RefuellingForm::upliftOf(const FormContext& ctx)
{
    const auto heli = ctx.helicopter();
    const QString date = ctx.date();
    if (!heli || date.isEmpty()) return std::nullopt;
    // The first match ends the search, so with two uplifts on one day the order given by
    // Lookups::fuelUplifts decides which one the record shows. An uplift without a time cannot be
    // placed on a day and is passed over.
    for (const FuelUplift& u : Lookups::fuelUplifts(ctx.lookup(), {.helicopterId = heli->id()}))
        if (const auto t = u.time(); t && isoDate(*t) == date) return u;
    return std::nullopt;
}

QString RefuellingForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    // The night shift gets its own name, so the records of the two shifts stay apart even when
    // they carry the same date.
    return standardName(ctx, time,
                        ctx.shift() == Shift::night ? QStringLiteral("RefuellingRecord_Night") : QStringLiteral("RefuellingRecord"));
}

QStringList RefuellingForm::sourceRecordIds(const FormContext& ctx) const
{
    QStringList ids = FormType::sourceRecordIds(ctx);
    // Adds the uplift to the ids the base class reports, because its figures feed the defaults and
    // its photo the PDF.
    if (const auto u = upliftOf(ctx)) ids << u->id();
    return ids;
}

namespace {

// This helper and the next two take the definition by value and hand it back changed, so they can
// wrap field() directly inside the initializer lists of sections().
FieldDef refUnit(FieldDef f, const char* unit)
{
    f.unit = QString::fromLatin1(unit);
    return f;
}

FieldDef refChoice(FieldDef f, QStringList choices)
{
    f.choices = std::move(choices);
    return f;
}

FieldDef refHint(FieldDef f, const char* hint)
{
    f.hint = QString::fromUtf8(hint);
    return f;
}

// Gives JSON null both for a missing text and for one that trimming leaves empty, so a blank
// registration does not pass as a value.
Json refText(const std::optional<QString>& t) { return t ? FormDefs::trimmedOrNull(*t) : Json(nullptr); }

} // namespace

// The context parameter is unnamed because the layout is the same for every duty. What differs
// between duties comes from the default functions, which receive their own context when they are
// called.
QList<SectionDef> RefuellingForm::sections(const FormContext&) const
{
    // The defaults for the type of flight and for the passengers repeat an entry of these lists
    // word for word; a changed wording has to be changed in both places.
    const QStringList operations{"Aerial work flight / private flight", "Commercial scheduled flight",
                                 "Commercial non-scheduled / charter / cargo", "Private leisure flight / tourist flight",
                                 "Military flight", "Engine ground run"};
    const QStringList passengers{"Without passengers on board", "With passengers on board", "Boarding or disembarking"};

    SectionDef header{.id = "header", .title = "Delivery note", .fields = {}};
    header.fields = {
        field("ticket", "Delivery note n.", FieldKind::text),
        field("date", "Date", FieldKind::date, true, &Derives::dutyDate),
        refHint(field("airport", "Airport", FieldKind::text), "e.g. Trento Mattarello"),
        refHint(field("supplier", "Supplier", FieldKind::text), "e.g. Alpi Carburanti for Jet A-1 brand"),
        field("deliveredTo", "Delivered to", FieldKind::text, false,
              [](const FormContext&) { return toJson(OperatorInfo::companyName()); }),
        field("flightNo", "Flight n.", FieldKind::text),
        field("registration", "Registered serial n.", FieldKind::text, true,
              [](const FormContext& c) {
                  const auto h = c.helicopter();
                  return h ? refText(h->registration()) : Json(nullptr);
              }),
        field("aircraftType", "Aircraft type", FieldKind::text, false,
              [](const FormContext& c) {
                  const auto h = c.helicopter();
                  return h ? refText(h->model()) : Json(nullptr);
              }),
        refChoice(field("operation", "Type of flight", FieldKind::choice, false,
                        [](const FormContext&) { return toJson(QStringLiteral("Aerial work flight / private flight")); }),
                  operations),
    };

    SectionDef fuel{.id = "fuel", .title = "Fuel delivered", .fields = {}};
    fuel.fields = {
        field("product", "Product", FieldKind::text, false,
              [](const FormContext&) { return toJson(QStringLiteral("JET-FUEL A-1")); }),
        field("vehicle", "Vehicle n.", FieldKind::text),
        refUnit(field("meterStart", "Meter reading, start", FieldKind::number), "l"),
        refUnit(field("meterEnd", "Meter reading, end", FieldKind::number), "l"),
        refUnit(field("liters", "Total litres delivered", FieldKind::number, true,
                      [](const FormContext& c) {
                          // Looks up the uplift itself, as the other fuel defaults do, since these
                          // functions capture nothing and share no result.
                          const auto u = upliftOf(c);
                          return u ? num(u->liters()) : Json(nullptr);
                      }),
                "l"),
        refUnit(field("density", "Density", FieldKind::number, false,
                      [](const FormContext& c) -> Json {
                          const auto u = upliftOf(c);
                          // A density is offered only when the uplift has litres; without them the
                          // field stays empty for typing.
                          if (!u || !u->liters()) return nullptr;
                          return Json(u->density());
                      }),
                "kg/l"),
        refUnit(field("kg", "Mass", FieldKind::number, false,
                      [](const FormContext& c) {
                          const auto u = upliftOf(c);
                          return u ? num(u->kg()) : Json(nullptr);
                      }),
                "kg"),
        refUnit(field("fobAfter", "Fuel on board after refuelling", FieldKind::number, false,
                      [](const FormContext& c) {
                          const auto u = upliftOf(c);
                          return u ? num(u->fobAfter()) : Json(nullptr);
                      }),
                "kg"),
        field("timeStart", "Start time", FieldKind::time, false,
              [](const FormContext& c) -> Json {
                  // The uplift has one time, used here as the start; the end time gets no default.
                  const auto u = upliftOf(c);
                  const auto t = u ? u->time() : std::nullopt;
                  return t ? toJson(hhmm(*t)) : Json(nullptr);
              }),
        field("timeEnd", "End time", FieldKind::time),
        refChoice(field("passengers", "Refuelled", FieldKind::choice, false,
                        [](const FormContext&) { return toJson(QStringLiteral("Without passengers on board")); }),
                  passengers),
    };

    SectionDef people{.id = "people", .title = "Names", .fields = {}};
    people.fields = {
        field("operator", "Fuel operator", FieldKind::text),
        field("customer", "Customer (receiving the fuel)", FieldKind::text, false,
              [](const FormContext& c) { return refText(c.crewName(CrewRole::commander)); }),
        field("notes", "Notes", FieldKind::multiline, false,
              [](const FormContext& c) {
                  const auto u = upliftOf(c);
                  return u ? refText(u->notes()) : Json(nullptr);
              }),
    };
    return {header, fuel, people};
}

// A coroutine that suspends while the photo loads and while the pages render. The context and the
// resources are held by reference, so the caller must keep both alive until the task has finished.
QCoro::Task<QByteArray> RefuellingForm::buildPdf(const FormContext& ctx, const PdfResources& resources,
                                                 LoadBlob loadBlob) const
{
    std::optional<QImage> photo;
    if (const auto u = upliftOf(ctx); u && u->photoId()) {
        try {
            photo = FormDefs::supportedImage(co_await loadBlob(*u->photoId()));
        } catch (...) {
            // The photo is an extra: if loading or decoding throws, the record is still produced,
            // just without its second page.
            photo.reset();
        }
    }
    const auto row = [&](const QString& label, const QString& value, const QString& unit = {}) {
        // The unit is added only to a filled value: "850" with "l" prints as "850 l", while an
        // empty value leaves the cell blank instead of showing a lone unit.
        const QString shown = value.isEmpty() || unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
        return cellBox(Pdf::row({Pdf::box({.child = txt(label, {.bold = true, .size = 8.5}), .width = 150}),
                                 Pdf::flexible(txt(shown, {.size = 8.5}))},
                                Pdf::Cross::center),
                       {.alignment = Pdf::Alignment::centerLeft(), .top = false});
    };
    const auto band = [](const QString& t) {
        return Pdf::box({.child = txt(t, {.bold = true, .color = Qt::white, .size = 9}), .padding = Pdf::Insets{4, 3, 4, 3},
                         .fill = PdfPalette::headerText, .expand = true});
    };
    const auto base = ctx.base();
    // The keys passed to ctx.text must match those in sections(). The labels are written out
    // separately and may differ, as "Product / grade" does here. The date is taken from the
    // context itself, not from the field.
    std::vector<El> body{simpleHeader(resources, base ? base->name() : QString(), QStringLiteral("REFUELLING RECORD")),
                         Pdf::vgap(12), band(QStringLiteral("Delivery note")),
                         row("Delivery note n.", ctx.text("ticket")), row("Date", formDate(ctx.date())),
                         row("Airport", ctx.text("airport")), row("Supplier", ctx.text("supplier")),
                         row("Delivered to", ctx.text("deliveredTo")), row("Flight n.", ctx.text("flightNo")),
                         row("Registered serial n.", ctx.text("registration")),
                         row("Aircraft type", ctx.text("aircraftType")), row("Type of flight", ctx.text("operation")),
                         Pdf::vgap(8), band(QStringLiteral("Fuel delivered")),
                         row("Product / grade", ctx.text("product")), row("Vehicle n.", ctx.text("vehicle")),
                         row("Meter reading, start", ctx.text("meterStart"), "l"),
                         row("Meter reading, end", ctx.text("meterEnd"), "l"),
                         row("Total litres delivered", ctx.text("liters"), "l"), row("Density", ctx.text("density"), "kg/l"),
                         row("Mass", ctx.text("kg"), "kg"),
                         row("Fuel on board after refuelling", ctx.text("fobAfter"), "kg"),
                         row("Start time", ctx.text("timeStart")), row("End time", ctx.text("timeEnd")),
                         row("Refuelled", ctx.text("passengers")), Pdf::vgap(8), band(QStringLiteral("Names")),
                         row("Fuel operator", ctx.text("operator")), row("Customer", ctx.text("customer"))};
    // Unlike the rows above, which are printed even when blank for filling in by hand, the notes
    // row is left out when there is nothing to say.
    if (const QString notes = ctx.text("notes"); !notes.isEmpty()) body.push_back(row("Notes", notes));
    body.push_back(Pdf::vgap(8));
    body.push_back(txt(QStringLiteral("The customer declares to have received the litres above. Fuel quality checks follow "
                                      "the supplier's operating manual and the JIG standards."),
                       {.italic = true, .size = 7}));
    // A missing helicopter does not stop the PDF; it adds a red line, since neither the
    // registration nor the uplift can be filled in without one.
    if (!ctx.helicopter())
        body.push_back(txt(QStringLiteral("No helicopter on the duty: the registration has to be typed."),
                           {.color = QColor(0xDC, 0x26, 0x26), .size = 8.5}));
    // The footer and the generated line follow the spacer, so new content of the record belongs
    // before it.
    body.push_back(Pdf::spacer());
    body.push_back(companyFooter());
    body.push_back(generatedNote(generatedLine(ctx)));
    const Pdf::PageFormat format = FormDefs::a4Portrait(28.9, 36, 44.6);
    std::vector<Pdf::Section> sections;
    // The body is moved into the page here and must not be added to afterwards. The photo page
    // comes second and uses the same page format.
    sections.push_back(FormDefs::singlePage(format, std::move(body)));
    if (photo) sections.push_back(FormDefs::imagePage(*photo, format));
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
