/*
 * Fills in what a leg's record leaves open: passengers, starting fuel, helicopter, places and
 * night. resolve puts typed values first and asks pax and fob for the rest. pax goes through a
 * DutyPax when the leg's duty is found, which places the duty's people on the leg and adds them to
 * the passengers of a line flight. night combines legTime and place for both ends of the leg, and
 * nightPatch turns its answer into field changes. The functions read through the lookup and store
 * nothing, so a caller must write the changes itself.
 */
#include "line/leg_auto.h"

#include "line/boarding.h"
#include "line/booking.h"
#include "flight/daylight.h"
#include "flight/flight_fuel.h"
#include "flight/flight_log.h"
#include "model/base_places.h"
#include "model/hangar.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "duty/seating.h"
#include "line/terminal.h"
#include "util/dates.h"

QString label(LegSource source)
{
    switch (source) {
    case LegSource::terminal: return QStringLiteral("from the terminal check-in");
    case LegSource::booked: return QStringLiteral("from the bookings");
    case LegSource::mission: return QStringLiteral("from the Mission passengers");
    case LegSource::previous: return QStringLiteral("from the fuel left after the flight before");
    case LegSource::recorded: return QStringLiteral("from the recorded flight");
    case LegSource::fuel: return QStringLiteral("from the fuel record");
    }
    // Reached for a value outside the enumerators. With no default in the switch, a compiler can
    // warn when a new source has no text.
    return {};
}

namespace {

// Sun elevation in degrees, negative below the horizon. night compares with a strict less-than, so
// exactly -6.0 still counts as day.
constexpr double civilTwilight = -6.0;

// The crew role the person acts in on the duty ("acting." + user id, else typed name).
std::optional<CrewRole> actingRole(const Duty& duty, const CrewSlot& slot)
{
    // The user id wins over the typed name, so the acting role has to be stored under the same
    // choice of key to be found here.
    const QString person = slot.userId ? *slot.userId : slot.name.value_or(QString());
    const auto role = duty.record().str(CrewSeating::actingKey(person));
    return role ? tryParseCrewRole(*role) : std::nullopt;
}

bool medical(CrewRole role)
{
    return role == CrewRole::doctor || role == CrewRole::nurse || role == CrewRole::alpineRescuer;
}

bool crewFunction(const std::optional<QString>& function)
{
    // The whole text must match after trimming and lower-casing: " Pilot " is a crew function,
    // "pilot in training" is not.
    static const QStringList words{"captain", "commander", "pilot", "co-pilot", "copilot", "technician", "tcm", "crew"};
    return function && words.contains(function->trimmed().toLower());
}

// The stored map of an other-people entry: "other." + id, or an item of the older list.
JsonObject entryMap(const Duty& duty, const QString& key)
{
    if (key.startsWith(u"others[")) {
        bool ok = false;
        // For "others[3]" the prefix takes 7 characters and the closing bracket one more, so
        // mid(7, 9 - 8) leaves "3".
        const int index = key.mid(7, key.size() - 8).toInt(&ok);
        const JsonArray& list = duty.record().list("others");
        if (ok && index >= 0 && index < static_cast<int>(list.size()))
            if (const auto* map = list[static_cast<std::size_t>(index)].if_object()) return *map;
        // A bad index gives an empty map instead of an error; the DutyPax constructor then finds
        // no "generic" code and counts the person as an adult.
        return {};
    }
    return duty.record().map(key);
}

void count(LegPax& pax, PaxCategory category)
{
    switch (category) {
    case PaxCategory::adult: ++pax.adults; break;
    case PaxCategory::child: ++pax.children; break;
    case PaxCategory::infant: ++pax.infants; break;
    }
}

// A time of day of the leg on its duty's date, the next day when it lies before the leg's
// block-off (else take-off) time.
std::optional<QDateTime> legTime(const RecordLookup& lookup, const Leg& leg, const QString& text)
{
    const auto hhmm = normalizeTime(text);
    const auto duty = Lookups::duty(lookup, leg.dutyId());
    const auto day = tryParseIsoDay(duty ? duty->date() : QString());
    if (!hhmm || !day) return std::nullopt;
    QDateTime at(*day, QTime::fromString(*hhmm, QStringLiteral("HH:mm")), localZone());
    auto start = normalizeTime(leg.blockOff());
    if (!start) start = normalizeTime(leg.takeoff());
    // The wall time typed on the next calendar day, also across a clock change.
    if (start && *hhmm < *start) at = addDays(at, 1);
    return at;
}

bool hasAnyPax(const Leg& leg)
{
    const SyncRecord& r = leg.record();
    return r.has("paxA") || r.has("paxC") || r.has("paxI");
}

} // namespace

