/*
 * Works out what sits on each station of the leg's helicopter, what it weighs and what it is
 * called. A proposal starts in stationDefault, which tries the line load, the seating of this
 * duty, the previous leg's loadsheet and the patients in a fixed order and takes the first value
 * that is not null. Loads travel as JSON maps, and StationLoad::fromJson decides whether a map
 * counts as a load at all. The definition, previous leg, patients, seating and line load are
 * memoised on the context under "loadsheet." keys, so the functions can ask each other for them
 * freely within one evaluation.
 */
#include "forms/loadsheet_form.h"

#include "forms/line_load.h"
#include "line/boarding.h"
#include "model/ids.h"
#include "model/json_members.h"
#include "model/lookups.h"

#include <cmath>

// These words are stored in forms, and loadKg also passes four of them to standardMass as the
// names of the standard masses. Changing one would make fromJson reject the maps already stored
// with it.
QString key(LoadKind kind)
{
    switch (kind) {
    case LoadKind::role: return QStringLiteral("role");
    case LoadKind::person: return QStringLiteral("person");
    case LoadKind::male: return QStringLiteral("male");
    case LoadKind::female: return QStringLiteral("female");
    case LoadKind::patient: return QStringLiteral("patient");
    case LoadKind::child: return QStringLiteral("child");
    case LoadKind::infant: return QStringLiteral("infant");
    case LoadKind::pax: return QStringLiteral("pax");
    case LoadKind::eqp: return QStringLiteral("eqp");
    }
    return QStringLiteral("pax");
}

QString label(LoadKind kind)
{
    switch (kind) {
    case LoadKind::role: return QStringLiteral("Crew");
    case LoadKind::person: return QStringLiteral("Person");
    case LoadKind::male: return QStringLiteral("Patient/pax male (std)");
    case LoadKind::female: return QStringLiteral("Patient/pax female (std)");
    case LoadKind::patient: return QStringLiteral("Patient");
    case LoadKind::child: return QStringLiteral("Child (std)");
    case LoadKind::infant: return QStringLiteral("Infant (std)");
    case LoadKind::pax: return QStringLiteral("Passenger");
    case LoadKind::eqp: return QStringLiteral("Equipment");
    }
    return {};
}

// Compares with key() itself, so reading and writing share one spelling. The match is exact:
// "Role" gives none. A kind left out of allLoadKinds could be written but not read back.
std::optional<LoadKind> tryParseLoadKind(QStringView text)
{
    for (const LoadKind k : allLoadKinds)
        if (key(k) == text) return k;
    return std::nullopt;
}

QString key(LoadLayer layer)
{
    switch (layer) {
    case LoadLayer::expected: return QStringLiteral("expected");
    case LoadLayer::manual: return QStringLiteral("manual");
    case LoadLayer::previous: return QStringLiteral("previous");
    case LoadLayer::terminal: return QStringLiteral("terminal");
    }
    // The same layer that layerOf falls back to when there is neither a stored input nor a line
    // load.
    return QStringLiteral("previous");
}

QString label(LoadLayer layer)
{
    switch (layer) {
    case LoadLayer::expected: return QStringLiteral("Booked");
    case LoadLayer::manual: return QStringLiteral("Changed by pilot");
    case LoadLayer::previous: return QStringLiteral("Previous leg");
    case LoadLayer::terminal: return QStringLiteral("Checked in");
    }
    return {};
}

// Only the kind is required. Another member that is absent or unreadable is left unset and does
// not reject the load, so callers must expect a role load without a role or a person load without
// a user.
std::optional<StationLoad> StationLoad::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const Json* kindValue = map->if_contains("kind");
    const auto kindText = kindValue ? jsonText(*kindValue) : std::nullopt;
    const auto kind = kindText ? tryParseLoadKind(*kindText) : std::nullopt;
    if (!kind) return std::nullopt;
    StationLoad l;
    l.kind = *kind;
    if (const Json* r = map->if_contains("role"))
        if (const auto t = jsonText(*r)) l.role = tryParseCrewRole(*t);
    if (const Json* u = map->if_contains("userId")) l.userId = jsonText(*u);
    if (const Json* n = map->if_contains("name")) l.name = jsonText(*n);
    if (const Json* k = map->if_contains("kg")) {
        if (k->is_number()) {
            l.kg = k->to_number<double>();
        } else if (const auto t = jsonText(*k)) {
            bool ok = false;
            const double v = t->trimmed().toDouble(&ok);
            if (ok && std::isfinite(v)) l.kg = v;
        }
    }
    if (const auto patient = JsonMembers::whole<int>(*map, "patient")) l.patient = *patient;
    return l;
}

