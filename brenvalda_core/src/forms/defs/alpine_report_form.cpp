/*
 * Defines the alpine rescuer's report: its sections, the values they start from, and the PDF
 * printed from them. The hoist counts and the patient list are stored as JSON under one field
 * each, and the static readers turn them into typed lists and skip malformed parts. Hoist counts
 * are joined to people by text keys, the crew role's key or the patient's position, so the keys
 * made in hoistPeople must match those stored in the counts. The PDF goes through the same readers
 * and prints flights and people in the order they return.
 */
#include "forms/defs/alpine_report_form.h"

#include "flight/hoist.h"
#include "forms/defs/def_common.h"
#include "model/json_members.h"
#include "model/lookups.h"

#include <cmath>

using FormDefs::field;
using Pdf::El;

const AlpineReportForm& AlpineReportForm::instance()
{
    static const AlpineReportForm form;
    return form;
}

// A seat filled by name without a linked user gives false, since the comparison is by user id.
// Without a duty a creator is the one person who passes.
bool AlpineReportRules::canFill(const Person& person, const std::optional<Duty>& duty)
{
    if (person.hasRole(UserRole::creator)) return true;
    if (!duty) return false;
    const auto slot = duty->slot(CrewRole::alpineRescuer);
    return slot && slot->userId && *slot->userId == person.id();
}

// The position in this list is the index flightLabel expects, so the numbering on paper follows
// the lookup's order of flights.
QList<FormRecord> AlpineReportForm::flights(const FormContext& ctx)
{
    if (!ctx.duty()) return {};
    return Lookups::flightsOf(ctx.lookup(), ctx.duty()->id());
}

namespace {

// A count member cut to a whole number; 0 when absent or no number.
qint64 alpineCount(const JsonObject& map, std::string_view key)
{
    return JsonMembers::whole<qint64>(map, key).value_or(0);
}

} // namespace

QHash<QString, QHash<QString, HoistCount>> AlpineReportForm::hoists(const FormContext& ctx)
{
    QHash<QString, QHash<QString, HoistCount>> out;
    // The local copy has to live as long as the loops, because flightsMap and the inner pointers
    // point into it.
    const Json v = ctx.value("hoists");
    const auto* flightsMap = v.if_object();
    if (!flightsMap) return out;
    for (const auto& [flightKey, perFlight] : *flightsMap) {
        const auto* people = perFlight.if_object();
        if (!people) continue;
        // Creates the flight's entry even when none of its people can be read; such a flight then
        // prints as one without hoists.
        auto& counts = out[toQString(std::string_view(flightKey))];
        for (const auto& [personKey, count] : *people) {
            const auto* c = count.if_object();
            if (!c) continue;
            // A missing direction counts as 0: {"down": 2} gives 2 down and 0 up.
            counts.insert(toQString(std::string_view(personKey)), HoistCount{alpineCount(*c, "down"), alpineCount(*c, "up")});
        }
    }
    return out;
}

// Entries that are no objects are dropped and the rest move up, so a patient's index is the
// position in this cleaned list, not in the stored one.
QList<JsonObject> AlpineReportForm::patients(const FormContext& ctx)
{
    QList<JsonObject> out;
    const Json v = ctx.value("patients");
    if (const auto* list = v.if_array())
        for (const Json& e : *list)
            if (const auto* m = e.if_object()) out << *m;
    return out;
}

// Crew come first, in the order of allCrewRoles and without unnamed seats, then the patients. The
// duty's other crew are not listed, so they get no hoist row.
QList<HoistPerson> AlpineReportForm::hoistPeople(const FormContext& ctx)
{
    QList<HoistPerson> out;
    for (const CrewRole role : allCrewRoles)
        if (!ctx.slotName(ctx.crew(role)).isEmpty()) out << HoistPerson{key(role), label(role)};
    const qsizetype n = patients(ctx).size();
    // The key counts from 0 and the label from 1: the first patient is "patient:0" and reads
    // "Patient 1". The key is a position, so removing a patient shifts the keys of those after it.
    for (qsizetype i = 0; i < n; ++i)
        out << HoistPerson{QStringLiteral("patient:%1").arg(i), QStringLiteral("Patient %1").arg(i + 1)};
    return out;
}

// Takes the start of the first leg and then the destination of each leg: A to B and B to C at
// index 0 give "Flight 1 A-B-C". A flight without legs keeps the bare number.
QString AlpineReportForm::flightLabel(const FormContext& ctx, const FormRecord& flight, int index)
{
    QString label = QStringLiteral("Flight %1").arg(index + 1);
    const QList<Leg> legs = Lookups::legsOf(ctx.lookup(), flight.id());
    if (legs.isEmpty()) return label;
    QStringList route{legs.first().from()};
    for (const Leg& leg : legs) route << leg.to();
    return label + QLatin1Char(' ') + route.join(QLatin1Char('-'));
}

QString AlpineReportForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    return standardName(ctx, time, ctx.shift() == Shift::night ? QStringLiteral("AlpineReport_Night") : QStringLiteral("AlpineReport"));
}

