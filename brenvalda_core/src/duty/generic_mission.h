#pragma once

#include "model/activity.h"
#include "model/duty.h"
#include "model/field_changes.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The duty kinds that belong to no base roster. A generic duty is an ordinary duty record
// whose activity is the one reserved for its kind.
enum class GenericMission { freeFlight, training, ferryFlight, maintenanceFlight };

inline constexpr std::array allGenericMissions{GenericMission::freeFlight, GenericMission::training,
                                               GenericMission::ferryFlight, GenericMission::maintenanceFlight};

// The value's name, stored in the duty field "generic": "freeFlight", "ferryFlight" …
QString name(GenericMission kind);
// The reserved activity id: "act-free-flight" …
QString activityId(GenericMission kind);
QString label(GenericMission kind);
QString title(GenericMission kind);
QString banner(GenericMission kind);
QString slug(GenericMission kind);

// The kind whose reserved activity is the duty's activity.
std::optional<GenericMission> genericMissionOf(const Duty& duty);
std::optional<GenericMission> genericMissionOfActivity(const QString& activityId);

// The fields of a new generic duty of the kind; "createdBy" only when known.
FieldChanges dutyFields(GenericMission kind, const QString& isoDate, const std::optional<QString>& createdBy,
                        const QDateTime& now = QDateTime::currentDateTimeUtc());
// "duty:" + reserved activity id + ":" + date + ":" + the name in lower case + "-" + the
// suffix, so that one day can hold several duties of a kind.
QString dutyId(GenericMission kind, const QString& isoDate, const QString& suffix);
// dutyId with a new random suffix.
QString newDutyId(GenericMission kind, const QString& isoDate);

namespace GenericMissionLookups {

struct GenericMissionsOptions {
    std::optional<QString> isoDate;
    // Only this kind.
    std::optional<GenericMission> type;
};
// The live generic duties by "createdAt" (the id without it), newest first.
QList<Duty> genericMissions(const RecordLookup& lookup, const GenericMissionsOptions& options = {});
// The reserved activity of the kind; nullopt when it is not set up.
std::optional<Activity> genericActivity(const RecordLookup& lookup, GenericMission kind);

} // namespace GenericMissionLookups
