/*
 * Reads the passenger lists of a line flight record and lays a duty's own corrections over them.
 * Both lists, booked and checked in, go through one reader that turns each JSON entry into a
 * LoadPax and drops the entries it can't use. Corrections live in the duty record, one field per
 * flight and passenger. They are read and merged by apply and applyAll, while patch, set and reset
 * build the changes to that field and leave saving to the caller.
 */
#include "line/terminal.h"

#include "flight/flight_log.h"
#include "model/access.h"
#include "model/enum_table.h"

#include <cmath>

using EnumTable::row;

namespace {

struct KeyLabel {
    const char* key;
    const char* label;
};
// The key goes into stored passenger entries, so renaming one makes older entries read as adult.
// Rows are picked through row(), so keep them in the order of the enum.
constexpr KeyLabel categoryRows[] = {{"adult", "Adult"}, {"child", "Child"}, {"infant", "Infant"}};
constexpr KeyLabel genericRows[] = {{"male", "Man"}, {"female", "Woman"}, {"child", "Child"}, {"infant", "Infant"}};

// None for a missing or non-numeric value, so that a caller can tell "not given" from stop 0.
std::optional<int> terminalWholeOf(const Json* value)
{
    if (!value || !value->is_number()) return std::nullopt;
    return static_cast<int>(Numbers::fromJson(*value)->toInt());
}

// Whole masses as whole numbers, as the bookings give them.
Json terminalMassJson(double kg)
{
    // 82.0 is written as 82, while 82.5 stays as it is. The bound keeps the cast within the 64-bit
    // range; infinity fails it and NaN fails the comparison, so both skip the cast.
    const double whole = std::trunc(kg);
    if (whole == kg && std::abs(kg) < 1e15) return Json(static_cast<std::int64_t>(whole));
    return Json(kg);
}

// Anything but an array gives an empty list, and one unusable entry doesn't cost the others.
QList<LoadPax> paxList(const Json& value)
{
    QList<LoadPax> out;
    if (const auto* list = value.if_array())
        for (const Json& item : *list)
            if (auto pax = LoadPax::fromJson(item)) out.append(std::move(*pax));
    return out;
}

} // namespace

QString key(PaxCategory category) { return QString::fromLatin1(categoryRows[row(category)].key); }
QString label(PaxCategory category) { return QString::fromLatin1(categoryRows[row(category)].label); }

PaxCategory parsePaxCategory(const Json& value)
{
    if (const auto text = jsonText(value))
        if (const auto c = EnumTable::byKey(*text, allPaxCategories, categoryRows)) return *c;
    return PaxCategory::adult;
}

PaxCategory paxCategoryOfAgeYears(std::optional<double> age)
{
    // The bounds belong to the older group: 1.9 is an infant, exactly 2 a child, exactly 12 an
    // adult. Infants must be tested first, as they are below 12 too.
    if (!age) return PaxCategory::adult;
    if (*age < 2) return PaxCategory::infant;
    if (*age < 12) return PaxCategory::child;
    return PaxCategory::adult;
}

QString key(GenericPax kind) { return QString::fromLatin1(genericRows[row(kind)].key); }
QString label(GenericPax kind) { return QString::fromLatin1(genericRows[row(kind)].label); }

// Unlike parsePaxCategory there is no fallback: an unknown code gives none, so the caller can tell
// it from a real kind.
std::optional<GenericPax> tryParseGenericPax(const Json& value)
{
    const auto text = jsonText(value);
    return text ? EnumTable::byKey(*text, allGenericPax, genericRows) : std::nullopt;
}

PaxCategory category(GenericPax kind)
{
    switch (kind) {
    case GenericPax::child: return PaxCategory::child;
    case GenericPax::infant: return PaxCategory::infant;
    default: return PaxCategory::adult;
    }
}

std::optional<LoadPax> LoadPax::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const Json* s = map->if_contains("s");
    const Json* kg = map->if_contains("kg");
    if (!s || !s->is_string() || !kg || !kg->is_number()) return std::nullopt;
    LoadPax pax;
    pax.key = toQString(s->as_string());
    if (const Json* c = map->if_contains("c")) pax.category = parsePaxCategory(*c);
    pax.kg = kg->to_number<double>();
    if (const Json* bag = map->if_contains("bag"); bag && bag->is_number()) pax.bag = bag->to_number<double>();
    if (const Json* seat = map->if_contains("seat")) pax.seat = jsonText(*seat);
    // Only the boolean true counts; a stored 1 or "true" leaves the passenger not special.
    if (const Json* special = map->if_contains("special")) pax.special = *special == Json(true);
    if (const Json* with = map->if_contains("with")) pax.with = jsonText(*with);
    // Without "from" the passenger boards at the first stop; without "to" they stay on to the
    // last.
    pax.from = terminalWholeOf(map->if_contains("from")).value_or(0);
    pax.to = terminalWholeOf(map->if_contains("to"));
    return pax;
}

JsonObject LoadPax::toJson() const
{
    // The leading :: is needed because the members key and toJson hide the free functions of the
    // same names.
    JsonObject out{{"s", ::toJson(key)}, {"c", ::toJson(::key(category))}, {"kg", terminalMassJson(kg)}};
    // What is left out here equals the default that fromJson fills in, so the entry reads back the
    // same.
    if (bag != 0) out["bag"] = terminalMassJson(bag);
    if (seat) out["seat"] = ::toJson(*seat);
    if (special) out["special"] = true;
    if (with) out["with"] = ::toJson(*with);
    if (from != 0) out["from"] = from;
    if (to) out["to"] = *to;
    return out;
}

