/*
 * Defines the daily checklist filled in before and after a shift and draws it on one page. The
 * three item lists feed both sides: sections() turns them into numbered tick fields, and buildPdf
 * prints the same texts and reads the ticks back by the same numbers. Signature keys are likewise
 * written out in both places. Whether the activity has a TCM changes what is required, not what is
 * shown or printed. The time defaults to the start of the duty as worked out by dutyStart, with
 * the commander's signature time as the fallback.
 */
#include "forms/defs/prepost_checklist_form.h"

#include "duty/duty_start.h"
#include "forms/defs/def_common.h"
#include "util/dates.h"

using FormDefs::field;
using Pdf::El;

const PrePostChecklistForm& PrePostChecklistForm::instance()
{
    static const PrePostChecklistForm form;
    return form;
}

namespace {

// Shared by the commander and TCM lists so that their first item has the same wording. The lists
// copy it when they are first requested, so they must not be requested while static objects of
// other source files are still being set up, when this string may not exist yet.
const QString ppOpening = QStringLiteral(
    "Daily opening of the base\n- General check to the base entrance for integrity and\n- Security integrity controls on "
    "the a/c (as per the related Checklist to be filled only when outside Brenvalda operative bases)");

} // namespace

const QStringList& PrePostChecklistForm::commanderItems()
{
    // Seven texts, keyed by position as pre.cmd.1 to pre.cmd.7. A new text in the middle would
    // shift the ticks held for all the later ones.
    static const QStringList items{
        ppOpening,
        "Helicopter on-board documents check, including ATL for next Maintenance due",
        "EFB battery, applications databases and equipment checks (mobile phone and all IT devices included)",
        "Flight Crew Helmet/NVG equipment check (spare batteries included), with related ATL registration, if applicable",
        "Prepare helicopter for flight operations and perform preflight inspection as per related a/c checklist",
        "Supervision of the daily inspection by the technical crew and/or other crew members",
        "Acquire meteorological information/NOTAM and AIS, and brief crew members"};
    return items;
}

const QStringList& PrePostChecklistForm::tcmItems()
{
    // Keyed as pre.tcm.1 to pre.tcm.4, separately from the commander's ticks, although the first
    // two texts are the same in both lists.
    static const QStringList items{
        ppOpening, "Helicopter on-board documents check, including ATL for next Maintenance due",
        "Prepare helicopter for flight operations (Fuel quantity check included) and perform daily inspection as per "
        "related a/c checklist",
        "Technical equipment, consumables, and Ground Power Unit efficiency check"};
    return items;
}

const QStringList& PrePostChecklistForm::closingItems()
{
    static const QStringList items{
        "Helicopter general checks",
        "Fill out required paperwork including technical documentation update and verification of helicopter maintenance "
        "program for next maintenance due",
        "Prepare helicopter for upcoming flight operations (Fuel quantity check included) and perform Offduty activities "
        "or handover"};
    return items;
}

bool PrePostChecklistForm::hasTcm(const FormContext& ctx)
{
    // With no activity to ask, a TCM is assumed, so the TCM part is then required rather than
    // silently dropped.
    const auto activity = ctx.activity();
    return !activity || activity->crewRoles().contains(CrewRole::tcm);
}

// Finds the start of the duty as hours and minutes, or nothing if there is no duty or neither
// source gives a start. Callers have to handle the empty result, as the time field does with its
// fallback.
std::optional<QString> PrePostChecklistForm::dutyStart(const FormContext& ctx)
{
    if (!ctx.duty()) return std::nullopt;
    const Duty& duty = *ctx.duty();
    std::optional<QDateTime> start;
    // The roster has priority. Once one is found it settles the answer, and the activity's shift
    // window is consulted only when there is none.
    if (const auto roster = DutyStart::rosterOf(ctx.lookup(), duty))
        start = DutyStart::startTime(ctx.lookup(), *roster);
    else if (const auto activity = ctx.activity())
        start = activity->shiftWindow(duty.date(), duty.shift()).start;
    if (!start) return std::nullopt;
    // Converted to local time before the date is cut off; afterwards the hour could no longer be
    // corrected.
    return hhmm(toLocal(*start));
}

QString PrePostChecklistForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    return standardName(ctx, time,
                        ctx.shift() == Shift::night ? QStringLiteral("PrePostDailyChecklist_Night")
                                                    : QStringLiteral("PrePostDailyChecklist"));
}

