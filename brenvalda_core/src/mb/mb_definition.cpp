#include "mb/mb_definition.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A stored value of the wrong shape: the whole definition does not read.
struct BadShape : std::runtime_error {
    BadShape() : std::runtime_error("mass and balance value of the wrong shape") {}
};

std::optional<double> mbDefinitionNumberOf(const Json& v)
{
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    if (v.is_double()) return v.get_double();
    return std::nullopt;
}

const Json* member(const JsonObject& map, std::string_view key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->value().is_null()) return nullptr;
    return &it->value();
}

QString text(const JsonObject& map, std::string_view key, const QString& fallback = {})
{
    const Json* v = member(map, key);
    if (!v) return fallback;
    if (!v->is_string()) throw BadShape();
    return toQString(v->get_string());
}

// Top level: a number or a text that reads as one (no decimal comma); else the default.
double looseNumber(const JsonObject& map, std::string_view key, double fallback)
{
    const Json* v = member(map, key);
    if (!v) return fallback;
    if (auto n = mbDefinitionNumberOf(*v); n && std::isfinite(*n)) return *n;
    if (v->is_string()) {
        bool ok = false;
        const double n = toQString(v->get_string()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(n)) return n;
    }
    return fallback;
}

// Inside rows and stations: a number or nothing.
std::optional<double> strictNumber(const JsonObject& map, std::string_view key)
{
    const Json* v = member(map, key);
    if (!v) return std::nullopt;
    const auto n = mbDefinitionNumberOf(*v);
    if (!n) throw BadShape();
    return n;
}

const JsonArray* list(const JsonObject& map, std::string_view key)
{
    const Json* v = member(map, key);
    if (!v) return nullptr;
    if (!v->is_array()) throw BadShape();
    return &v->get_array();
}

const JsonObject& mapOf(const Json& v)
{
    if (!v.is_object()) throw BadShape();
    return v.get_object();
}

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
    const Json* id = member(m, "id");
    if (!id || !id->is_string()) throw BadShape();
    s.id = toQString(id->get_string());
    s.label = text(m, "label", s.id);
    if (const Json* kind = member(m, "kind")) s.kind = parseMbStationKind(*kind);
    s.maxKg = strictNumber(m, "maxKg");
    s.bl = strictNumber(m, "bl").value_or(0);
    s.arm = strictNumber(m, "arm");
    const Json* exit = member(m, "nearExit");
    s.nearExit = exit && exit->is_bool() && exit->get_bool();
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
    return {{QStringLiteral("crew"), 85},
            {QStringLiteral("male"), 96},
            {QStringLiteral("female"), 78},
            {QStringLiteral("child"), 35},
            {QStringLiteral("infant"), 0}};
}

std::optional<MbDefinition> MbDefinition::fromJson(const JsonObject& map)
{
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
        d.fuelStepMinutes = static_cast<int>(std::trunc(looseNumber(map, "fuelStepMinutes", 20)));
        d.fuelSteps = static_cast<int>(std::trunc(looseNumber(map, "fuelSteps", 5)));
        d.mtom = looseNumber(map, "mtom", 0);
        d.mlm = looseNumber(map, "mlm", 0);
        d.mtw = looseNumber(map, "mtw", 0);
        d.defaultTaxiFuel = looseNumber(map, "defaultTaxiFuel", 20);
        d.latEnvelope = limits(map, "latEnvelope");
        d.envelope = limits(map, "envelope");
        if (const JsonArray* table = list(map, "fuelArmTable"))
            for (const Json& e : *table) {
                const QList<double> n = numbers(e, 2);
                d.fuelArmTable.append({n[0], n[1]});
            }
        d.notes = texts(map, "notes");
        d.footnotes = texts(map, "footnotes");
        if (const JsonArray* rows = list(map, "rows"))
            for (const Json& r : *rows) d.rows.append(rowOf(mapOf(r)));
        if (const Json* masses = member(map, "standardMasses"))
            for (const auto& e : mapOf(*masses)) {
                const auto n = mbDefinitionNumberOf(e.value());
                if (!n) throw BadShape();
                const QString kind = toQString(std::string_view(e.key()));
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
    if (map.empty() || !member(map, "emptyMass")) return std::nullopt;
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
