/*
 * Defines the start and end of duty checklist twice over: as sections to fill in and as a
 * one-section PDF. Both sides build the checklist keys from the position of the item and use the
 * same field and signature keys, so they must change together. The default dates and times come
 * from one shift window, taken from the roster for an extra duty, else from the activity, with the
 * settings hours filling the gaps. The captain defaults to the commander of the duty, while the
 * signatures follow the captain named in the form.
 */
#include "forms/defs/start_end_duty_form.h"

#include "duty/duty_start.h"
#include "forms/defs/def_common.h"
#include "model/lookups.h"
#include "util/dates.h"

using FormDefs::field;
using Pdf::El;

// The local static is built on the first call, once even with several threads, and later calls
// return the same object.
const StartEndDutyForm& StartEndDutyForm::instance()
{
    static const StartEndDutyForm form;
    return form;
}

// Gives no user when there is no duty, no commander slot, or a slot that nobody fills. It only
// supplies the default for the captain field.
std::optional<QString> commanderAtStart(const FormContext& ctx)
{
    if (!ctx.duty()) return std::nullopt;
    const auto slot = ctx.duty()->slot(CrewRole::commander);
    if (!slot || !slot->userId) return std::nullopt;
    return slot->userId;
}

// Reads what the form holds now, which can differ from commanderAtStart once someone else has been
// picked.
std::optional<QString> StartEndDutyForm::captain(const FormContext& ctx) { return FormDefs::textValue(ctx, "captain"); }

// The order is part of the stored data: item 1 is saved as "start.1", item 2 as "start.2". Moving
// or inserting an item would put ticks already saved next to another text; only adding at the end
// keeps them in place.
const QStringList& StartEndDutyForm::startItems()
{
    static const QStringList items{"Examination of the Base register for any possible relevant communications",
                                   "On-board documents and helicopter operative status checks",
                                   "A.T.L. examination for inefficiency and planned maintenance",
                                   "General check of the Base for hand-over"};
    return items;
}

// The same rule holds here, with the keys "end.1" and "end.2".
const QStringList& StartEndDutyForm::endItems()
{
    static const QStringList items{
        "\"Hand-over\" Base register compilation and signature, even in case of no relevant communication to be reported",
        "Check that all relevant communications indicated on the Base register have been completed during the shift or "
        "shall be highlighted for the upcoming on-duty personnel."};
    return items;
}

namespace {

// Takes minutes since midnight, from 0 to 1439: 1200 gives 20:00. At 1440 the hour would be 24,
// which QTime treats as invalid, so a later day has to be passed in the date and not in the
// minutes.
QDateTime sedAt(const QDate& day, int minutes) { return QDateTime(day, QTime(minutes / 60, minutes % 60), localZone()); }

// The setting is read as a real number and cut to whole hours, so 7.5 counts as 7. The fallback is
// used when there is no settings record or no such value.
int sedSettingHour(const FormContext& ctx, const char* key, int fallback)
{
    if (const SyncRecord* s = Lookups::settingsRecord(ctx.lookup()))
        if (const auto v = s->real(key)) return int(*v);
    return fallback;
}

} // namespace

// Works out the planned start and end of the shift. Either may be empty, and the callers check
// each one separately.
StartEndDutyForm::Window StartEndDutyForm::rosterWindow(const FormContext& ctx)
{
    const auto form = ctx.form();
    // The start date of the form comes before the date of the context, so the whole window follows
    // the day the form names.
    QString date = form ? form->startDate().value_or(QString()) : QString();
    if (date.isEmpty()) date = ctx.date();
    const auto activity = ctx.activity();
    const auto day = tryParseIsoDay(date);
    // Without an activity or a valid day there is nothing to place the times on, and both ends
    // stay empty.
    if (!activity || !tryParseIsoDate(date) || !day) return {};

    if (ctx.duty() && ctx.duty()->isExtra()) {
        const auto roster = DutyStart::rosterOf(ctx.lookup(), *ctx.duty());
        const auto sm = roster ? minutesOfDay(roster->start()) : std::nullopt;
        const auto em = roster ? minutesOfDay(roster->end()) : std::nullopt;
        // One roster time is enough to use the roster; the other end then stays empty and is not
        // filled from the settings. With neither time the code goes on to the activity's window
        // below.
        if (sm || em) {
            Window w;
            if (sm) w.first = sedAt(*day, *sm);
            // An end at or before the start belongs to the next day: 20:00 to 08:00 is 1200
            // against 480, so the end moves on one day. Equal times give a shift of a full day. If
            // the start is unknown, the end stays on the same day.
            if (em) w.second = sedAt(sm && *sm >= *em ? day->addDays(1) : *day, *em);
            return w;
        }
    }
    const ShiftWindow sw = activity->shiftWindow(date, ctx.shift());
    Window w{sw.start, sw.end};
    if (w.first && w.second) return w;
    const int dayHour = sedSettingHour(ctx, "dayStartHour", 8);
    const int nightHour = sedSettingHour(ctx, "nightStartHour", 20);
    // Only the missing end is filled, so a time given by the activity is kept. With the fallback
    // hours, a night shift runs from 20:00 to 08:00 on the next day and a day shift from 08:00 to
    // 20:00 on the same day.
    if (ctx.shift() == Shift::night) {
        if (!w.first) w.first = sedAt(*day, nightHour * 60);
        if (!w.second) w.second = sedAt(day->addDays(1), dayHour * 60);
    } else {
        if (!w.first) w.first = sedAt(*day, dayHour * 60);
        if (!w.second) w.second = sedAt(*day, nightHour * 60);
    }
    return w;
}