QList<SectionDef> PrePostChecklistForm::sections(const FormContext&) const
{
    // A single condition shared by the TCM ticks and both TCM signatures, so they become required
    // together. It is evaluated with the context passed in later, not with the one given to
    // sections(), which is ignored.
    const ContextFlag tcmNeeded = [](const FormContext& c) { return hasTcm(c); };
    // The signature time matters only when no duty start can be found. With a start of 07:00 and a
    // signature at 07:20 the default is 07:00; without a known start it is the signature time.
    FieldDef time = field("time", "Time", FieldKind::time, true, [](const FormContext& c) -> Json {
        if (const auto s = dutyStart(c)) return toJson(*s);
        return Derives::signatureTime(c, "pre_cmd");
    });
    time.hint = QStringLiteral("The start of the duty (else the commander signature); can be changed");
    SectionDef header{.id = "header", .title = "Checklist", .fields = {}};
    header.fields = {field("base", "Operative base", FieldKind::text, true, &Derives::activityName),
                     field("date", "Date", FieldKind::date, true, &Derives::dutyDate), time};

    SectionDef cmd{.id = "pre_cmd", .title = "Pre-daily - Commander", .fields = {}, .checklist = true};
    for (int i = 0; i < commanderItems().size(); ++i)
        cmd.fields << field(QStringLiteral("pre.cmd.%1").arg(i + 1), commanderItems()[i], FieldKind::check, true);
    cmd.fields << FormDefs::signature("pre_cmd", "Commander signature", true, FormDefs::crewSigner(CrewRole::commander));

    // This section has no visibility condition, so it still appears when the activity has no TCM.
    // Its fields can then simply be left empty.
    SectionDef tcm{.id = "pre_tcm", .title = "Pre-daily - TCM", .fields = {}, .checklist = true};
    for (int i = 0; i < tcmItems().size(); ++i) {
        FieldDef f = field(QStringLiteral("pre.tcm.%1").arg(i + 1), tcmItems()[i], FieldKind::check);
        // Set field by field, because the fields are created without being required and the
        // condition can only be attached afterwards.
        f.requiredIf = tcmNeeded;
        tcm.fields << f;
    }
    FieldDef tcmSig = FormDefs::signature("pre_tcm", "TCM signature", false, FormDefs::crewSigner(CrewRole::tcm));
    tcmSig.requiredIf = tcmNeeded;
    tcm.fields << tcmSig;

    SectionDef post{.id = "post", .title = "Post-daily - Commander and TCM", .fields = {}, .optional = true,
                    .note = QStringLiteral("Fill in at the end of the shift. The PDF is updated automatically."),
                    .checklist = true};
    for (int i = 0; i < closingItems().size(); ++i)
        post.fields << field(QStringLiteral("post.%1").arg(i + 1), closingItems()[i], FieldKind::check, true);
    // Built first because its condition has to be set on a variable, but added after the
    // commander's signature to keep the signing order of the form.
    FieldDef postTcm = FormDefs::signature("post_tcm", "TCM signature", false, FormDefs::crewSigner(CrewRole::tcm));
    postTcm.requiredIf = tcmNeeded;
    post.fields << FormDefs::signature("post_cmd", "Commander signature", true, FormDefs::crewSigner(CrewRole::commander))
                << postTcm;
    return {header, cmd, tcm, post};
}

