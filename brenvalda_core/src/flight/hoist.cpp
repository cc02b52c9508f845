#include "flight/hoist.h"

#include "flight/flight_log.h"
#include "flight/medical_sheet.h"
#include "model/lookups.h"
#include "model/record_lookup.h"

#include <algorithm>

namespace {

const QString hoistPrefix = QStringLiteral("hoist.");

// The cycle's own flight when it is one of the flights, else the last of them.
QString flightOf(const HoistCycle& cycle, const QList<FormRecord>& flights)
{
    if (cycle.flight)
        for (const FormRecord& f : flights)
            if (f.id() == *cycle.flight) return f.id();
    return flights.back().id();
}

} // namespace

std::optional<HoistCycle> HoistCycle::fromJson(const QString& key, const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const Json* atValue = map->if_contains("at");
    const auto atText = atValue ? textOf(*atValue) : std::nullopt;
    const auto at = atText ? FlightTime::parse(::toJson(*atText)) : std::nullopt;
    if (!at) return std::nullopt;
    HoistCycle cycle;
    cycle.key = key;
    cycle.at = at->toUTC();
    const Json* dir = map->if_contains("dir");
    cycle.down = !(dir && dir->is_string() && dir->as_string() == "up");
    if (const Json* who = map->if_contains("who"); who && who->is_string() && !who->as_string().empty())
        cycle.who = toQString(who->as_string());
    if (const Json* flight = map->if_contains("flight"); flight && flight->is_string())
        cycle.flight = toQString(flight->as_string());
    if (const Json* ord = map->if_contains("ord"); ord && ord->is_number())
        cycle.ord = Numbers::fromJson(*ord)->toInt();
    return cycle;
}

JsonObject HoistCycle::toJson() const
{
    JsonObject out;
    out["at"] = toJsonString(FlightTime::isoUtc(at));
    out["dir"] = down ? "down" : "up";
    if (who) out["who"] = toJsonString(*who);
    if (flight) out["flight"] = toJsonString(*flight);
    if (ord) out["ord"] = *ord;
    return out;
}

QList<HoistCycle> HoistCycles::of(const Duty& duty)
{
    QList<HoistCycle> cycles;
    for (const auto& member : duty.record().withPrefix(hoistPrefix))
        if (auto cycle = HoistCycle::fromJson(toQString(std::string_view(member.key())), member.value()))
            cycles.append(std::move(*cycle));
    std::stable_sort(cycles.begin(), cycles.end(), [](const HoistCycle& a, const HoistCycle& b) { return a.at < b.at; });
    struct Placed {
        qint64 number;
        qsizetype position;
    };
    std::vector<Placed> placed;
    for (qsizetype i = 0; i < cycles.size(); ++i) placed.push_back({cycles[i].ord.value_or(i + 1), i});
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.number != b.number ? a.number < b.number : a.position < b.position;
    });
    QList<HoistCycle> ordered;
    for (const Placed& p : placed) ordered.append(cycles[p.position]);
    return ordered;
}

FieldChanges HoistCycles::patch(const QString& key, const HoistCycle& cycle)
{
    return FieldChanges{{hoistPrefix + key, cycle.toJson()}};
}

HoistCycle HoistCycles::appended(const Duty& duty, const QString& key, bool down, const QDateTime& at,
                                 const std::optional<QString>& flight)
{
    const QList<HoistCycle> cycles = of(duty);
    qint64 last = 0;
    for (qsizetype i = 0; i < cycles.size(); ++i) last = std::max(last, cycles[i].ord.value_or(i + 1));
    HoistCycle cycle;
    cycle.key = key;
    cycle.at = at.toUTC();
    cycle.down = down;
    cycle.ord = last + 1;
    if (flight && !flight->isEmpty()) cycle.flight = flight;
    return cycle;
}

