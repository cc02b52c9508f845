/*
 * Picks a person for each seat and makes the sample users that are lacking. make() works in two
 * phases: it first chooses ids and only collects the users to create, then checks the maker's
 * right, and writes last. A refusal therefore leaves the store untouched.
 */
#include "roster/presentation_team.h"

#include "model/lookups.h"
#include "model/sample_data.h"
#include "util/json.h"

#include <QSet>

namespace PresentationTeam {

namespace {

struct PresentationUser {
    QString key;
    QString firstName;
    QString lastName;
    UserRole role = UserRole::pilot;
};

bool presentationHoldsAny(const Person& person, const QList<UserRole>& roles)
{
    for (UserRole role : person.roles())
        if (roles.contains(role)) return true;
    return false;
}

void presentationWrite(RecordLookup& lookup, const PresentationUser& user)
{
    // The id is fixed by the key, so a repeated run patches the same record and adds no second
    // one. It must be built just as make() builds the ids it puts in the team.
    const QString id = idPrefix + user.key;
    FieldChanges fields{{QStringLiteral("firstName"), toJson(user.firstName)},
                        {QStringLiteral("lastName"), toJson(user.lastName)},
                        {QStringLiteral("roles"), JsonArray{toJson(key(user.role))}},
                        {QStringLiteral("active"), true},
                        {QStringLiteral("sample"), true}};
    // A made user that was removed comes back: the brush must not paint a deleted person.
    if (const SyncRecord* existing = lookup.get(id); existing && existing->isDeleted())
        fields.set(QStringLiteral("_deleted"), false);
    lookup.patch(Person::recordType, id, fields);
}

} // namespace

Result make(RecordLookup& lookup, const QList<TeamSlot>& slots, const std::optional<Person>& maker)
{
    QList<Person> pool;
    // Inactive and deleted people and the "user-admin" account are never put in a seat.
    for (const Person& p : Lookups::people(lookup))
        if (p.active() && !p.isDeleted() && p.id() != QLatin1String("user-admin")) pool.append(p);

    QSet<QString> used;
    QList<TeamMember> team;
    QList<PresentationUser> toMake;
    // Finds a person by part of the lower-cased full name, so match must be lower case. Without a
    // hit it queues a user and returns the id that user will have once written.
    const auto named = [&](const QString& match, const QString& first, const QString& last, UserRole role) {
        for (const Person& p : pool)
            if (p.fullName().toLower().contains(match)) return p.id();
        toMake.append({match, first, last, role});
        return idPrefix + match;
    };

    for (TeamSlot slot : slots) {
        QString id;
        if (slot == TeamSlot::captain) {
            id = named(QStringLiteral("tavio"), QStringLiteral("Tavio"), QStringLiteral("Rundelak"), UserRole::pilot);
        } else if (slot == TeamSlot::copilot) {
            id = named(QStringLiteral("orlenzo"), QStringLiteral("Orlenzo"), QStringLiteral("Quennock"), UserRole::copilot);
        } else if (slot == TeamSlot::other) {
            continue;
        } else {
            const QList<UserRole> roles = userRoles(slot);
            for (const Person& p : pool)
                if (SamplePeople::isSample(p) && !used.contains(p.id()) && presentationHoldsAny(p, roles)) {
                    id = p.id();
                    break;
                }
            if (id.isEmpty()) {
                // A new user needs a role, so a seat without fitting roles stays out of the team.
                if (roles.isEmpty()) continue;
                toMake.append({key(slot), SampleData::label(label(slot)), QStringLiteral("Demo"), roles.first()});
                id = idPrefix + key(slot);
            }
        }
        used.insert(id);
        team.append({slot, id});
    }

    // The team may hold ids that have no record yet, so it is not returned here. When everyone was
    // found, no right is needed.
    if (!toMake.isEmpty() && !(maker && maker->canManagePeople()))
        return {{}, QStringLiteral("Making sample people needs the right to manage people")};
    for (const PresentationUser& user : toMake) presentationWrite(lookup, user);
    return {team, {}};
}

} // namespace PresentationTeam
