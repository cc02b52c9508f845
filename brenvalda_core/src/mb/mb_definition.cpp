/*
 * Reads a mass and balance definition from JSON, writes it back, and answers the questions the
 * calculation asks of it: arms, standard masses and limits at a given mass. Reading is lenient for
 * the numbers at the top level, which fall back to defaults, and strict for lists, rows and
 * stations, where one bad value throws BadShape and fromJson returns nothing. Envelopes and the
 * fuel table keep their stored order and are sorted in a copy at each lookup. toJson writes the
 * shapes that fromJson reads, and definitionOf depends on that round trip.
 */
#include "mb/mb_definition.h"
#include "model/json_members.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A stored value of the wrong shape: the whole definition does not read.
struct BadShape : std::runtime_error {
    BadShape() : std::runtime_error("mass and balance value of the wrong shape") {}
};

// Integers and doubles are separate kinds in the JSON value, so 2850 and 2850.5 take different
// branches. A number written as text gives nothing here; looseNumber handles that case itself.
std::optional<double> mbDefinitionNumberOf(const Json& v)
{
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    if (v.is_double()) return v.get_double();
    return std::nullopt;
}

// Returns the exception instead of throwing it, for the strict JsonMembers readers to use. The
// text argument is ignored, so the error does not say which member was bad.
const auto badShape = [](std::string_view) { return BadShape(); };

QString text(const JsonObject& map, std::string_view key, const QString& fallback = {})
{
    return JsonMembers::strictString(map, key, badShape).value_or(fallback);
}

// Top level: a number or a text that reads as one (no decimal comma); else the default.
double looseNumber(const JsonObject& map, std::string_view key, double fallback)
{
    const Json& v = JsonMembers::member(map, key);
    if (auto n = mbDefinitionNumberOf(v); n && std::isfinite(*n)) return *n;
    if (const auto t = jsonText(v)) {
        bool ok = false;
        const double n = t->trimmed().toDouble(&ok);
        if (ok && std::isfinite(n)) return n;
    }
    return fallback;
}

// Inside rows and stations: a number or nothing.
std::optional<double> strictNumber(const JsonObject& map, std::string_view key) { return JsonMembers::strictReal(map, key, badShape); }

const JsonArray* list(const JsonObject& map, std::string_view key) { return JsonMembers::strictList(map, key, badShape); }

// Returns a reference into the value, which must outlive its use.
const JsonObject& mapOf(const Json& v)
{
    if (!v.is_object()) throw BadShape();
    return v.get_object();
}

// The minimum length lets callers index the result without a check of their own. Extra entries are
// accepted, but they too must be numbers.
QList<double> numbers(const Json& v, qsizetype atLeast)
{
    if (!v.is_array()) throw BadShape();
    QList<double> out;
    for (const Json& e : v.get_array()) {
        const auto n = mbDefinitionNumberOf(e);
        if (!n) throw BadShape();
        out.append(*n);
    }
    if (out.size() < atLeast) throw BadShape();
    return out;
}

// Each point is an array in the order mass, min, max, the same order mbLimitsJson writes. A
// missing list gives an empty envelope.
QList<MbLimit> limits(const JsonObject& map, std::string_view key)
{
    QList<MbLimit> out;
    if (const JsonArray* points = list(map, key))
        for (const Json& p : *points) {
            const QList<double> n = numbers(p, 3);
            out.append({n[0], n[1], n[2]});
        }
    return out;
}

QStringList texts(const JsonObject& map, std::string_view key)
{
    QStringList out;
    if (const JsonArray* items = list(map, key))
        for (const Json& e : *items) {
            if (!e.is_string()) throw BadShape();
            out.append(toQString(e.get_string()));
        }
    return out;
}

MbStation stationOf(const JsonObject& m)
{
    MbStation s;
    const std::optional<QString> id = JsonMembers::string(m, "id");
    // Loads are looked up by station id, so a station without one rejects the whole definition.
    if (!id) throw BadShape();
    s.id = *id;
    s.label = text(m, "label", s.id);
    // An unknown kind becomes a seat instead of an error, unlike the strict numbers around it.
    s.kind = parseMbStationKind(JsonMembers::member(m, "kind"));
    s.maxKg = strictNumber(m, "maxKg");
    s.bl = strictNumber(m, "bl").value_or(0);
    // Left empty when not stored, so that armIn can tell a missing arm from an arm of 0 and use
    // the row's.
    s.arm = strictNumber(m, "arm");
    s.nearExit = JsonMembers::flag(m, "nearExit");
    // A fraction is cut off, not rounded: 2.9 becomes 2.
    if (const auto p = strictNumber(m, "preference")) s.preference = static_cast<int>(std::trunc(*p));
    return s;
}

