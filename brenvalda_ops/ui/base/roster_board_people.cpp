/*
 * Works out who stands on a board line on a given day, from rosters, team rosters, events, stays,
 * day statuses and the draft under review. Ids become people through user(), and passes() applies
 * the view's filter. seatsOn() picks the query by the kind of line and wraps the people as seats,
 * from which the lanes are built; busy() runs the same queries over the window until one finds
 * somebody. Tab membership, staff data, availability lists and guest records are held between
 * calls, so changed records show in them only once the held data is dropped.
 */
#include "ui/base/roster_board_model.h"

#include "model/lookups.h"
#include "model/roster.h"
#include "model/sort_keys.h"
#include "roster/roster_category.h"
#include "travel/stay.h"

#include <algorithm>

namespace roster_board_people {
namespace {

// The rank is the enumerator's own number, so the order of TeamSlot decides the order of people on
// a line; a person without a slot ranks as 7.
int slotRank(const std::optional<TeamSlot>& slot) { return slot ? static_cast<int>(*slot) : 7; }

} // namespace
} // namespace roster_board_people


// --- People ----------------------------------------------------------------------------------

std::optional<Person> RosterBoardModel::user(const QString& id) const
{
    const SyncRecord* rec = lookup_.get(id);
    // Ids in rosters and events may name a missing record or one of another type; callers skip
    // such an id instead of showing an empty person.
    if (!rec || rec->type != Person::recordType) return std::nullopt;
    return Person(*rec);
}

bool RosterBoardModel::passes(const Person& person) const { return inputs_.view.shows(person); }

// The answer is remembered by person id alone, without the tab, so it holds only while the tab and
// the person's categories stay the same. One matching category is enough. On the helicopter tab
// the category list is empty and nobody belongs.
bool RosterBoardModel::inTab(const Person& person) const
{
    if (const auto known = inTab_.constFind(person.id()); known != inTab_.constEnd()) return *known;
    const QList<RosterCategory> tab = RosterParts::categories(inputs_.tab);
    bool in = false;
    for (RosterCategory c : PersonRosterCategories::rosterCategories(person))
        if (tab.contains(c)) in = true;
    inTab_.insert(person.id(), in);
    return in;
}

Person RosterBoardModel::guestPerson(const RosterGuest& guest)
{
    // Id and name together form the key: a guest renamed under the same id gets a second record,
    // and people made from the first one keep theirs.
    const auto found = guestIndex_.constFind(guest.id + u'|' + guest.name);
    if (found != guestIndex_.constEnd()) return Person(guestRecords_[*found]);
    // push_back on a deque leaves references to its elements valid, so a Person that refers to an
    // earlier record is not disturbed. The index stays right because records are only appended
    // here.
    guestRecords_.push_back(guest.personRecord());
    guestIndex_.insert(guest.id + u'|' + guest.name, static_cast<int>(guestRecords_.size() - 1));
    return Person(guestRecords_.back());
}

// The two kinds of shift line differ: an extra line gathers the people of all extra rosters of the
// day in stored order, without a tab check, while a normal line reads one roster, checks the tab
// and sorts by slot.
QList<Person> RosterBoardModel::peopleOf(const BoardLine& line, const QString& date) const
{
    QList<Person> out;
    if (!line.activity) return out;
    if (line.extra) {
        if (inputs_.view.heliId || inputs_.tab == RosterPart::helicopter) return out;
        for (const Roster& r : Lookups::extrasOn(lookup_, date, line.activity->id()))
            for (const QString& id : r.people())
                if (const auto p = user(id); p && passes(*p)) out.append(*p);
        return out;
    }
    const auto roster = Lookups::roster(lookup_, line.activity->id(), date, line.shift);
    // A day without a roster passes null to the view. The test for a missing roster must stay
    // before the loop, which dereferences it.
    if (!inputs_.view.showsShift(roster ? &*roster : nullptr) || inputs_.tab == RosterPart::helicopter || !roster) return out;
    QList<std::pair<int, Person>> ranked;
    for (const QString& id : roster->people()) {
        const auto p = user(id);
        if (!p || !passes(*p)) continue;
        // The overview shows whoever is rostered, even a person whose category is not among the
        // tab's, such as office staff.
        if (inputs_.tab != RosterPart::overview && !inTab(*p)) continue;
        ranked.append({roster_board_people::slotRank(roster->slotOf(id)), *p});
    }
    // Stability matters: people of equal rank keep the roster's order. Ranks 7, 0, 0 come out as
    // the two zeros in roster order, then the 7.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [rank, p] : ranked) out.append(p);
    return out;
}

