/*
 * Reads the times and the warning limit from the shared backup record and decides whether a saved
 * copy is overdue. overdueFor goes by savedAt and warnDays alone; madeAt plays no part.
 */
#include "model/backup_status.h"

#include "model/access.h"

#include <algorithm>

namespace {

std::optional<QDateTime> backupStatusTime(const SyncRecord& record, FieldKey key)
{
    const std::optional<QString> text = record.str(key);
    if (!text) return std::nullopt;
    const QDateTime t = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (t.isValid()) return t;
    const QDateTime plain = QDateTime::fromString(*text, Qt::ISODate);
    return plain.isValid() ? std::optional<QDateTime>(plain) : std::nullopt;
}

} // namespace

std::optional<QDateTime> BackupStatus::madeAt() const { return backupStatusTime(record(), u"madeAt"); }

std::optional<QDateTime> BackupStatus::savedAt() const { return backupStatusTime(record(), u"savedAt"); }

int BackupStatus::warnDays() const
{
    const std::optional<qint64> days = record().whole(u"warnDays");
    // Clamped before the cast, so a huge stored number cannot overflow the int: 0 gives 1, 500
    // gives 60.
    return days ? static_cast<int>(std::clamp<qint64>(*days, 1, 60)) : defaultWarnDays;
}

bool BackupStatus::isWarned(const std::optional<Person>& person) { return person && person->hasRole(UserRole::creator); }

bool BackupStatus::canUse(const std::optional<Person>& person)
{
    return person && PersonAccess::can(person->record(), Access::pageBackup);
}

bool BackupStatus::overdueFor(const std::optional<BackupStatus>& status, const QDateTime& now)
{
    if (!status) return true;
    const std::optional<QDateTime> saved = status->savedAt();
    if (!saved) return true;
    // With 2 days, exactly 172,800,000 ms is not yet overdue. The cast comes before the
    // multiplication because 60 days are 5,184,000,000 ms, more than a 32-bit int holds.
    return saved->msecsTo(now) > static_cast<qint64>(status->warnDays()) * 24 * 3600 * 1000;
}

namespace BackupLookups {

std::optional<BackupStatus> backupStatus(const RecordLookup& lookup)
{
    const SyncRecord* record = lookup.get(BackupStatus::recordId);
    if (!record || record->type != BackupStatus::recordType || record->isDeleted()) return std::nullopt;
    return BackupStatus(*record);
}

} // namespace BackupLookups
