/*
 * Defines the rotation checklist form: its input sections, its end date and its printed page. The
 * activity's item text is split into check items, and each item's key links the tick box on the
 * form to the box on the PDF. Both sections and buildPdf call checkItems for themselves, so they
 * agree only while the activity's text stays the same. The end date is suggested by walking the
 * roster forward from the start date, and the crew fields are filled from the duty's slots.
 */
#include "forms/defs/brogliaccio_form.h"

#include "forms/defs/def_common.h"
#include "forms/defs/start_end_duty_form.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <QRegularExpression>

using FormDefs::field;
using Pdf::El;

const BrogliaccioForm& BrogliaccioForm::instance()
{
    static const BrogliaccioForm form;
    return form;
}

// Each step xors in a whole UTF-16 unit and then multiplies, with unsigned arithmetic wrapping at
// 32 bits. The hex text is not padded, so it can be shorter than eight digits. The result becomes
// part of the check item keys, so changing the calculation would change those keys too.
QString BrogliaccioForm::fnv1a(const QString& text)
{
    quint32 hash = 2166136261u;
    for (const QChar c : text) {
        hash ^= quint32(c.unicode());
        hash *= 16777619u;
    }
    return QString::number(hash, 16);
}

// Turns each non-blank line of the activity's text into one item. Without an activity the text is
// empty, its single blank line is skipped and the list comes back empty.
QList<BrogliaccioForm::CheckItem> BrogliaccioForm::checkItems(const FormContext& ctx)
{
    static const QRegularExpression bullet(QString::fromUtf8("^[-•*]\\s*"));
    const auto activity = ctx.activity();
    const QString all = activity ? activity->brogliaccioItems() : QString();
    QList<CheckItem> items;
    int n = 0;
    for (const QString& raw : all.split(QLatin1Char('\n'))) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        line = line.trimmed();
        if (line.isEmpty()) continue;
        CheckItem item;
        const auto m = bullet.match(line);
        // A leading bullet marks a sub-item, with or without a space after it. The line is already
        // trimmed, so indentation plays no part. "  - Visor" gives a sub-item with the text
        // "Visor".
        item.sub = m.hasMatch();
        item.text = item.sub ? line.mid(m.capturedLength()) : line;
        // The key joins the item's position among the non-blank lines with a hash of its text
        // without the bullet. "Helmet", a blank line and "- Visor" get keys starting "chk.0." and
        // "chk.1.". Two lines with the same text still get different keys. Rewording an item, or
        // adding one above it, changes its key, so a tick stored under the old key no longer
        // matches.
        item.key = QStringLiteral("chk.%1.").arg(n++) + fnv1a(item.text);
        items << item;
    }
    return items;
}

// Needs a duty, an activity and a start date that parses; otherwise there is no end date. The
// form's own start date comes first, and the duty's date stands in when it is missing or empty.
std::optional<QString> BrogliaccioForm::rosterEnd(const FormContext& ctx)
{
    if (!ctx.duty()) return std::nullopt;
    const auto form = ctx.form();
    QString start = form ? form->startDate().value_or(QString()) : QString();
    if (start.isEmpty()) start = ctx.duty()->date();
    const auto activity = ctx.activity();
    const auto first = tryParseIsoDay(start);
    if (!activity || !tryParseIsoDate(start) || !first) return std::nullopt;
    std::optional<QDate> last;
    // Looks at no more than 31 days, the start date included, and stops at the first day with no
    // roster or nobody on it. Only the form's own shift is looked up, so the other shift does not
    // extend the run.
    for (int i = 0; i <= 30; ++i) {
        const QDate day = first->addDays(i);
        const auto roster = Lookups::roster(ctx.lookup(), activity->id(), isoDate(day), ctx.shift());
        if (!roster || roster->people().isEmpty()) break;
        last = day;
    }
    // Reached when not even the start date is rostered. The window's end is returned as it stands,
    // without the extra day added for nights below.
    if (!last) {
        const auto end = StartEndDutyForm::rosterWindow(ctx).second;
        if (!end) return std::nullopt;
        return isoDate(*end);
    }
    // A night shift ends the next morning. With rosters from 3 to 9 March, a day form ends on 9
    // March and a night form on 10 March.
    return isoDate(ctx.shift() == Shift::night ? last->addDays(1) : *last);
}