MbRow rowOf(const JsonObject& m)
{
    MbRow r;
    r.label = text(m, "label");
    r.arm = strictNumber(m, "arm").value_or(0);
    if (const JsonArray* stations = list(m, "stations"))
        for (const Json& s : *stations) r.stations.append(stationOf(mapOf(s)));
    return r;
}

} // namespace

QString key(MbStationKind kind)
{
    switch (kind) {
    case MbStationKind::seat: return QStringLiteral("seat");
    case MbStationKind::stretcher: return QStringLiteral("stretcher");
    case MbStationKind::equipment: return QStringLiteral("equipment");
    }
    // Reached only by a value outside the enumeration; it gives the same kind that parsing falls
    // back to.
    return QStringLiteral("seat");
}

MbStationKind parseMbStationKind(const Json& value)
{
    if (const auto name = jsonText(value))
        for (const MbStationKind k : allMbStationKinds)
            if (key(k) == *name) return k;
    return MbStationKind::seat;
}

QList<std::pair<QString, double>> MbDefinition::defaultStandardMasses()
{
    // The infant mass of 0 still makes a countable passenger, because computeMassBalance accepts 0
    // kg at a passenger station.
    return {{QStringLiteral("crew"), 85},
            {QStringLiteral("male"), 96},
            {QStringLiteral("female"), 78},
            {QStringLiteral("child"), 35},
            {QStringLiteral("infant"), 0}};
}

std::optional<MbDefinition> MbDefinition::fromJson(const JsonObject& map)
{
    // The helpers throw from any depth of rows and stations, and this one handler turns that into
    // an empty result, so no half-read definition gets out. Other exceptions pass through.
    try {
        MbDefinition d;
        d.model = text(map, "model");
        d.configuration = text(map, "configuration");
        d.formRef = text(map, "formRef");
        d.source = text(map, "source");
        d.emptyMass = looseNumber(map, "emptyMass", 0);
        d.emptyMoment = looseNumber(map, "emptyMoment", 0);
        d.pilotArm = looseNumber(map, "pilotArm", 0);
        d.copilotArm = looseNumber(map, "copilotArm", 0);
        d.pilotBl = looseNumber(map, "pilotBl", 0);
        d.copilotBl = looseNumber(map, "copilotBl", 0);
        d.emptyLatMoment = looseNumber(map, "emptyLatMoment", 0);
        d.baggageFrontArm = looseNumber(map, "baggageFrontArm", 0);
        d.baggageRearArm = looseNumber(map, "baggageRearArm", 0);
        d.baggageMaxKg = looseNumber(map, "baggageMaxKg", 9999);
        d.floatsMass = looseNumber(map, "floatsMass", 0);
        d.floatsArm = looseNumber(map, "floatsArm", 0);
        d.liferaftsMass = looseNumber(map, "liferaftsMass", 0);
        d.liferaftsArm = looseNumber(map, "liferaftsArm", 0);
        d.fuelArm = looseNumber(map, "fuelArm", 0);
        d.fuelConsumptionKgH = looseNumber(map, "fuelConsumptionKgH", 300);
        // Cut to whole minutes, as the steps count in integers: 20.9 becomes 20.
        d.fuelStepMinutes = static_cast<int>(std::trunc(looseNumber(map, "fuelStepMinutes", 20)));
        d.fuelSteps = static_cast<int>(std::trunc(looseNumber(map, "fuelSteps", 5)));
        // The default of 0 for mtom and mtw means no limit to the take-off and all-up mass
        // warnings, which check for a value above 0 first.
        d.mtom = looseNumber(map, "mtom", 0);
        d.mlm = looseNumber(map, "mlm", 0);
        d.mtw = looseNumber(map, "mtw", 0);
        d.defaultTaxiFuel = looseNumber(map, "defaultTaxiFuel", 20);
        d.latEnvelope = limits(map, "latEnvelope");
        d.envelope = limits(map, "envelope");
        if (const JsonArray* table = list(map, "fuelArmTable"))
            for (const Json& e : *table) {
                // Each entry is a pair of fuel mass and arm.
                const QList<double> n = numbers(e, 2);
                d.fuelArmTable.append({n[0], n[1]});
            }
        d.notes = texts(map, "notes");
        d.footnotes = texts(map, "footnotes");
        if (const JsonArray* rows = list(map, "rows"))
            for (const Json& r : *rows) d.rows.append(rowOf(mapOf(r)));
        if (const Json& masses = JsonMembers::member(map, "standardMasses"); !masses.is_null())
            for (const auto& e : mapOf(masses)) {
                const auto n = mbDefinitionNumberOf(e.value());
                if (!n) throw BadShape();
                const QString kind = toQString(std::string_view(e.key()));
                // A kind already in the list has its mass replaced in place and a new kind goes to
                // the end, so a partial set of stored masses leaves the other entries alone.
                auto it = std::find_if(d.standardMasses.begin(), d.standardMasses.end(),
                                       [&](const auto& p) { return p.first == kind; });
                if (it != d.standardMasses.end())
                    it->second = *n;
                else
                    d.standardMasses.append({kind, *n});
            }
        return d;
    } catch (const BadShape&) {
        return std::nullopt;
    }
}

