/*
 * Answers what a set of filters lets through, where an unset field lets everything pass. The chips
 * pair the label of each set field with a copy of the view lacking just that field, so removing a
 * filter means taking over the chip's view. Nothing here alters the view it is called on.
 */
#include "ui/base/roster_view.h"

#include "line/line_swap.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/roster.h"

RosterView RosterView::copyWith(const Copy& copy) const
{
    RosterView out = *this;
    // The flag decides, not the value: {.person = true} with no personId clears the person, while
    // a personId without the flag is ignored.
    if (copy.person) out.personId = copy.personId;
    if (copy.base) out.baseId = copy.baseId;
    if (copy.crew) out.group = copy.group;
    if (copy.heli) out.heliId = copy.heliId;
    return out;
}

bool RosterView::shows(const Person& person) const
{
    if (personId && *personId != person.id()) return false;
    return !group || person.inGroup(*group);
}

bool RosterView::showsBase(const QString& id) const { return !baseId || *baseId == id; }

bool RosterView::showsShift(const Roster* roster) const
{
    if (!heliId) return true;
    // A shift without a roster fails a helicopter filter, yet passes when none is set.
    if (!roster) return false;
    if (roster->helicopterId() == heliId) return true;
    // A shift that starts on helicopter A and changes to B shows under either filter.
    for (const HeliTime& change : RosterHelicopterTimes::helicopterTimes(*roster))
        if (change.helicopterId == *heliId) return true;
    return false;
}

QList<RosterView::Chip> RosterView::chips(const RecordLookup& lookup, const std::optional<QString>& signedInId) const
{
    QList<Chip> out;
    if (personId) {
        const RosterView reduced = copyWith({.person = true});
        if (signedInId && *signedInId == *personId) out.append({QStringLiteral("Your roster"), QStringLiteral("location_history"), reduced});
        else {
            // An id whose record is missing or of another type still gets a chip, under a general
            // name, so the filter can be removed.
            const SyncRecord* rec = lookup.get(*personId);
            const QString name = rec && rec->type == Person::recordType ? Person(*rec).fullName() : QStringLiteral("Person");
            out.append({name, QStringLiteral("person_outline"), reduced});
        }
    }
    if (baseId) {
        const SyncRecord* rec = lookup.get(*baseId);
        const QString name = rec && rec->type == QLatin1String("base") ? rec->str("name").value_or(QString()) : QStringLiteral("Base");
        out.append({name, QStringLiteral("location_city"), copyWith({.base = true})});
    }
    if (group) out.append({label(*group), QStringLiteral("groups_outlined"), copyWith({.crew = true})});
    if (heliId) {
        const SyncRecord* rec = lookup.get(*heliId);
        const QString name =
            rec && rec->type == QLatin1String("helicopter") ? rec->str("registration").value_or(QString()) : QStringLiteral("Helicopter");
        out.append({name, QStringLiteral("flight"), copyWith({.heli = true})});
    }
    return out;
}
