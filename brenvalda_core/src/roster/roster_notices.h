#pragma once

#include "model/field_changes.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One staged roster record: after is the staged copy, before the shared record (nullptr for
// a new one). The same pair as the store's staged changes.
struct StagedRecordChange {
    const SyncRecord* after = nullptr;
    const SyncRecord* before = nullptr;
};

// One line of a person's roster notice.
struct RosterChangeLine {
    QString date;
    QString text;
    bool operator==(const RosterChangeLine&) const = default;
};

struct PersonRosterChanges {
    QString personId;
    // By date.
    QList<RosterChangeLine> lines;
    bool operator==(const PersonRosterChanges&) const = default;
};

namespace RosterNotices {

// What the staged shifts, team rosters, events and day states change for each person:
// "Added to …", "Removed from …", a new day state's label or "No longer …". People in the
// order their first change was found.
QList<PersonRosterChanges> rosterChangesByPerson(const QList<StagedRecordChange>& changes, const RecordLookup& lookup);

// The fields of the roster notification for one person and that person's lines; by is the
// editor. Patched as a new record of type "notification" (AppNotification::newIdFor).
FieldChanges rosterNotification(const QString& userId, const QList<RosterChangeLine>& changes,
                                const std::optional<Person>& by,
                                const QDateTime& now = QDateTime::currentDateTimeUtc());

// May send a roster notification to that user: anyone to themself; to others whoever edits
// the roster (manageBases), as the roster's changes are told when its editing is saved.
bool canSendRosterNotice(const std::optional<Person>& sender, const QString& userId);

// The fields of the notification that tells a person about a newly assigned course; due is
// an ISO day.
FieldChanges courseTaskNotification(const QString& userId, const QString& courseId, const RecordLookup& lookup,
                                    const std::optional<Person>& by, const std::optional<QString>& due,
                                    const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace RosterNotices
