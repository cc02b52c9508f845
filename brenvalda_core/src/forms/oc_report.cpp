/*
 * Works out the state and mail text of a flight's operation-centre report from its form record.
 * The path runs from the form to its duty, and from the duty to activity, base and helicopter; a
 * missing link shows up as nullopt, empty text or false. Looked-up records are not kept, so each
 * call asks the store again, while record_ stays the copy given at construction. The flags build
 * on these lookups, state() ranks them, and subject() and body() format the same data.
 */
#include "forms/oc_report.h"

#include "flight/flight_log.h"
#include "line/leg_auto.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/roles.h"
#include "util/dates.h"

namespace {

QString ocReportTime(const QString& raw)
{
    return normalizeTime(raw).value_or(QStringLiteral("--:--"));
}

// Zero counts are left out: 2 adults and 1 infant give "  pax: 2 adult(s), 1 infant(s)", no
// passengers give nothing. The leading spaces separate the text from the leg line it is appended
// to.
QString ocReportPax(const ResolvedLeg& r)
{
    QStringList parts;
    if (r.adults) parts << QString::number(r.adults) + QStringLiteral(" adult(s)");
    if (r.children) parts << QString::number(r.children) + QStringLiteral(" child(ren)");
    if (r.infants) parts << QString::number(r.infants) + QStringLiteral(" infant(s)");
    return parts.isEmpty() ? QString() : QStringLiteral("  pax: ") + parts.join(QStringLiteral(", "));
}

} // namespace

std::optional<OcReport> OcReport::byId(const RecordLookup& store, const QString& id)
{
    const std::optional<FormRecord> form = Lookups::form(store, id);
    if (!form || form->isDeleted()) return std::nullopt;
    return OcReport(store, *form);
}

std::optional<Duty> OcReport::duty() const { return Lookups::duty(*store_, record_.dutyId()); }

std::optional<Activity> OcReport::activity() const
{
    const std::optional<Duty> d = duty();
    if (!d) return std::nullopt;
    return Lookups::activity(*store_, d->activityId());
}

std::optional<Base> OcReport::base() const
{
    // The activity's own base wins over the duty's, which also decides whose address recipient()
    // returns.
    if (const std::optional<Activity> a = activity(); a && a->base()) return a->base();
    const std::optional<Duty> d = duty();
    return Lookups::base(*store_, d ? d->baseId() : QString());
}

std::optional<Helicopter> OcReport::helicopter() const
{
    // A helicopter id set on the form is final: when it finds no record the result is nullopt,
    // with no fall back to the duty's helicopter.
    if (const std::optional<QString> own = record_.helicopterId()) return Lookups::helicopter(*store_, own);
    const std::optional<Duty> d = duty();
    return d ? Lookups::helicopter(*store_, d->helicopterId()) : std::nullopt;
}

QString OcReport::recipient() const
{
    const std::optional<Base> b = base();
    return b ? b->ocEmail() : QString();
}

QList<Leg> OcReport::legs() const { return Lookups::legsOf(*store_, record_.id()); }

QString OcReport::lids() const
{
    QStringList out;
    for (const Leg& leg : legs())
        if (!leg.lid().isEmpty()) out << leg.lid();
    return out.join(u'/');
}

QString OcReport::note() const { return record_.record().str(noteKey).value_or(QString()); }

bool OcReport::applies() const
{
    const std::optional<Activity> a = activity();
    return a && a->ocReport();
}

bool OcReport::due() const
{
    const QList<Leg> all = legs();
    // Needed because the loop below would run zero times and report a flight without legs as due.
    if (all.isEmpty()) return false;
    for (const Leg& leg : all)
        if (!normalizeTime(leg.blockOn())) return false;
    return true;
}

bool OcReport::confirmed() const { return !confirmedAt().value_or(QString()).isEmpty(); }

// Comparing sentFor with confirmedAt ties the stamp to one confirmation: confirming again with a
// new time makes this false without clearing the old stamps. confirmed() comes first so that
// confirmedAt() holds a value when it is dereferenced.
bool OcReport::sent() const
{
    const std::optional<QString> sentFor = record_.record().str(sentForKey);
    return confirmed() && sentAt() && sentFor && *sentFor == *confirmedAt();
}

// A recorded error keeps this false until that field is emptied. Unlike state(), it does not look
// at applies() or due().
bool OcReport::pending() const { return confirmed() && !sent() && error().value_or(QString()).isEmpty(); }

// The order decides: sent is tested before the error, so an error text left beside a matching send
// stamp still gives sent.
OcReportState OcReport::state() const
{
    if (!applies()) return OcReportState::notApplicable;
    if (!due()) return OcReportState::waitingForFlight;
    if (!confirmed()) return OcReportState::toConfirm;
    if (sent()) return OcReportState::sent;
    if (!error().value_or(QString()).isEmpty()) return OcReportState::failed;
    return OcReportState::waitingToSend;
}

