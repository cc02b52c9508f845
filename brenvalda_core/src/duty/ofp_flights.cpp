/*
 * Adds flights and legs to a duty by patching new records into the store. newFlight opens a form
 * and lets addLeg fill in the first leg; addLeg may in turn open a further form when a section has
 * ended. A form is patched before the leg that names it, so the leg's flight id already has its
 * record.
 */
#include "duty/ofp_flights.h"

#include "flight/flight_log.h"
#include "flight/lid.h"
#include "flight/ofp_breaks.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/settings.h"

namespace {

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

QString newFlight(RecordLookup& repo, const Duty& duty, const QDateTime& now)
{
    const QString id = ofpFlightsOpenForm(repo, duty, duty.helicopterId(), now);
    // The new form has no legs yet, so this one gets index 1 and no places.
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
        // Only the duty's last flight can be split; a leg added to an earlier flight stays in that
        // flight.
        const bool lastFlight = !flights.isEmpty() && flights.back().id() == flightId;
        if (lastFlight && OfpBreaks::endsSection(repo, duty, *last)) {
            std::optional<QString> helicopter;
            if (const SyncRecord* form = repo.get(flightId)) helicopter = form->str("helicopterId");
            // The new form takes over the helicopter of the old one, which may differ from the
            // duty's; the duty's is used only when the form names none.
            if (!helicopter || helicopter->isEmpty()) helicopter = duty.helicopterId();
            target = ofpFlightsOpenForm(repo, duty, helicopter, now);
        }
    }

    const int dayStart = GlobalSettings::dayStartHour(repo);
    const std::optional<NextLid> next = LidNumbers::next(repo, duty, dayStart, now.toLocalTime());
    std::optional<QString> lid;
    if (next) {
        lid = next->lid;
    } else if (last) {
        bool ok = false;
        // Without a next number the last leg's is counted up, if it is a whole number: "0417"
        // gives "418", without the zero, and "12A" gives no number.
        const qint64 n = last->lid().trimmed().toLongLong(&ok);
        if (ok) lid = QString::number(n + 1);
    }
    const QString lidDay = next ? next->day : LidNumbers::dayFor(duty, dayStart, now.toLocalTime());

    // The index runs on from the last leg even into a newly opened form: after index 3 comes 4.
    FieldChanges leg{{"flightId", toJson(target)},
                     {"dutyId", toJson(duty.id())},
                     {"index", Json(static_cast<std::int64_t>(last ? last->index() : 0) + 1)}};
    if (lid) leg.set("lid", *lid);
    leg.set("lidDay", lidDay);
    // The leg starts where the last one ended and is proposed as the way back: after A to B comes
    // B to A. If the last start is empty, only the new start is set.
    if (last && !last->to().isEmpty()) leg.set("from", last->to());
    if (last && !last->to().isEmpty() && !last->from().isEmpty()) leg.set("to", last->from());
    const QString id = newId();
    repo.patch(Leg::recordType, id, leg);
    return id;
}

} // namespace OfpFlights
