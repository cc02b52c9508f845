/*
 * Describes the loadsheet as sections whose fields derive their defaults from the leg, crew, duty,
 * line load and earlier forms, and turns the filled form into a mass and balance result. compute
 * finds the helicopter's definition, input gathers station loads, cargo and the numeric fields,
 * and computeMassBalance does the sum. Field keys tie the parts together: the strings given to
 * loadsheetField are the ones input, fobSource and the signers read back, so renaming one means
 * changing them all.
 */
#include "forms/loadsheet_form.h"

#include "line/leg_auto.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <cmath>

const LoadsheetForm& LoadsheetForm::instance()
{
    // Built on the first call and shared from then on; C++ makes this initialisation happen once
    // even when several threads arrive together.
    static const LoadsheetForm form;
    return form;
}

namespace {

// An unknown mass becomes null and not 0, so a required field such as "picKg" is still reported as
// missing.
Json loadsheetNumberJson(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

FieldDef loadsheetField(const char* key, const char* label, FieldKind kind, bool required, ContextValue derive = {},
                        std::optional<QString> unit = std::nullopt)
{
    FieldDef f;
    f.key = QString::fromLatin1(key);
    f.label = QString::fromUtf8(label);
    f.kind = kind;
    f.required = required;
    f.derive = std::move(derive);
    f.unit = std::move(unit);
    return f;
}

// The first source that has an answer wins: the line load, then the duty's cargo, then the
// previous loadsheet. Presence decides and not size, so 0 kg from the line load still keeps the
// later sources out. `field` must be the key of the field being derived, as the previous value is
// looked up by it.
Json bagDefault(const FormContext& ctx, CargoHold hold, const char* field)
{
    if (const auto line = LineLoadFields::baggage(ctx, hold)) return *line;
    if (ctx.duty())
        if (const auto kg = DutyCargo::cargoKg(*ctx.duty(), hold)) return *kg;
    return LoadsheetForm::fromPrevious(ctx, QString::fromLatin1(field));
}

} // namespace

// Reads the field's value through the context and gives nothing unless it is a string. As the
// signer of a signature field, that nothing makes the status report "nobody assigned".
std::optional<QString> LoadsheetForm::personIn(const FormContext& ctx, const QString& fieldKey)
{
    const Json v = ctx.value(fieldKey);
    return v.is_string() ? std::optional<QString>(toQString(v.get_string())) : std::nullopt;
}

QList<SectionDef> LoadsheetForm::sections(const FormContext& ctx) const
{
    const auto def = definition(ctx);
    const QString kg = QStringLiteral("kg");

    SectionDef header{.id = "header", .title = "Leg", .fields = {}};
    header.fields = {
        loadsheetField("date", "Date", FieldKind::date, true, &Derives::dutyDate),
        loadsheetField("lid", "LID", FieldKind::text, true,
                       [](const FormContext& c) {
                           return c.leg() && !c.leg()->lid().isEmpty() ? toJson(c.leg()->lid()) : Json(nullptr);
                       }),
        loadsheetField("trip", "Trip", FieldKind::text, false,
                       [](const FormContext& c) {
                           if (!c.leg()) return Json(nullptr);
                           const QString t = (c.leg()->from() + " " + c.leg()->to()).trimmed().toUpper();
                           return t.isEmpty() ? Json(nullptr) : toJson(t);
                       }),
    };

    SectionDef people{.id = "people", .title = "Compiler and commander", .fields = {}};
    FieldDef compiler = loadsheetField("compiler", "The compiler", FieldKind::person, true,
                                       [](const FormContext& c) { return Derives::crewUser(c, CrewRole::commander); });
    // Both people start as the duty's commander, but a copilot may be chosen as compiler and not
    // as commander.
    compiler.roles = QList<UserRole>{UserRole::pilot, UserRole::copilot};
    FieldDef pic = loadsheetField("pic", "Pilot in command/Commander", FieldKind::person, true,
                                  [](const FormContext& c) { return Derives::crewUser(c, CrewRole::commander); });
    pic.roles = QList<UserRole>{UserRole::pilot};
    people.fields = {
        compiler,
        pic,
        loadsheetField("picKg", "PIC mass", FieldKind::number, true,
                       [](const FormContext& c) {
                           // The mass of whoever is loaded on the pilot's seat goes before the
                           // mass of the commander named in the duty.
                           if (const auto kg = seatKg(c, QStringLiteral("pic"))) return Json(*kg);
                           return loadsheetNumberJson(c.crewWeight(CrewRole::commander));
                       },
                       kg),
        loadsheetField("sicKg", "SIC/TCM mass", FieldKind::number, false,
                       [](const FormContext& c) {
                           // Three sources in turn: the person loaded on the seat, the copilot,
                           // then the technical crew role `tcm`. With none of them the field stays
                           // empty, which does not block the form.
                           if (const auto kg = seatKg(c, QStringLiteral("sic"))) return Json(*kg);
                           if (const auto kg = c.crewWeight(CrewRole::copilot)) return Json(*kg);
                           return loadsheetNumberJson(c.crewWeight(CrewRole::tcm));
                       },
                       kg),
    };

    SectionDef cabin{.id = "cabin", .title = "Cabin", .fields = {}};
    cabin.editorKey = QStringLiteral("loadsheet_stations");
    // Without a definition there are no stations to list; the section stays empty and extraMissing
    // blocks the form.
    if (def)
        for (const MbStation& s : def->stations()) {
            FieldDef f;
            f.key = stationKey(s.id);
            f.label = s.label;
            f.kind = FieldKind::info;
            // The station is captured by value because `def` ends with this call while the lambda
            // lives on in the field. The definition is fetched again from the context at each
            // evaluation and may then be absent.
            f.derive = [s](const FormContext& c) {
                const auto d = definition(c);
                return d ? stationDefault(c, s, *d) : Json(nullptr);
            };
            cabin.fields.append(f);
        }

    SectionDef fuel{.id = "fuel", .title = "Baggage and fuel", .fields = {}};
    fuel.editorKey = QStringLiteral("fuel_uplift");
    // No default on purpose of the rule for a last minute change: mass and arm have no derived
    // value and stay empty until entered.
    FieldDef lmcKg = loadsheetField("lmcKg", "L.M.C. mass", FieldKind::number, false, {}, kg);
    lmcKg.hint = QStringLiteral("Last minute change, max 50 kg");
    fuel.fields = {
        loadsheetField("bagFront", "Baggage front", FieldKind::number, false,
                       [](const FormContext& c) { return bagDefault(c, CargoHold::front, "bagFront"); }, kg),
        loadsheetField("bagRear", "Baggage rear", FieldKind::number, false,
                       [](const FormContext& c) { return bagDefault(c, CargoHold::rear, "bagRear"); }, kg),
        loadsheetField("floats", "Floats", FieldKind::check, false,
                       [](const FormContext& c) { return fromPrevious(c, QStringLiteral("floats")); }),
        loadsheetField("liferafts", "Life rafts", FieldKind::check, false,
                       [](const FormContext& c) { return fromPrevious(c, QStringLiteral("liferafts")); }),
        loadsheetField("taxiFuel", "Taxi fuel", FieldKind::number, false,
                       [](const FormContext& c) {
                           const auto d = definition(c);
                           return d ? Json(d->defaultTaxiFuel) : Json(nullptr);
                       },
                       kg),
        loadsheetField("fob", "F.O.B. (incl. taxi fuel)", FieldKind::number, true,
                       [](const FormContext& c) {
                           if (!c.leg()) return Json(nullptr);
                           // A figure recorded on the leg itself goes before the one LegAuto works
                           // out for the current time. With neither, the required field is null
                           // and blocks the PDF until a value is entered.
                           if (const auto fob = c.leg()->record().real("fob")) return Json(*fob);
                           if (const auto fuel = LegAuto::fob(c.lookup(), *c.leg(), c.now())) return Json(fuel->value);
                           return Json(nullptr);
                       },
                       kg),
        lmcKg,
        loadsheetField("lmcArm", "L.M.C. arm", FieldKind::number, false, {}, QStringLiteral("mm")),
    };

    SectionDef sign{.id = "sign", .title = "Signatures", .fields = {}};
    FieldDef compilerSig = loadsheetField("compiler_sig", "Compiler signature", FieldKind::signature, true);
    // The signer is read from the field in the people section at each evaluation, so choosing
    // another compiler also changes who is asked to sign.
    compilerSig.signer = [](const FormContext& c) { return personIn(c, QStringLiteral("compiler")); };
    FieldDef picSig = loadsheetField("pic_sig", "Commander signature", FieldKind::signature, true);
    picSig.signer = [](const FormContext& c) { return personIn(c, QStringLiteral("pic")); };
    sign.fields = {compilerSig, picSig};

    // FormType::status walks the sections in this order, so missing items are listed from the leg
    // down to the signatures.
    return {header, people, cabin, fuel, sign};
}

// Gathers what computeMassBalance needs from the form's current values. A station enters only when
// it has both a load and a known mass; otherwise it is skipped and counts neither as crew nor as
// passenger.
MbInput LoadsheetForm::input(const FormContext& ctx, const MbDefinition& def)
{
    const FormContext::EvaluationScope scope(ctx);
    MbInput in;
    const QList<MbStation> stations = def.stations();
    for (const MbStation& s : stations) {
        const auto l = load(ctx, s.id);
        if (!l) continue;
        const auto kg = loadKg(ctx, *l, def);
        if (!kg) continue;
        in.stationKg.insert(s.id, *kg);
        // Equipment adds its mass to the station but nobody to either set of occupied stations.
        if (l->kind == LoadKind::eqp) continue;
        (isCrew(ctx, *l) ? in.crewStations : in.paxStations).insert(s.id);
    }
    if (ctx.duty()) {
        const QList<CargoLine> cargo = DutyCargo::cargoItems(*ctx.duty());
        for (const MbStation& s : stations) {
            double sum = 0;
            for (const CargoLine& c : cargo)
                if (c.place == s.id) sum += c.kg;
            // Runs after the loads so that cargo adds to a person's mass: 80 kg seated and 12 kg
            // of cargo give 92. On an empty station the 12 kg stand alone and the station joins
            // neither set. Cargo whose place matches no station id adds nothing here.
            if (sum > 0) in.stationKg[s.id] = in.stationKg.value(s.id, 0.0) + sum;
        }
    }
    // Numbers that are missing count as 0, so a result can be worked out while the form is still
    // half filled; completeness is judged separately by the status.
    in.picKg = ctx.number("picKg").value_or(0);
    in.sicKg = ctx.number("sicKg").value_or(0);
    in.bagFrontKg = ctx.number("bagFront").value_or(0);
    in.bagRearKg = ctx.number("bagRear").value_or(0);
    in.taxiFuel = ctx.number("taxiFuel").value_or(0);
    in.fob = ctx.number("fob").value_or(0);
    in.lmcKg = ctx.number("lmcKg").value_or(0);
    in.floats = ctx.checked("floats");
    in.liferafts = ctx.checked("liferafts");
    // Unlike the masses, the arm is passed on as an optional, so a missing arm stays distinct from
    // an arm of 0 mm.
    in.lmcArm = ctx.number("lmcArm");
    return in;
}

std::optional<MbResult> LoadsheetForm::compute(const FormContext& ctx)
{
    const FormContext::EvaluationScope scope(ctx);
    const auto def = definition(ctx);
    if (!def) return std::nullopt;
    // The same definition serves both calls, so the station ids in the input match the ones the
    // calculation works with.
    return computeMassBalance(*def, input(ctx, *def));
}

// A missing definition belongs to no field, so the field walk cannot report it. Without a
// helicopter the text names "(none selected)" in place of the registration.
QStringList LoadsheetForm::extraMissing(const FormContext& ctx) const
{
    if (definition(ctx)) return {};
    const auto heli = ctx.helicopter();
    return {"Helicopter " + (heli ? heli->registration() : QStringLiteral("(none selected)")) + " has no mass & balance data"};
}

// Finds the fuel uplift the F.O.B. was taken from. The stored source holds the uplift's id and the
// kg taken over; any missing or misshapen part gives nothing.
std::optional<FuelUplift> LoadsheetForm::fobSource(const FormContext& ctx)
{
    const auto form = ctx.form();
    if (!form) return std::nullopt;
    const auto* source = form->input(QStringLiteral("fobSource")).if_object();
    if (!source) return std::nullopt;
    const Json* kg = source->if_contains("kg");
    if (!kg || !kg->is_number()) return std::nullopt;
    const auto fob = ctx.number("fob");
    // The source counts only while the field still shows its figure. With 420 kg stored, 420.005
    // still matches, but a field changed to 421 drops the link to the uplift.
    if (!fob || std::fabs(*fob - kg->to_number<double>()) > 0.01) return std::nullopt;
    const Json* id = source->if_contains("id");
    return Lookups::fuelUplift(ctx.lookup(), id ? jsonText(*id) : std::nullopt);
}

// Returns text ready to append, with its own leading separator, or an empty string when no source
// matches or the uplift has no time. The name in brackets is left out when the recorder is not
// found.
QString LoadsheetForm::fobSourceNote(const FormContext& ctx)
{
    const auto uplift = fobSource(ctx);
    if (!uplift) return {};
    const auto time = uplift->time();
    if (!time) return {};
    QString note = " - F.O.B. from fuel uplift " + formDate(isoDate(*time)) + " " + hhmm(*time);
    if (const auto p = Lookups::person(ctx.lookup(), uplift->recordedBy())) note += " (" + p->formName() + ")";
    return note;
}

QString LoadsheetForm::stamp(const QDateTime& time) { return fileStamp(time); }

// Does not use standardName: the prefix is fixed, whatever the activity. With neither helicopter
// nor LID the name is "Loadsheet_", the stamp, then "_AC_leg.pdf", so no part is left blank.
QString LoadsheetForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    const auto heli = ctx.helicopter();
    const QString lid = ctx.text("lid");
    return "Loadsheet_" + stamp(time) + "_" + (heli ? heli->registration() : QStringLiteral("AC")) + "_" +
           (lid.isEmpty() ? QStringLiteral("leg") : lid) + ".pdf";
}
