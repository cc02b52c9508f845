#pragma once

// The "Show only…" filter of the roster board: one person, one base, one crew type, one
// helicopter, or any combination. A small immutable value, never stored.

#include "model/roles.h"

#include <QList>
#include <QString>

#include <optional>

class Person;
class RecordLookup;
class Roster;

struct RosterView {
    std::optional<QString> personId;
    std::optional<QString> baseId;
    std::optional<PeopleGroup> group;
    std::optional<QString> heliId;

    bool isEmpty() const { return !personId && !baseId && !group && !heliId; }

    // Each flag replaces its field by the given value (none when not given); the others stay.
    struct Copy {
        std::optional<QString> personId = {};
        std::optional<QString> baseId = {};
        std::optional<PeopleGroup> group = {};
        std::optional<QString> heliId = {};
        bool person = false;
        bool base = false;
        bool crew = false;
        bool heli = false;
    };
    RosterView copyWith(const Copy& copy) const;

    bool shows(const Person& person) const;
    bool showsBase(const QString& baseId) const;
    // With a helicopter filter: the roster flies it, from the start or after a change.
    bool showsShift(const Roster* roster) const;

    struct Chip;
    // One per filter set, in the order person, base, crew, helicopter.
    QList<Chip> chips(const RecordLookup& lookup, const std::optional<QString>& signedInId) const;

    bool operator==(const RosterView&) const = default;
};

// A filter shown as a chip: its label and icon, and the view without it.
struct RosterView::Chip {
    QString label;
    QString icon;
    RosterView reduced;
};
