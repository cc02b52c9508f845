/*
 * Finds the user ids of the crew for whom a shared station login stands in. onDuty narrows the
 * active duties to the station's helicopter or, failing that, its base, and stationCrewOf reduces
 * them to distinct ids.
 */
#include "duty/station_rules.h"

#include "comms/comms.h"
#include "model/duty.h"

namespace StationRules {

namespace {

// Slots without a user id are skipped; ids keep the order in which they first appear.
QStringList stationCrewOf(const QList<Duty>& duties)
{
    QStringList out;
    for (const Duty& duty : duties)
        for (const CrewSeat& seat : duty.crew())
            if (seat.slot.userId && !out.contains(*seat.slot.userId)) out << *seat.slot.userId;
    return out;
}

} // namespace

QStringList onDuty(const RecordLookup& lookup, const Person& person, const std::optional<QDateTime>& time)
{
    if (!person.isStation()) return {};
    const QList<Duty> active = CommsRules::activeDuties(lookup, {.time = time, .baseId = std::nullopt});
    const QString heli = person.record().str("stationHeliId").value_or(QString());
    if (!heli.isEmpty()) {
        QList<Duty> onHeli;
        for (const Duty& duty : active)
            if (duty.helicopterId() == heli) onHeli << duty;
        // The base also steps in when the helicopter's duties name no user id.
        if (QStringList crew = stationCrewOf(onHeli); !crew.isEmpty()) return crew;
    }
    const QString base = person.record().str("stationBaseId").value_or(QString());
    if (base.isEmpty()) return {};
    QList<Duty> atBase;
    for (const Duty& duty : active)
        if (duty.baseId() == base) atBase << duty;
    return stationCrewOf(atBase);
}

} // namespace StationRules