// Writes only the members that are set. An empty name is dropped, so it reads back as no name.
JsonObject StationLoad::toJson() const
{
    JsonObject o{{"kind", ::toJson(key(kind))}};
    if (role) o["role"] = ::toJson(key(*role));
    if (userId) o["userId"] = ::toJson(*userId);
    if (kg) o["kg"] = *kg;
    if (name && !name->isEmpty()) o["name"] = ::toJson(*name);
    if (patient) o["patient"] = *patient;
    return o;
}

namespace {

// Worked out once per evaluation of the form: every station and both holds ask for it.
std::optional<LineLoad> loadsheetLineLoad(const FormContext& ctx, const MbDefinition& def)
{
    // The memo key does not include the definition, so the first call of an evaluation settles the
    // result. That holds because the callers here all pass definition(ctx).
    return ctx.memoised<std::optional<LineLoad>>(QStringLiteral("loadsheet.lineLoad"), [&] { return LineLoad::of(ctx, def); });
}

} // namespace

// Null and the empty object mean different things here. Null leaves the station to the other
// sources of stationDefault; the empty object is a value without a kind, which ends that search
// and which fromJson reads as no load.
Json LineLoadFields::station(const FormContext& ctx, const QString& stationId)
{
    if (stationId == u"pic" || stationId == u"sic") return nullptr;
    const auto def = LoadsheetForm::definition(ctx);
    if (!def) return nullptr;
    const auto line = loadsheetLineLoad(ctx, *def);
    if (!line) return nullptr;
    // A load the line services give for the station wins over patients and over equipment carried
    // forward.
    if (const auto it = line->stations.constFind(stationId); it != line->stations.constEnd()) return it->toJson();
    for (const MbStation& s : def->stations())
        if (s.id == stationId) {
            if (s.kind == MbStationKind::stretcher) return LoadsheetForm::patientAt(ctx, s, *def);
            break;
        }
    // Of the previous leg only equipment is carried over, so a person who sat here then is not
    // proposed again on a line leg.
    const Json eqp = LoadsheetForm::previousEquipment(ctx, stationId);
    return eqp.is_null() ? Json(JsonObject{}) : eqp;
}

// None when there is no definition or no line load, which differs from a hold known to carry 0 kg.
std::optional<double> LineLoadFields::baggage(const FormContext& ctx, CargoHold hold)
{
    const auto def = LoadsheetForm::definition(ctx);
    if (!def) return std::nullopt;
    const auto line = loadsheetLineLoad(ctx, *def);
    if (!line) return std::nullopt;
    return hold == CargoHold::front ? line->frontKg : line->rearKg;
}

LoadLayer LineLoadFields::layerOf(const FormContext& ctx, const QString& fieldKey)
{
    // A stored input makes the field manual whatever it holds, even if it equals the proposal.
    // Only fields without one take the layer of the line load, which is the same for the whole
    // leg.
    if (const auto f = ctx.form(); f && !f->input(fieldKey).is_null()) return LoadLayer::manual;
    if (const auto def = LoadsheetForm::definition(ctx))
        if (const auto line = loadsheetLineLoad(ctx, *def)) return line->layer;
    return LoadLayer::previous;
}

// Most functions here begin with this, so it is memoised. A configuration is required, but a
// helicopter is not: without one the model name is passed as empty text.
std::optional<MbDefinition> LoadsheetForm::definition(const FormContext& ctx)
{
    return ctx.memoised<std::optional<MbDefinition>>(QStringLiteral("loadsheet.definition"), [&] {
        const auto config = ctx.heliConfig();
        const auto heli = ctx.helicopter();
        return config ? definitionOf(*config, heli ? heli->model() : QString()) : std::nullopt;
    });
}