QList<Person> RosterBoardModel::proposedOf(const BoardLine& line, const QString& date) const
{
    QList<Person> out;
    // Proposals exist only while a draft is being reviewed, and not for extra lines.
    if (!inputs_.reviewing || !draft_ || !line.activity || line.extra) return out;
    const auto entry = draft_->entry(line.activity->id(), date, line.shift);
    if (!entry) return out;
    for (const QString& id : entry->people)
        if (const auto p = user(id); p && passes(*p)) out.append(*p);
    return out;
}

QList<Person> RosterBoardModel::teamOf(const BoardLine& line, const QString& date) const
{
    QList<Person> out;
    const auto team = TeamRosterLookups::teamRoster(lookup_, line.category, line.teamKey, date);
    if (!team) return out;
    for (const QString& id : team->people())
        if (const auto p = user(id); p && passes(*p)) out.append(*p);
    std::stable_sort(out.begin(), out.end(), [](const Person& a, const Person& b) { return a.fullName() < b.fullName(); });
    return out;
}

QList<Person> RosterBoardModel::guestsOf(const QString& placeId, const QString& date) const
{
    if (placeId.isEmpty()) return {};
    return filtered(StayLookups::guestsOn(lookup_, placeId, date));
}

QList<Person> RosterBoardModel::filtered(const QList<Person>& people) const
{
    QList<Person> out;
    for (const Person& p : people)
        if (passes(p)) out.append(p);
    return out;
}

// Returns ids, not people, so seatsOn() has to resolve them again.
QStringList RosterBoardModel::eventPeople(const RosterEvent& event) const
{
    QStringList out;
    for (const QString& id : event.people())
        if (const auto p = user(id); p && passes(*p)) out.append(id);
    return out;
}

std::optional<RosterEvent> RosterBoardModel::eventOf(const QString& kind, const QString& date) const
{
    const auto found = derived_.eventsByKey.constFind(kind + u'|' + date);
    if (found == derived_.eventsByKey.constEnd()) return std::nullopt;
    return *found;
}

// The view's filter is left out here; availOf() adds it. Callers of this method get the list for
// the whole tab.
QList<Person> RosterBoardModel::availAll(Avail avail, const QString& date) const
{
    QList<Person> out;
    // Each name made once, not once per comparison.
    const auto byName = [](QList<Person>& list) { sortByKey(list, [](const Person& p) { return p.fullName(); }); };
    switch (avail) {
    case Avail::off:
    case Avail::standby:
    case Avail::travelling: {
        const auto status = DayStatusLookups::dayStatus(lookup_, date);
        if (!status || status->isDeleted()) return out;
        // stateOf() has a value for exactly the three cases above, so the dereference holds;
        // another case added to this group needs a state there first.
        for (const QString& id : status->peopleIn(*stateOf(avail))) {
            const auto p = user(id);
            if (!p || !p->active() || !inTab(*p)) continue;
            out.append(*p);
        }
        byName(out);
        return out;
    }
    case Avail::mustOff:
    case Avail::preferOff:
        for (const Person& p : staff().wishingOff(date, avail == Avail::mustOff))
            if (inTab(p)) out.append(p);
        return out;
    case Avail::unassigned:
        for (const Person& p : staff().on(date, RosterParts::categories(inputs_.tab)))
            if (inputs_.unassignedFilter.isEmpty() || std::any_of(inputs_.unassignedFilter.begin(), inputs_.unassignedFilter.end(),
                                                                  [&](PeopleGroup g) { return p.inGroup(g); }))
                out.append(p);
        return out;
    case Avail::maintenance: return out;
    }
    return out;
}

const DayStatusLookups::UnassignedPeople& RosterBoardModel::staff() const
{
    if (!staff_) staff_ = std::make_shared<const DayStatusLookups::UnassignedPeople>(lookup_);
    return *staff_;
}

