#pragma once

// Extra duties of an activity on a day (trainings, ferry flights, split shifts): extra roster
// records with their own name, times, first LID and people.

#include "model/activity.h"
#include "model/record_lookup.h"
#include "model/roster.h"

#include <QString>

struct ExtraDutyAnswer {
    QString name;
    QString start;
    QString end;
    QString lid;
    bool operator==(const ExtraDutyAnswer&) const = default;
};

namespace ExtraDuties {

// Empty, or hours 0 to 23 (one or two digits), an optional ":" or ".", minutes 00 to 59.
bool validTime(const QString& text);
// "hh:mm" from one or two digits of hours, an optional ":" or "." and two digits of minutes;
// "" for anything else.
QString normalisedTime(const QString& text);
// What the dialog answers for the texts typed: the name trimmed ("Extra duty" when blank),
// the times normalised, the LID trimmed.
ExtraDutyAnswer answerOf(const QString& name, const QString& start, const QString& end, const QString& lid);

// A new extra duty of the activity on the date; its id.
QString add(RecordLookup& lookup, const Activity& activity, const QString& date, const ExtraDutyAnswer& answer);
// New name, times and first LID (an empty LID clears it).
void change(RecordLookup& lookup, const Roster& roster, const ExtraDutyAnswer& answer);
void setPerson(RecordLookup& lookup, const Roster& roster, const QString& personId, bool on);

} // namespace ExtraDuties
