/*
 * Defines the operational flight plan form: its sections, the planned fuel defaults, the checks on
 * the flight log and the rows of the printed log. Flight data comes from the legs stored under the
 * form's id, which legs() looks up afresh for each caller. The fuel keys in fuelParts() tie the
 * parts together, since they name the fields, select the planned amounts and are summed for the
 * total. Values are derived by callbacks that read the context they are given, so the static
 * instance keeps no data of a flight.
 */
#include "forms/defs/ofp_form.h"

#include "forms/defs/def_common.h"
#include "line/leg_auto.h"
#include "model/lookups.h"
#include "planning/ntc_fuel.h"
#include "util/dates.h"

#include <cmath>

using FormDefs::field;

const OfpForm& OfpForm::instance()
{
    static const OfpForm form;
    return form;
}

namespace {

FieldDef ofpComputed(FieldDef f)
{
    f.computed = true;
    return f;
}

FieldDef ofpKg(FieldDef f)
{
    f.unit = QStringLiteral("kg");
    return f;
}

Json ofpPlanned(const FormContext& ctx, const QString& key)
{
    // An amount planned on the activity wins, even when it is 0, because the test is on the
    // optional and not on its number. Only when the activity has none does the amount from ntcFuel
    // apply, and failing that the result is null.
    if (const auto activity = ctx.activity()) {
        const auto heli = ctx.helicopter();
        const auto planned = activity->fuel(heli ? std::optional<QString>(heli->id()) : std::nullopt, key);
        if (planned) return Json(*planned);
    }
    return FormDefs::numberOrNull(OfpForm::ntcFuel(ctx, key));
}

} // namespace

const QList<std::pair<QString, QString>>& OfpForm::fuelParts()
{
    // The keys serve as field keys and as lookup keys for the planned fuel, so renaming one
    // affects both. The list order is the order of the fields in the form.
    static const QList<std::pair<QString, QString>> parts{
        {"fuel.startTaxi", "Start/Taxi"},       {"fuel.trip", "Trip"},   {"fuel.contingency", "Contingency"},
        {"fuel.alternate", "Alternate"},        {"fuel.finalReserve", "Final Reserve"},
        {"fuel.extra", "Extra"},                {"fuel.discretionary", "Discretionary"}};
    return parts;
}

QList<Leg> OfpForm::legs(const FormContext& ctx) { return Lookups::legsOf(ctx.lookup(), ctx.formId()); }

std::optional<double> OfpForm::ntcFuel(const FormContext& ctx, const QString& key)
{
    const auto activity = ctx.activity();
    // The amounts apply only to an activity with an operations centre report. A missing helicopter
    // is passed as an empty id and a missing base as an empty optional; no column or no part for
    // the key gives no value.
    if (!activity || !activity->ocReport()) return std::nullopt;
    const auto heli = ctx.helicopter();
    const auto base = ctx.base();
    const auto column = NtcFuel::forHelicopter(ctx.lookup(), heli ? heli->id() : QString(),
                                               base ? std::optional<QString>(base->id()) : std::nullopt);
    if (!column) return std::nullopt;
    const auto part = column->part(key);
    if (!part) return std::nullopt;
    return double(*part);
}

QString OfpForm::loadsheetNote() { return QStringLiteral("LOADSHEET: see the Loadsheet PDF of each LID in the day folder"); }

QString OfpForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    // The LIDs are joined without a separator, so legs with LIDs 12 and 13 give "OFP_1213". If no
    // leg has one, the name part is plain "OFP".
    QString lids;
    for (const Leg& leg : legs(ctx)) lids += leg.lid();
    return standardName(ctx, time, lids.isEmpty() ? QStringLiteral("OFP") : QStringLiteral("OFP_") + lids);
}

QStringList OfpForm::sourceRecordIds(const FormContext& ctx) const
{
    QStringList ids = FormType::sourceRecordIds(ctx);
    // The printed log is built from the legs, so their ids are listed as sources along with those
    // of the base class.
    for (const Leg& leg : legs(ctx)) ids << leg.id();
    return ids;
}

