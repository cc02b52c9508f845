#pragma once

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/roles.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// RosterCategory with key(), label() and tryParseRosterCategory() lives in model/roles.h.

namespace PersonRosterCategories {

// The categories in which the person can be rostered: none for an operation-centre member;
// the stored list "rosterCategories" when the field holds a list (keys that name no category
// skipped); else derived from roles and groups: office (secretary, safety office or
// management), flightCrew (pilots), medical (nurse, medic or alpine rescuer), maintenance
// (technician), in that order.
QList<RosterCategory> rosterCategories(const Person& person);

} // namespace PersonRosterCategories

// A day's work of a category at a base (record type "teamRoster").
class TeamRoster : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("teamRoster");

    // "teamRoster:" + category key + ":" + base id + ":" + date.
    static QString id(RosterCategory category, const QString& baseId, const QString& date);
    // {"category", "baseId", "date"}: what a writer sets when it creates the record.
    static FieldChanges keyFields(RosterCategory category, const QString& baseId, const QString& date);

    using Entity::id;
    std::optional<RosterCategory> category() const;
    // The people marked true; empty for a deleted record.
    QStringList people() const;
};

namespace TeamRosterLookups {

// The live team roster under its id.
std::optional<TeamRoster> teamRoster(const RecordLookup& lookup, RosterCategory category, const QString& baseId,
                                     const QString& date);
// The live team rosters whose "date" is the day, in store order.
QList<TeamRoster> teamRostersOn(const RecordLookup& lookup, const QString& date);

} // namespace TeamRosterLookups
