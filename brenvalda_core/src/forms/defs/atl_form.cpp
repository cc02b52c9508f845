/*
 * Defines the ATL page of a helicopter for one duty: its sections, the values proposed from legs,
 * fuel uplifts and settings, and the values carried on from earlier pages. Book number, page
 * number and the counters' previous values come from a single walk over the helicopter's earlier
 * duties, oldest needed page first. On each page a typed value wins over a derived one, and the
 * result feeds the next page. A counter's total is its previous value plus the day's value, and
 * that total becomes the previous value of the following page. Day and shift decide the order of
 * pages, with the duty id settling ties.
 */
#include "forms/defs/atl_form.h"

#include "flight/fuel_uplift.h"
#include "forms/defs/def_common.h"
#include "forms/form_catalog.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "util/dates.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using FormDefs::field;

const AtlForm& AtlForm::instance()
{
    static const AtlForm form;
    return form;
}

namespace {

// One row per counted unit. The prefix starts the field ids, the name goes into the labels, and
// the unitKey ends the id of the counter beside the hours.
struct AtlCounterUnit {
    const char* prefix;
    const char* name;
    const char* unitKey;
};
// These rows give six counters: afHrs, afLdgs, e1Hrs, e1Start, e2Hrs and e2Start. Prefixes and
// unit keys become part of stored input keys, so a changed text would no longer find values
// already typed.
const AtlCounterUnit atlCounterUnits[] = {{"af", "Airframe", "Ldgs"}, {"e1", "Eng. #1", "Start"}, {"e2", "Eng. #2", "Start"}};

// Gives the commander's user id when the context is asked, so a change of commander is followed
// without building the sections again.
ContextUser atlCommanderSigner()
{
    return [](const FormContext& ctx) { return AtlForm::commander(ctx); };
}

// This helper and the two after it take the field by value and return the changed copy, which lets
// them be nested inside the field lists.
FieldDef atlWithHint(FieldDef f, const QString& hint)
{
    f.hint = hint;
    return f;
}

FieldDef atlWithUnit(FieldDef f, const QString& unit)
{
    f.unit = unit;
    return f;
}

FieldDef atlComputed(FieldDef f)
{
    f.computed = true;
    return f;
}

// A setting text of the shared settings record, else the operator's own value.
Json atlSetting(const FormContext& ctx, const char* key, const QString& fallback)
{
    if (const SyncRecord* settings = Lookups::settingsRecord(ctx.lookup()))
        if (const auto v = settings->str(key); v && !v->isEmpty()) return toJson(*v);
    return toJson(fallback);
}

// The spec is fetched once and the reference kept, so lookups share the same index description.
const RecordIndexSpec& atlDutiesByHelicopter()
{
    static const RecordIndexSpec& spec = RecordIndexSpec::field(Duty::recordType, QStringLiteral("helicopterId"));
    return spec;
}

// The helicopter's duties before the form's own, as the index of its helicopter gives them.
QList<Duty> atlDutiesBefore(const FormContext& ctx)
{
    const auto heli = ctx.helicopter();
    if (!heli || !ctx.duty()) return {};
    const Duty& own = *ctx.duty();
    QList<Duty> out;
    for (const SyncRecord* rec : ctx.lookup().indexed(atlDutiesByHelicopter(), heli->id())) {
        if (rec->isDeleted()) continue;
        const Duty d(*rec);
        // The helicopter is compared again on the duty itself, and the form's own duty is left
        // out. Another duty of the same day and shift is not before it, so it does not count
        // either.
        if (d.id() != own.id() && d.helicopterId() == heli->id() && AtlForm::isBefore(d, own)) out.append(d);
    }
    return out;
}

// Of duties of the same day and shift the one with the first id is the page.
bool atlPageBefore(const Duty& a, const Duty& b)
{
    // Ties are broken by id in reverse: of ids "a" and "b" in the same day and shift, "b" is
    // ranked before "a", so "a" is the later one and stands as the page.
    return AtlForm::isBefore(a, b) || (!AtlForm::isBefore(b, a) && a.id() > b.id());
}

// The helicopter's pages before the form's own, nearest first: each one the previous page of
// the one before it in the list.
QList<Duty> atlEarlierPages(const FormContext& ctx)
{
    QList<Duty> before = atlDutiesBefore(ctx);
    // The arguments are swapped to sort the latest page first.
    std::sort(before.begin(), before.end(), [](const Duty& a, const Duty& b) { return atlPageBefore(b, a); });
    QList<Duty> out;
    // A duty that shares day and shift with the last one kept is not before it and is dropped. Two
    // day duties "a" and "b" after an earlier night duty leave "a" and the night duty.
    for (const Duty& d : before)
        if (out.isEmpty() || AtlForm::isBefore(d, out.back())) out.append(d);
    return out;
}

const SyncRecord* atlFormRecord(const RecordLookup& lookup, const Duty& duty)
{
    // The form's id is built from the form type and the duty id, so a page is found without a
    // search. Null when nothing is stored there or the record is of another type.
    const SyncRecord* record = lookup.get(Ids::scopedForm(AtlForm::instance().id(), duty.id()));
    return record && record->type == FormRecord::recordType ? record : nullptr;
}

// Null means that nothing was typed, also when the page has no form record; callers take it as the
// sign to use a derived value.
Json atlInput(const SyncRecord* form, const QString& key)
{
    return form ? (*form)[FormRecord::inputKey(key)] : Json(nullptr);
}

QList<AtlLegRow> atlTimeRows(const RecordLookup& lookup, const QString& dutyId)
{
    QList<AtlLegRow> rows;
    for (const Leg& leg : Lookups::legsOfDuty(lookup, dutyId)) rows.append(AtlLegRow::timesOf(leg));
    return rows;
}

// Null without legs, which leaves the day's field empty instead of showing 0. The hours are the
// legs' total time and are the same for the airframe and both engines.
Json atlDaily(const QList<AtlLegRow>& rows, const QString& counter)
{
    if (rows.isEmpty()) return nullptr;
    if (AtlForm::isHours(counter)) return toJson(AtlForm::hm(AtlLegRow::totals(rows).first));
    if (counter == QLatin1String("afLdgs")) {
        qint64 sum = 0;
        for (const AtlLegRow& r : rows) sum += r.landings;
        return Json(sum);
    }
    // Each leg counts as one start of each engine, so 3 legs give 3 starts.
    return Json(qint64(rows.size()));
}

// An empty previous value gives null, as there is nothing to add to, while an empty day counts as
// 0. A text that cannot be read gives null too. With hours, 1234:50 and 1:25 become 74090 + 85 =
// 74175 minutes, shown as 1236:15.
Json atlTotal(const QString& prev, const QString& day, bool hours)
{
    if (prev.isEmpty()) return nullptr;
    if (hours) {
        const auto p = AtlForm::minutes(prev);
        const auto d = day.isEmpty() ? std::optional<int>(0) : AtlForm::minutes(day);
        if (!p || !d) return nullptr;
        return toJson(AtlForm::hm(*p + *d));
    }
    const std::optional<Number> p = Numbers::parse(prev);
    const std::optional<Number> d = day.isEmpty() ? std::optional<Number>(0) : Numbers::parse(day);
    if (!p || !d) return nullptr;
    // Landings and starts are whole counts, so the sum is rounded: 100 and 3 give 103.
    return Json(qint64(std::llround(p->toDouble() + d->toDouble())));
}

// The page after the given one, none past the last page of the book.
Json atlNextPage(const Json& page, const Json& pageOf)
{
    const auto p = FormContext::valueNumber(page);
    if (!p) return nullptr;
    const auto q = FormContext::valueNumber(pageOf);
    // The limit applies when the size of the book is known: after page 49 of 50 comes 50, and
    // after page 50 of 50 comes null, so the first page of a new book has to be typed.
    if (q && *p + 1 > *q) return nullptr;
    return Json(*p + 1);
}

// What the previous page shows of the values a page carries on: each typed there, else carried
// on to it from the page before, and so on back. All null without a previous page.
struct AtlCarried {
    Json atlNumber;
    Json page;
    Json pageOf;
    // Counter totals by counter key.
    QHash<QString, Json> totals;
};

// One pass from the oldest page that matters (the nearest one with every carried value typed,
// else the helicopter's first) up to the previous page, instead of each page asking its own
// previous page again.
AtlCarried atlCarried(const FormContext& ctx)
{
    // The result is kept in the context under this key, because the book number, page, pages of
    // the book and six previous values all ask for it. Without that, each of them would walk
    // through the earlier pages again.
    return ctx.memoised<AtlCarried>(QStringLiteral("atl.carried"), [&ctx] {
        const RecordLookup& lookup = ctx.lookup();
        const QList<Duty> pages = atlEarlierPages(ctx);
        QList<const SyncRecord*> forms;
        forms.reserve(pages.size());
        // forms[i] belongs to pages[i] and is null where that duty has no stored form. Index 0 is
        // the previous page and higher indexes are older.
        for (const Duty& d : pages) forms.append(atlFormRecord(lookup, d));
        // These are the inputs that cut the chain. A page with all of them typed needs nothing
        // from older pages. The day values are not among them, as they belong to their own page.
        static const QStringList carriedKeys = [] {
            QStringList keys{QStringLiteral("atlNumber"), QStringLiteral("page"), QStringLiteral("pageOf")};
            for (const QString& counter : AtlForm::counterKeys()) keys << counter + QStringLiteral("Prev");
            return keys;
        }();
        // Starts at the oldest page unless the search below finds a nearer one. Without earlier
        // pages this is -1, so the walk does not run and the result stays all null.
        qsizetype start = pages.size() - 1;
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (std::all_of(carriedKeys.begin(), carriedKeys.end(), [&](const QString& k) { return !atlInput(forms[i], k).is_null(); })) {
                start = i;
                break;
            }
        AtlCarried carried;
        // Goes from older to newer, with carried holding the values of the page just handled. If
        // the oldest of three pages has 12 typed as its page and the others nothing, the walk
        // gives 12, 13 and 14 as long as the book is large enough, and the form's own field then
        // shows 15.
        for (qsizetype i = start; i >= 0; --i) {
            const SyncRecord* form = forms[i];
            // A typed value wins over the derived one, so a correction typed on one page runs on
            // through the later pages.
            const auto typedOr = [form](const QString& key, Json derived) {
                Json typed = atlInput(form, key);
                return typed.is_null() ? derived : typed;
            };
            // A fresh value is filled while carried still holds the older page; writing into
            // carried directly would mix the two pages, since page and pageOf are both read for
            // the next page number.
            AtlCarried next;
            next.atlNumber = typedOr(QStringLiteral("atlNumber"), FormDefs::textOrNull(FormContext::valueText(carried.atlNumber)));
            next.page = typedOr(QStringLiteral("page"), atlNextPage(carried.page, carried.pageOf));
            next.pageOf = typedOr(QStringLiteral("pageOf"), FormDefs::numberOrNull(FormContext::valueNumber(carried.pageOf)));
            // Filled on first need, so the legs of a page are looked up at most once, and not at
            // all when its needed day values are typed.
            std::optional<QList<AtlLegRow>> rows;
            for (const QString& counter : AtlForm::counterKeys()) {
                // A total the next page does not carry on is not worked out.
                if (i > 0 && !atlInput(forms[i - 1], counter + QStringLiteral("Prev")).is_null()) continue;
                const Json prev = typedOr(counter + QStringLiteral("Prev"),
                                          FormDefs::textOrNull(FormContext::valueText(carried.totals.value(counter))));
                Json day = atlInput(form, counter + QStringLiteral("Day"));
                if (day.is_null()) {
                    if (!rows) rows = atlTimeRows(lookup, pages[i].id());
                    day = atlDaily(*rows, counter);
                }
                // The total of this page is what the next page takes as its previous value. A null
                // total, from a missing or unreadable value, leaves the next page's previous value
                // empty until one is typed there.
                next.totals.insert(counter, atlTotal(FormContext::valueText(prev), FormContext::valueText(day), AtlForm::isHours(counter)));
            }
            carried = std::move(next);
        }
        return carried;
    });
}

} // namespace