std::optional<Leg> LoadsheetForm::previousLeg(const FormContext& ctx)
{
    if (!ctx.leg()) return std::nullopt;
    return ctx.memoised<std::optional<Leg>>(QStringLiteral("loadsheet.previousLeg"), [&]() -> std::optional<Leg> {
        const QList<Leg> legs = Lookups::legsOf(ctx.lookup(), ctx.leg()->flightId());
        // The previous leg is the neighbour in the list of the same flight. With legs A, B and C,
        // C gives B and A gives none, so nothing is carried over from another flight. A leg that
        // is not in the list also gives none.
        for (qsizetype i = 0; i < legs.size(); ++i)
            if (legs[i].id() == ctx.leg()->id()) return i == 0 ? std::nullopt : std::optional<Leg>(legs[i - 1]);
        return std::nullopt;
    });
}

// Null stands for three cases alike: no previous leg, no loadsheet stored for it, or no input in
// that field.
Json LoadsheetForm::fromPrevious(const FormContext& ctx, const QString& fieldKey)
{
    const auto prev = previousLeg(ctx);
    if (!prev) return nullptr;
    const auto form = Lookups::form(ctx.lookup(), Ids::scopedForm(QStringLiteral("loadsheet"), prev->id()));
    return form ? form->input(fieldKey) : Json(nullptr);
}

Json LoadsheetForm::previousEquipment(const FormContext& ctx, const QString& stationId)
{
    const Json stored = fromPrevious(ctx, stationKey(stationId));
    const auto l = StationLoad::fromJson(stored);
    // Hands back the stored map itself and not a rebuilt one, so members that StationLoad does not
    // know are kept.
    return l && l->kind == LoadKind::eqp ? stored : Json(nullptr);
}

std::optional<StationLoad> LoadsheetForm::load(const FormContext& ctx, const QString& stationId)
{
    return StationLoad::fromJson(ctx.value(stationKey(stationId)));
}

QList<MedicalSummary> LoadsheetForm::patientsOf(const FormContext& ctx)
{
    if (!ctx.duty()) return {};
    return ctx.memoised<QList<MedicalSummary>>(QStringLiteral("loadsheet.patients"), [&] {
        // With no leg the patients are asked for the duty as a whole. The order of this list
        // matters, because a load's patient number is a position in it.
        return Boarding::patientsOn(ctx.lookup(), *ctx.duty(),
                                    ctx.leg() ? std::optional<QString>(ctx.leg()->id()) : std::nullopt);
    });
}

std::optional<MedicalSummary> LoadsheetForm::patientSummary(const FormContext& ctx, int number)
{
    const QList<MedicalSummary> patients = patientsOf(ctx);
    // With two patients, 1 and 2 are valid while 0 and 3 give none. This position is not the
    // patientNo that loadLabel prints.
    if (number < 1 || number > patients.size()) return std::nullopt;
    return patients[number - 1];
}

// Gives the mass in kg, or none when nothing supplies it; none must not be read as 0. Each kind
// has its own order of sources, and the first one that has a value ends the search.
std::optional<double> LoadsheetForm::loadKg(const FormContext& ctx, const StationLoad& load, const MbDefinition& def)
{
    switch (load.kind) {
    case LoadKind::role:
        if (!load.role) return std::nullopt;
        return ctx.crewWeight(*load.role);
    case LoadKind::person: {
        // Without a user there is nobody to look up, so the typed mass is the only source.
        if (!load.userId) return load.kg;
        if (const auto& duty = ctx.duty()) {
            // Someone with a role on the duty is weighed through that role. After that come the
            // weight in the duty's other entries, the person's own record and last the typed mass.
            if (const auto seat = duty->roleOf(*load.userId)) return ctx.crewWeight(*seat);
            for (const CrewSlot& slot : duty->others())
                if (slot.userId == load.userId && slot.weight) return slot.weight->toDouble();
        }
        if (const auto p = ctx.person(load.userId); p && p->weight()) return p->weight();
        return load.kg;
    }
    case LoadKind::male:
    case LoadKind::female:
    case LoadKind::child:
    case LoadKind::infant:
        // A typed mass stands over the standard one. Without it the kind's key names the standard
        // mass to take.
        if (load.kg) return load.kg;
        return def.standardMass(key(load.kind));
    case LoadKind::patient: {
        // A load without a patient number means the first patient. The order is override, recorded
        // weight, typed mass, standard mass: with an override of 90, a weight of 75 and a typed 80
        // the result is 90.
        const auto p = patientSummary(ctx, load.patient.value_or(1));
        if (p && p->overrideKg()) return p->overrideKg();
        if (p && p->weightKg()) return p->weightKg();
        if (load.kg) return load.kg;
        if (!p || p->sex().isEmpty()) return std::nullopt;
        // Only the exact text "F" takes the female mass; any other sex that is filled in takes the
        // male one. An empty sex has already returned none above, so no standard mass is guessed.
        return def.standardMass(p->sex() == QLatin1String("F") ? QStringLiteral("female") : QStringLiteral("male"));
    }
    case LoadKind::pax:
    case LoadKind::eqp: return load.kg;
    }
    return std::nullopt;
}

