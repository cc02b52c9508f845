#pragma once

// The deletion of a day's data on the server: the request the device sends, the answer that
// tells what goes and what stays, the plan the server makes from its records, and who may ask.

#include "model/record_lookup.h"
#include "util/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Person;

struct PurgeRequest {
    QString date;
    // None: every activity of every base.
    std::optional<QString> activityId;
    bool includeFuel = false;
    bool dryRun = true;
    bool keepDocuments = false;
    // Closing a duty: forms, checklists, loadsheets and weather go; crew, flights and legs stay.
    bool close = false;

    JsonObject toJson() const;
    // None without an ISO "date"; absent flags read as false except "dryRun", which reads as
    // true so that a sloppy request never deletes.
    static std::optional<PurgeRequest> fromJson(const JsonObject& json);
};

struct PurgeSummary {
    int total = 0;
    int duties = 0;
    int forms = 0;
    int flights = 0;
    int legs = 0;
    int meteo = 0;
    int fuel = 0;
    QStringList files;
    QStringList kept;

    JsonObject toJson() const;
    // Absent values read as 0 or empty, numbers cut to whole ones.
    static PurgeSummary fromJson(const JsonObject& json);
    // What goes, one line per kind that has something, in the order the confirmation shows.
    QStringList lines() const;
};

struct PurgePlan {
    PurgeSummary summary;
    // Every record the run removes, as type and id in the order of removal, and the ids alone.
    QList<std::pair<QString, QString>> removed;
    QStringList recordIds;
    // The day's duties the request concerns, removed or closed.
    QStringList dutyIds;
};

namespace DayPurge {

// What the request would remove from the records the lookup holds.
PurgePlan plan(const RecordLookup& lookup, const PurgeRequest& request);

// Office staff and administrators may delete any day (all activities included); a crew member
// of one of the day's duties of the activity may only close it, without the fuel.
bool mayPurge(const RecordLookup& lookup, const Person& caller, const PurgeRequest& request);

} // namespace DayPurge
