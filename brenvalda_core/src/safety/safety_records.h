#pragma once

// The records of the safety module: reports (occurrences), the hazard register and follow-up
// actions, with their attached files. Views only read; dates are year-month-day texts
// compared as texts.

#include "comms/sms.h"
#include "model/entity.h"
#include "safety/risk_matrix.h"

#include <QList>
#include <QString>

#include <optional>

// An attached file: blob id and the name shown.
struct SmsFile {
    QString blob;
    QString name = QStringLiteral("File");

    JsonObject toJson() const;
    // The maps of the list whose "blob" is a text; others skipped.
    static QList<SmsFile> list(const Json& value);

    bool operator==(const SmsFile&) const = default;
};

enum class HazardStatus { open, mitigated, closed };
enum class OccurrenceStatus { open, review, closed };
enum class OccurrenceCategory { camo, fatigue, flight, ground, maintenance, mandatory, voluntary };

namespace SafetyEnums {

// The value whose key equals the text exactly; the default (open, open, voluntary) otherwise.
HazardStatus parseHazardStatus(const Json& value);
OccurrenceStatus parseOccurrenceStatus(const Json& value);
OccurrenceCategory parseOccurrenceCategory(const Json& value);
QString key(HazardStatus value);
QString key(OccurrenceStatus value);
QString key(OccurrenceCategory value);
QString label(HazardStatus value);
QString label(OccurrenceStatus value);
QString label(OccurrenceCategory value);

} // namespace SafetyEnums

class Occurrence : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("occurrence");

    // "Untitled report" when blank.
    QString title() const;
    QString description() const { return text("description"); }
    QString place() const { return text("place"); }
    OccurrenceStatus status() const { return SafetyEnums::parseOccurrenceStatus(record()["status"]); }
    OccurrenceCategory category() const { return SafetyEnums::parseOccurrenceCategory(record()["category"]); }
    std::optional<RiskIndex> risk() const { return RiskIndex::of(record()["likelihood"], record()["severity"]); }
    std::optional<QString> helicopterId() const { return record().str("helicopterId"); }
    std::optional<QString> hazardId() const { return record().str("hazardId"); }
    QString analysis() const { return text("analysis"); }
    QString immediateActions() const { return text("immediateActions"); }
    QString lessons() const { return text("lessons"); }
    QString reportedAt() const { return text("reportedAt"); }
    std::optional<QString> reportedBy() const { return record().str("reportedBy"); }
    QString closedAt() const { return text("closedAt"); }
    QList<SmsFile> files() const { return SmsFile::list(record()["files"]); }
};

class Hazard : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("hazard");

    // "Untitled hazard" when blank.
    QString title() const;
    QString area() const { return text("area"); }
    QString description() const { return text("description"); }
    QString consequences() const { return text("consequences"); }
    QString mitigation() const { return text("mitigation"); }
    std::optional<QString> ownerId() const { return record().str("ownerId"); }
    HazardStatus status() const { return SafetyEnums::parseHazardStatus(record()["status"]); }
    std::optional<RiskIndex> risk() const { return RiskIndex::of(record()["likelihood"], record()["severity"]); }
    std::optional<RiskIndex> residual() const
    {
        return RiskIndex::of(record()["residualLikelihood"], record()["residualSeverity"]);
    }
    // The residual risk, else the initial one.
    std::optional<RiskIndex> current() const;
    QString reviewDate() const { return text("reviewDate"); }
    // Not closed and the review date is on or before the day.
    bool reviewDue(const QString& day) const;
    std::optional<QString> sourceId() const { return record().str("sourceId"); }
};

class SmsAction : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("smsAction");

    // "Untitled action" when blank.
    QString title() const;
    std::optional<QString> assigneeId() const { return record().str("assigneeId"); }
    QString due() const { return text("due"); }
    bool done() const;
    std::optional<QString> doneBy() const { return record().str("doneBy"); }
    QString doneAt() const { return text("doneAt"); }
    std::optional<QString> sourceId() const { return record().str("sourceId"); }
    // Not done and due strictly before the day.
    bool overdue(const QString& day) const;
};