QString LoadsheetForm::loadLabel(const FormContext& ctx, const StationLoad& load)
{
    switch (load.kind) {
    case LoadKind::role: {
        if (!load.role) return {};
        const QString name = ctx.crewName(*load.role);
        // Falls back to the name of the role when no crew name is known, so the station is still
        // labelled.
        return name.isEmpty() ? label(*load.role) : name;
    }
    case LoadKind::person:
        if (const auto p = ctx.person(load.userId)) return p->fullName();
        return load.name ? *load.name : QStringLiteral("Person");
    case LoadKind::patient: {
        const auto p = patientSummary(ctx, load.patient.value_or(1));
        if (!p) return QStringLiteral("Patient");
        // Prints the patient's own number and not the position in the list, so the label can
        // differ from the number stored in the load.
        QString text = "Patient " + QString::number(p->patientNo());
        if (!p->sex().isEmpty()) text += " (" + p->sex() + ")";
        return text;
    }
    case LoadKind::pax: return load.name && !load.name->isEmpty() ? *load.name : QStringLiteral("Passenger");
    case LoadKind::eqp: return load.name && !load.name->isEmpty() ? *load.name : QStringLiteral("Equipment");
    case LoadKind::male:
    case LoadKind::female:
    case LoadKind::child:
    case LoadKind::infant: return label(load.kind);
    }
    return {};
}

namespace {

// The function is free text, so case and outer blanks are ignored: " Co-Pilot" counts as crew. A
// missing function does not.
bool loadsheetCrewFunction(const std::optional<QString>& function)
{
    static const QStringList crew{"captain", "commander", "pilot", "co-pilot", "copilot", "technician", "tcm", "crew"};
    return function && crew.contains(function->trimmed().toLower());
}

// Lists the exceptions, so a role added to CrewRole counts as flight crew until it is named here.
bool loadsheetFlightCrewRole(CrewRole role)
{
    return role != CrewRole::doctor && role != CrewRole::nurse && role != CrewRole::alpineRescuer;
}

} // namespace

// Roles, persons and named passengers can be crew, each judged by what the duty says about them.
// Without a duty nobody is.
bool LoadsheetForm::isCrew(const FormContext& ctx, const StationLoad& load)
{
    const auto& duty = ctx.duty();
    if (!duty) return false;
    switch (load.kind) {
    case LoadKind::role: return load.role && loadsheetFlightCrewRole(*load.role);
    case LoadKind::person: {
        if (!load.userId) return false;
        if (const auto seat = duty->roleOf(*load.userId)) {
            // The acting role noted in the duty record goes before the seat's own role. A
            // commander's seat acting as nurse is therefore not crew, and a text that is no role
            // leaves the seat's role in force.
            const auto acting = duty->record().str(CrewSeating::actingKey(*load.userId));
            const auto actingRole = acting ? tryParseCrewRole(*acting) : std::nullopt;
            return loadsheetFlightCrewRole(actingRole.value_or(*seat));
        }
        for (const CrewSlot& slot : duty->others())
            if (slot.userId == load.userId) return loadsheetCrewFunction(slot.function);
        return false;
    }
    case LoadKind::pax: {
        // Passengers are matched by name alone, so an empty name has to stop here: it could
        // otherwise match an entry that has no name either.
        if (!load.name || load.name->isEmpty()) return false;
        for (const CrewSlot& slot : duty->others())
            if (!slot.userId && slot.name == load.name) return loadsheetCrewFunction(slot.function);
        return false;
    }
    default: return false;
    }
}

