/*
 * Applies brush strokes to roster and day status records as patches on the lookup, and keeps the
 * other records of that day in step with the painted one. paintRoster is the core: it settles who
 * is painted, writes guests first and then branches by mode. Adding people takes them off the same
 * shift of other activities and drops their day states through clearDayStatus. paintHelicopter and
 * paintMaintenance keep the matching rules for helicopters: one roster per shift, and none while
 * parked. resizeRoster calls paintRoster once for each day that enters or leaves a span.
 */
#include "roster/roster_paint.h"

#include "model/day_status.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "util/dates.h"
#include "util/json.h"

#include <QSet>

QString key(BrushMode mode)
{
    switch (mode) {
    case BrushMode::add: return QStringLiteral("add");
    case BrushMode::remove: return QStringLiteral("remove");
    case BrushMode::phone: return QStringLiteral("phone");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// Compares against the texts of key(), so the two cannot drift apart; the match is exact, and an
// unknown text gives nullopt. The parameter hides the function of the same name, which is why the
// call is written ::key.
std::optional<BrushMode> tryParseBrushMode(QStringView key)
{
    for (BrushMode mode : allBrushModes)
        if (::key(mode) == key) return mode;
    return std::nullopt;
}

namespace RosterPaint {

namespace {

// Marks a guest in a list of people. The prefix is cut off before the id is used in a "g." field
// or looked up in the guest map.
const QString kGuestPrefix = QStringLiteral("guest:");

// The field names of a roster record: "p." marks a person as on the shift, "t." holds that
// person's own hours, and "team." names the person in a slot.
QString rosterPersonKey(const QString& id) { return QStringLiteral("p.") + id; }
QString rosterTimeKey(const QString& id) { return QStringLiteral("t.") + id; }
QString teamKey(TeamSlot slot) { return QStringLiteral("team.") + key(slot); }

// The key fields, and the revival of a deleted record.
FieldChanges basePatch(const RecordLookup& lookup, const Activity& activity, const QString& date, Shift shift)
{
    FieldChanges out = Roster::keyFields(activity, date, shift);
    const SyncRecord* existing = lookup.get(Ids::roster(activity.id(), date, key(shift)));
    // Without this a patch to a deleted roster would leave it deleted, and the painted people
    // would stay out of sight.
    if (existing && existing->isDeleted()) out.set(QStringLiteral("_deleted"), Json(false));
    return out;
}

// Relies on the order in which the slots are declared, so reordering the enumeration changes the
// order of painted people.
int slotRank(TeamSlot slot) { return static_cast<int>(slot); }

} // namespace

void paintRoster(RecordLookup& lookup, const Activity& activity, const QString& date, Shift shift, BrushMode mode,
                 const QStringList& peopleIn, const TeamMap& teamIn, const GuestMap& guests)
{
    // Must be worked out from the arguments as given: people can become empty further down when
    // guests are taken out, and that must not count as clearing the shift.
    const bool clearing = mode == BrushMode::remove && peopleIn.isEmpty() && teamIn.isEmpty();
    QStringList people = peopleIn;
    TeamMap team;
    if (!teamIn.isEmpty()) {
        const QList<TeamSlot> allowed = teamSlotsOf(activity.crewRoles());
        for (TeamSlot slot : allTeamSlots) {
            if (!allowed.contains(slot)) continue;
            // The first member with a person wins a slot; later ones for the same slot and members
            // with an empty id are dropped.
            for (const TeamMember& m : teamIn)
                if (m.slot == slot && !m.personId.isEmpty()) {
                    team.append(m);
                    break;
                }
        }
        std::stable_sort(team.begin(), team.end(),
                         [](const TeamMember& a, const TeamMember& b) { return slotRank(a.slot) < slotRank(b.slot); });
        // A team with no usable slot paints nothing, even when the caller also passed people.
        if (team.isEmpty()) return;
        people.clear();
        // The slot order carries over to people, and so decides who gets the phone when the shift
        // has no holder yet.
        for (const TeamMember& m : team) people.append(m.personId);
    }

    const QString targetId = Ids::roster(activity.id(), date, key(shift));
    const std::optional<Roster> target = Lookups::roster(lookup, activity.id(), date, shift);

    QStringList guestIds;
    for (const QString& id : people)
        if (id.startsWith(kGuestPrefix)) guestIds.append(id.mid(kGuestPrefix.size()));
    // Guests are stored with their data in "g." fields and not as "p." marks, so they are written
    // here and kept away from the steps below. Clearing also comes through here, to take off the
    // guests already on the shift.
    if (!guestIds.isEmpty() || clearing) {
        QStringList write = guestIds;
        if (clearing) {
            write.clear();
            if (target)
                for (const RosterGuest& g : target->guests()) write.append(g.id);
        }
        if (!write.isEmpty()) {
            FieldChanges patch = Roster::keyFields(activity, date, shift);
            for (const QString& id : write) {
                const auto found = guests.constFind(id);
                // A guest is stored only with data from the guest map; on remove, or for an id the
                // map does not hold, the field is set to null.
                const bool keep = mode != BrushMode::remove && found != guests.constEnd();
                patch.set(QStringLiteral("g.") + id, keep ? Json(found->toJson()) : Json());
            }
            lookup.patch(Roster::recordType, targetId, patch);
        }
        people.removeIf([](const QString& id) { return id.startsWith(kGuestPrefix); });
        team.removeIf([](const TeamMember& m) { return m.personId.startsWith(kGuestPrefix); });
        // A stroke of guests alone is finished here. Clearing goes on, because the persons on the
        // shift still have to be taken off.
        if (people.isEmpty() && !clearing) return;
    }

    switch (mode) {
    case BrushMode::phone: {
        if (people.isEmpty()) return;
        const QString first = people.first();
        FieldChanges patch = basePatch(lookup, activity, date, shift);
        // The holder must be on the shift, so giving the phone also marks the person as present.
        patch.set(rosterPersonKey(first), Json(true));
        patch.set(QStringLiteral("phoneUserId"), first);
        lookup.patch(Roster::recordType, targetId, patch);
        clearDayStatus(lookup, date, {first});
        return;
    }
    case BrushMode::add: {
        if (people.isEmpty()) return;
        const QSet<QString> moving(people.begin(), people.end());
        // Off the same shift of every other activity that day: one person, one place.
        for (const Roster& other : Lookups::rostersOn(lookup, date, {.shift = shift})) {
            // The target is left out, or painting people who are already on it would first take
            // them off.
            if (other.id() == targetId) continue;
            const QStringList on = other.people();
            QStringList leaving;
            for (const QString& id : on)
                if (moving.contains(id)) leaving.append(id);
            if (leaving.isEmpty()) continue;
            // Everything that names the leaving people goes in one patch: their marks, their
            // hours, their team slots and the phone.
            FieldChanges patch;
            for (const QString& id : leaving) {
                patch.clear(rosterPersonKey(id));
                patch.clear(rosterTimeKey(id));
            }
            for (const TeamMember& m : other.team())
                if (moving.contains(m.personId)) patch.clear(teamKey(m.slot));
            if (const auto phone = other.phoneUserId(); phone && moving.contains(*phone))
                patch.clear(QStringLiteral("phoneUserId"));
            // The painted team and its colour describe the people on the shift, so they go only
            // when nobody stays. If A and B are on and only A moves, both fields are kept.
            if (leaving.size() == on.size()) {
                patch.clear(QStringLiteral("paintedTeam"));
                patch.clear(QStringLiteral("teamColor"));
            }
            lookup.patch(Roster::recordType, other.id(), patch);
        }
        FieldChanges patch = basePatch(lookup, activity, date, shift);
        for (const QString& id : people) patch.set(rosterPersonKey(id), Json(true));
        if (!team.isEmpty()) {
            QStringList ids;
            for (const TeamMember& m : team) {
                patch.set(teamKey(m.slot), m.personId);
                ids.append(m.personId);
            }
            // The colour is looked up by the painted team, so it has to follow from the same ids
            // that were just put in the slots.
            const QString painted = Roster::paintedTeamOf(ids);
            patch.set(QStringLiteral("paintedTeam"), painted);
            patch.set(QStringLiteral("teamColor"), Json(static_cast<std::int64_t>(Lookups::teamColorFor(lookup, painted))));
        }
        // A holder who is already set keeps the phone. Painting A and B on an empty shift gives it
        // to A; adding C later leaves it there.
        if (!target || !target->phoneUserId()) patch.set(QStringLiteral("phoneUserId"), people.first());
        lookup.patch(Roster::recordType, targetId, patch);
        clearDayStatus(lookup, date, people);
        return;
    }
    case BrushMode::remove: {
        if (!target) return;
        const QStringList on = target->people();
        QStringList leaving;
        // Clearing takes everyone on the shift. Otherwise only listed people who are really on it
        // count, each once, and with none of them nothing is written.
        if (clearing) leaving = on;
        else
            for (const QString& id : people)
                if (on.contains(id) && !leaving.contains(id)) leaving.append(id);
        if (leaving.isEmpty()) return;
        const QSet<QString> gone(leaving.begin(), leaving.end());
        FieldChanges patch;
        for (const QString& id : leaving) patch.clear(rosterPersonKey(id));
        for (const TeamMember& m : target->team())
            if (gone.contains(m.personId)) patch.clear(teamKey(m.slot));
        QStringList staying;
        for (const QString& id : on)
            if (!gone.contains(id)) staying.append(id);
        // The phone passes to the first person who stays: with A, B and C on and A holding it,
        // removing A hands it to B. When nobody stays the field is cleared.
        if (const auto phone = target->phoneUserId(); phone && gone.contains(*phone)) {
            if (staying.isEmpty()) patch.clear(QStringLiteral("phoneUserId"));
            else patch.set(QStringLiteral("phoneUserId"), staying.first());
        }
        if (staying.isEmpty()) {
            patch.clear(QStringLiteral("paintedTeam"));
            patch.clear(QStringLiteral("teamColor"));
        }
        lookup.patch(Roster::recordType, targetId, patch);
        return;
    }
    }
}

void clearDayStatus(RecordLookup& lookup, const QString& date, const QStringList& people)
{
    const SyncRecord* rec = lookup.get(Ids::dayStatus(date));
    if (!rec || rec->isDeleted() || rec->type != DayStatus::recordType) return;
    const DayStatus status(*rec);
    DayStatus::States states;
    // Guests have no day state to remove, and people without one are skipped, so a stroke that
    // changes nothing here writes no patch. A state of nullopt stands for removal.
    for (const QString& id : people)
        if (!RosterGuest::isGuestId(id) && status.of(id)) states.append({id, std::nullopt});
    if (states.isEmpty()) return;
    lookup.patch(DayStatus::recordType, rec->id, DayStatus::fields(date, states));
}

bool paintHelicopter(RecordLookup& lookup, const Activity& activity, const QString& date, Shift shift, BrushMode mode,
                     const std::optional<QString>& helicopterId)
{
    const QString targetId = Ids::roster(activity.id(), date, key(shift));
    const std::optional<Roster> target = Lookups::roster(lookup, activity.id(), date, shift);
    if (mode == BrushMode::remove) {
        // Without a helicopter id whichever one is on the shift is taken off; with an id it must
        // match, so erasing one helicopter leaves another in place.
        if (target && target->helicopterId() && (!helicopterId || *helicopterId == *target->helicopterId()))
            lookup.patch(Roster::recordType, targetId, FieldChanges{{QStringLiteral("helicopterId"), Json()}});
        return true;
    }
    if (!helicopterId || helicopterId->isEmpty()) return true;
    // This check comes before any write, so a refused stroke does not take the helicopter off
    // another roster either.
    if (const auto status = DayStatusLookups::dayStatus(lookup, date);
        status && !status->isDeleted() && status->inMaintenance(*helicopterId))
        return false;
    // A helicopter flies for one activity per shift, so it leaves the others first. helicopterId
    // is set and not empty here, so rosters without a helicopter never match.
    for (const Roster& other : Lookups::rostersOn(lookup, date, {.shift = shift}))
        if (other.id() != targetId && other.helicopterId() == helicopterId)
            lookup.patch(Roster::recordType, other.id(), FieldChanges{{QStringLiteral("helicopterId"), Json()}});
    // Repainting the same helicopter writes nothing.
    if (!target || target->helicopterId() != helicopterId) {
        FieldChanges patch = basePatch(lookup, activity, date, shift);
        patch.set(QStringLiteral("helicopterId"), *helicopterId);
        lookup.patch(Roster::recordType, targetId, patch);
    }
    return true;
}

void paintMaintenance(RecordLookup& lookup, const QString& date, const QString& helicopterId, bool inMaintenance)
{
    const QString id = Ids::dayStatus(date);
    const SyncRecord* rec = lookup.get(id);
    const bool marked = rec && !rec->isDeleted() && rec->flag(QStringLiteral("h.") + helicopterId);
    // Nothing to do when the mark already has the wanted value; the rosters are then not visited
    // either.
    if (marked == inMaintenance) return;
    FieldChanges patch;
    patch.set(QStringLiteral("date"), date);
    patch.set(QStringLiteral("h.") + helicopterId, inMaintenance ? Json(true) : Json());
    lookup.patch(DayStatus::recordType, id, patch);
    if (!inMaintenance) return;
    // No shift filter is given here, unlike in paintHelicopter, because maintenance holds for the
    // whole day.
    for (const Roster& roster : Lookups::rostersOn(lookup, date))
        if (roster.helicopterId() == helicopterId)
            lookup.patch(Roster::recordType, roster.id(), FieldChanges{{QStringLiteral("helicopterId"), Json()}});
}

// Walks the days from the earlier start to the later end and paints only those that lie in one
// span but not in both. Moving the 3rd to 5th to the 4th to 7th removes the 3rd, adds the 6th and
// 7th and leaves the 4th and 5th untouched. If an outer bound is no valid day, nothing is painted.
void resizeRoster(RecordLookup& lookup, const Activity& activity, Shift shift, const QString& personId,
                  const QString& oldFrom, const QString& newFrom, const QString& newTo, const QString& oldTo)
{
    const auto start = tryParseIsoDay(std::min(oldFrom, newFrom));
    const auto end = tryParseIsoDay(std::max(oldTo, newTo));
    if (!start || !end) return;
    for (QDate d = *start; d <= *end; d = d.addDays(1)) {
        const QString day = isoDate(d);
        // ISO days have a fixed width, so comparing them as text is the same as comparing the
        // dates. Days in a gap between two separate spans are in neither and are skipped.
        const bool inOld = oldFrom <= day && day <= oldTo;
        const bool inNew = newFrom <= day && day <= newTo;
        if (inOld == inNew) continue;
        paintRoster(lookup, activity, day, shift, inNew ? BrushMode::add : BrushMode::remove, {personId});
    }
}

} // namespace RosterPaint