QString BrogliaccioForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    return standardName(ctx, time,
                        ctx.shift() == Shift::night ? QStringLiteral("FlightCrewChecklist_Night")
                                                    : QStringLiteral("FlightCrewChecklist"));
}

QList<SectionDef> BrogliaccioForm::sections(const FormContext& ctx) const
{
    // Builds a function that reads the crew slot later, from the context it is then given. The
    // role is captured by value because the function outlives this call. No duty, no slot or an
    // unassigned slot gives null.
    const auto seatOf = [](CrewRole role) {
        return ContextValue([role](const FormContext& c) -> Json {
            if (!c.duty()) return nullptr;
            const auto slot = c.duty()->slot(role);
            return slot && slot->userId ? toJson(*slot->userId) : Json(nullptr);
        });
    };
    SectionDef header{.id = "header", .title = "Rotation", .fields = {}};
    FieldDef startDate = field("startDate", "Start date", FieldKind::date, true);
    startDate.explicitRecordKey = QStringLiteral("startDate");
    FieldDef aircraft = field("aircraft", "Aircraft (from the helicopter)", FieldKind::info, true, [](const FormContext& c) {
        const auto h = c.helicopter();
        return h ? toJson(h->label()) : Json(nullptr);
    });
    aircraft.computed = true;
    header.fields = {field("base", "Base", FieldKind::text, true, &Derives::activityName), startDate, aircraft};

    QList<SectionDef> out{header};
    const QList<CheckItem> items = checkItems(ctx);
    // With no items the whole checklist section is left out, so the form never shows an empty one.
    if (!items.isEmpty()) {
        SectionDef checks{.id = "items", .title = "Performed check on", .fields = {}, .checklist = true};
        for (const CheckItem& item : items)
            checks.fields << field(item.key, item.sub ? QStringLiteral("- ") + item.text : item.text, FieldKind::check, true);
        out << checks;
    }
    out << SectionDef{.id = "notes", .title = "Notes", .fields = {field("notes", "Notes", FieldKind::multiline)}};

    FieldDef commander = field("commander", "Commander", FieldKind::person, true, seatOf(CrewRole::commander));
    commander.roles = QList<UserRole>{UserRole::pilot};
    FieldDef copilot = field("copilot", "Co-pilot", FieldKind::person, false, seatOf(CrewRole::copilot));
    copilot.roles = QList<UserRole>{UserRole::pilot, UserRole::copilot};
    out << SectionDef{.id = "crew", .title = "Pilots", .fields = {commander, copilot}};

    FieldDef endDate = field("endDate", "End date (from the roster)", FieldKind::date, true, [](const FormContext& c) {
        const auto e = rosterEnd(c);
        return e ? toJson(*e) : Json(nullptr);
    });
    endDate.explicitRecordKey = QStringLiteral("endDate");
    FieldDef copilotSig = FormDefs::signature("copilot_sig", "Co-pilot signature", false,
                                              [](const FormContext& c) { return FormDefs::textValue(c, "copilot"); });
    // The signature becomes required only once a co-pilot is named, so a rotation without one can
    // be closed.
    copilotSig.requiredIf = [](const FormContext& c) { return FormDefs::textValue(c, "copilot").has_value(); };
    // The section as a whole is optional, although the end date and the commander's signature in
    // it are marked required, because it is filled in only when the rotation ends.
    out << SectionDef{.id = "close", .title = "Closing", .fields = {endDate,
                                                                    FormDefs::signature("commander_sig", "Commander signature",
                                                                                        true,
                                                                                        [](const FormContext& c) {
                                                                                            return FormDefs::textValue(
                                                                                                c, "commander");
                                                                                        }),
                                                                    copilotSig},
                      .optional = true, .note = QStringLiteral("Fill in at the end of the rotation.")};
    return out;
}

