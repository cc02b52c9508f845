/*
 * Defines the fields of the passenger briefing and draws them as a two-page PDF. sections() builds
 * field keys from the crew roles and from positions in the checklist texts, and buildPdf builds
 * the same keys again to read the values back, so the two must change together. Default values
 * come from the duty through functions stored in the fields, which run later against whatever
 * context they are given. One test, hho(), decides both whether the hoist checklist is shown in
 * the form and whether it is printed. The second page is fixed text apart from the generated line.
 */
#include "forms/defs/passenger_briefing_form.h"

#include "forms/defs/def_common.h"

using FormDefs::field;
using Pdf::El;

const PassengerBriefingForm& PassengerBriefingForm::instance()
{
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held. The private constructor makes this the way to reach the form.
    static const PassengerBriefingForm form;
    return form;
}

const QStringList& PassengerBriefingForm::hemsItems()
{
    // The position of a text is its identity: the first has the key hems.1 and the eleventh
    // hems.11. Inserting, removing or reordering texts makes a tick already held under a number
    // print beside a different sentence. New texts therefore belong at the end.
    static const QStringList items{
        "Familiarisation with the helicopter Type - variant and model",
        "Familiarisation with the stretcher and all kinds of medical equipment on board",
        "Entry and exit procedures under normal and emergency conditions both for crew and patients",
        "Use of the relevant on-board specialised medical equipment",
        "The need for the commander's approval prior to use of specialised equipment",
        "Method of supervision of other medical staff",
        "Use of helicopter inter-communication systems and check",
        "Location and use of on-board fire extinguishers",
        "Verify personnel DPI helmet headsets and safety harness",
        "Verify electromedical devices functionality",
        "Emphasize operator's crew coordination concept including CRM"};
    return items;
}

const QStringList& PassengerBriefingForm::hhoItems()
{
    // Numbered in the same way, as hho.1 and hho.2, so the order matters here too.
    static const QStringList items{"Awareness of the dangers of static electricity discharge", "Other HHO considerations"};
    return items;
}

const QList<std::pair<QString, QString>>& PassengerBriefingForm::procedures()
{
    // Printed on the second page only. No field is made from these rows, so they can be reordered
    // without affecting form values. The two texts of a pair merely share a table row.
    static const QList<std::pair<QString, QString>> rows{
        {"Preparation of operating helicopter", "Hard landing and/or splashdown procedures"},
        {"On-board equipment checks (winch - H cargo - electromedical devices)",
         "Emergency exits and simulation of window openings"},
        {"DPI checks (harnesses - helmets - gloves - knives - karabiners and ropes)", "Engines 1-2 fire procedures"},
        {"Embarkation and disembarkation procedures in normal and hovering conditions",
         "Helicopter evacuation in case of smoke or fire"},
        {"Embarkation and disembarkation procedures on sloping grounds", "Staff (pilots - technicians) extrication procedure"},
        {"Patient embarkation and helicopter preparation procedures",
         "Open flame extinguishing procedure and use of on-board extinguisher"},
        {"Base camp preparation; equipment stowage check", "Procedures in case of pilot incapacitation"},
        {"Normal GA/AG communication procedures among crew members", "Safety procedures in case of position signalling and ELTs"},
        {"Target identification and search", "Emergency procedures during HHO operations"},
        {"Identification and communication of obstacles or imminent danger",
         "Emergency procedures during recovery operations after rendez-vous"},
        {"Signalling of inconvenience", "Security procedures"},
        {"Conduct and responsibility", "CRM and HR issues"}};
    return rows;
}

bool PassengerBriefingForm::hho(const FormContext& ctx)
{
    // The test for a missing activity has to come first, because the right-hand side dereferences
    // it. Without an activity the hoist list is thus offered rather than left out.
    const auto activity = ctx.activity();
    return !activity || activity->hho();
}

QString PassengerBriefingForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    // Only the night shift gets a suffix; any other shift value uses the plain name.
    return standardName(ctx, time,
                        ctx.shift() == Shift::night ? QStringLiteral("PassengerBriefing_Night")
                                                    : QStringLiteral("PassengerBriefing"));
}