QString OcReport::subject() const
{
    const std::optional<Activity> a = activity();
    const std::optional<Base> b = base();
    const std::optional<Duty> d = duty();
    QStringList items{a ? a->displayName() : QString(), b ? b->callsign() : QString(),
                      d ? formDate(d->date()) : QString()};
    if (const QString l = lids(); !l.isEmpty()) items << QStringLiteral("LID ") + l;
    // Drops blank parts so that a missing callsign or date leaves no doubled separator.
    items.removeAll(QString());
    return QStringLiteral("Brenvalda - ") + items.join(QStringLiteral(" - "));
}

QString OcReport::body(const QString& confirmedAt, const QString& confirmerName) const
{
    const std::optional<Activity> a = activity();
    const std::optional<Base> b = base();
    const std::optional<Duty> d = duty();
    QString out;
    const auto line = [&out](const QString& text) { out += text + u'\n'; };

    QString baseLine = QStringLiteral("Base: ") + (a ? a->displayName() : QString());
    if (b && !b->callsign().isEmpty()) baseLine += QStringLiteral(" (") + b->callsign() + u')';
    line(baseLine);
    line(QStringLiteral("Date: ") + (d ? formDate(d->date()) : QString()) + QStringLiteral(" - ") +
         (d ? label(d->shift()).toLower() : QString()) + QStringLiteral(" shift"));
    if (const std::optional<Helicopter> h = helicopter()) line(QStringLiteral("Helicopter: ") + h->label());

    line(QString());
    line(QStringLiteral("Crew:"));
    if (d)
        for (const CrewRole role : allCrewRoles) {
            const std::optional<CrewSlot> slot = d->slot(role);
            if (!slot) continue;
            // The name of the linked person wins; the name stored in the slot is used when no user
            // is linked or the person is not found.
            const std::optional<Person> who = slot->userId ? Lookups::person(*store_, slot->userId) : std::nullopt;
            line(QStringLiteral("  ") + label(role) + QStringLiteral(": ") +
                 (who ? who->fullName() : slot->name.value_or(QString())));
        }

    line(QString());
    line(QStringLiteral("Legs:"));
    int flightMinutes = 0;
    int blockMinutes = 0;
    for (const Leg& leg : legs()) {
        line(QStringLiteral("  LID ") + (leg.lid().isEmpty() ? QStringLiteral("-") : leg.lid()) + QStringLiteral("  ") +
             leg.from() + QStringLiteral(" -> ") + leg.to() + QStringLiteral("  off ") + ocReportTime(leg.blockOff()) +
             QStringLiteral("  t/o ") + ocReportTime(leg.takeoff()) + QStringLiteral("  ldg ") +
             ocReportTime(leg.landing()) + QStringLiteral("  on ") + ocReportTime(leg.blockOn()) +
             ocReportPax(LegAuto::resolve(*store_, leg)));
        // A leg with a missing time adds 0: flights of 40 and 25 minutes plus one without a
        // landing time total 65.
        flightMinutes += minutesBetween(leg.takeoff(), leg.landing()).value_or(0);
        blockMinutes += minutesBetween(leg.blockOff(), leg.blockOn()).value_or(0);
    }
    line(QStringLiteral("Flight time ") + formatDuration(flightMinutes) + QStringLiteral(", block time ") +
         formatDuration(blockMinutes));

    if (const QString n = note(); !n.isEmpty()) {
        line(QString());
        line(QStringLiteral("Note of the commander: ") + n);
    }
    line(QString());
    if (const std::optional<QDateTime> at = FlightTime::parse(toJson(confirmedAt))) {
        // Date and clock time both come from the converted value, so they agree when the local day
        // differs from the day in confirmedAt.
        const QDateTime local = at->toTimeZone(localZone());
        line(QStringLiteral("Confirmed by ") + confirmerName + QStringLiteral(" on ") +
             local.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at ") + hhmm(local) + u'.');
    }
    line(QStringLiteral("Sent by Brenvalda Ops."));
    return out;
}

bool OcReportRules::canConfirm(const std::optional<Person>& person, const OcReport& report)
{
    if (!person) return false;
    // Admins pass before the duty is looked up, so they can confirm even when no duty is found.
    if (person->isAdmin()) return true;
    const std::optional<Duty> duty = report.duty();
    const std::optional<CrewSlot> commander = duty ? duty->slot(CrewRole::commander) : std::nullopt;
    // A commander slot that holds only a name has no userId and so matches nobody.
    return commander && commander->userId == person->id();
}

bool OcReportRules::isConfirmationField(const QString& key)
{
    return key == OcReport::confirmedAtKey || key == OcReport::confirmedByKey || key == OcReport::noteKey;
}

QList<OcReport> OcReports::ocReportsToConfirm(const RecordLookup& store, const Duty& duty)
{
    QList<OcReport> out;
    for (const FormRecord& flight : Lookups::flightsOf(store, duty.id())) {
        const OcReport report(store, flight);
        // A confirmed report leaves this list even if its sending failed.
        if (report.applies() && report.due() && !report.confirmed()) out << report;
    }
    return out;
}
