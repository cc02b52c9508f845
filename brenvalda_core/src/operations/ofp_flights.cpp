/*
 * Adds flight forms and legs to a duty's OFP and enters recorded flights in them.
 * registerRecording() picks or creates the leg through newFlight() and addLeg(), then writes the
 * recording's values, the night values, the back reference in the log and the planned block in
 * that order. Since the work goes through separate patches, objects read earlier are snapshots,
 * and the code reads a leg or duty again before using it further.
 */
#include "operations/ofp_flights.h"

#include "flight/flight_fuel.h"
#include "flight/flight_log.h"
#include "flight/flight_merge.h"
#include "flight/leg_link.h"
#include "flight/lid.h"
#include "line/leg_auto.h"
#include "line/planned_links.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/settings.h"
#include "operations/ofp_breaks.h"

namespace {

// An absent text becomes a default Json, not an empty string.
Json ofpFlightsOptText(const std::optional<QString>& text) { return text ? toJson(*text) : Json(); }

QString ofpFlightsOpenForm(RecordLookup& repo, const Duty& duty, const std::optional<QString>& helicopterId,
                            const QDateTime& now)
{
    const QString id = newId();
    repo.patch(FormRecord::recordType, id,
               {{"formType", toJson(QStringLiteral("ofp"))},
                {"dutyId", toJson(duty.id())},
                {"helicopterId", ofpFlightsOptText(helicopterId)},
                {"createdAt", FlightTime::isoUtcJson(now)}});
    return id;
}

} // namespace

