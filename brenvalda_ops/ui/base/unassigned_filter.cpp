/*
 * Holds the chosen groups in one object per store and tests people against them; clear and toggle
 * both go through set, which emits changed.
 */
#include "ui/base/unassigned_filter.h"

#include "services/repo.h"
#include "services/store_state.h"

#include <utility>

UnassignedFilter& UnassignedFilter::of(const Repo& repo) { return StoreState::of<UnassignedFilter>(repo); }

void UnassignedFilter::set(QList<PeopleGroup> groups)
{
    groups_ = std::move(groups);
    Q_EMIT changed();
}

void UnassignedFilter::toggle(PeopleGroup group)
{
    QList<PeopleGroup> next = groups_;
    if (!next.removeOne(group)) next.append(group);
    set(next);
}

bool passesUnassignedFilter(const QList<PeopleGroup>& filter, const Person& person)
{
    if (filter.isEmpty()) return true;
    for (PeopleGroup g : filter)
        if (person.inGroup(g)) return true;
    return false;
}

bool isCrew(const Person& person)
{
    // Checked first, so someone in this group is no crew even with a role that a team slot takes.
    if (person.inGroup(PeopleGroup::coc)) return false;
    const QList<UserRole> roles = person.roles();
    for (TeamSlot slot : allTeamSlots)
        for (UserRole role : userRoles(slot))
            if (roles.contains(role)) return true;
    return false;
}
