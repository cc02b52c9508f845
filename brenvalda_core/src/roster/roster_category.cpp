/*
 * Works out in which roster categories a person can stand, and finds the stored records of a
 * category's day at a base. The category, base and date together form a record's id, so one record
 * is fetched directly, while all records of a day come through the index on "date". Both lookups
 * drop deleted records before handing out a TeamRoster.
 */
#include "roster/roster_category.h"

#include "roster/roster_members.h"

QList<RosterCategory> PersonRosterCategories::rosterCategories(const Person& person)
{
    QList<RosterCategory> out;
    // Read the roles once: the rule checks ask this for every person again and again.
    const QList<UserRole> roles = person.roles();
    const auto in = [&roles](PeopleGroup g) { return inGroup(roles, g); };
    // Comes before the stored list is read, so a list on the record cannot give such a person a
    // category.
    if (in(PeopleGroup::coc)) return out;
    const auto add = [&out](RosterCategory c) {
        if (!out.contains(c)) out.append(c);
    };
    // A stored list replaces the derived categories even when it is empty or holds no known key;
    // the person then has none. A key stored twice gives its category once, at its first place.
    if (const auto* stored = person.record()["rosterCategories"].if_array()) {
        for (const Json& element : *stored)
            if (const auto k = jsonText(element))
                if (const auto c = tryParseRosterCategory(*k)) add(*c);
        return out;
    }
    if (roles.contains(UserRole::secretary) || roles.contains(UserRole::safetyOffice) || roles.contains(UserRole::management))
        add(RosterCategory::office);
    if (in(PeopleGroup::pilots)) add(RosterCategory::flightCrew);
    if (in(PeopleGroup::nurse) || in(PeopleGroup::medic) || in(PeopleGroup::alpineRescuer)) add(RosterCategory::medical);
    if (in(PeopleGroup::technician)) add(RosterCategory::maintenance);
    return out;
}

QString TeamRoster::id(RosterCategory category, const QString& baseId, const QString& date)
{
    return QStringLiteral("teamRoster:") + key(category) + u':' + baseId + u':' + date;
}

FieldChanges TeamRoster::keyFields(RosterCategory category, const QString& baseId, const QString& date)
{
    return FieldChanges{{"category", toJson(key(category))}, {"baseId", toJson(baseId)}, {"date", toJson(date)}};
}

std::optional<RosterCategory> TeamRoster::category() const
{
    return tryParseRosterCategory(text("category"));
}

QStringList TeamRoster::people() const
{
    if (isDeleted()) return {};
    return RosterMembers::marked(record());
}

std::optional<TeamRoster> TeamRosterLookups::teamRoster(const RecordLookup& lookup, RosterCategory category,
                                                        const QString& baseId, const QString& date)
{
    const SyncRecord* rec = lookup.get(TeamRoster::id(category, baseId, date));
    // A record of another type under this id counts as absent.
    if (!rec || rec->type != TeamRoster::recordType || rec->isDeleted()) return std::nullopt;
    return TeamRoster(*rec);
}

QList<TeamRoster> TeamRosterLookups::teamRostersOn(const RecordLookup& lookup, const QString& date)
{
    QList<TeamRoster> out;
    const auto records = lookup.indexed(RecordIndexSpec::field(TeamRoster::recordType, QStringLiteral("date")), date);
    // The record's own date is compared again, so the result does not rest on the index alone.
    for (const SyncRecord* rec : records)
        if (!rec->isDeleted() && rec->str("date") == date) out.append(TeamRoster(*rec));
    return out;
}