QStringList OfpForm::extraMissing(const FormContext& ctx) const
{
    const QList<Leg> all = legs(ctx);
    // With no legs there is nothing further to check, so this is the single item reported.
    if (all.isEmpty()) return {QStringLiteral("Flight log: add at least one leg")};
    QStringList items;
    int n = 0;
    for (const Leg& leg : all) {
        // The counter advances for complete legs too, so "Leg 3" is the third leg of the log even
        // if the first two have nothing missing.
        QString label = QStringLiteral("Leg ") + QString::number(++n);
        if (!leg.lid().isEmpty()) label += QStringLiteral(" (LID ") + leg.lid() + QLatin1Char(')');
        if (leg.from().isEmpty() || leg.to().isEmpty()) items << label + QStringLiteral(": route");
        if (!leg.timesComplete()) items << label + QStringLiteral(": block-off, takeoff, landing and block-on times");
        // Looks at the fuel stored in the leg's record. A stored 0 counts as present, because the
        // test is for a number and not for its size.
        if (!leg.record().number("fob")) items << label + QStringLiteral(": fuel on board");
    }
    return items;
}

QList<SectionDef> OfpForm::sections(const FormContext& ctx) const
{
    SectionDef header{.id = "header", .title = "Flight", .fields = {}, .editorKey = QStringLiteral("ofp_flight")};
    header.fields = {
        field("date", "Date", FieldKind::date, true, &Derives::dutyDate),
        ofpComputed(field("acType", "AC type (from the helicopter)", FieldKind::info, true,
                          [](const FormContext& c) {
                              const auto h = c.helicopter();
                              return h ? toJson(h->model()) : Json(nullptr);
                          })),
        ofpComputed(field("regMarks", "Reg. marks (from the helicopter)", FieldKind::info, true,
                          [](const FormContext& c) {
                              const auto h = c.helicopter();
                              return h ? toJson(h->regMarks()) : Json(nullptr);
                          })),
        ofpComputed(field("lid", "LID # (from the legs)", FieldKind::info, false,
                          [](const FormContext& c) {
                              QStringList l;
                              for (const Leg& leg : legs(c))
                                  if (!leg.lid().isEmpty()) l << leg.lid();
                              // Legs without a LID are left out, so no stray slashes appear; two
                              // legs with 12 and 13 show "12/13". Null is returned when none has
                              // one.
                              return FormDefs::textOrNull(l.join(QLatin1Char('/')));
                          })),
        field("operation", "Operation", FieldKind::text, true,
              [](const FormContext& c) {
                  const auto a = c.activity();
                  return a ? toJson(a->operation()) : Json(nullptr);
              }),
        field("commander", "Commander", FieldKind::text, true,
              [](const FormContext& c) { return Derives::crewName(c, CrewRole::commander); }),
        field("copilot", "Copilot/TCM", FieldKind::text, false,
              [](const FormContext& c) {
                  // The seat is shared by two roles: the TCM is shown only when the duty gives no
                  // copilot name.
                  const Json v = Derives::crewName(c, CrewRole::copilot);
                  return v.is_null() ? Derives::crewName(c, CrewRole::tcm) : v;
              }),
        field("vfr", "VFR", FieldKind::check, false,
              [](const FormContext& c) {
                  // The default is the opposite of the IFR tick. An IFR value that is missing or
                  // not a boolean counts as not ticked, so an untouched form starts as VFR.
                  const Json ifr = c.input("ifr");
                  return Json(!(ifr.is_bool() && ifr.get_bool()));
              }),
        field("ifr", "IFR", FieldKind::check),
        field("alt", "ALT", FieldKind::text),
        field("mea", "MEA", FieldKind::text),
    };

    SectionDef legsSection{.id = "legs", .title = "Flight log", .fields = {}, .editorKey = QStringLiteral("ofp_legs")};
    legsSection.fields = {ofpKg(field("finalFob", "Fuel after last landing", FieldKind::number))};

    SectionDef location{.id = "location", .title = "Location", .fields = {}};
    location.fields = {field("alternate", "Alternate", FieldKind::text), field("met", "MET data", FieldKind::multiline),
                       field("comNav", "COM/NAV/Clearance (IFR only)", FieldKind::multiline)};

    SectionDef fuel{.id = "fuel", .title = "Fuel plan (kg)", .fields = {}};
    for (const auto& [key, label] : fuelParts()) {
        // Each callback holds its own copy of the key, so it still asks for the right part when it
        // runs after the loop.
        const QString k = key;
        fuel.fields << ofpKg(field(key, label, FieldKind::number, false,
                                   [k](const FormContext& c) { return ofpPlanned(c, k); }));
    }
    // Tracks whether any part had a number, so an empty plan gives null while a plan of zeros
    // gives 0. Trip 120 and Contingency 12 with the rest empty give 132.
    fuel.fields << ofpKg(field("fuel.total", "Total", FieldKind::number, true, [](const FormContext& c) -> Json {
        double sum = 0;
        bool any = false;
        for (const auto& part : fuelParts())
            if (const auto n = FormContext::valueNumber(c.value(part.first))) {
                sum += *n;
                any = true;
            }
        return any ? Json(sum) : Json(nullptr);
    }));

    SectionDef sign{.id = "sign", .title = "Remarks and signature", .fields = {}};
    sign.fields = {field("remarks", "Remarks", FieldKind::multiline),
                   field("loadsheetNote", "Loadsheet note", FieldKind::text, false,
                         [](const FormContext&) { return toJson(loadsheetNote()); }),
                   FormDefs::signature("commander_sig", "Commander signature", true, FormDefs::crewSigner(CrewRole::commander))};

    QList<SectionDef> out{header, legsSection, location, fuel, sign};
    const auto activity = ctx.activity();
    // The operations centre section exists only when the activity has such a report, the same
    // condition under which ntcFuel supplies amounts.
    if (activity && activity->ocReport())
        out << SectionDef{.id = "oc", .title = "Operations centre", .fields = {}, .editorKey = QStringLiteral("oc_report")};
    return out;
}