std::optional<MbDefinition> MbDefinition::tryParse(const JsonObject& map)
{
    // fromJson would turn an empty object into a definition made of defaults; asking for emptyMass
    // first keeps that from passing as real data. A value that is present but unreadable still
    // gets through and becomes 0.
    if (map.empty() || JsonMembers::member(map, "emptyMass").is_null()) return std::nullopt;
    return fromJson(map);
}

QList<MbStation> MbDefinition::stations() const
{
    QList<MbStation> out;
    for (const MbRow& r : rows) out.append(r.stations);
    return out;
}

std::optional<double> MbDefinition::standardMass(const QString& kind) const
{
    for (const auto& [k, kg] : standardMasses)
        if (k == kind) return kg;
    return std::nullopt;
}

namespace {

Json mbJsonNumber(double v)
{
    // Whole numbers are written as integers, so 2850.0 is stored as 2850. Below 9.0e15 the
    // conversion loses nothing.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) return Json(static_cast<std::int64_t>(v));
    return Json(v);
}

JsonArray mbLimitsJson(const QList<MbLimit>& points)
{
    JsonArray out;
    for (const MbLimit& p : points) out.push_back(JsonArray{mbJsonNumber(p.mass), mbJsonNumber(p.min), mbJsonNumber(p.max)});
    return out;
}

JsonArray mbTextsJson(const QStringList& items)
{
    JsonArray out;
    for (const QString& t : items) out.push_back(toJson(t));
    return out;
}

// Common rule of both envelopes.
std::optional<MbLimits> mbLimitsIn(const QList<MbLimit>& points, double mass)
{
    // No limits at all is a different answer from wide limits: inLimits treats it as outside,
    // while inLatLimits checks for an empty envelope beforehand.
    if (points.isEmpty()) return std::nullopt;
    QList<MbLimit> sorted = points;
    // The stable sort keeps points of equal mass in stored order, which decides the result where
    // the envelope has a step.
    std::stable_sort(sorted.begin(), sorted.end(), [](const MbLimit& a, const MbLimit& b) { return a.mass < b.mass; });
    // Masses beyond the first or last point have no limits; nothing is extrapolated.
    if (mass < sorted.first().mass || mass > sorted.last().mass) return std::nullopt;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const MbLimit& p = sorted[i];
        // With two points of the same mass, the first one stored answers for exactly that mass,
        // and the last one starts the stretch above it.
        if (p.mass == mass) return MbLimits{p.min, p.max};
        if (i > 0 && p.mass > mass) {
            const MbLimit& q = sorted[i - 1];
            // The previous point is strictly lighter here, as an equal mass has already returned,
            // so the divisor is above 0. Between 3000 kg with 5000 to 5500 and 4000 kg with 5100
            // to 5400, a mass of 3500 gives f = 0.5 and limits 5050 to 5450.
            const double f = (mass - q.mass) / (p.mass - q.mass);
            return MbLimits{q.min + (p.min - q.min) * f, q.max + (p.max - q.max) * f};
        }
    }
    return MbLimits{sorted.last().min, sorted.last().max};
}

} // namespace