// The context is ignored: the same four sections come back for any duty, and what depends on the
// duty is left to the functions stored in them.
QList<SectionDef> PassengerBriefingForm::sections(const FormContext&) const
{
    SectionDef header{.id = "header", .title = "Briefing", .fields = {}};
    header.fields = {field("base", "Base", FieldKind::text, true, &Derives::activityName),
                     field("date", "Date", FieldKind::date, true, &Derives::dutyDate)};

    SectionDef crew{.id = "crew", .title = "Crew", .fields = {},
                    .note = QStringLiteral("Names and weights come from the crew of the duty. Every crew member signs with one tap."),
                    .editorKey = QStringLiteral("crew_table")};
    // Three fields for each role, with keys made from the role key: name. and weight. are put in
    // front of it, while the signature uses it bare. buildPdf walks the same role list and relies
    // on these forms.
    for (const CrewRole role : allCrewRoles) {
        const QString k = key(role);
        const QString nameKey = QStringLiteral("name.") + k;
        // Only the commander's name is required from the start, so a duty without the other roles
        // can still be completed. The role is captured by value because the function runs long
        // after this loop variable is gone.
        crew.fields << field(nameKey, label(role), FieldKind::text, role == CrewRole::commander,
                             [role](const FormContext& c) { return Derives::crewName(c, role); });
        FieldDef weight = field(QStringLiteral("weight.") + k, label(role) + QStringLiteral(" weight"), FieldKind::number,
                                false, [role](const FormContext& c) { return FormDefs::numberOrNull(c.crewWeight(role)); });
        weight.unit = QStringLiteral("kg");
        // The weight is required as soon as the name field has text, and no longer once the name
        // is cleared. It looks at the field and not at the duty, so a name typed by hand counts as
        // well.
        weight.requiredIf = [nameKey](const FormContext& c) { return !c.text(nameKey).isEmpty(); };
        crew.fields << weight;
        FieldDef sig = FormDefs::signature(k, label(role) + QStringLiteral(" signature"), false, FormDefs::crewSigner(role));
        // Unlike the weight, the signature depends on the duty having a user for the role. A name
        // typed by hand with no such user makes the weight required but not the signature.
        sig.requiredIf = [role](const FormContext& c) { return Derives::crewUser(c, role).is_string(); };
        crew.fields << sig;
    }
    // One text field holds all further people on board, joined with commas. Slots without a name
    // are skipped so that no empty entries appear between the commas, and without a duty there is
    // no default at all.
    crew.fields << field("name.others", "Others", FieldKind::text, false,
                         [](const FormContext& c) -> Json {
                             if (!c.duty()) return nullptr;
                             QStringList names;
                             for (const CrewSlot& s : c.duty()->others())
                                 if (const QString n = c.slotName(s); !n.isEmpty()) names << n;
                             return FormDefs::textOrNull(names.join(QStringLiteral(", ")));
                         })
                << field("weight.others", "Others weight", FieldKind::text, false, [](const FormContext& c) -> Json {
                       if (!c.duty()) return nullptr;
                       QStringList weights;
                       for (const CrewSlot& s : c.duty()->others()) {
                           // The weight set on the crew slot wins, and the person's own weight is
                           // used only if the slot has none. If neither is known, the slot adds no
                           // entry.
                           std::optional<double> w;
                           if (s.weight) w = s.weight->toDouble();
                           if (!w) {
                               if (const auto p = c.person(s.userId)) w = p->weight();
                           }
                           // The 'g' format with 12 digits drops trailing zeros, so 80.0 is
                           // written as 80 and 72.5 stays 72.5.
                           if (w) weights << QString::number(*w, 'g', 12);
                       }
                       return FormDefs::textOrNull(weights.join(QStringLiteral(", ")));
                   });

    SectionDef hems{.id = "hems", .title = "HEMS checklist", .fields = {}, .checklist = true};
    for (int i = 0; i < hemsItems().size(); ++i)
        hems.fields << field(QStringLiteral("hems.%1").arg(i + 1), hemsItems()[i], FieldKind::check, true);
    // Visibility is worked out from the context passed in at the time, so the section follows the
    // activity without the sections being built again.
    SectionDef hhoSection{.id = "hho", .title = "HHO checklist", .fields = {}, .checklist = true,
                          .visibleIf = [](const FormContext& c) { return hho(c); }};
    for (int i = 0; i < hhoItems().size(); ++i)
        hhoSection.fields << field(QStringLiteral("hho.%1").arg(i + 1), hhoItems()[i], FieldKind::check, true);
    return {header, crew, hems, hhoSection};
}

