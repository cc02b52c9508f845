#pragma once

#include "model/day_status.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/roles.h"

#include <QList>
#include <QSet>
#include <QString>

#include <vector>

namespace DayStatusLookups {

// The active people of the category with nothing on the day: no shift, no team roster, no
// day state and no wish to be off; by full name.
// The people and their day wishes as unassignedOn reads them, read once for many days.
class UnassignedPeople {
public:
    explicit UnassignedPeople(const RecordLookup& lookup);
    // What unassignedOn gives.
    QList<Person> on(const QString& date, RosterCategory category) const;
    // The same for the people of any of the categories, each once, by full name.
    QList<Person> on(const QString& date, const QList<RosterCategory>& categories) const;
    // Every person in the order Lookups::people gives, with that day marked must or prefer off.
    QList<Person> wishingOff(const QString& date, bool must) const;

private:
    struct Entry {
        Person person;
        bool active = false;
        QList<RosterCategory> categories;
        QSet<QString> mustOff;
        QSet<QString> preferOff;
    };
    const RecordLookup& lookup_;
    std::vector<Entry> people_;
    // people_ by full name.
    std::vector<int> byName_;
};
QList<Person> unassignedOn(const RecordLookup& lookup, const QString& date, RosterCategory category);

} // namespace DayStatusLookups
