/*
 * Keeps one confirmation per helicopter and day, found by an id built from the two rather than by
 * a search. confirm() only gathers the field changes; the caller has to store them under the id
 * from idOf(). The lookups rebuild the same id, so both sides must spell the day alike.
 */
#include "maintenance/daily_check.h"

#include "model/person.h"
#include "util/dates.h"

QString DailyCheck::idOf(const QString& helicopterId, const QString& isoDay)
{
    return QStringLiteral("dailyCheck:") + helicopterId + QLatin1Char(':') + isoDay;
}

FieldChanges DailyCheck::confirm(const Person& by, const QString& helicopterId, const QString& date,
                                 const std::optional<QString>& notes, const QDateTime& now)
{
    FieldChanges changes;
    changes.set(QStringLiteral("helicopterId"), helicopterId);
    changes.set(QStringLiteral("date"), date);
    changes.set(QStringLiteral("done"), Json(true));
    changes.set(QStringLiteral("doneBy"), by.id());
    changes.set(QStringLiteral("doneByName"), by.formName());
    // Written in UTC with milliseconds, the format doneTime() parses before it converts the moment
    // to local time.
    changes.set(QStringLiteral("doneAt"), now.toUTC().toString(Qt::ISODateWithMs));
    // Blank notes add no "notes" entry to the changes at all, rather than an empty text.
    if (notes && !notes->trimmed().isEmpty()) changes.set(QStringLiteral("notes"), notes->trimmed());
    return changes;
}

bool DailyCheck::done() const
{
    const Json& v = record()[u"done"];
    // Only a real JSON true counts. A missing value or the text "true" reads as not done, and
    // get_bool() is reached only after the type test.
    return v.is_bool() && v.get_bool() && !isDeleted();
}

std::optional<QString> DailyCheck::doneBy() const { return nonEmpty("doneBy"); }

QString DailyCheck::doneByName() const { return record().str("doneByName").value_or(QString()); }

std::optional<QDateTime> DailyCheck::doneTime() const
{
    const auto at = record().str("doneAt");
    if (!at || at->isEmpty()) return std::nullopt;
    const QDateTime t = QDateTime::fromString(*at, Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return toLocal(t);
}

std::optional<DailyCheck> MaintenanceLookups::dailyCheck(const RecordLookup& lookup,
                                                          const std::optional<QString>& helicopterId,
                                                          const QString& isoDay)
{
    if (!helicopterId || helicopterId->isEmpty() || isoDay.isEmpty()) return std::nullopt;
    const SyncRecord* r = lookup.get(DailyCheck::idOf(*helicopterId, isoDay));
    // A deleted check is reported as none, just like one that was never made.
    if (!r || r->type != DailyCheck::recordType || r->isDeleted()) return std::nullopt;
    return DailyCheck(*r);
}

bool MaintenanceLookups::dailyCheckDone(const RecordLookup& lookup, const QString& helicopterId, const QString& date)
{
    const auto check = dailyCheck(lookup, helicopterId, date);
    return check && check->done();
}
