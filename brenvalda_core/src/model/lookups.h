#pragma once

#include "model/activity.h"
#include "model/base.h"
#include "model/custom_group.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/helicopter.h"
#include "model/leg.h"
#include "model/lid_preset.h"
#include "model/meteo.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/roster.h"
#include "model/shift.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The typed queries over the record store.
//
// A single-record query gives the view when a record with the id exists and has the type,
// deleted ones included (heliType and customGroup leave deleted ones out); nullopt for no
// id, an unknown id or another type. List queries leave deleted records out, and inactive
// ones unless asked.
namespace Lookups {

std::optional<Person> person(const RecordLookup& lookup, const std::optional<QString>& id);
// With its base, when "baseId" names a record of type "base".
std::optional<Activity> activity(const RecordLookup& lookup, const std::optional<QString>& id);
std::optional<Base> base(const RecordLookup& lookup, const std::optional<QString>& id);
// With its type from "typeId" (heliType).
std::optional<Helicopter> helicopter(const RecordLookup& lookup, const std::optional<QString>& id);
// Not deleted.
std::optional<HeliType> heliType(const RecordLookup& lookup, const std::optional<QString>& id);
std::optional<Duty> duty(const RecordLookup& lookup, const std::optional<QString>& id);
std::optional<FormRecord> form(const RecordLookup& lookup, const std::optional<QString>& id);
std::optional<Leg> leg(const RecordLookup& lookup, const std::optional<QString>& id);
std::optional<Meteo> meteo(const RecordLookup& lookup, const std::optional<QString>& id);
// Not deleted.
std::optional<CustomGroup> customGroup(const RecordLookup& lookup, const std::optional<QString>& id);
// The record Ids::roster(activity id, day, shift key) when it is a roster and not deleted.
std::optional<Roster> roster(const RecordLookup& lookup, const QString& activityId, const QString& isoDay, Shift shift);
// The company settings record (id "settings"); nullptr when there is none.
const SyncRecord* settingsRecord(const RecordLookup& lookup);

struct PeopleOptions {
    bool includeInactive = false;
};
// The people without the built-in "user-admin" and without station accounts, by last name
// ignoring case, then by first name as written (there case counts).
QList<Person> people(const RecordLookup& lookup, const PeopleOptions& options = {});

struct BasesOptions {
    bool includeInactive = false;
};
// By order, then by name ignoring case.
QList<Base> bases(const RecordLookup& lookup, const BasesOptions& options = {});

struct ActivitiesOptions {
    // Only the activities of this base when given.
    std::optional<QString> baseId;
    bool includeInactive = false;
};
// Each with its base; by order, then by name in lower case.
QList<Activity> activities(const RecordLookup& lookup, const ActivitiesOptions& options = {});

struct HelicoptersOptions {
    // Only those whose base now (HelicopterLocation::heliBaseId) is this base or empty.
    std::optional<QString> baseId;
    bool includeInactive = false;
};
// Each with its type; by order, then by registration ignoring case.
QList<Helicopter> helicopters(const RecordLookup& lookup, const HelicoptersOptions& options = {});
// By "name" in plain text order.
QList<HeliType> heliTypes(const RecordLookup& lookup);
// By order, then by name in lower case.
QList<CustomGroup> customGroups(const RecordLookup& lookup);

struct DutiesOptions {
    std::optional<QString> activityId;
    std::optional<QString> date;
    // Archived duties ("archivedFrom" set) too.
    bool includeArchived = false;
};
// By date newest first, then day before night, then by record id.
QList<Duty> duties(const RecordLookup& lookup, const DutiesOptions& options = {});
// The duties dated from..to (ISO days, both included, as text), in the order of duties().
QList<Duty> dutiesBetween(const RecordLookup& lookup, const QString& from, const QString& to, bool includeArchived);
// The duties the user sits in (Duty::includes), in the order of duties().
QList<Duty> dutiesOf(const RecordLookup& lookup, const QString& userId, bool includeArchived);

struct RostersOnOptions {
    std::optional<QString> baseId;
    // Only this shift's rosters that are not extra; every roster of the day without it.
    std::optional<Shift> shift;
};
// The rosters of a day that have an activity, in store order.
QList<Roster> rostersOn(const RecordLookup& lookup, const QString& isoDay, const RostersOnOptions& options = {});
// The rosters of the day on which the user is rostered.
QList<Roster> rostersOf(const RecordLookup& lookup, const QString& userId, const QString& isoDay);
// The extra rosters of the day for the activity, by their "start" text (absent first).
QList<Roster> extrasOn(const RecordLookup& lookup, const QString& isoDay, const QString& activityId);

// The flight plan forms ("ofp") of a duty, by "createdAt" text.
QList<FormRecord> flightsOf(const RecordLookup& lookup, const QString& dutyId);
// The legs of a flight, by "index" (absent 0), then by record id.
QList<Leg> legsOf(const RecordLookup& lookup, const QString& flightId);
// The legs of each flight of the duty, flight after flight.
QList<Leg> legsOfDuty(const RecordLookup& lookup, const QString& dutyId);
// The period forms of an activity, type and shift that have a "startDate", newest first.
QList<FormRecord> periodForms(const RecordLookup& lookup, const QString& activityId, const QString& formTypeId, Shift shift);
// The first of periodForms that starts on or before the day and, when it has an end, ends on
// or after it.
std::optional<FormRecord> periodFormCovering(const RecordLookup& lookup, const QString& activityId,
                                             const QString& formTypeId, const QString& isoDay, Shift shift);

// The LID presets with a LID of the settings record, in stored order.
QList<LidPreset> globalLidPresets(const RecordLookup& lookup);
// The colour of a painted team: the teamColor of the first live roster painted with that
// key; else the first palette colour no live roster uses; else the least used one.
quint32 teamColorFor(const RecordLookup& lookup, const QString& paintedTeam);

} // namespace Lookups

namespace HelicopterLocation {

struct Options {
    // An ISO day; the current duty date when absent.
    std::optional<QString> date;
};
// The "baseId" of the latest live roster of the 30 days up to and including the date that
// names the helicopter ("helicopterId" or a change in "heliAt") and has an activity and a
// base; else the helicopter's own "baseId". "" without a helicopter; the own "baseId" for
// a date that does not read.
QString heliBaseId(const RecordLookup& lookup, const std::optional<Helicopter>& helicopter, const Options& options = {});
// The same for each of the helicopters, by id, from one walk of the rosters.
QHash<QString, QString> heliBaseIds(const RecordLookup& lookup, const QList<Helicopter>& helicopters, const Options& options = {});

} // namespace HelicopterLocation