// Holds the filtered list per kind and day. The reference points into the hash, where a later
// insert may move entries, so use it before asking for another list.
const QList<Person>& RosterBoardModel::availOf(Avail avail, const QString& date)
{
    const QString k = key(avail) + u'|' + date;
    auto found = derived_.availCache.find(k);
    if (found == derived_.availCache.end()) found = derived_.availCache.insert(k, filtered(availAll(avail, date)));
    return *found;
}

QList<Seat> RosterBoardModel::seatsOn(int index, const QString& date)
{
    QList<Seat> out;
    if (index < 0 || index >= derived_.lines.size()) return out;
    const BoardLine& line = derived_.lines[index];
    switch (line.kind) {
    case BoardLine::Kind::shift: {
        if (line.extra || !line.activity) return out;
        const auto roster = Lookups::roster(lookup_, line.activity->id(), date, line.shift);
        // The order of seats matters to the lanes: rostered people first, then guests, then
        // proposals. Somebody both rostered and proposed gets two seats, and only the second
        // carries the draft entry.
        for (const Person& p : peopleOf(line, date))
            out.append(Seat{p, std::nullopt, roster ? roster->slotOf(p.id()) : std::nullopt});
        // Guests bypass passes(), so they are added only when the view has no filter at all.
        if (roster && inputs_.tab == RosterPart::overview && inputs_.view.isEmpty())
            for (const RosterGuest& g : roster->guests()) out.append(Seat{guestPerson(g), std::nullopt, std::nullopt});
        if (inputs_.reviewing && draft_) {
            const auto entry = draft_->entry(line.activity->id(), date, line.shift);
            for (const Person& p : proposedOf(line, date)) {
                std::optional<TeamSlot> slot;
                if (entry)
                    for (const TeamMember& m : entry->team)
                        if (m.personId == p.id()) {
                            slot = m.slot;
                            break;
                        }
                out.append(Seat{p, entry, slot});
            }
        }
        return out;
    }
    case BoardLine::Kind::team:
        for (const Person& p : teamOf(line, date)) out.append(Seat{p, std::nullopt, std::nullopt});
        return out;
    case BoardLine::Kind::event: {
        const auto event = eventOf(line.eventKind, date);
        if (!event) return out;
        for (const QString& id : eventPeople(*event))
            if (const auto p = user(id)) out.append(Seat{*p, std::nullopt, std::nullopt});
        return out;
    }
    case BoardLine::Kind::stay:
        for (const Person& p : guestsOf(line.placeId, date)) out.append(Seat{p, std::nullopt, std::nullopt});
        return out;
    case BoardLine::Kind::avail:
        // These two have no seats; heightOf() counts their rows in its own way.
        if (line.avail == Avail::unassigned || line.avail == Avail::maintenance) return out;
        for (const Person& p : availOf(line.avail, date)) out.append(Seat{p, std::nullopt, std::nullopt});
        return out;
    default: return out;
    }
}

bool RosterBoardModel::busy(const BoardLine& line)
{
    const RosterView& view = inputs_.view;
    // With a helicopter chosen, only shift lines can count as busy.
    if (view.heliId && line.kind != BoardLine::Kind::shift) return false;
    if (view.personId && line.kind == BoardLine::Kind::avail && line.avail == Avail::unassigned) return false;
    for (const QString& date : days_) {
        switch (line.kind) {
        case BoardLine::Kind::stay:
            if (!guestsOf(line.placeId, date).isEmpty()) return true;
            break;
        case BoardLine::Kind::event:
            if (const auto e = eventOf(line.eventKind, date); e && !eventPeople(*e).isEmpty()) return true;
            break;
        case BoardLine::Kind::team:
            if (!teamOf(line, date).isEmpty()) return true;
            break;
        case BoardLine::Kind::shift:
            if (!peopleOf(line, date).isEmpty() || !proposedOf(line, date).isEmpty()) return true;
            break;
        case BoardLine::Kind::avail:
            // Does not depend on the day, so the first pass ends the search.
            if (line.avail == Avail::maintenance) return false;
            if (!availOf(line.avail, date).isEmpty()) return true;
            break;
        default: return false;
        }
    }
    return false;
}