// The order, hours and then landings or starts for each unit, is also the order of the fields in
// the hours section.
const QStringList& AtlForm::counterKeys()
{
    static const QStringList keys = [] {
        QStringList out;
        for (const AtlCounterUnit& u : atlCounterUnits) {
            out << QString::fromLatin1(u.prefix) + QStringLiteral("Hrs");
            out << QString::fromLatin1(u.prefix) + QString::fromLatin1(u.unitKey);
        }
        return out;
    }();
    return keys;
}

// These keys are read in parts when the labels are built: the start names the engine and the
// ending names the value.
const QStringList& AtlForm::engineNotes()
{
    static const QStringList keys{"e1Imp", "e1N1", "e1N2", "e2Imp", "e2N1", "e2N2"};
    return keys;
}

// The ending of the key decides how a counter is read, added and shown, so a new counter of hours
// must end in "Hrs".
bool AtlForm::isHours(const QString& key) { return key.endsWith(QLatin1String("Hrs")); }

// Finds the unit by the start of the key, so "e1Start" reads "Eng. #1 starts". An unknown key
// comes back unchanged.
QString AtlForm::counterLabel(const QString& key)
{
    for (const AtlCounterUnit& u : atlCounterUnits) {
        if (!key.startsWith(QLatin1String(u.prefix))) continue;
        const QString unit = isHours(key)                      ? QStringLiteral("hrs")
                             : QLatin1String(u.prefix) == "af" ? QStringLiteral("landings")
                                                               : QStringLiteral("starts");
        return QString::fromUtf8(u.name) + QLatin1Char(' ') + unit;
    }
    return key;
}

