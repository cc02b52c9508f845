#pragma once

// What a decision on proposals of the planner's draft covers, shown before it is taken: the
// shifts and people, and the rule warnings on the proposed days of those people.

#include "model/record_lookup.h"
#include "roster/roster_planner.h"
#include "roster/roster_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

struct DraftDecision {
    // Places asked for over all entries (a person on two entries counts twice): what accepting
    // tries to place.
    int asked = 0;
    // Every person once, in the order the entries name them.
    QStringList personIds;
    // "15 proposed shifts with 14 people."
    QString summary;
    // The distinct full names of the known people, sorted: the first 12, then "and N more".
    // Empty when no person is known.
    QString names;
    // The warnings of the people on their proposed days, in the order given.
    QList<RuleBreak> breaks;
    // "3 rule warnings"; empty without warnings.
    QString warnings;
    // "Name, date: text" for the first 5 warnings, then "and N more".
    QStringList warningLines;
};

// One person's proposals in the draft, reviewed on their own.
struct PersonProposals {
    QList<DraftEntry> entries;
    // "2 proposed shifts: " and, for each, its date, activity and shift in lower case.
    QString text;
};

namespace RosterDrafts {
// breaks: the rule warnings with the draft's days counted as duty (RosterRuleLookups::ruleBreaks).
DraftDecision decision(const RecordLookup& lookup, const QList<DraftEntry>& entries, const QList<RuleBreak>& breaks);
// The entries that name the person, in draft order.
PersonProposals ofPerson(const RecordLookup& lookup, const QList<DraftEntry>& entries, const QString& personId);
} // namespace RosterDrafts
