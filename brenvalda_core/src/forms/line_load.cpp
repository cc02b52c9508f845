/*
 * Works out one leg's load in steps that depend on each other. Stations already spoken for are
 * gathered in `taken`, then passengers and the duty's other people become seat needs, and
 * planSeats places them around those stations. The plan is then turned back into station loads,
 * infants are added to their holders, and baggage and cargo are summed per hold. The same need ids
 * serve to build the plan and to read it, so both sides must form them alike.
 */
#include "forms/line_load.h"

#include "crew/crew_names.h"
#include "flight/crew_weight.h"
#include "line/boarding.h"
#include "line/booking.h"

#include <QSet>

namespace {

// Whether the station belongs to a pilot; the loadsheet seats the pilots itself.
bool lineLoadPilotPlace(const QString& stationId)
{
    return stationId == u"pic" || stationId == u"sic";
}

// The category comes from the "generic" value of the person's entry in the duty record. Without an
// entry, or with a value that does not parse, the person counts as an adult.
PaxCategory lineLoadOtherCategory(const Duty& duty, const QString& key)
{
    const auto* entry = duty.record()[key].if_object();
    const Json* generic = entry ? entry->if_contains("generic") : nullptr;
    const auto kind = generic ? tryParseGenericPax(*generic) : std::nullopt;
    if (kind == GenericPax::child) return PaxCategory::child;
    if (kind == GenericPax::infant) return PaxCategory::infant;
    return PaxCategory::adult;
}

} // namespace

QString LineLoad::paxLabel(const LoadPax& pax, LoadLayer layer)
{
    return QStringLiteral("Passenger ") + pax.key.mid(1)
           + (layer == LoadLayer::terminal ? QStringLiteral(" (terminal)") : QStringLiteral(" (booked)"));
}