QList<SectionDef> StartEndDutyForm::sections(const FormContext&) const
{
    // Both signatures ask for the captain through this function instead of a fixed user, so the
    // signer is looked up from the context passed in.
    const ContextUser captainSigner = [](const FormContext& c) { return captain(c); };
    SectionDef header{.id = "header", .title = "Rotation", .fields = {}};
    // A null default leaves the captain to be chosen by hand.
    FieldDef cap = field("captain", "Captain", FieldKind::person, true, [](const FormContext& c) -> Json {
        const auto id = commanderAtStart(c);
        return id ? toJson(*id) : Json(nullptr);
    });
    cap.roles = QList<UserRole>{UserRole::pilot};
    header.fields = {field("base", "Operative base", FieldKind::text, true, &Derives::activityName), cap};

    SectionDef start{.id = "start", .title = "On-duty - shift start", .fields = {}, .checklist = true};
    // The keys count from 1 while the list counts from 0; buildPdf uses the same shift to find the
    // ticks again.
    for (int i = 0; i < startItems().size(); ++i)
        start.fields << field(QStringLiteral("start.%1").arg(i + 1), startItems()[i], FieldKind::check, true);
    FieldDef startDate = field("startDate", "Date", FieldKind::date, true, [](const FormContext& c) -> Json {
        const auto w = rosterWindow(c).first;
        return w ? toJson(isoDate(*w)) : Json(nullptr);
    });
    startDate.explicitRecordKey = QStringLiteral("startDate");
    // The time defaults to the planned start. When the window has none, the time of the "start"
    // signature is used instead.
    start.fields << field("startNotes", "Notes", FieldKind::multiline) << startDate
                 << field("startTime", "Time", FieldKind::time, true,
                          [](const FormContext& c) -> Json {
                              const auto w = rosterWindow(c).first;
                              return w ? toJson(hhmm(*w)) : Derives::signatureTime(c, "start");
                          })
                 << FormDefs::signature("start", "Captain signature", true, captainSigner);

    // Optional because this part is filled in only when the rotation is over, after the start
    // section.
    SectionDef end{.id = "end", .title = "Off-duty - shift end", .fields = {}, .optional = true,
                   .note = QStringLiteral("Fill in at the end of the rotation."), .checklist = true};
    for (int i = 0; i < endItems().size(); ++i)
        end.fields << field(QStringLiteral("end.%1").arg(i + 1), endItems()[i], FieldKind::check, true);
    // Taken from the end of the window, so a night shift that starts on the 1st and ends at 08:00
    // gets the 2nd.
    FieldDef endDate = field("endDate", "Date", FieldKind::date, true, [](const FormContext& c) -> Json {
        const auto w = rosterWindow(c).second;
        return w ? toJson(isoDate(*w)) : Json(nullptr);
    });
    endDate.explicitRecordKey = QStringLiteral("endDate");
    end.fields << field("endNotes", "Notes", FieldKind::multiline) << endDate
               << field("endTime", "Time", FieldKind::time, true,
                        [](const FormContext& c) -> Json {
                            const auto w = rosterWindow(c).second;
                            return w ? toJson(hhmm(*w)) : Derives::signatureTime(c, "end");
                        })
               << FormDefs::signature("end", "Captain signature", true, captainSigner);
    return {header, start, end};
}

