#pragma once

#include "model/person.h"
#include "model/record_lookup.h"

#include <QStringList>

// Audience lists of polls, also used by other audience pickers. A list holds keys:
// "role:" + people-group name, "role:creator", or "group:" + id of a custom people group.
namespace PollAudience {

// True for an empty list; otherwise whether any key takes the person in. A "role:" key
// naming no group, a "group:" key whose record is missing, deleted or no "peopleGroup",
// and any other key take nobody in.
bool includes(const QStringList& keys, const Person& person, const RecordLookup& store);

} // namespace PollAudience