// A coroutine with reference parameters: ctx and resources must outlive the returned task, because
// the code after each co_await still uses them.
QCoro::Task<QByteArray> PassengerBriefingForm::buildPdf(const FormContext& ctx, const PdfResources& resources,
                                                        LoadBlob loadBlob) const
{
    // The bare role keys, the same ones the signature fields were created with. The result is
    // looked up by key further down, so the order of this list does not affect the page.
    QStringList sigKeys;
    for (const CrewRole role : allCrewRoles) sigKeys << key(role);
    const auto sigs = co_await signatureImages(ctx, loadBlob, sigKeys);
    const bool hoist = hho(ctx);
    // A form id such as "passenger_briefing:template" selects template output, where empty
    // signature cells show a bracketed placeholder.
    const bool templateMode = ctx.formId().endsWith(QLatin1String(":template"));

    // The page total of 2 is a literal and has to follow if a page is added or removed below. The
    // form number and revision also appear in reference().
    const auto header = [&](int page) {
        return omHeader(QStringLiteral("OM PART-A FORMS"), page, 2, QStringLiteral("OM-A Form 14.10.1"), resources,
                        QStringLiteral("02"), QStringLiteral("08-11-2024"));
    };
    const auto cell = [](El child, double w, double h, std::optional<QColor> fill = std::nullopt,
                         Pdf::Alignment a = Pdf::Alignment::centerLeft()) {
        return cellBox(std::move(child), {.alignment = a, .border = Qt::black, .fill = fill, .height = h, .width = w});
    };
    // Numbers held as doubles go through fmtNum, and everything else is printed as plain text. One
    // function therefore serves both the name and the weight column.
    const auto valueText = [&](const QString& k) {
        const Json v = ctx.value(k);
        if (v.is_double()) return FormContext::fmtNum(v.get_double());
        return ctx.text(k);
    };
    const QColor shade(0xE5, 0xE7, 0xEB);
    // The widths 117.6 + 172 + 38.4 + 177.8 = 505.8 are repeated in the role rows and in the row
    // for others. A change has to be made in all three places or the vertical lines no longer
    // meet.
    std::vector<El> crewRows{Pdf::row({cell(txt(QStringLiteral("CREW"), {.bold = true, .size = 8.3}), 117.6, 29.6, shade),
                                       cell(txt(QStringLiteral("NAME AND SURNAME"), {.bold = true, .size = 8.3}), 172, 29.6, shade),
                                       cell(txt(QStringLiteral("WEIGHT"), {.bold = true, .size = 8.3}), 38.4, 29.6, shade),
                                       cell(txt(QStringLiteral("SIGNATURE"), {.bold = true, .size = 8.3}), 177.8, 29.6, shade)})};
    for (const CrewRole role : allCrewRoles) {
        const QString k = key(role);
        const auto image = sigs.value(k);
        // A real signature comes first, even in a template. Without one, a template shows the
        // placeholder and an ordinary form an empty cell.
        El sigCell = image ? signatureBox(image, 24, 120, Pdf::Alignment::centerLeft())
                   : templateMode ? txt(QStringLiteral("[") + label(role) + QStringLiteral(" signature]"), {.size = 8})
                                  : El();
        crewRows.push_back(Pdf::row({cell(txt(formLabel(role), {.bold = true, .size = 8.3}), 117.6, 30.8),
                                     cell(txt(valueText(QStringLiteral("name.") + k), {.size = 9}), 172, 30.8),
                                     cell(txt(valueText(QStringLiteral("weight.") + k), {.size = 9}), 38.4, 30.8),
                                     cell(sigCell, 177.8, 30.8)}));
    }
    // Drawn outside the loop because others are not a crew role. They have no signature field, so
    // this cell holds the template placeholder or nothing. The weight is read as text, since it
    // may be a list.
    crewRows.push_back(Pdf::row({cell(txt(QStringLiteral("OTHERS:"), {.bold = true, .size = 8.3}), 117.6, 30.8),
                                 cell(txt(ctx.text("name.others"), {.size = 9}), 172, 30.8),
                                 cell(txt(ctx.text("weight.others"), {.size = 8}), 38.4, 30.8),
                                 cell(templateMode ? txt(QStringLiteral("[Others signature]"), {.size = 8}) : El(), 177.8,
                                      30.8)}));
    // Draws one checklist, pairing label i with the key ending in i + 1, as sections() numbered
    // them: labels[0] goes with hems.1. The prefix must include its dot.
    const auto items = [&](const QStringList& labels, const QString& prefix) {
        std::vector<El> rows;
        for (int i = 0; i < labels.size(); ++i) {
            const Json v = ctx.value(prefix + QString::number(i + 1));
            // A value that is missing or not a boolean prints as an empty box; the type is checked
            // first so that get_bool is called on booleans alone.
            rows.push_back(Pdf::row({checkBox(v.is_bool() && v.get_bool(), 9), Pdf::hgap(6),
                                     Pdf::flexible(txt(labels[i], {.size = 9.8}))},
                                    Pdf::Cross::center));
            rows.push_back(Pdf::vgap(3));
        }
        return Pdf::column(std::move(rows));
    };
    std::vector<El> page1{
        header(1), Pdf::vgap(10),
        txt(QStringLiteral("HEMS/HHO PASSENGER BRIEFING"), {.align = Pdf::HAlign::center, .bold = true, .size = 15,
                                                            .underline = true}),
        txt(QStringLiteral("[AMC1 SPA HEMS.135(a)] [SPA.HHO.135]"), {.align = Pdf::HAlign::center, .size = 9}),
        Pdf::vgap(8),
        Pdf::row({Pdf::hgap(18),
                  Pdf::flexible(Pdf::box(
                      {.child = Pdf::row({Pdf::flexible(Pdf::row({txt(QStringLiteral("Base"), {.size = 9}), Pdf::hgap(10),
                                                                  txt(ctx.text("base"), {.bold = true, .size = 9})},
                                                                 Pdf::Cross::center)),
                                          Pdf::rule({.thickness = 0.75, .width = 0.75}),
                                          Pdf::flexible(Pdf::row({Pdf::hgap(6), txt(QStringLiteral("Date"), {.size = 9}),
                                                                  Pdf::hgap(10),
                                                                  txt(PrintValues::dateText(ctx, "date"), {.bold = true,
                                                                                                           .size = 9})},
                                                                 Pdf::Cross::center))},
                                         Pdf::Cross::stretch),
                       .height = 35, .padding = Pdf::Insets{6, 0, 6, 0}, .border = Qt::black, .borderWidth = 0.75,
                       .alignment = Pdf::Alignment::centerLeft(), .expand = true, .fillChild = true})),
                  Pdf::hgap(18)}),
        Pdf::vgap(10), Pdf::column(std::move(crewRows)), Pdf::vgap(10),
        txt(QStringLiteral("CHECKLIST:"), {.bold = true, .size = 10}), Pdf::vgap(4),
        txt(QStringLiteral("HEMS"), {.bold = true, .size = 10}), Pdf::vgap(3), items(hemsItems(), QStringLiteral("hems."))};
    // Added after the fixed part of the page and before the spacer, so the footer stays at the
    // bottom with or without the hoist list.
    if (hoist) {
        page1.push_back(txt(QStringLiteral("HHO"), {.bold = true, .size = 10}));
        page1.push_back(Pdf::vgap(3));
        page1.push_back(items(hhoItems(), QStringLiteral("hho.")));
    }
    page1.push_back(Pdf::spacer());
    page1.push_back(companyFooter());
    page1.push_back(generatedNote(generatedLine(ctx)));

    const QColor lightBlue(0xD6, 0xE9, 0xF8);
    const QColor yellow(0xFF, 0xF3, 0x9A);
    const QColor red(0xC6, 0x28, 0x28);
    const QColor grey(0x9C, 0xA3, 0xAF);
    // Two cells of 231.2 make 462.4, which fits inside the 465.2 wide frame set around the table
    // below.
    const auto procCell = [&](const QString& t, QColor colour, std::optional<QColor> fill, double h, bool bold) {
        return cellBox(txt(t, {.align = Pdf::HAlign::center, .bold = bold, .color = colour, .size = 8.5}),
                       {.alignment = Pdf::Alignment::center(), .border = grey, .fill = fill, .height = h, .width = 231.2});
    };
    // The heading is 37 high and the twelve rows below are 30 each, so the table takes 37 + 12 x
    // 30 = 397 of the page.
    std::vector<El> procRows{Pdf::row({procCell(QStringLiteral("NORMAL PROCEDURES"), Qt::black, lightBlue, 37, true),
                                       procCell(QStringLiteral("EMERGENCY PROCEDURES"), red, yellow, 37, true)})};
    for (const auto& [normal, emergency] : procedures())
        procRows.push_back(Pdf::row({procCell(normal, Qt::black, QColor(Qt::white), 30, false),
                                     procCell(emergency, red, QColor(Qt::white), 30, false)}));
    std::vector<El> page2{header(2), Pdf::vgap(12),
                          txt(QStringLiteral("ADVANCED CHECKLIST BRIEFING"), {.align = Pdf::HAlign::center, .bold = true,
                                                                              .size = 13.5, .underline = true}),
                          Pdf::vgap(12),
                          Pdf::row({Pdf::spacer(), Pdf::box({.child = Pdf::column(std::move(procRows)), .width = 465.2,
                                                             .border = grey, .borderWidth = 0.75}),
                                    Pdf::spacer()}),
                          Pdf::spacer(), companyFooter(), generatedNote(generatedLine(ctx))};
    const Pdf::PageFormat format = FormDefs::a4Portrait(28.9, 36, 44.6);
    std::vector<Pdf::Section> sections;
    // The content is moved out of page1 and page2 here, so anything to be added to a page has to
    // be added before this point.
    sections.push_back(FormDefs::singlePage(format, std::move(page1)));
    sections.push_back(FormDefs::singlePage(format, std::move(page2)));
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
