#pragma once

// The maintenance daily inspection of a helicopter on one day (record type "dailyCheck", id
// "dailyCheck:" + helicopter id + ":" + ISO day), confirmed in the maintenance records.

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Person;

class DailyCheck : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("dailyCheck");
    static QString idOf(const QString& helicopterId, const QString& isoDay);
    // The fields that confirm the check in the name of `by`.
    static FieldChanges confirm(const Person& by, const QString& helicopterId, const QString& isoDay,
                                const std::optional<QString>& notes, const QDateTime& now);

    // "done" is true and the record is not deleted.
    bool done() const;
    std::optional<QString> doneBy() const;
    QString doneByName() const;
    // "doneAt" in local time.
    std::optional<QDateTime> doneTime() const;
};

namespace MaintenanceLookups {

// The live daily check of the helicopter and day; none for an empty helicopter id or day.
std::optional<DailyCheck> dailyCheck(const RecordLookup& lookup, const std::optional<QString>& helicopterId,
                                     const QString& isoDay);
bool dailyCheckDone(const RecordLookup& lookup, const QString& helicopterId, const QString& isoDay);

} // namespace MaintenanceLookups
