/*
 * Finds who is free on a day, and who wished to have it off. The constructor reads the people,
 * their categories and their wishes once, while on() fetches that day's rosters and day status
 * from the lookup at each call. An instance therefore misses later changes to people, and it must
 * not outlive the lookup it refers to.
 */
#include "roster/unassigned_people.h"

#include "model/lookups.h"
#include "roster/roster_category.h"
#include "roster/roster_planner.h"

#include <QSet>

#include <algorithm>

QList<Person> DayStatusLookups::unassignedOn(const RecordLookup& lookup, const QString& date, RosterCategory category)
{
    return UnassignedPeople(lookup).on(date, category);
}

DayStatusLookups::UnassignedPeople::UnassignedPeople(const RecordLookup& lookup) : lookup_(lookup)
{
    QStringList names;
    for (const Person& person : Lookups::people(lookup)) {
        const OperationalPrefs prefs(person);
        people_.push_back({person, person.active(), PersonRosterCategories::rosterCategories(person), prefs.mustOff(), prefs.preferOff()});
        names.append(person.fullName());
    }
    byName_.resize(people_.size());
    for (std::size_t i = 0; i < byName_.size(); ++i) byName_[i] = static_cast<int>(i);
    // Sorts indexes, not people_, because wishingOff relies on the original order; names runs
    // parallel to people_. Equal names keep the order of Lookups::people.
    std::stable_sort(byName_.begin(), byName_.end(), [&](int a, int b) { return names[a] < names[b]; });
}

QList<Person> DayStatusLookups::UnassignedPeople::on(const QString& date, RosterCategory category) const
{
    return on(date, QList<RosterCategory>{category});
}

QList<Person> DayStatusLookups::UnassignedPeople::on(const QString& date, const QList<RosterCategory>& categories) const
{
    QSet<QString> busy;
    for (const Roster& roster : Lookups::rostersOn(lookup_, date))
        for (const QString& id : roster.people()) busy.insert(id);
    for (const TeamRoster& team : TeamRosterLookups::teamRostersOn(lookup_, date))
        for (const QString& id : team.people()) busy.insert(id);
    const auto day = dayStatus(lookup_, date);

    QList<Person> out;
    for (int i : byName_) {
        const Entry& e = people_[static_cast<std::size_t>(i)];
        if (!e.active || busy.contains(e.person.id())) continue;
        // One shared category is enough, and an empty list of categories matches nobody.
        if (std::none_of(categories.begin(), categories.end(), [&](RosterCategory c) { return e.categories.contains(c); })) continue;
        // Any day state rules the person out, whichever it is.
        if (day && day->of(e.person.id())) continue;
        if (e.mustOff.contains(date) || e.preferOff.contains(date)) continue;
        out.append(e.person);
    }
    return out;
}

QList<Person> DayStatusLookups::UnassignedPeople::wishingOff(const QString& date, bool must) const
{
    QList<Person> out;
    // Neither the active flag nor rosters are looked at here, so inactive or rostered people can
    // appear.
    for (const Entry& e : people_)
        if ((must ? e.mustOff : e.preferOff).contains(date)) out.append(e.person);
    return out;
}
