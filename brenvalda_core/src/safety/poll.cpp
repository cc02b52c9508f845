#include "safety/poll.h"

#include "model/roster.h"

namespace {

const QString rolePrefix = QStringLiteral("role:");
const QString groupPrefix = QStringLiteral("group:");

bool keyIncludes(const QString& key, const Person& person, const RecordLookup& store)
{
    if (key.startsWith(rolePrefix)) {
        const QStringView name = QStringView(key).mid(rolePrefix.size());
        if (name == u"creator") return person.hasRole(UserRole::creator);
        const auto group = tryParsePeopleGroup(name);
        return group && person.inGroup(*group);
    }
    if (key.startsWith(groupPrefix)) {
        const SyncRecord* group = store.get(key.mid(groupPrefix.size()));
        return group && group->type == u"peopleGroup" && !group->isDeleted()
            && group->flag(Roster::personKey(person.id()));
    }
    return false;
}

} // namespace

bool PollAudience::includes(const QStringList& keys, const Person& person, const RecordLookup& store)
{
    if (keys.isEmpty()) return true;
    for (const QString& key : keys)
        if (keyIncludes(key, person, store)) return true;
    return false;
}
