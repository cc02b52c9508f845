#pragma once

// Retention and access of the medical sheet (record type "medicalSheet"): the medical crew of
// its duty and the office for 10 days from its creation, people managers always.

#include "model/person.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace MedicalRules {

inline const QString sheetType = QStringLiteral("medicalSheet");

// At least 10 days since createdAt; an absent or unreadable time is not archived.
bool archived(const std::optional<QString>& createdAt, const std::optional<QDateTime>& now = std::nullopt);
bool canAccess(const std::optional<Person>& person, const std::optional<QString>& dutyId, const RecordLookup& store,
               const std::optional<QString>& createdAt, const std::optional<QDateTime>& now = std::nullopt);

} // namespace MedicalRules