// The task keeps references to ctx and resources, so both must stay alive until it completes.
QCoro::Task<QByteArray> PrePostChecklistForm::buildPdf(const FormContext& ctx, const PdfResources& resources,
                                                       LoadBlob loadBlob) const
{
    // These must be the keys used for the signature fields in sections(), since a key that differs
    // would not find its image.
    const QStringList sigKeys{"pre_cmd", "pre_tcm", "post_cmd", "post_tcm"};
    const auto sigs = co_await signatureImages(ctx, loadBlob, sigKeys);
    // Draws one checklist table from a list of texts and the key prefix of its ticks. The columns
    // are 30 + 391 + 84.8 = 505.8 wide, and the heading row leaves the number column empty.
    const auto table = [&](const QString& heading, const QStringList& items, const QString& prefix) {
        const auto cell = [](El child, double w, Pdf::Alignment a = Pdf::Alignment::center()) {
            // No height is given: texts run over one or several lines, the shared opening item
            // even containing line breaks. The rows are stretched instead, so the borders of the
            // three cells end at the same level.
            return cellBox(std::move(child), {.alignment = a, .border = Qt::black, .width = w});
        };
        std::vector<El> rows{Pdf::row({cell(nullptr, 30), cell(txt(QStringLiteral("Activities to be carried out"),
                                                                   {.bold = true, .size = 8.5}), 391, Pdf::Alignment::centerLeft()),
                                       cell(txt(heading, {.align = Pdf::HAlign::center, .bold = true, .size = 8.5}), 84.8)},
                                      Pdf::Cross::stretch)};
        for (int i = 0; i < items.size(); ++i) {
            // Label i belongs to key i + 1, so items[0] of the closing list reads post.1. A value
            // that is missing or not a boolean leaves the box empty.
            const Json v = ctx.value(prefix + QString::number(i + 1));
            rows.push_back(Pdf::row({cell(txt(QString::number(i + 1), {.align = Pdf::HAlign::center, .size = 8.5}), 30),
                                     cell(txt(items[i], {.size = 8}), 391, Pdf::Alignment::centerLeft()),
                                     cell(checkBox(v.is_bool() && v.get_bool(), 10), 84.8)},
                                    Pdf::Cross::stretch));
        }
        return Pdf::column(std::move(rows));
    };
    // A label and a signature box for one or more signers, pushed to the right by the leading
    // spacer.
    const auto signRow = [&](const QString& label, const QStringList& keys) {
        std::vector<El> slots;
        // Spacers go before, between and after the signatures to spread them evenly. One signature
        // 70 wide in the 166.6 box leaves 48.3 on either side; two leave 26.6, or about 8.9 for
        // each of three gaps. A third would not fit, as 3 x 70 = 210.
        for (const QString& k : keys) {
            slots.push_back(Pdf::spacer());
            slots.push_back(signatureBox(sigs.value(k), 26, 70));
        }
        slots.push_back(Pdf::spacer());
        return Pdf::row({Pdf::spacer(), txt(label, {.bold = true, .size = 8.5}), Pdf::hgap(6),
                         Pdf::box({.child = Pdf::row(std::move(slots), Pdf::Cross::center), .width = 166.6, .height = 31,
                                   .border = Qt::black, .borderWidth = 0.75, .fillChild = true})},
                        Pdf::Cross::center);
    };
    const auto heading = [](const QString& t) { return txt(t, {.align = Pdf::HAlign::center, .bold = true, .size = 10}); };
    // The prefixes passed to table() end in a dot and have to match the keys in sections(). The
    // TCM table is printed for any activity, and the post-daily part is printed even before it has
    // been filled in, with empty boxes.
    std::vector<El> body{
        omHeader(QStringLiteral("\"IOP\""), 1, 1, QStringLiteral("IOP 10 - All.2"), resources, QStringLiteral("00"),
                 QStringLiteral("01-08-2024"), QStringLiteral("Pre/Post Daily Checklist")),
        Pdf::vgap(10), heading(QStringLiteral("PRE-DAILY CHECKLIST - FLIGHT AND TECHNICAL CREW")), Pdf::vgap(8),
        Pdf::row({txt(QStringLiteral("Operative Base:"), {.size = 8.5}), Pdf::hgap(4),
                  lineField(ctx.text("base"), 170, {.bold = true}), Pdf::hgap(10), txt(QStringLiteral("Date:"), {.size = 8.5}),
                  Pdf::hgap(4), lineField(PrintValues::dateText(ctx, "date"), 80), Pdf::hgap(10),
                  txt(QStringLiteral("Time:"), {.size = 8.5}), Pdf::hgap(4), lineField(ctx.text("time"), 60)},
                 Pdf::Cross::end),
        Pdf::vgap(8), table(QStringLiteral("Commander Check"), commanderItems(), QStringLiteral("pre.cmd.")), Pdf::vgap(4),
        signRow(QStringLiteral("Commander Signature"), {"pre_cmd"}), Pdf::vgap(6),
        table(QStringLiteral("TCM Check"), tcmItems(), QStringLiteral("pre.tcm.")), Pdf::vgap(4),
        signRow(QStringLiteral("TCM Signature"), {"pre_tcm"}), Pdf::vgap(10),
        heading(QStringLiteral("POST-DAILY CHECKLIST - FLIGHT AND TECHNICAL CREW")), Pdf::vgap(6),
        table(QStringLiteral("Commander\nand TCM Check"), closingItems(), QStringLiteral("post.")), Pdf::vgap(4),
        signRow(QStringLiteral("Commander and TCM Signature"), {"post_cmd", "post_tcm"}), Pdf::vgap(8),
        txt(QStringLiteral("NOTE:"), {.bold = true, .size = 8.5}),
        txt(QStringLiteral("This form must be completed by both day and night crew (in case of H24 service)"),
            {.size = 8.5, .underline = true}),
        Pdf::spacer(), companyFooter(), generatedNote(generatedLine(ctx))};
    std::vector<Pdf::Section> sections;
    // The body is moved into the page, so it has to be complete by now. The page header states
    // page 1 of 1, which depends on everything staying in this one section.
    sections.push_back(FormDefs::singlePage(FormDefs::a4Portrait(28.9, 36, 44.6), std::move(body)));
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
