/*
 * Works out, for an activity, which days it touches, how many of a day's expected documents are
 * done, and which of them can still be made by hand. The functions keep no data of their own and
 * read the records through the lookup on each call.
 */
#include "forms/day_documents.h"

#include "model/duty.h"
#include "model/lookups.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace DayDocuments {

// A document without a form counts only by its note: "No flights" is left out, while "Notes due"
// counts, because the match needs the space after "No".
bool isCounted(const ExpectedDoc& doc)
{
    if (doc.formId) return true;
    return doc.note && !doc.note->startsWith(QStringLiteral("No "));
}

// Only counted documents can add to done, so done never exceeds counted.
Tally tally(const QList<ExpectedDoc>& docs)
{
    Tally t;
    for (const ExpectedDoc& doc : docs) {
        if (!isCounted(doc)) continue;
        ++t.counted;
        if (doc.complete()) ++t.done;
    }
    return t;
}

QStringList activityDays(const RecordLookup& lookup, const QString& activityId)
{
    QSet<QString> days;
    for (const Duty& duty : Lookups::duties(lookup, {.activityId = activityId, .date = std::nullopt, .includeArchived = false}))
        days.insert(duty.date());
    static const RecordIndexSpec& byActivity = RecordIndexSpec::field(DocumentRec::recordType, QStringLiteral("activityId"));
    for (const SyncRecord* record : lookup.indexed(byActivity, activityId)) {
        // Checked again on the record itself, so a deleted one or one of another activity adds no
        // days.
        if (record->isDeleted() || record->str("activityId").value_or(QString()) != activityId) continue;
        for (const QString& day : record->strings("dates")) days.insert(day);
    }
    QStringList out(days.begin(), days.end());
    // Newest first: ISO dates sort as text in date order. The set has already merged days found in
    // both duties and documents.
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

QString dayTitle(const QString& isoDate)
{
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    const QString shown = formDate(isoDate);
    // An invalid date has no weekday, so only the formatted text is shown.
    if (!date.isValid()) return shown;
    return shortWeekdayName(date.dayOfWeek()) + QLatin1Char(' ') + shown;
}

// Keeps the expected order and drops entries that already have a file. An entry with a form id
// needs a context; one without needs a period form and a duty that still exists.
QList<ExpectedDoc> handMadeChoices(const RecordLookup& lookup, const Activity& activity, const QString& isoDate)
{
    QList<ExpectedDoc> out;
    for (const ExpectedDoc& doc : expectedDocs(lookup, activity, isoDate)) {
        if (doc.document && doc.document->hasFile()) continue;
        if (doc.formId) {
            if (doc.context) out.append(doc);
            continue;
        }
        if (!doc.form || doc.form->scope() != FormScope::period || !doc.dutyId) continue;
        const SyncRecord* duty = lookup.get(*doc.dutyId);
        // The id alone proves little: the record may be gone, deleted or of another type.
        if (duty && !duty->isDeleted() && duty->type == Duty::recordType) out.append(doc);
    }
    return out;
}

} // namespace DayDocuments
