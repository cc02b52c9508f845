/*
 * Collects person ids from a record's "p." fields; a value that is not boolean is skipped.
 */
#include "roster/roster_members.h"

#include "model/sync_record.h"

QStringList RosterMembers::marked(const SyncRecord& record)
{
    QStringList out;
    for (const auto& e : record.fields())
        if (e.key.startsWith(u"p.") && e.value.v.is_bool() && e.value.v.get_bool()) out.append(e.key.mid(2));
    return out;
}