QString HoistCycles::sampleWho(const Duty& duty, bool hasPatients)
{
    if (hasPatients) return QStringLiteral("patient:0");
    if (duty.slot(CrewRole::alpineRescuer)) return key(CrewRole::alpineRescuer);
    for (CrewRole role : allCrewRoles)
        if (duty.slot(role)) return key(role);
    return QStringLiteral("other:Test person");
}

FieldChanges HoistCycles::remove(const QString& key) { return FieldChanges{{hoistPrefix + key, Json()}}; }

FieldChanges HoistCycles::reorder(const Duty& duty, int from, int to)
{
    QList<HoistCycle> cycles = of(duty);
    if (from < 0 || from >= cycles.size()) return {};
    const HoistCycle moved = cycles.takeAt(from);
    cycles.insert(std::clamp<qsizetype>(to, 0, cycles.size()), moved);
    FieldChanges out;
    for (qsizetype i = 0; i < cycles.size(); ++i) {
        HoistCycle cycle = cycles[i];
        cycle.ord = i + 1;
        out.set(hoistPrefix + cycle.key, cycle.toJson());
    }
    return out;
}

QString HoistCycles::whoLabel(const RecordLookup& lookup, const Duty& duty, const std::optional<QString>& who)
{
    if (!who) return {};
    if (who->startsWith(u"patient:")) {
        bool ok = false;
        const QString rest = who->mid(8);
        const int index = rest.toInt(&ok);
        const bool digits = !rest.isEmpty() && std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); });
        return ok && digits ? QStringLiteral("Patient %1").arg(index + 1) : QStringLiteral("Patient");
    }
    if (who->startsWith(u"other:")) return who->mid(6);
    if (const auto role = tryParseCrewRole(*who)) {
        QString name;
        if (const auto slot = duty.slot(*role)) {
            if (const auto person = Lookups::person(lookup, slot->userId)) name = person->fullName();
            else name = slot->name.value_or(QString());
        }
        return name.isEmpty() ? label(*role) : label(*role) + QStringLiteral(": ") + name;
    }
    return *who;
}

std::optional<JsonObject> HoistCycles::alpineCounts(const Duty& duty, const QList<FormRecord>& flights)
{
    QList<HoistCycle> cycles;
    for (const HoistCycle& c : of(duty))
        if (c.who && !c.who->startsWith(u"other:")) cycles.append(c);
    if (cycles.isEmpty() || flights.isEmpty()) return std::nullopt;
    JsonObject out;
    for (const HoistCycle& c : cycles) {
        Json& perFlight = out[toJsonString(flightOf(c, flights))];
        if (!perFlight.is_object()) perFlight = JsonObject();
        Json& counts = perFlight.as_object()[toJsonString(*c.who)];
        if (!counts.is_object()) counts = JsonObject{{"down", 0}, {"up", 0}};
        Json& n = counts.as_object()[c.down ? "down" : "up"];
        n = n.as_int64() + 1;
    }
    return out;
}

std::optional<QList<JsonObject>> HoistCycles::alpinePatients(const RecordLookup& lookup, const Duty& duty)
{
    const QList<MedicalSummary> summaries = MedicalSummaries::medicalSummaries(lookup, duty.id());
    if (summaries.isEmpty()) return std::nullopt;
    QList<JsonObject> out;
    for (const MedicalSummary& s : summaries) {
        JsonObject patient;
        if (!s.sex().isEmpty()) patient["sex"] = s.sex() == u"F" ? "Female" : "Male";
        auto kg = s.record().number("overrideKg");
        if (!kg) kg = s.record().number("weightKg");
        if (kg) patient["weight"] = kg->toJson();
        out.append(patient);
    }
    return out;
}

QList<HoistCycle> HoistOfFlight::ofFlight(const RecordLookup& lookup, const Duty& duty, const QString& flightId)
{
    const QList<FormRecord> flights = Lookups::flightsOf(lookup, duty.id());
    QList<HoistCycle> out;
    if (flights.isEmpty()) return out;
    for (const HoistCycle& c : HoistCycles::of(duty))
        if (flightOf(c, flights) == flightId) out.append(c);
    return out;
}