// A coroutine that takes the context and resources by reference, so the caller must keep both
// alive until the task has finished. The signature images are awaited first because the layout
// below places them directly.
QCoro::Task<QByteArray> BrogliaccioForm::buildPdf(const FormContext& ctx, const PdfResources& resources,
                                                  LoadBlob loadBlob) const
{
    const QStringList sigKeys{"commander_sig", "copilot_sig"};
    const auto sigs = co_await signatureImages(ctx, loadBlob, sigKeys);
    const auto labelled = [](const QString& label, const QString& text, double width) {
        return Pdf::row({txt(label, {.bold = true, .size = 9}), Pdf::hgap(6), lineField(text, width)}, Pdf::Cross::end);
    };
    // Stacks the label and its sub-label in a box of fixed width, so the name line and the
    // signature line below it start at the same distance from the left. The element is drawn on
    // the line in place of text.
    const auto person = [](const QString& label, const QString& sub, El element) {
        return Pdf::row({Pdf::box({.child = Pdf::column({txt(label, {.bold = true, .size = 9}), txt(sub, {.bold = true, .size = 9})}),
                                   .width = 54}),
                         Pdf::hgap(6), lineField({}, 180, {.child = element})},
                        Pdf::Cross::end);
    };
    std::vector<El> body{simpleHeader(resources, ctx.text("base"),
                                      QString::fromUtf8("FLIGHT CREW CHECKLIST • ") +
                                          (ctx.shift() == Shift::night ? QStringLiteral("NIGHT") : QStringLiteral("DAY"))),
                         Pdf::vgap(20), txt(QStringLiteral("Perfomed check on:"), {.bold = true, .size = 10})};
    // Builds the items again and looks up each tick by its key. Sub-items are indented by 22.4
    // instead of 6, which replaces the "- " that the form puts before their labels.
    for (const CheckItem& item : checkItems(ctx)) {
        body.push_back(Pdf::vgap(3));
        body.push_back(Pdf::row({Pdf::hgap(item.sub ? 22.4 : 6), checkBox(ctx.checked(item.key), 8), Pdf::hgap(6),
                                 Pdf::flexible(txt(item.text, {.size = 9}))},
                                Pdf::Cross::center));
    }
    body.push_back(Pdf::vgap(16));
    body.push_back(Pdf::row({labelled("Start date:", PrintValues::dateText(ctx, "startDate"), 75), Pdf::hgap(38),
                             labelled("End date:", PrintValues::dateText(ctx, "endDate"), 75), Pdf::hgap(38),
                             labelled("Aircraft:", ctx.text("aircraft"), 113)}));
    body.push_back(Pdf::vgap(22));
    body.push_back(txt(QStringLiteral("Notes:"), {.bold = true, .size = 9}));
    body.push_back(Pdf::vgap(6));
    body.push_back(txt(ctx.text("notes"), {.size = 9}));
    body.push_back(Pdf::spacer(2));
    body.push_back(Pdf::row({person("Commander", "(name):", txt(PrintValues::personName(ctx, "commander"),
                                                                {.align = Pdf::HAlign::center, .size = 9})),
                             Pdf::spacer(),
                             person("Co-pilot", "(name):", txt(PrintValues::personName(ctx, "copilot"),
                                                               {.align = Pdf::HAlign::center, .size = 9}))}));
    body.push_back(Pdf::vgap(16));
    body.push_back(Pdf::row({person("Commander", "(sign.):", signatureBox(sigs.value("commander_sig"), 26, 100)),
                             Pdf::spacer(),
                             person("Co-pilot", "(sign.):", signatureBox(sigs.value("copilot_sig"), 26, 100))}));
    body.push_back(Pdf::spacer(5));
    body.push_back(companyFooter());
    body.push_back(generatedNote(generatedLine(ctx)));
    std::vector<Pdf::Section> sections;
    // The body is moved into the page and must not be used after this.
    sections.push_back(FormDefs::singlePage(FormDefs::a4Portrait(28.9, 36, 44.6), std::move(body)));
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
