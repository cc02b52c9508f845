#pragma once

// A ready-made crew for demonstrations: a fixed sample captain and copilot, and sample people
// of a fitting role for the other seats, made as sample users where none exist.

#include "model/person.h"
#include "model/record_lookup.h"
#include "model/roles.h"
#include "model/roster.h"

#include <QList>
#include <QString>

#include <optional>

namespace PresentationTeam {

// The prefix of the ids of the sample users made here.
inline const QString idPrefix = QStringLiteral("sample-presentation-");

struct Result {
    // Slot to person id, in the order of the slots asked for; other never gets a person.
    QList<TeamMember> team;
    // Set when sample users would have to be made and the maker may not manage people;
    // nothing is written then and team is empty.
    QString refusal;
};

// Making person records is a people-management act: only a maker who may manage people gets
// the missing sample users made.
Result make(RecordLookup& lookup, const QList<TeamSlot>& slots, const std::optional<Person>& maker);

} // namespace PresentationTeam