// A commander entered by name alone, without a linked user, gives none.
std::optional<QString> AtlForm::commander(const FormContext& ctx)
{
    const auto slot = ctx.crew(CrewRole::commander);
    if (!slot || !slot->userId) return std::nullopt;
    return slot->userId;
}

// ISO dates sort as texts in time order. On one date the day shift comes before the night shift;
// two duties of the same date and shift give false both ways.
bool AtlForm::isBefore(const Duty& a, const Duty& b)
{
    const QString da = a.date();
    const QString db = b.date();
    if (da < db) return true;
    return da == db && a.shift() == Shift::day && b.shift() == Shift::night;
}

// Keeps the latest earlier duty in one pass. It uses the same tie rule as the sorted list of
// pages, so both agree on which page is the previous one.
std::optional<FormContext> AtlForm::previous(const FormContext& ctx)
{
    std::optional<Duty> chosen;
    for (const Duty& d : atlDutiesBefore(ctx))
        if (!chosen || atlPageBefore(*chosen, d)) chosen = d;
    if (!chosen) return std::nullopt;
    return formContext(ctx.lookup(), Ids::scopedForm(instance().id(), chosen->id()), ctx.now());
}

// Reads hours and minutes parted by a colon or a dot, so 1.30 is 90 minutes and not a decimal
// number. Blanks around the text are ignored, and other texts give none.
std::optional<int> AtlForm::minutes(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+)[:.](\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 h = m.captured(1).toLongLong(&ok);
    if (!ok || h > 100000000) return std::nullopt;
    return int(h * 60 + m.captured(2).toInt());
}