namespace LegAuto {

ResolvedLeg resolve(const RecordLookup& lookup, const Leg& leg, const std::optional<QDateTime>& now)
{
    // One typed category is enough to switch off the computed count for the three together. With
    // only paxA typed, children and infants come from the leg's own accessors and are not mixed
    // with computed numbers.
    const auto computedPax = hasAnyPax(leg) ? std::nullopt : pax(lookup, leg);
    const auto typedFob = leg.record().number("fob");
    const auto computedFob = typedFob ? std::nullopt : fob(lookup, leg, now);
    ResolvedLeg out;
    out.adults = computedPax ? computedPax->adults : leg.paxAdults();
    out.children = computedPax ? computedPax->children : leg.paxChildren();
    out.infants = computedPax ? computedPax->infants : leg.paxInfants();
    if (typedFob) out.fob = typedFob->toDouble();
    else if (computedFob) out.fob = computedFob->value;
    return out;
}

std::optional<LegFuel> fob(const RecordLookup& lookup, const Leg& leg, const std::optional<QDateTime>& now)
{
    const QList<Leg> legs = Lookups::legsOfDuty(lookup, leg.dutyId());
    // Starts at 1 because the first leg has no leg before it. The result depends on legsOfDuty
    // giving the legs in flying order.
    for (qsizetype i = 1; i < legs.size(); ++i)
        if (legs[i].id() == leg.id()) {
            if (const auto end = legs[i - 1].fobEnd()) return LegFuel{*end, LegSource::previous};
            // Looks no further back when the leg before has no end fuel, as an older value would
            // miss the fuel burnt in between; the recording is tried next.
            break;
        }

    if (const auto flight = LandingSiteLookups::flightLog(lookup, leg.flightLogId())) {
        const FuelByEvent fuel = FlightFuel::of(lookup, *flight, now);
        if (const auto it = fuel.find(FlightEvent::engineOn); it != fuel.end())
            return LegFuel{static_cast<double>(it->second.kg), LegSource::recorded};
    }

    if (const auto helicopter = helicopterOf(lookup, leg)) {
        // The search time is the block-off, else the take-off, else the given now, else the local
        // clock, so a leg without times still gets the last known fuel.
        auto before = legTime(lookup, leg, leg.blockOff());
        if (!before) before = legTime(lookup, leg, leg.takeoff());
        if (!before) before = now ? *now : localNow();
        if (const auto kg = FlightFuel::startFob(lookup, *helicopter, before, std::nullopt, now))
            return LegFuel{static_cast<double>(*kg), LegSource::fuel};
    }
    return std::nullopt;
}

std::optional<QString> helicopterOf(const RecordLookup& lookup, const Leg& leg)
{
    // A form that names no helicopter does not end the search; the duty's helicopter is used then.
    if (const auto form = Lookups::form(lookup, leg.flightId()))
        if (const auto id = form->helicopterId()) return id;
    const auto duty = Lookups::duty(lookup, leg.dutyId());
    return duty ? duty->helicopterId() : std::nullopt;
}

namespace {

// The passengers of a line flight's leg, with the duty's mission passengers added.
std::optional<LegPax> linePax(const LineLeg& lineLeg, const std::optional<Duty>& duty, const std::optional<LegPax>& mission)
{
    const LineFlight& flight = lineLeg.flight;
    const bool terminal = LineFlightTerminal::hasTerminalData(flight);
    const QList<LoadPax> listed =
        terminal ? LineFlightTerminal::terminalPax(flight).value_or(QList<LoadPax>()) : LineFlightTerminal::expectedPax(flight);
    // The source tells where the line passengers came from and stays so when mission passengers
    // are added below.
    LegPax out{0, 0, 0, terminal ? LegSource::terminal : LegSource::booked};
    int onBoard = 0;
    // The duty's adjustments are applied to the full list before it is narrowed to this leg, so a
    // passenger they change is counted by the changed legs and category.
    for (const LoadPax& p : LinePaxAdjust::applyAll(listed, duty, flight.id()))
        if (p.onLeg(lineLeg.index)) {
            count(out, p.category);
            ++onBoard;
        }
    // Terminal data showing nobody on this leg is an answer, 0/0/0. An empty booking list without
    // mission passengers is no answer, so the caller can fall back to the leg's own values.
    if (onBoard == 0 && !terminal && !mission) return std::nullopt;
    if (mission) {
        out.adults += mission->adults;
        out.children += mission->children;
        out.infants += mission->infants;
    }
    return out;
}

} // namespace

// The duty is copied and not moved here: crew() reads the same object, and the order in which
// arguments are evaluated is not fixed.
DutyPax::DutyPax(const RecordLookup& lookup, Duty duty) : DutyPax(lookup, duty, duty.crew()) {}

DutyPax::DutyPax(const RecordLookup& lookup, Duty duty, const QList<CrewSeat>& crew)
    : lookup_(lookup), duty_(std::move(duty)), lineLegs_(std::make_shared<const LineLegLookups::DutyLineLegs>(lookup, duty_))
{
    for (const CrewSeat& seat : crew)
        if (medical(actingRole(duty_, seat.slot).value_or(seat.role))) ++medicalCrew_;
    for (const OtherEntry& entry : duty_.otherEntries()) {
        const auto role = actingRole(duty_, entry.slot);
        // Without an acting role the typed function decides, and flight crew words keep the person
        // out. With one, the role alone decides: a person acting as nurse is a candidate even if
        // the function says "pilot".
        if (!role && crewFunction(entry.slot.function)) continue;
        if (role && !medical(*role)) continue;
        const JsonObject map = entryMap(duty_, entry.key);
        const Json* code = map.if_contains("generic");
        const auto generic = code ? tryParseGenericPax(*code) : std::nullopt;
        candidates_.append({entry.key, generic ? category(*generic) : PaxCategory::adult});
    }
    for (const MedicalSummary& patient : MedicalSummaries::medicalSummaries(lookup_, duty_.id()))
        candidates_.append({Boarding::patientKey(patient.id()), paxCategoryOfAgeYears(patient.ageYears())});
    // The duty's legs are read only when someone is to be placed on them.
    if (!candidates_.isEmpty())
        for (const Leg& leg : Lookups::legsOfDuty(lookup_, duty_.id())) legIds_.append(leg.id());
}

std::optional<LegPax> DutyPax::mission(const QString& legId) const
{
    // Medical crew count as adults on whichever leg is asked for, without an aboard check. Two of
    // them and one child patient aboard give 2 adults and 1 child.
    LegPax out{medicalCrew_, 0, 0, LegSource::mission};
    for (const Aboard& a : candidates_)
        if (Boarding::aboard(duty_, legIds_, a.member, legId)) count(out, a.category);
    // Nobody aboard is reported as none, not as zeros; linePax relies on this to tell whether
    // there are mission passengers.
    if (out.adults == 0 && out.children == 0 && out.infants == 0) return std::nullopt;
    return out;
}

std::optional<LegPax> DutyPax::pax(const Leg& leg) const
{
    const auto lineLeg = lineLegs_->of(leg);
    if (!lineLeg) return mission(leg.id());
    return linePax(*lineLeg, duty_, mission(leg.id()));
}

std::optional<LegPax> pax(const RecordLookup& lookup, const Leg& leg)
{
    // A leg whose duty is not found can still have line passengers, but without a duty's
    // adjustments or mission people.
    if (const auto duty = Lookups::duty(lookup, leg.dutyId())) return DutyPax(lookup, *duty).pax(leg);
    const auto lineLeg = LineLegLookups::lineLeg(lookup, leg.id());
    return lineLeg ? linePax(*lineLeg, std::nullopt, std::nullopt) : std::nullopt;
}

std::optional<LegPax> missionPax(const RecordLookup& lookup, const Duty& duty, const QString& legId)
{
    // Reads the duty's people afresh on each call. For several legs of one duty, keep one DutyPax
    // and ask it instead.
    return DutyPax(lookup, duty).mission(legId);
}

std::optional<GeoPoint> place(const RecordLookup& lookup, const Leg& leg, bool landing)
{
    const FlightEvent event = landing ? FlightEvent::landing : FlightEvent::takeoff;
    // A recorded position wins over the typed place, and a recording without a fix for this event
    // falls through to the text.
    if (const auto flight = LandingSiteLookups::flightLog(lookup, leg.flightLogId()))
        if (const auto fix = flight->place(event)) return fix->point();

    const QString text = (landing ? leg.to() : leg.from()).trimmed().toUpper();
    if (!text.isEmpty()) {
        for (const LandingSite& site : LandingSiteLookups::landingSites(lookup))
            if (site.routeName().toUpper() == text || site.name().toUpper() == text || site.code().toUpper() == text)
                return site.point();
        // A typed place that matches no landing site ends here, found or not. The base stands in
        // only for a blank place, since a named place elsewhere must not be taken for the base.
        return BuiltInAirports::pointOf(text);
    }

    const auto duty = Lookups::duty(lookup, leg.dutyId());
    const auto base = duty ? Lookups::base(lookup, duty->baseId()) : std::nullopt;
    return base ? BasePlaces::of(*base) : std::nullopt;
}

std::optional<bool> night(const RecordLookup& lookup, const Leg& leg)
{
    bool known = false;
    for (const auto& [text, landing] : {std::pair(leg.takeoff(), false), std::pair(leg.landing(), true)}) {
        const auto time = legTime(lookup, leg, text);
        const auto point = place(lookup, leg, landing);
        // An end without a time or a place is left out, so one known end is enough. If only the
        // landing is known, a sun at -7 gives true and at -4 gives false.
        if (!time || !point) continue;
        known = true;
        if (Daylight::sunElevation(*point, *time) < civilTwilight) return true;
    }
    return known ? std::optional<bool>(false) : std::nullopt;
}

std::optional<FieldChanges> nightPatch(const RecordLookup& lookup, const Leg& leg)
{
    const bool typed = leg.record().has("night");
    if (typed && !leg.nightAuto()) return std::nullopt;
    const auto computed = night(lookup, leg);
    // When nothing can be worked out, an automatic value stored earlier stays as it is.
    if (!computed) return std::nullopt;
    // An equal value gives no patch, which keeps repeated runs from writing the same thing. A leg
    // with no value yet gets one even when the answer is false.
    if (typed && leg.night() == *computed) return std::nullopt;
    return FieldChanges{{QStringLiteral("night"), Json(*computed)}, {QStringLiteral("nightAuto"), Json(true)}};
}

} // namespace LegAuto