JsonObject MbStation::toJson() const
{
    // The leading :: is needed because the member toJson hides the free function of that name.
    // Members left out below are those that read back as the same value when missing.
    JsonObject o{{"id", ::toJson(id)}, {"label", ::toJson(label)}, {"kind", ::toJson(key(kind))}};
    if (maxKg) o["maxKg"] = mbJsonNumber(*maxKg);
    if (bl != 0) o["bl"] = mbJsonNumber(bl);
    if (arm) o["arm"] = mbJsonNumber(*arm);
    if (nearExit) o["nearExit"] = true;
    if (preference) o["preference"] = *preference;
    return o;
}

double MbStation::armIn(const MbRow& row) const { return arm.value_or(row.arm); }

JsonObject MbRow::toJson() const
{
    JsonArray list;
    for (const MbStation& s : stations) list.push_back(s.toJson());
    return JsonObject{{"label", ::toJson(label)}, {"arm", mbJsonNumber(arm)}, {"stations", std::move(list)}};
}

// Collects the seats of all rows, leaving out stretchers and equipment, with the lowest preference
// first.
QList<MbStation> MbRow::fillOrder(const QList<MbRow>& rows)
{
    QList<MbStation> seats;
    for (const MbRow& r : rows)
        for (const MbStation& s : r.stations)
            if (s.kind == MbStationKind::seat) seats.append(s);
    // Stands in for a missing preference and sorts such seats behind those with ordinary small
    // numbers; the stable sort then keeps them in row order.
    static constexpr int none = 1 << 30;
    std::stable_sort(seats.begin(), seats.end(), [](const MbStation& a, const MbStation& b) {
        return a.preference.value_or(none) < b.preference.value_or(none);
    });
    return seats;
}

// Renumbers the seats from 1 by the given ids. With current order a, b, c and ids c, x, c, a, the
// unknown x and the second c are dropped and b follows at the end, so c gets 1, a gets 2 and b
// gets 3.
QList<MbRow> MbRow::withFillOrder(const QList<MbRow>& rows, const QStringList& seatIds)
{
    const QList<MbStation> current = fillOrder(rows);
    QStringList order;
    for (const QString& id : seatIds)
        if (!order.contains(id) && std::any_of(current.begin(), current.end(), [&](const MbStation& s) { return s.id == id; }))
            order.append(id);
    // Adding the seats that were not named means each seat id is in the list, so indexOf below
    // can't return -1 and no seat gets preference 0.
    for (const MbStation& s : current)
        if (!order.contains(s.id)) order.append(s.id);
    QList<MbRow> out = rows;
    for (MbRow& r : out)
        for (MbStation& s : r.stations)
            if (s.kind == MbStationKind::seat) s.preference = static_cast<int>(order.indexOf(s.id)) + 1;
    return out;
}