// Hours are not wrapped at 24, since counters run into the thousands: 135 gives 2:15 and 74175
// gives 1236:15.
QString AtlForm::hm(int minutes)
{
    return QString::number(minutes / 60) + QLatin1Char(':') + two(minutes % 60);
}

Json AtlForm::daily(const FormContext& ctx, const QString& counter)
{
    if (!ctx.duty()) return nullptr;
    return atlDaily(atlTimeRows(ctx.lookup(), ctx.duty()->id()), counter);
}

// Reads the previous and day values through the context, so the total follows what the form shows
// in those two fields.
Json AtlForm::total(const FormContext& ctx, const QString& counter)
{
    return atlTotal(ctx.text(counter + QStringLiteral("Prev")), ctx.text(counter + QStringLiteral("Day")), isHours(counter));
}

// Takes the first leg row that has a value, which need not be the first leg of the duty.
std::optional<double> AtlForm::firstFob(const FormContext& ctx)
{
    if (!ctx.duty()) return std::nullopt;
    for (const AtlLegRow& r : AtlLegRow::ofDuty(ctx.lookup(), ctx.duty()->id()))
        if (r.fob) return r.fob;
    return std::nullopt;
}

// Adds the uplifts of the helicopter by date, not by duty. An uplift without a time or a mass is
// passed over, and none is returned when nothing was found, which keeps "no uplift" apart from 0.
std::optional<double> AtlForm::uplifted(const FormContext& ctx)
{
    const auto heli = ctx.helicopter();
    const QString date = ctx.date();
    if (!heli || date.isEmpty()) return std::nullopt;
    double sum = 0;
    bool any = false;
    for (const FuelUplift& u : Lookups::fuelUplifts(ctx.lookup(), {.helicopterId = heli->id()})) {
        const auto t = u.time();
        if (!t || isoDate(*t) != date) continue;
        const auto kg = u.kg();
        if (!kg) continue;
        sum += *kg;
        any = true;
    }
    if (!any) return std::nullopt;
    // Rounded once after adding, so 120.4 and 80.3 give 201.
    return double(std::llround(sum));
}