// Each row has ten columns: fuel, from, to, four times, then adults, children and infants. The
// final row and the padding rows below use the same width, so a change to the columns must be made
// in all three places.
QList<QStringList> OfpForm::logRows(const FormContext& ctx)
{
    QList<QStringList> rows;
    const auto timeText = [](const Leg& leg, const char* key) {
        const auto raw = leg.record().str(key);
        // A time that is absent or cannot be normalized is left blank in the log.
        return raw ? normalizeTime(*raw).value_or(QString()) : QString();
    };
    const auto count = [](int n) { return n == 0 ? QString() : QString::number(n); };
    for (const Leg& leg : legs(ctx)) {
        // Fuel and passenger numbers come from the resolved leg, whereas the route and times are
        // read from the leg itself. A whole amount prints without decimals (450.0 as "450") and
        // 450.5 prints as "450.5". Passenger counts of zero are left blank.
        const ResolvedLeg r = LegAuto::resolve(ctx.lookup(), leg, ctx.now());
        rows << QStringList{r.fob ? (*r.fob == std::trunc(*r.fob) ? QString::number(qint64(*r.fob)) : QString::number(*r.fob, 'g', 12)) : QString(),
                            leg.from(),
                            leg.to(),
                            timeText(leg, "blockOff"),
                            timeText(leg, "takeoff"),
                            timeText(leg, "landing"),
                            timeText(leg, "blockOn"),
                            count(r.adults),
                            count(r.children),
                            count(r.infants)};
    }
    // The fuel after the last landing gets a row of its own with only the first column filled, so
    // it lines up under the fuel on board of the legs. Rows are then padded up to four: two legs
    // and this row leave one blank, while a longer log is not cut.
    if (const QString fin = ctx.text("finalFob"); !fin.isEmpty()) {
        QStringList row(10);
        row[0] = fin;
        rows << row;
    }
    while (rows.size() < 4) rows << QStringList(10);
    return rows;
}