// The context is not used here. What depends on the duty sits in the derive, visibleIf and
// requiredIf functions, which receive a context of their own when called.
QList<SectionDef> AlpineReportForm::sections(const FormContext&) const
{
    SectionDef header{.id = "header", .title = "Report", .fields = {}};
    header.fields = {field("base", "Base", FieldKind::text, true, &Derives::activityName),
                     field("date", "Date", FieldKind::date, true, &Derives::dutyDate)};

    SectionDef crew{.id = "crew", .title = "Crew in service", .fields = {},
                    .note = QStringLiteral("From the crew of the duty, flight or no flight.")};
    for (const CrewRole role : allCrewRoles) {
        // The role is captured by value because the function outlives the loop that makes it.
        FieldDef f = field(QStringLiteral("name.") + key(role), label(role), FieldKind::info, false,
                           [role](const FormContext& c) { return Derives::crewName(c, role); });
        f.computed = true;
        crew.fields << f;
    }
    FieldDef others = field("name.others", "Others", FieldKind::info, false, [](const FormContext& c) -> Json {
        if (!c.duty()) return nullptr;
        QStringList names;
        // Unnamed slots are left out before joining, so the text has no empty places between
        // commas; with no names at all the list is empty text for textOrNull.
        for (const CrewSlot& s : c.duty()->others())
            if (const QString n = c.slotName(s); !n.isEmpty()) names << n;
        return FormDefs::textOrNull(names.join(QStringLiteral(", ")));
    });
    others.computed = true;
    crew.fields << others;

    SectionDef hoistSection{.id = "hoists", .title = "Hoists", .fields = {},
                            .note = QStringLiteral("Per flight: who went down and who came up on the hoist. Only the Alpine "
                                                   "rescuer fills this in."),
                            .editorKey = QStringLiteral("alpine_hoists"),
                            .visibleIf = [](const FormContext& c) { return !flights(c).isEmpty(); }};
    // Proposes the counts worked out by HoistCycles from the duty and its flights. The value is a
    // map although the field kind is text; the section's editorKey names the editor that handles
    // it.
    hoistSection.fields = {field("hoists", "Hoists", FieldKind::text, false, [](const FormContext& c) -> Json {
        if (!c.duty()) return nullptr;
        const auto counts = HoistCycles::alpineCounts(*c.duty(), flights(c));
        return counts ? Json(*counts) : Json(nullptr);
    })};

    SectionDef patientSection{.id = "patients", .title = "Patients", .fields = {},
                              .note = QStringLiteral("Optional. One entry per patient, no names."),
                              .editorKey = QStringLiteral("alpine_patients")};
    patientSection.fields = {field("patients", "Patients", FieldKind::text, false, [](const FormContext& c) -> Json {
        if (!c.duty()) return nullptr;
        const auto list = HoistCycles::alpinePatients(c.lookup(), *c.duty());
        // No list from HoistCycles stays null, which differs from an empty array, meaning a list
        // with no patients.
        if (!list) return nullptr;
        JsonArray out;
        for (const JsonObject& p : *list) out.push_back(p);
        return out;
    })};

    SectionDef report{.id = "report", .title = "Report", .fields = {field("report", "Report", FieldKind::multiline, true)},
                      .editorKey = QStringLiteral("alpine_text")};
    FieldDef sig = FormDefs::signature("alpine_rescuer", "Alpine rescuer signature", false,
                                       FormDefs::crewSigner(CrewRole::alpineRescuer));
    // The signature is demanded when the rescuer seat has a linked user. With an empty seat, or a
    // name without a user, the report can be complete without it.
    sig.requiredIf = [](const FormContext& c) { return Derives::crewUser(c, CrewRole::alpineRescuer).is_string(); };
    SectionDef sign{.id = "sign", .title = "Signature", .fields = {sig}};
    return {header, crew, hoistSection, patientSection, report, sign};
}

