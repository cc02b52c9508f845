#pragma once

// What the documents tab counts and lists of a day: which expected documents count, the days
// of an activity that have duties or documents, and the documents office staff can make by
// hand before the crew does.

#include "forms/form_catalog.h"
#include "model/activity.h"
#include "model/record_lookup.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace DayDocuments {

// A document with a form record id, or a placeholder whose note is present and does not begin
// with "No " (a period form not started for the rotation counts; a shift with no duty does not).
bool isCounted(const ExpectedDoc& doc);

struct Tally {
    int done = 0;
    int counted = 0;
    bool allDone() const { return counted > 0 && done == counted; }
};
// Counted documents and how many of them are complete.
Tally tally(const QList<ExpectedDoc>& docs);

// The "date" of every duty of the activity and every entry of "dates" of its document
// records, each once, newest first (as texts).
QStringList activityDays(const RecordLookup& lookup, const QString& activityId);

// "Mon " .. "Sun " and the date as dd/mm/yyyy; without the weekday when the text is no ISO date.
QString dayTitle(const QString& isoDate);

// The expected documents that still have no PDF and can be made now: those with a form record
// id whose context resolves, and period forms not yet started for a rotation that has a duty.
QList<ExpectedDoc> handMadeChoices(const RecordLookup& lookup, const Activity& activity, const QString& isoDate);

} // namespace DayDocuments