QCoro::Task<QByteArray> StartEndDutyForm::buildPdf(const FormContext& ctx, const PdfResources& resources,
                                                   LoadBlob loadBlob) const
{
    // The same two strings name the signature fields in sections and select the image in
    // footerLine.
    const QStringList sigKeys{QStringLiteral("start"), QStringLiteral("end")};
    const auto sigs = co_await signatureImages(ctx, loadBlob, sigKeys);
    const QString captainName = PrintValues::personName(ctx, "captain");

    // The flexible text takes the free width and wraps inside it, which keeps the boxes in one
    // column at the right edge.
    const auto item = [&](int n, const QString& text, const QString& key) {
        return Pdf::row({Pdf::flexible(txt(QString::number(n) + QStringLiteral(". ") + text, {.bold = true, .size = 9})),
                         Pdf::hgap(10), checkBox(ctx.checked(key), 10)},
                        Pdf::Cross::center);
    };
    // The height is fixed at 60, so the space for notes is the same with and without text.
    const auto notes = [&](const QString& key) {
        return Pdf::column({txt(QStringLiteral("NOTES"), {.bold = true, .size = 8}), Pdf::vgap(2),
                            Pdf::box({.child = txt(ctx.text(key), {.size = 8}), .height = 60, .padding = Pdf::Insets::all(4),
                                      .border = Qt::black, .borderWidth = 0.5, .borderDash = std::pair{1.0, 1.5},
                                      .expand = true})},
                           Pdf::Cross::stretch);
    };
    // The captain's name is the same in both footers; only the date, the time and the signature
    // image change with the keys. The name is printed even when there is no signature yet.
    const auto footerLine = [&](const QString& dateKey, const QString& timeKey, const QString& sigKey) {
        return Pdf::row({txt(QStringLiteral("Date:"), {.size = 8.5}), Pdf::hgap(4),
                         lineField(formDate(ctx.text(dateKey)), 75), Pdf::hgap(10), txt(QStringLiteral("Time:"), {.size = 8.5}),
                         Pdf::hgap(4), lineField(ctx.text(timeKey), 75), Pdf::hgap(10),
                         txt(QStringLiteral("Captain name and signature:"), {.size = 8.5}), Pdf::hgap(4),
                         Pdf::flexible(lineField({}, 150,
                                                 {.child = Pdf::row({txt(captainName, {.size = 8}), Pdf::hgap(6),
                                                                     signatureBox(sigs.value(sigKey), 26, 100)},
                                                                    Pdf::Cross::center)}))},
                        Pdf::Cross::end);
    };
    const auto heading = [](const QString& t) {
        return txt(t, {.align = Pdf::HAlign::center, .bold = true, .size = 11, .underline = true});
    };
    std::vector<El> body{omHeader(QStringLiteral("\"IOP\""), 1, 1, QStringLiteral("IOP 10 - All.1"), resources,
                                  QStringLiteral("00"), QStringLiteral("01-08-2024"), QStringLiteral("Start/End of Duty")),
                         Pdf::vgap(16),
                         Pdf::row({txt(QStringLiteral("Operative Base "), {.size = 10}),
                                   txt(ctx.text("base"), {.bold = true, .size = 10, .underline = true})}),
                         Pdf::vgap(14), heading(QStringLiteral("ON-DUTY PILOT SHIFT START")), Pdf::vgap(10)};
    for (int i = 0; i < startItems().size(); ++i) {
        body.push_back(item(i + 1, startItems()[i], QStringLiteral("start.%1").arg(i + 1)));
        body.push_back(Pdf::vgap(6));
    }
    body.push_back(notes("startNotes"));
    body.push_back(Pdf::vgap(8));
    body.push_back(footerLine("startDate", "startTime", "start"));
    body.push_back(Pdf::vgap(20));
    body.push_back(heading(QStringLiteral("OFF-DUTY PILOT SHIFT END")));
    body.push_back(Pdf::vgap(10));
    for (int i = 0; i < endItems().size(); ++i) {
        body.push_back(item(i + 1, endItems()[i], QStringLiteral("end.%1").arg(i + 1)));
        body.push_back(Pdf::vgap(6));
    }
    body.push_back(notes("endNotes"));
    body.push_back(Pdf::vgap(8));
    body.push_back(footerLine("endDate", "endTime", "end"));
    // Takes up the height left on the page, so the company footer and the generated note stand at
    // the bottom.
    body.push_back(Pdf::spacer());
    body.push_back(companyFooter());
    body.push_back(generatedNote(generatedLine(ctx)));
    std::vector<Pdf::Section> sections;
    sections.push_back(FormDefs::singlePage(FormDefs::a4Portrait(28.9, 36, 44.6), std::move(body)));
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
