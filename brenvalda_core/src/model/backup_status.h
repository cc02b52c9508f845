#pragma once

// The shared backup status record ("backup:status", type "backup"): the last backup the server
// made and the last copy saved away from it. Only the server writes it; devices read it.

#include "model/entity.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <QDateTime>

#include <optional>

class BackupStatus : public Entity {
public:
    static inline const QString recordType = QStringLiteral("backup");
    static inline const QString recordId = QStringLiteral("backup:status");
    static constexpr int defaultWarnDays = 2;

    using Entity::Entity;

    std::optional<QDateTime> madeAt() const;
    QString madeBy() const { return text(u"madeBy"); }
    // nullopt when the field is absent.
    std::optional<QString> madeOn() const { return record().str(u"madeOn"); }
    qint64 madeSize() const { return record().whole(u"madeSize").value_or(0); }
    std::optional<QDateTime> savedAt() const;
    QString savedBy() const { return text(u"savedBy"); }
    QString savedHow() const { return text(u"savedHow"); }
    QString savedName() const { return text(u"savedName"); }
    // 2 when absent, clamped to 1 to 60.
    int warnDays() const;

    // Those warned about backups: the role creator.
    static bool isWarned(const std::optional<Person>& person);
    // Those who use the backup page: the right pageBackup.
    static bool canUse(const std::optional<Person>& person);
    // No record or no copy saved yet, or more than warnDays × 24 hours since the last one.
    static bool overdueFor(const std::optional<BackupStatus>& status, const QDateTime& now);
};

namespace BackupLookups {
// The record "backup:status" when it exists and is of type "backup".
std::optional<BackupStatus> backupStatus(const RecordLookup& lookup);
} // namespace BackupLookups