JsonObject MbDefinition::toJson() const
{
    JsonObject o;
    o["model"] = ::toJson(model);
    o["configuration"] = ::toJson(configuration);
    o["formRef"] = ::toJson(formRef);
    o["emptyMass"] = mbJsonNumber(emptyMass);
    o["emptyMoment"] = mbJsonNumber(emptyMoment);
    o["pilotArm"] = mbJsonNumber(pilotArm);
    o["copilotArm"] = mbJsonNumber(copilotArm);
    o["pilotBl"] = mbJsonNumber(pilotBl);
    o["copilotBl"] = mbJsonNumber(copilotBl);
    o["emptyLatMoment"] = mbJsonNumber(emptyLatMoment);
    o["latEnvelope"] = mbLimitsJson(latEnvelope);
    // Written only when set; a missing source reads back as empty, so nothing is lost.
    if (!source.isEmpty()) o["source"] = ::toJson(source);
    JsonArray rowList;
    for (const MbRow& r : rows) rowList.push_back(r.toJson());
    o["rows"] = std::move(rowList);
    o["baggageFrontArm"] = mbJsonNumber(baggageFrontArm);
    o["baggageRearArm"] = mbJsonNumber(baggageRearArm);
    o["baggageMaxKg"] = mbJsonNumber(baggageMaxKg);
    o["floatsMass"] = mbJsonNumber(floatsMass);
    o["floatsArm"] = mbJsonNumber(floatsArm);
    o["liferaftsMass"] = mbJsonNumber(liferaftsMass);
    o["liferaftsArm"] = mbJsonNumber(liferaftsArm);
    o["fuelArm"] = mbJsonNumber(fuelArm);
    JsonArray table;
    // Written as pairs in stored order, as fromJson expects them.
    for (const auto& [kg, arm] : fuelArmTable) table.push_back(JsonArray{mbJsonNumber(kg), mbJsonNumber(arm)});
    o["fuelArmTable"] = std::move(table);
    o["fuelConsumptionKgH"] = mbJsonNumber(fuelConsumptionKgH);
    o["fuelStepMinutes"] = fuelStepMinutes;
    o["fuelSteps"] = fuelSteps;
    o["mtom"] = mbJsonNumber(mtom);
    o["mlm"] = mbJsonNumber(mlm);
    o["mtw"] = mbJsonNumber(mtw);
    o["envelope"] = mbLimitsJson(envelope);
    o["notes"] = mbTextsJson(notes);
    o["footnotes"] = mbTextsJson(footnotes);
    o["defaultTaxiFuel"] = mbJsonNumber(defaultTaxiFuel);
    JsonObject masses;
    for (const auto& [kind, kg] : standardMasses) masses[toStdView(kind.toUtf8())] = mbJsonNumber(kg);
    o["standardMasses"] = std::move(masses);
    return o;
}

// Without an empty mass there is nothing to divide by, so the arm is 0.
double MbDefinition::emptyArm() const { return emptyMass == 0 ? 0 : emptyMoment / emptyMass; }

double MbDefinition::fuelArmFor(double fuelKg) const
{
    // Interpolation needs two points, so a table with one entry is ignored in favour of the fixed
    // arm.
    if (fuelArmTable.size() <= 1) return fuelArm;
    auto table = fuelArmTable;
    std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Outside the table the nearest end's arm holds; it is not extrapolated.
    if (fuelKg <= table.first().first) return table.first().second;
    if (fuelKg >= table.last().first) return table.last().second;
    for (qsizetype k = 1; k < table.size(); ++k)
        if (fuelKg <= table[k].first) {
            const auto& [m0, a0] = table[k - 1];
            const auto& [m1, a1] = table[k];
            // fuelKg is above m0 here, or an earlier pass would have returned, so m1 - m0 can't be
            // 0 even with repeated masses. With 100 kg at 5200 and 300 kg at 5240, 150 kg gives
            // 5200 + 40 * 50 / 200 = 5210.
            return a0 + (a1 - a0) * (fuelKg - m0) / (m1 - m0);
        }
    return fuelArm;
}

std::optional<MbLimits> MbDefinition::limitsAt(double mass) const { return mbLimitsIn(envelope, mass); }

std::optional<MbLimits> MbDefinition::latLimitsAt(double mass) const { return mbLimitsIn(latEnvelope, mass); }

bool MbDefinition::inLimits(double mass, double cg) const
{
    const auto l = limitsAt(mass);
    // Both limits belong to the allowed range. A mass outside the envelope, or no envelope, counts
    // as outside the limits.
    return l && l->min <= cg && cg <= l->max;
}

bool MbDefinition::inLatLimits(double mass, double latCg) const
{
    // Without a lateral envelope the check passes, the opposite of inLimits, so definitions that
    // lack one raise no lateral warnings.
    if (latEnvelope.isEmpty()) return true;
    const auto l = latLimitsAt(mass);
    return l && l->min <= latCg && latCg <= l->max;
}

std::optional<MbDefinition> definitionOf(const HeliConfig& config, const QString& model)
{
    const auto parsed = MbDefinition::tryParse(config.mb);
    if (!parsed) return std::nullopt;
    // Going through toJson fills in the defaults before the names are replaced, and the last
    // fromJson reads the result like any stored definition.
    JsonObject map = parsed->toJson();
    // A configuration name replaces the stored one, whereas the given model is used only when the
    // stored model is empty.
    if (!config.name.isEmpty()) map["configuration"] = toJson(config.name);
    if (parsed->model.isEmpty()) map["model"] = toJson(model);
    return MbDefinition::fromJson(map);
}
