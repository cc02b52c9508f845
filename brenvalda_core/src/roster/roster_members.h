#pragma once

#include <QString>
#include <QStringList>

class SyncRecord;

// Shifts, team rosters and roster events mark a person with the field "p." + person id
// set to true.
namespace RosterMembers {

// The id part of every "p." field that holds true, in field order.
QStringList marked(const SyncRecord& record);

} // namespace RosterMembers