LoadPax LoadPax::withStops(int newFrom, std::optional<int> newTo) const
{
    LoadPax out = *this;
    out.from = newFrom;
    out.to = newTo;
    return out;
}

QList<LoadPax> LineFlightTerminal::expectedPax(const Entity& flight) { return paxList(flight.record()["expectedPax"]); }

// An empty array still gives a list: check-in has started with nobody on it yet.
std::optional<QList<LoadPax>> LineFlightTerminal::terminalPax(const Entity& flight)
{
    const Json& value = flight.record()["terminalPax"];
    if (!value.is_array()) return std::nullopt;
    return paxList(value);
}

bool LineFlightTerminal::checkInClosed(const Entity& flight)
{
    // Only whether the time can be read matters, not whether it has passed.
    return FlightTime::parse(flight.record()["terminalClosedAt"]).has_value();
}

bool LineFlightTerminal::hasTerminalData(const Entity& flight)
{
    bool cargo = false;
    for (const Json& item : flight.record().list("cargo")) {
        const auto* map = item.if_object();
        const Json* id = map ? map->if_contains("id") : nullptr;
        const Json* kg = map ? map->if_contains("kg") : nullptr;
        // The same test as in CargoItem::fromJson, so an entry the desk would drop doesn't count
        // as terminal data.
        if (id && id->is_string() && kg && kg->is_number()) cargo = true;
    }
    return terminalPax(flight).has_value() || cargo || checkInClosed(flight);
}

bool PersonTerminal::isTerminalStaff(const Entity& person) { return person.record().flag("terminalStaff"); }

bool PersonTerminal::canWorkTerminal(const Person& person)
{
    return PersonAccess::can(person.record(), Access::managePeople) || person.hasRole(UserRole::creator)
           || person.hasRole(UserRole::softwareSpecialist) || isTerminalStaff(person);
}

// Passenger keys such as "p2" repeat from flight to flight, so the flight id is part of the name:
// flight "f7" gives "lpax.f7.p2".
QString LinePaxAdjust::key(const QString& flightId, const QString& paxId)
{
    return QStringLiteral("lpax.") + flightId + u'.' + paxId;
}

std::optional<LinePaxAdjust::Stops> LinePaxAdjust::of(const std::optional<Duty>& duty, const QString& flightId,
                                                      const QString& paxId)
{
    if (!duty) return std::nullopt;
    const auto* map = duty->record()[key(flightId, paxId)].if_object();
    if (!map) return std::nullopt;
    Stops stops{terminalWholeOf(map->if_contains("from")), terminalWholeOf(map->if_contains("to"))};
    // An entry that holds only "off" has no stops and gives none here, which is why changed() asks
    // isOff as well.
    if (!stops.from && !stops.to) return std::nullopt;
    return stops;
}

bool LinePaxAdjust::isOff(const std::optional<Duty>& duty, const QString& flightId, const QString& paxId)
{
    if (!duty) return false;
    const auto* map = duty->record()[key(flightId, paxId)].if_object();
    const Json* off = map ? map->if_contains("off") : nullptr;
    return off && *off == Json(true);
}

LoadPax LinePaxAdjust::apply(const LoadPax& pax, const std::optional<Duty>& duty, const QString& flightId)
{
    const auto stops = of(duty, flightId, pax.key);
    if (!stops) return pax;
    std::optional<int> to = pax.to;
    // A negative stored stop means "to the last stop", while a missing one keeps the booking.
    // Booked 0 to 2 with {"to": -1} becomes 0 to none.
    if (stops->to) to = *stops->to < 0 ? std::nullopt : stops->to;
    return pax.withStops(stops->from.value_or(pax.from), to);
}

QList<LoadPax> LinePaxAdjust::applyAll(const QList<LoadPax>& pax, const std::optional<Duty>& duty, const QString& flightId)
{
    QList<LoadPax> out;
    for (const LoadPax& p : pax)
        if (!isOff(duty, flightId, p.key)) out.append(apply(p, duty, flightId));
    return out;
}

bool LinePaxAdjust::changed(const std::optional<Duty>& duty, const QString& flightId, const QString& paxId)
{
    return of(duty, flightId, paxId).has_value() || isOff(duty, flightId, paxId);
}

FieldChanges LinePaxAdjust::patch(const QString& flightId, const QString& paxId, std::optional<int> from,
                                  std::optional<int> to, bool off)
{
    // A null value clears the field, so an untouched passenger leaves no empty entry in the duty.
    if (!from && !to && !off) return FieldChanges{{key(flightId, paxId), Json()}};
    JsonObject value;
    if (from) value["from"] = *from;
    if (to) value["to"] = *to;
    if (off) value["off"] = true;
    return FieldChanges{{key(flightId, paxId), Json(std::move(value))}};
}

// Booked 0 to 2 and seen 1 to the last stop stores {"from": 1, "to": -1}. With both stops as
// booked, patch gets nothing and clears the field. An earlier "off" mark goes too, since patch
// replaces the whole field and none is passed on.
FieldChanges LinePaxAdjust::set(const QString& flightId, const LoadPax& booked, int from, std::optional<int> to)
{
    const std::optional<int> storedFrom = from == booked.from ? std::nullopt : std::optional<int>(from);
    std::optional<int> storedTo;
    // None can't be stored as such, because a missing "to" means "as booked"; -1 stands for it and
    // apply turns it back.
    if (to != booked.to) storedTo = to ? *to : -1;
    return patch(flightId, booked.key, storedFrom, storedTo);
}

// Drops the corrected stops and the "off" mark together, as they share one field.
FieldChanges LinePaxAdjust::reset(const QString& flightId, const QString& paxId)
{
    return FieldChanges{{key(flightId, paxId), Json()}};
}