namespace OfpFlights {

// The new form has no legs yet, so addLeg() finds no last leg, skips the break check and gives the
// leg index 1. It therefore never opens a second form from here.
QString newFlight(RecordLookup& repo, const Duty& duty, const QDateTime& now)
{
    const QString id = ofpFlightsOpenForm(repo, duty, duty.helicopterId(), now);
    addLeg(repo, duty, id, now);
    return id;
}

QString addLeg(RecordLookup& repo, const Duty& duty, const QString& flightId, const QDateTime& now)
{
    const QList<Leg> legs = Lookups::legsOf(repo, flightId);
    const std::optional<Leg> last = legs.isEmpty() ? std::nullopt : std::optional<Leg>(legs.back());

    QString target = flightId;
    if (last) {
        const QList<FormRecord> flights = Lookups::flightsOf(repo, duty.id());
        // Only the duty's last flight can be split. A leg added to an earlier flight stays in that
        // flight, even if a break falls after its last leg.
        const bool lastFlight = !flights.isEmpty() && flights.back().id() == flightId;
        if (lastFlight && OfpBreaks::endsSection(repo, duty, *last)) {
            std::optional<QString> helicopter;
            // The new form keeps the helicopter of the form it continues and takes the duty's only
            // when that is missing or empty. The text is copied out first, so the record pointer
            // is not used after the new form is written.
            if (const SyncRecord* form = repo.get(flightId)) helicopter = form->str("helicopterId");
            if (!helicopter || helicopter->isEmpty()) helicopter = duty.helicopterId();
            target = ofpFlightsOpenForm(repo, duty, helicopter, now);
        }
    }

    const int dayStart = GlobalSettings::dayStartHour(repo);
    const std::optional<NextLid> next = LidNumbers::next(repo, duty, dayStart, now.toLocalTime());
    std::optional<QString> lid;
    // The LID comes from LidNumbers when it offers one. Otherwise the last leg's number is counted
    // on, so "12" gives "13", while a LID that is no whole number, such as "12A", gives none and
    // the field is left out.
    if (next) {
        lid = next->lid;
    } else if (last) {
        bool ok = false;
        const qint64 n = last->lid().trimmed().toLongLong(&ok);
        if (ok) lid = QString::number(n + 1);
    }
    const QString lidDay = next ? next->day : LidNumbers::dayFor(duty, dayStart, now.toLocalTime());

    // The index counts on from the last leg even when a break moved the new leg to another form:
    // after index 3 comes 4. Without a last leg it is 0 + 1 = 1.
    FieldChanges leg{{"flightId", toJson(target)},
                     {"dutyId", toJson(duty.id())},
                     {"index", Json(static_cast<std::int64_t>(last ? last->index() : 0) + 1)}};
    if (lid) leg.set("lid", *lid);
    leg.set("lidDay", lidDay);
    if (last && !last->to().isEmpty()) leg.set("from", last->to());
    // The return trip is assumed: after a leg from A to B the new one runs from B to A. The
    // destination is set only if both ends are known.
    if (last && !last->to().isEmpty() && !last->from().isEmpty()) leg.set("to", last->from());
    const QString id = newId();
    repo.patch(Leg::recordType, id, leg);
    return id;
}

std::optional<QString> registerRecording(RecordLookup& repo, const Duty& duty, const FlightLog& log, const QDateTime& now)
{
    if (log.noOfp()) return std::nullopt;
    // A leg that was deleted does not count, so its recording can be entered again.
    if (const std::optional<Leg> leg = Lookups::leg(repo, log.legId()); leg && !leg->isDeleted()) return std::nullopt;

    const QList<FormRecord> flights = Lookups::flightsOf(repo, duty.id());
    QString flightId;
    QString legId;
    bool created = false;
    std::optional<Leg> lastLeg;
    if (!flights.isEmpty()) {
        const QList<Leg> legs = Lookups::legsOf(repo, flights.back().id());
        if (!legs.isEmpty()) lastLeg = legs.back();
    }
    // LID, LID day and index are not looked at, since addLeg() writes them into a leg nobody has
    // filled yet.
    const auto emptyLeg = [](const Leg& leg) {
        return leg.record().str("flightLogId").value_or(QString()).isEmpty() && leg.from().isEmpty() && leg.to().isEmpty() &&
               !leg.timesComplete() && leg.blockOff().isEmpty() && leg.takeoff().isEmpty();
    };
    if (!flights.isEmpty() && lastLeg && emptyLeg(*lastLeg)) {
        flightId = flights.back().id();
        legId = lastLeg->id();
    } else if (flights.isEmpty()) {
        flightId = newFlight(repo, duty, now);
        const QList<Leg> legs = Lookups::legsOf(repo, flightId);
        if (legs.isEmpty()) return std::nullopt;
        legId = legs.front().id();
        created = true;
    } else {
        legId = addLeg(repo, duty, flights.back().id(), now);
        const std::optional<Leg> leg = Lookups::leg(repo, legId);
        // addLeg() may have opened a new form at a break, so the flight id is read back from the
        // leg instead of being taken from the list above.
        flightId = leg && !leg->flightId().isEmpty() ? leg->flightId() : flights.back().id();
    }

    if (const std::optional<QString> helicopter = log.helicopterId(); helicopter && !helicopter->isEmpty()) {
        const std::optional<FormRecord> form = Lookups::form(repo, flightId);
        // A form created here takes the recording's helicopter in place of the duty's. An existing
        // form keeps its own and is filled only when it has none.
        if (created || (form && form->record().str("helicopterId").value_or(QString()).isEmpty()))
            repo.patch(FormRecord::recordType, flightId, {{"helicopterId", toJson(*helicopter)}});
    }

    // With the fuel, as the linked leg follows it from now on: a leg left without some of it
    // was written again by the first screen that showed it.
    repo.patch(Leg::recordType, legId, LegLink::recordingValues(repo, log, FlightFuel::of(repo, log, now)));
    // Read again, because the night values have to be worked out from the leg with the recording's
    // values already in it.
    if (const std::optional<Leg> leg = Lookups::leg(repo, legId))
        if (const std::optional<FieldChanges> night = LegAuto::nightPatch(repo, *leg)) repo.patch(Leg::recordType, legId, *night);

    JsonObject ofp;
    ofp["flight"] = toJson(flightId);
    ofp["leg"] = toJson(legId);
    ofp["created"] = created;
    // Once the log holds this leg id, a later call with the log read anew stops at the live leg
    // check at the top.
    repo.patch(FlightLog::recordType, log.id(), {{"legId", toJson(legId)}, {"ofp", Json(ofp)}});

    // The leg belongs to the duty's planned block it fits, and flies under that block's LID.
    const PlannedLinks::Clock planClock{now};
    if (const std::optional<Duty> fresh = Lookups::duty(repo, duty.id()))
        if (const std::optional<FieldChanges> link = PlannedLinks::linkLeg(repo, *fresh, legId, planClock))
            repo.patch(Duty::recordType, fresh->id(), *link);
    // The block's LID replaces the number addLeg() gave. Without a block, or with an empty LID on
    // it, that number stays.
    if (const std::optional<Leg> leg = Lookups::leg(repo, legId))
        if (const std::optional<PlannedBlock> block = PlannedLinks::plannedFor(repo, *leg, planClock); block && !block->lid.isEmpty())
            repo.patch(Leg::recordType, legId, {{"lid", toJson(block->lid)}});
    return legId;
}

} // namespace OfpFlights