// The order of the tests decides the kind. A role load is used only while the person acts in that
// same role; someone acting in another becomes a person load, which lets isCrew look up the acting
// role. Without a user the weight and name go into the load itself, as nothing could look them up
// later.
StationLoad LoadsheetForm::personLoad(const SeatedPerson& person)
{
    if (person.patient) return {.kind = LoadKind::patient, .patient = person.patient};
    if (person.role && person.acting == person.role) return {.kind = LoadKind::role, .role = person.role};
    if (!person.userId) return {.kind = LoadKind::pax, .kg = person.weight, .name = person.name};
    return {.kind = LoadKind::person, .userId = person.userId};
}

QSet<QString> LoadsheetForm::notOnBoard(const FormContext& ctx)
{
    if (!ctx.duty() || !ctx.leg()) return {};
    QSet<QString> aboard;
    for (const OtherEntry& e : Boarding::othersOn(ctx.lookup(), *ctx.duty(), ctx.leg()->id())) aboard.insert(e.key);
    // The difference between the duty's entries and those aboard this leg: with a, b and c on the
    // duty and a and c aboard, the result is b. Without a leg the set is empty and nobody is left
    // out.
    QSet<QString> out;
    for (const OtherEntry& e : ctx.duty()->otherEntries())
        if (!aboard.contains(e.key)) out.insert(e.key);
    return out;
}

namespace {

int loadsheetStretcherCount(const MbDefinition& def)
{
    int n = 0;
    for (const MbStation& s : def.stations())
        if (s.kind == MbStationKind::stretcher) ++n;
    return n;
}

} // namespace

QList<OtherEntry> LoadsheetForm::stretcherOthers(const FormContext& ctx, const MbDefinition& def)
{
    if (!ctx.duty()) return {};
    // Patients have first claim on the stretchers: with two stretchers and one patient, one is
    // free. The number goes negative when patients outnumber stretchers, and the next line covers
    // that.
    const qsizetype free = loadsheetStretcherCount(def) - patientsOf(ctx).size();
    if (free <= 0) return {};
    const QList<OtherEntry> candidates =
        ctx.leg() ? Boarding::othersOn(ctx.lookup(), *ctx.duty(), ctx.leg()->id()) : ctx.duty()->otherEntries();
    QList<OtherEntry> out;
    for (const OtherEntry& e : candidates) {
        if (out.size() >= free) break;
        if (e.slot.function && e.slot.function->trimmed().toLower() == QLatin1String("patient")) out.append(e);
    }
    return out;
}

// Fills the stretchers in the order of the definition, patients first and then the others whose
// function is "patient". With three stretchers, one patient and one such other, the first holds
// patient 1, the second holds the other and the third gives null.
Json LoadsheetForm::patientAt(const FormContext& ctx, const MbStation& station, const MbDefinition& def)
{
    if (station.kind != MbStationKind::stretcher) return nullptr;
    int i = 0;
    for (const MbStation& s : def.stations()) {
        if (s.id == station.id) break;
        if (s.kind == MbStationKind::stretcher) ++i;
    }
    const qsizetype patients = patientsOf(ctx).size();
    if (i + 1 <= patients) return StationLoad{.kind = LoadKind::patient, .patient = i + 1}.toJson();
    // Counts on from the last patient, so the first stretcher after the patients has j = 0.
    const qsizetype j = i - patients;
    const QList<OtherEntry> companions = stretcherOthers(ctx, def);
    if (j >= 0 && j < companions.size()) {
        const CrewSlot& slot = companions[j].slot;
        return StationLoad{.kind = LoadKind::pax,
                           .kg = slot.weight ? std::optional<double>(slot.weight->toDouble()) : std::nullopt,
                           .name = ctx.slotName(slot)}
            .toJson();
    }
    return nullptr;
}