// The context and the resources come by reference and are used after the first co_await, so the
// caller must keep both alive until the task has finished. loadBlob is a copy held by the
// coroutine.
QCoro::Task<QByteArray> AlpineReportForm::buildPdf(const FormContext& ctx, const PdfResources& resources,
                                                   LoadBlob loadBlob) const
{
    const QStringList sigKeys{"alpine_rescuer"};
    const auto sigs = co_await signatureImages(ctx, loadBlob, sigKeys);
    const auto counts = hoists(ctx);
    const QList<HoistPerson> people = hoistPeople(ctx);
    const QList<JsonObject> patientList = patients(ctx);
    const QList<FormRecord> flightList = flights(ctx);

    const QColor frame(0x9C, 0xA3, 0xAF);
    const QColor shade(0xE5, 0xE7, 0xEB);
    // Cells have a fixed height of 20 and one line of text, so long texts do not make a row grow.
    const auto cell = [&](const QString& t, double w, bool head) {
        return cellBox(txt(t, {.bold = head, .maxLines = 1, .size = 8.5}),
                       {.alignment = Pdf::Alignment::centerLeft(), .border = frame,
                        .fill = head ? std::optional<QColor>(shade) : std::nullopt, .height = 20,
                        .padding = Pdf::Insets{5, 0, 2, 0}, .width = w});
    };
    // The column widths of each table here add up to 480, as in 140 + 340, 240 + 120 + 120 and 30
    // + 70 + 50 + 60 + 270; keep that sum so the tables line up. A column without a width gets
    // 100.
    const auto tableRow = [&](const QStringList& texts, const QList<double>& widths, bool head = false) {
        std::vector<El> cells;
        for (qsizetype i = 0; i < texts.size(); ++i) cells.push_back(cell(texts[i], widths.value(i, 100), head));
        return Pdf::row(std::move(cells));
    };
    const auto heading = [](const QString& t) {
        return Pdf::column({Pdf::vgap(10), txt(t, {.bold = true, .size = 10.5}), Pdf::vgap(4)});
    };
    const QString date = PrintValues::dateText(ctx, "date");
    std::vector<El> body{simpleHeader(resources, date, QStringLiteral("ALPINE RESCUE REPORT")), Pdf::vgap(10),
                         txt(QStringLiteral("Base: ") + ctx.text("base") + QStringLiteral("   Date: ") + date,
                             {.bold = true, .size = 9}),
                         heading(QStringLiteral("Crew in service"))};
    // Reads the form's own name fields, not the seats of the duty, so the print agrees with what
    // the form shows.
    for (const CrewRole role : allCrewRoles)
        if (const QString n = ctx.text(QStringLiteral("name.") + key(role)); !n.isEmpty())
            body.push_back(tableRow({label(role), n}, {140, 340}));
    if (const QString o = ctx.text("name.others"); !o.isEmpty()) body.push_back(tableRow({QStringLiteral("Others"), o}, {140, 340}));

    if (flightList.isEmpty()) {
        body.push_back(Pdf::vgap(8));
        body.push_back(txt(QStringLiteral("No flight on this duty."), {.italic = true, .size = 8.5}));
    }
    for (int i = 0; i < flightList.size(); ++i) {
        const FormRecord& flight = flightList[i];
        body.push_back(heading(flightLabel(ctx, flight, i)));
        body.push_back(tableRow({"Person", "Went down", "Came up"}, {240, 120, 120}, true));
        bool any = false;
        const auto perFlight = counts.value(flight.id());
        for (const HoistPerson& p : people) {
            // Rows come from the people list, so a stored count whose key belongs to nobody there,
            // such as a removed patient, is not printed.
            const auto it = perFlight.constFind(p.key);
            // A count of 0 down and 0 up is treated like no entry, which lets a flight with
            // nothing but zeros end in "No hoist.".
            if (it == perFlight.constEnd() || (it->down == 0 && it->up == 0)) continue;
            any = true;
            body.push_back(tableRow({p.label, QString::number(it->down), QString::number(it->up)}, {240, 120, 120}));
        }
        if (!any) body.push_back(txt(QStringLiteral("No hoist."), {.italic = true, .size = 8.5}));
    }
    if (!patientList.isEmpty()) {
        body.push_back(heading(QStringLiteral("Patients")));
        const QList<double> widths{30, 70, 50, 60, 270};
        body.push_back(tableRow({"#", "Sex", "Age", "Weight", "Note"}, widths, true));
        for (int i = 0; i < patientList.size(); ++i) {
            const JsonObject& p = patientList[i];
            const auto member = [&](std::string_view k) {
                const auto it = p.find(k);
                return it == p.end() ? QString() : FormDefs::plainText(it->value());
            };
            const QString weight = member("weight");
            body.push_back(tableRow({QString::number(i + 1), member("sex"), member("age"),
                                     weight.isEmpty() ? QString() : weight + QStringLiteral(" kg"), member("note")},
                                    widths));
        }
    }
    body.push_back(heading(QStringLiteral("Report")));
    body.push_back(txt(ctx.text("report"), {.size = 9}));
    body.push_back(Pdf::vgap(18));
    body.push_back(Pdf::row({txt(QStringLiteral("Alpine rescuer: ") + ctx.text("name.alpine_rescuer") + QStringLiteral("   "),
                                 {.size = 9}),
                             signatureBox(sigs.value("alpine_rescuer"), 24, 120, Pdf::Alignment::centerLeft())},
                            Pdf::Cross::center));

    Pdf::Section run;
    run.format = FormDefs::a4Portrait(28.9, 36, 44.6);
    run.body = std::move(body);
    const QString line = generatedLine(ctx);
    // The footer function is stored in the section and moved along with it, so it holds its own
    // copy of the line and no reference to a local.
    run.footer = [line](const Pdf::PageInfo&) {
        return Pdf::column({companyFooter(), generatedNote(line)}, Pdf::Cross::stretch);
    };
    std::vector<Pdf::Section> sections;
    sections.push_back(std::move(run));
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