std::optional<LineLoad> LineLoad::of(const FormContext& ctx, const MbDefinition& definition)
{
    if (!ctx.leg()) return std::nullopt;
    const QString legId = ctx.leg()->id();
    const auto lineLeg = LineLegLookups::lineLeg(ctx.lookup(), legId);
    if (!lineLeg) return std::nullopt;
    const LineFlight& flight = lineLeg->flight;
    const int leg = lineLeg->index;
    const RecordLookup& lookup = ctx.lookup();

    // The stations the pilot has typed keep the pilot's load.
    QSet<QString> taken;
    if (const auto form = ctx.form())
        for (const MbStation& s : definition.stations())
            if (!form->input(LoadsheetForm::stationKey(s.id)).is_null()) taken.insert(s.id);

    // Crew and patients stay where the crew seating puts them; the duty's other people without
    // an acting role are seated here with the passengers.
    QList<std::pair<QString, SeatedPerson>> crewHeld;
    QSet<QString> seatedKeys;
    if (const auto seating = LoadsheetForm::crewSeating(ctx))
        for (const auto& [stationId, person] : seating->seats) {
            if (!person.patient && !person.role && !person.acting) continue;
            // Noted before the test for pilot places and typed stations, so someone whose seat is
            // skipped below is still known as seated and is not given a second one among the
            // passengers.
            seatedKeys.insert(person.key);
            if (lineLoadPilotPlace(stationId) || taken.contains(stationId)) continue;
            crewHeld.append({stationId, person});
        }
    for (const auto& held : crewHeld) taken.insert(held.first);

    QSet<QString> companions;
    for (const OtherEntry& e : LoadsheetForm::stretcherOthers(ctx, definition)) companions.insert(e.key);

    LineLoad load;
    if (ctx.duty())
        for (const OtherEntry& e : Boarding::othersOn(lookup, *ctx.duty(), legId)) {
            if (companions.contains(e.key) || seatedKeys.contains(e.key)) continue;
            // The same person can be known by entry key or by user id, so both are compared.
            if (e.slot.userId && seatedKeys.contains(*e.slot.userId)) continue;
            load.others.append(e);
        }

    const bool terminal = LineFlightTerminal::hasTerminalData(flight);
    load.layer = terminal ? LoadLayer::terminal : LoadLayer::expected;
    const QList<LoadPax> listed = terminal ? LineFlightTerminal::terminalPax(flight).value_or(QList<LoadPax>())
                                           : LineFlightTerminal::expectedPax(flight);
    // The duty's corrections are applied to the whole list before the leg filter, so the filter
    // judges the corrected passengers.
    for (const LoadPax& p : LinePaxAdjust::applyAll(listed, ctx.duty(), flight.id()))
        if (p.onLeg(leg)) load.pax.append(p);
    QList<CargoItem> cargo;
    if (terminal)
        for (const CargoItem& c : LineFlightDesk::cargo(flight))
            if (c.onLeg(leg)) cargo.append(c);
    // The duty's other people alone do not make a line load. With check-in data, a leg without
    // passengers and cargo still returns a result.
    if (load.pax.isEmpty() && cargo.isEmpty() && !terminal) return std::nullopt;

    QList<SeatNeed> needs;
    for (const LoadPax& p : load.pax)
        needs.append({.id = p.key, .category = p.category, .special = p.special, .withAdultId = p.with, .seat = p.seat});
    // The prefix from otherSeatId keeps these ids apart from passenger keys such as "p3". The duty
    // can be dereferenced because `others` is filled only when there is one.
    for (const OtherEntry& e : load.others)
        needs.append({.id = otherSeatId(e.key), .category = lineLoadOtherCategory(*ctx.duty(), e.key)});
    load.plan = planSeats(needs, definition, taken);

    for (const auto& [stationId, person] : crewHeld) load.stations.insert(stationId, LoadsheetForm::personLoad(person));
    // A passenger the plan could not seat gets no station load but stays in `pax`, and the baggage
    // still counts below.
    for (const LoadPax& p : load.pax)
        if (const auto station = load.plan.seatOf(p.key))
            load.stations.insert(*station, StationLoad{.kind = LoadKind::pax, .kg = p.kg, .name = paxLabel(p, load.layer)});
    for (const OtherEntry& e : load.others) {
        const QString id = otherSeatId(e.key);
        const auto station = load.plan.seatOf(id);
        if (!station) continue;
        // Someone with a user id is normally entered by that id, without a mass. With an infant,
        // mass and name are written out, because the next loop adds to the stored mass and would
        // take a missing one as 0.
        if (!e.slot.userId || load.plan.infantOf(id))
            load.stations.insert(*station, StationLoad{.kind = LoadKind::pax,
                                                       .kg = CrewWeight::kg(lookup, e.slot),
                                                       .name = crewSlotName(lookup, e.slot)});
        else
            load.stations.insert(*station, StationLoad{.kind = LoadKind::person, .userId = e.slot.userId});
    }
    // An infant on a lap adds its mass to its holder's station.
    for (const auto& [infant, holder] : load.plan.infantWith) {
        const auto station = load.plan.seatOf(holder);
        if (!station) continue;
        // The infant may be a line passenger or one of the duty's other people, so both lists are
        // searched. A holder of 80 kg with an infant of 10 kg becomes one load of 90 kg; an infant
        // without a known mass adds 0.
        double infantKg = 0;
        for (const LoadPax& p : load.pax)
            if (p.key == infant) infantKg = p.kg;
        for (const OtherEntry& e : load.others)
            if (otherSeatId(e.key) == infant) infantKg = CrewWeight::kg(lookup, e.slot).value_or(0);
        const StationLoad held = load.stations.value(*station);
        load.stations.insert(*station, StationLoad{.kind = LoadKind::pax,
                                                   .kg = held.kg.value_or(0) + infantKg,
                                                   .name = held.name.value_or(QString()) + QStringLiteral(" + infant")});
    }

    // All passenger baggage goes to one hold, while each cargo item names its own. With bags of 15
    // and 10 kg, the rear as bag hold and 30 kg of rear cargo, rearKg is 55 and frontKg 0.
    const CargoHold bagHold = LineFlightDesk::bagHold(flight);
    double bags = 0;
    for (const LoadPax& p : load.pax) bags += p.bag;
    for (const CargoItem& c : cargo) (c.hold == CargoHold::front ? load.frontKg : load.rearKg) += c.kg;
    (bagHold == CargoHold::front ? load.frontKg : load.rearKg) += bags;
    return load;
}