// Lists each LID once, in the order of the legs, so three legs with A, B and A give "A, B".
std::optional<QString> AtlForm::lids(const FormContext& ctx)
{
    if (!ctx.duty()) return std::nullopt;
    QStringList out;
    for (const Leg& leg : Lookups::legsOfDuty(ctx.lookup(), ctx.duty()->id()))
        if (!leg.lid().isEmpty() && !out.contains(leg.lid())) out << leg.lid();
    if (out.isEmpty()) return std::nullopt;
    return out.join(QStringLiteral(", "));
}

QString AtlForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    return standardName(ctx, time, ctx.shift() == Shift::night ? QStringLiteral("ATL_Night") : QStringLiteral("ATL"));
}

// Like the derive functions it holds, the layout works for any duty: the context given here is not
// used, and each function reads the one it is called with.
QList<SectionDef> AtlForm::sections(const FormContext&) const
{
    // One signer for the commander's signatures of de-icing, pre-flight and acceptance; the crew
    // section takes the signer of each seat instead.
    const ContextUser cmd = atlCommanderSigner();

    SectionDef header{.id = "header", .title = "ATL page", .fields = {}};
    header.fields = {
        atlComputed(field("registration", "Registration", FieldKind::info, false,
                          [](const FormContext& c) {
                              const auto h = c.helicopter();
                              return h ? toJson(h->registration()) : Json(nullptr);
                          })),
        atlComputed(field("acType", "A/C type", FieldKind::info, false,
                          [](const FormContext& c) {
                              const auto h = c.helicopter();
                              return h ? toJson(h->model()) : Json(nullptr);
                          })),
        atlWithHint(field("atlNumber", "ATL n.", FieldKind::text, false,
                          [](const FormContext& c) { return FormDefs::textOrNull(FormContext::valueText(atlCarried(c).atlNumber)); }),
                    "Number of the ATL book, e.g. 44"),
        field("page", "Page", FieldKind::number, false,
              [](const FormContext& c) {
                  const AtlCarried carried = atlCarried(c);
                  // The carried page is the number of the previous page, so one is added here for
                  // this page.
                  return atlNextPage(carried.page, carried.pageOf);
              }),
        field("pageOf", "Pages of the book", FieldKind::number, false,
              [](const FormContext& c) { return FormDefs::numberOrNull(FormContext::valueNumber(atlCarried(c).pageOf)); }),
        field("date", "Date", FieldKind::date, true, &Derives::dutyDate),
        field("base", "Operative base", FieldKind::text, false, &Derives::activityName),
    };

    SectionDef deicing{.id = "deicing", .title = "De-icing", .fields = {}, .optional = true};
    deicing.fields = {
        field("deiceHandler", "Handler", FieldKind::text),
        FormDefs::signature("deice_sig", "PIC acceptance signature", false, cmd),
        field("deiceDate", "Date", FieldKind::date),
        field("deiceFluid", "Fluid type", FieldKind::text),
        field("deiceMix", "Mixture ratio", FieldKind::text),
        field("deiceStart", "Start", FieldKind::time),
        field("deiceStop", "Stop", FieldKind::time),
    };

    SectionDef daily{.id = "daily", .title = "Maintenance daily inspection", .fields = {}};
    daily.fields = {
        field("company", "Company name & auth. n.", FieldKind::text, false,
              [](const FormContext& c) { return atlSetting(c, "companyName", OperatorInfo::companyName()); }),
        atlWithHint(field("acNumber", "A.C. nr.", FieldKind::text), "Aircraft number"),
        DailyCheckFields::field(),
        atlWithHint(field("kit", "Kit", FieldKind::text), "e.g. HEMS"),
    };

    SectionDef preflight{.id = "preflight", .title = "Pre-flight inspections", .fields = {}, .optional = true,
                         .note = QStringLiteral("Signed by the commander between flights.")};
    preflight.fields = {
        FormDefs::signature("preflight12_sig", "Flight 1-2", false, cmd),
        FormDefs::signature("preflight23_sig", "Flight 2-3", false, cmd),
        FormDefs::signature("preflight34_sig", "Flight 3-4", false, cmd),
    };

    SectionDef pilot{.id = "pilot", .title = "Pilot pre-flight inspection and A/C acceptance", .fields = {},
                     .optional = true};
    pilot.fields = {
        field("partM", "Pilot pre-flight inspection (Part-M M.A.201(d))", FieldKind::check, true),
        FormDefs::signature("pilot_sig", "Pre-flight inspection signature", true, cmd),
        field("acceptDate", "Acceptance date", FieldKind::date, false, &Derives::dutyDate),
        FormDefs::signature("accept_sig", "Pilot-in-command A/C acceptance", true, cmd),
    };

    SectionDef crew{.id = "crew", .title = "Aircraft crew", .fields = {}, .editorKey = QStringLiteral("atl_crew")};
    // The short key becomes the id of the name field and, with "_sig" added, of the signature, as
    // in "pic" and "pic_sig".
    const std::pair<const char*, std::pair<const char*, CrewRole>> seats[] = {
        {"pic", {"Pilot in command", CrewRole::commander}}, {"sic", {"Second in command", CrewRole::copilot}},
        {"tcm", {"TCM/TS", CrewRole::tcm}},                 {"doctor", {"Doctor", CrewRole::doctor}},
        {"nurse", {"Nurse", CrewRole::nurse}},              {"ar", {"A.R.", CrewRole::alpineRescuer}},
    };
    for (const auto& [key, labelRole] : seats) {
        // Copied to a local of its own so that the derive function can capture the role by value
        // and outlive the loop.
        const CrewRole role = labelRole.second;
        const QString k = QString::fromLatin1(key);
        const QString label = QString::fromLatin1(labelRole.first);
        crew.fields << field(k, label, FieldKind::text, false,
                             [role](const FormContext& c) { return Derives::crewName(c, role); });
        crew.fields << FormDefs::signature(k + QStringLiteral("_sig"), label + QStringLiteral(" signature"), false,
                                           FormDefs::crewSigner(role));
    }

    SectionDef records{.id = "records", .title = "Operative records", .fields = {}, .editorKey = QStringLiteral("atl_legs")};
    records.fields = {
        field("lid", "LID n.", FieldKind::text, false,
              [](const FormContext& c) {
                  const auto l = lids(c);
                  return l ? toJson(*l) : Json(nullptr);
              }),
        field("vfr", "VFR", FieldKind::check, false, [](const FormContext& c) { return Json(c.shift() == Shift::day); }),
        field("vfrN", "VFR/N", FieldKind::check, false,
              [](const FormContext& c) { return Json(c.shift() == Shift::night); }),
        field("ifr", "IFR", FieldKind::check),
        field("flightDate", "Flight date", FieldKind::date, false, &Derives::dutyDate),
        field("rotations", "Rotations", FieldKind::number),
    };

    SectionDef special{.id = "special", .title = "Special approval / operation", .fields = {},
                       .note = QStringLiteral("Printed on every flight line of the page.")};
    special.fields = {
        field("hems", "HEMS", FieldKind::check, false,
              [](const FormContext& c) {
                  const auto a = c.activity();
                  // The operation text is compared in lower case, so "HEMS" and "Hems" both tick
                  // the box. Without an activity it stays unticked.
                  return Json(a && a->operation().toLower().contains(QLatin1String("hems")));
              }),
        field("hho", "HHO", FieldKind::check),
        field("hhoCycles", "HHO cycles", FieldKind::number),
        field("hofo", "HOFO", FieldKind::check),
        field("nvis", "NVIS", FieldKind::check),
        field("lvto", "LVTO", FieldKind::check),
        field("heslo", "HESLO", FieldKind::check),
        field("hesloCycles", "HESLO cycles", FieldKind::number),
    };

    SectionDef fuel{.id = "fuel", .title = "Fuel (kg)", .fields = {}};
    fuel.fields = {
        atlWithHint(atlWithUnit(field("fuelLast", "Last remaining", FieldKind::number, false,
                                      [](const FormContext& c) { return FormDefs::numberOrNull(firstFob(c)); }),
                                "kg"),
                    "From the first flight of the day"),
        atlWithUnit(field("fuelRequested", QString::fromUtf8("Δ Requested"), FieldKind::number), "kg"),
        atlWithUnit(field("fuelUplifted", "Uplifted", FieldKind::number, false,
                          [](const FormContext& c) { return FormDefs::numberOrNull(uplifted(c)); }),
                    "kg"),
        atlComputed(atlWithUnit(field("fuelTotal", "Total on board", FieldKind::number, false,
                                      [](const FormContext& c) -> Json {
                                          const auto last = c.number("fuelLast");
                                          // Without the last remaining fuel there is no total,
                                          // while a missing uplift counts as 0: 300 and 200 give
                                          // 500, and 300 alone gives 300. The requested amount
                                          // takes no part.
                                          if (!last) return nullptr;
                                          return Json(*last + c.number("fuelUplifted").value_or(0));
                                      }),
                                "kg")),
    };

    SectionDef notes{.id = "notes", .title = "Ops. notes", .fields = {field("notes", "Notes", FieldKind::multiline)}};

    SectionDef penalties{.id = "penalties", .title = "Penalties", .fields = {}, .optional = true,
                         .note = QStringLiteral("Tick the flights (F1-F4) that had the penalty.")};
    const std::pair<const char*, const char*> pens[] = {
        {"pen169", "AW169 TOM > 4600 kg"}, {"pen139", "AW139 TOM > 6400 kg"}, {"penWind", "AW139 start/stop wind > 33 kts"}};
    // Makes one tick per penalty and flight, 12 in all, with ids from "pen169_1" to "penWind_4".
    for (const auto& [key, label] : pens)
        for (int n = 1; n <= 4; ++n)
            penalties.fields << field(QString::fromLatin1(key) + QLatin1Char('_') + QString::number(n),
                                      QString::fromLatin1(label) + QStringLiteral(" - F") + QString::number(n),
                                      FieldKind::check);

    SectionDef rvms{.id = "rvms", .title = "RVMS and security check", .fields = {}, .optional = true};
    for (int n = 1; n <= 3; ++n) {
        rvms.fields << field(QStringLiteral("rvms%1lh").arg(n), QStringLiteral("RVMS #%1 LH").arg(n), FieldKind::text);
        rvms.fields << field(QStringLiteral("rvms%1rh").arg(n), QStringLiteral("RVMS #%1 RH").arg(n), FieldKind::text);
    }
    rvms.fields << field("security", "Security check", FieldKind::check)
                << field("securityNote", "Security check note", FieldKind::text);

    SectionDef defects{.id = "defects", .title = "Continuing airworthiness / maintenance records", .fields = {},
                       .optional = true,
                       .note = QStringLiteral(
                           "Defects of the Maintenance tab come here by themselves; type further ones below.")};
    // The number is part of the field id, as in "def1_report" and "def1_measures", which pairs a
    // report with its measures.
    for (int n = 1; n <= 5; ++n) {
        defects.fields << field(QStringLiteral("def%1_report").arg(n), QStringLiteral("Report / inconvenience %1").arg(n),
                                FieldKind::text);
        defects.fields << field(QStringLiteral("def%1_measures").arg(n),
                                QStringLiteral("Measures adopted / notes %1").arg(n), FieldKind::text);
    }
    defects.fields << field("remarks", "Remarks", FieldKind::text)
                   << field("part145", "Part-145 authorization n.", FieldKind::text, false, [](const FormContext& c) {
                          return atlSetting(c, "part145Auth", OperatorInfo::part145Approval());
                      });

    SectionDef fluids{.id = "fluids", .title = "Uplift fluids", .fields = {}, .optional = true};
    for (int n = 1; n <= 4; ++n) {
        fluids.fields << field(QStringLiteral("fl%1_type").arg(n), QStringLiteral("Fluid type %1").arg(n), FieldKind::text)
                      << field(QStringLiteral("fl%1_dest").arg(n), QStringLiteral("Destination %1").arg(n), FieldKind::text)
                      << field(QStringLiteral("fl%1_qty").arg(n), QStringLiteral("Quantity %1").arg(n), FieldKind::text);
    }

    SectionDef hours{.id = "hours", .title = "Airframe and engines", .fields = {}, .optional = true,
                     .note = QStringLiteral(
                         "Previous values carry on from the helicopter's previous ATL; the day comes from the flights.")};
    for (const QString& counter : counterKeys()) {
        // Hours are text because they are written as h:mm, which is no number; landings and starts
        // are numbers.
        const FieldKind kind = isHours(counter) ? FieldKind::text : FieldKind::number;
        const QString label = counterLabel(counter);
        FieldDef prev = field(counter + QStringLiteral("Prev"), label + QStringLiteral(" - previous"), kind, false,
                              [counter](const FormContext& c) {
                                  return FormDefs::textOrNull(FormContext::valueText(atlCarried(c).totals.value(counter)));
                              });
        FieldDef day = field(counter + QStringLiteral("Day"), label + QStringLiteral(" - day"), kind, false,
                             [counter](const FormContext& c) { return AtlForm::daily(c, counter); });
        // The total is computed and so not typed; a correction belongs in the previous or day
        // value, from which later pages also take it.
        FieldDef tot = atlComputed(field(counter + QStringLiteral("Total"), label + QStringLiteral(" - total"), kind, false,
                                         [counter](const FormContext& c) { return AtlForm::total(c, counter); }));
        if (isHours(counter)) {
            prev.hint = QStringLiteral("h:mm");
        }
        hours.fields << prev << day << tot;
    }
    for (const QString& note : engineNotes()) {
        // An engine note that does not start with "e1" is labelled as engine 2, and an ending
        // other than "Imp" or "N1" as N2/PT.
        const QString engine = note.startsWith(QLatin1String("e1")) ? QStringLiteral("Eng. #1") : QStringLiteral("Eng. #2");
        const QString what = note.endsWith(QLatin1String("Imp")) ? QStringLiteral("IMP")
                             : note.endsWith(QLatin1String("N1")) ? QStringLiteral("N1/CT")
                                                                  : QStringLiteral("N2/PT");
        hours.fields << field(note, engine + QLatin1Char(' ') + what, FieldKind::text);
    }

    SectionDef inspections{.id = "inspections", .title = "Next scheduled inspections", .fields = {}, .optional = true};
    for (int n = 1; n <= 3; ++n)
        inspections.fields << field(QStringLiteral("ins%1_type").arg(n), QStringLiteral("Type %1").arg(n), FieldKind::text)
                           << field(QStringLiteral("ins%1_due").arg(n), QStringLiteral("Due at %1").arg(n), FieldKind::text)
                           << field(QStringLiteral("ins%1_done").arg(n), QStringLiteral("Performed %1").arg(n),
                                    FieldKind::check);

    // The order of this list is the order of the sections in the form and differs in no place from
    // the order in which they are built above.
    return {header, deicing, daily,   preflight, pilot,  crew,   records, special,
            fuel,   notes,   penalties, rvms,    defects, fluids, hours,  inspections};
}