std::optional<CrewSeating> LoadsheetForm::crewSeating(const FormContext& ctx)
{
    return ctx.memoised<std::optional<CrewSeating>>(QStringLiteral("loadsheet.seating"), [&] { return seatingOf(ctx); });
}

// Gathers what the seating needs; call crewSeating instead, which keeps the result for the
// evaluation.
std::optional<CrewSeating> LoadsheetForm::seatingOf(const FormContext& ctx)
{
    if (!ctx.duty()) return std::nullopt;
    const auto def = definition(ctx);
    if (!def) return std::nullopt;
    const auto heli = ctx.helicopter();

    SeatingInputs in;
    in.excluded = notOnBoard(ctx);
    // Those already proposed for a stretcher are left out of the seating, or they would be weighed
    // twice.
    for (const OtherEntry& e : stretcherOthers(ctx, *def)) in.excluded.insert(e.key);
    const int patients = static_cast<int>(patientsOf(ctx).size());
    // Patients beyond the stretchers need a seat. With two stretchers and three patients only
    // number 3 is added, matching the numbers patientAt hands out.
    for (int n = loadsheetStretcherCount(*def) + 1; n <= patients; ++n) in.patients.append(n);
    const auto activity = ctx.activity();
    const auto config = ctx.heliConfig();
    if (heli && activity && config) in.plan = HelicopterSeating::seatingFor(*heli, activity->id(), config->id);
    // Every station with a stored value is passed on, even when the value names nobody, such as
    // equipment or a standard mass. The choice is then empty, but the seating still learns that
    // the station is set.
    if (const auto form = ctx.form())
        for (const MbStation& s : def->stations()) {
            const Json& stored = form->input(stationKey(s.id));
            if (stored.is_null()) continue;
            SeatChoice choice;
            if (const auto l = StationLoad::fromJson(stored)) {
                if (l->kind == LoadKind::patient) choice.patient = l->patient;
                if (l->kind == LoadKind::role) choice.role = l->role;
                if (l->kind == LoadKind::person) choice.userId = l->userId;
            }
            in.stored.append({s.id, choice});
        }
    return CrewSeating::of(*ctx.duty(), *def, ctx.lookup(), heli ? heli->model() : QString(), in);
}

Json LoadsheetForm::seatedAt(const FormContext& ctx, const MbStation& station, bool equipmentOnly)
{
    // Lets stationDefault ask about equipment stations ahead of the previous leg without getting
    // an answer for ordinary seats.
    if (equipmentOnly && station.kind != MbStationKind::equipment) return nullptr;
    const auto seating = crewSeating(ctx);
    if (!seating) return nullptr;
    const SeatedPerson* p = seating->at(station.id);
    return p ? Json(personLoad(*p).toJson()) : Json(nullptr);
}

std::optional<double> LoadsheetForm::seatKg(const FormContext& ctx, const QString& seat)
{
    const auto seating = crewSeating(ctx);
    if (!seating) return std::nullopt;
    const SeatedPerson* p = seating->at(seat);
    if (!p) return std::nullopt;
    // The weight known to the seating goes before the one in the person's record. An empty seat
    // gives none.
    if (p->weight) return p->weight;
    const auto person = ctx.person(p->userId);
    return person ? person->weight() : std::nullopt;
}

// The order of these lines is the rule for proposals. An empty object from the line load is not
// null, so it ends the search and keeps the station empty on a line leg.
Json LoadsheetForm::stationDefault(const FormContext& ctx, const MbStation& station, const MbDefinition& def)
{
    if (Json v = LineLoadFields::station(ctx, station.id); !v.is_null()) return v;
    // Whoever is seated at an equipment station now goes before the previous leg's load there. For
    // other stations the previous leg comes first and the seating only fills what it left open.
    if (Json v = seatedAt(ctx, station, true); !v.is_null()) return v;
    if (Json v = fromPrevious(ctx, stationKey(station.id)); !v.is_null()) return v;
    if (Json v = seatedAt(ctx, station); !v.is_null()) return v;
    return patientAt(ctx, station, def);
}
