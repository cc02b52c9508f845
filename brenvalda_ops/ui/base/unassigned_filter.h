#pragma once

// Which groups of crew the roster screens show among the people still free on a day: one value
// for the whole program, so a choice made on the board also holds on the roster of one base.
// It is not stored and starts empty with every start of the program.

#include "model/person.h"
#include "model/roles.h"

#include <QList>
#include <QObject>

class Repo;

class UnassignedFilter : public QObject {
    Q_OBJECT
public:
    // The program's, kept with its store.
    static UnassignedFilter& of(const Repo& repo);

    // In the order the groups were added.
    const QList<PeopleGroup>& groups() const { return groups_; }
    // Replaces the whole set and tells every listener.
    void set(QList<PeopleGroup> groups);
    // Removed when it was there, added at the end when not.
    void toggle(PeopleGroup group);
    void clear() { set({}); }

Q_SIGNALS:
    void changed();

private:
    QList<PeopleGroup> groups_;
};

// True with an empty filter; otherwise whether the person is in a group of it.
bool passesUnassignedFilter(const QList<PeopleGroup>& filter, const Person& person);
// Not of the operation centre, and holding a role that some team slot takes.
bool isCrew(const Person& person);
