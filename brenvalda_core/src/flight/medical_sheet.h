#pragma once

// The patient summary of a mission (record type "medicalSummary"): the facts about a patient
// that the whole crew may see.

#include "model/entity.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

class MedicalSummary : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("medicalSummary");

    // "medsum:" + scope + ":" + patient number.
    static QString idFor(const QString& scope, int patientNo);
    // Cut toward zero; 1 when absent or unreadable.
    int patientNo() const;
    QString missionId() const { return text("missionId"); }
    QString dutyId() const { return text("dutyId"); }
    // "M", "F" or "".
    QString sex() const { return text("sex"); }
    // "ageOverride", else "ageYears".
    std::optional<double> ageYears() const;
    std::optional<double> weightKg() const { return record().real("weightKg"); }
    std::optional<double> overrideKg() const { return record().real("overrideKg"); }
    std::optional<QDateTime> recoveredAt() const;
    bool weightIsStandard() const { return record().flag("weightAuto") && !record().has("overrideKg"); }
    // 96 for "M", 78 for "F".
    static std::optional<double> standardKg(const QString& sex);
};

namespace MedicalSummaries {

// The live summaries of a duty by mission id, then patient number; empty without a duty id.
QList<MedicalSummary> medicalSummaries(const RecordLookup& lookup, const std::optional<QString>& dutyId);

} // namespace MedicalSummaries
