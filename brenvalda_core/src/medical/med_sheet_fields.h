#pragma once

// The medical sheet (record type "medicalSheet"): its fixed field table, the body-map marks,
// the two trauma scores, and the summary fields written when the patient's sex changes.

#include "model/entity.h"
#include "model/field_changes.h"
#include "util/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class MedicalSummary;

enum class MedKind { text, multiline, number, time, check, choice };

struct MedField {
    QString key;
    QString label;
    MedKind kind = MedKind::text;
    QList<std::pair<QString, QString>> choices = {};
    QString unit = {};
};

struct MedSection {
    QString id;
    QString title;
    QList<MedField> fields;
    QString special = {}; // "bodymap", "scores", "monitoring" or empty
};

namespace MedTable {
// The 15 sections in sheet order.
const QList<MedSection>& sections();
// The columns (key, label) of the monitoring rows.
const QList<std::pair<QString, QString>>& monitoringColumns();
} // namespace MedTable

struct BodyMark {
    QString side; // "front" or "back"
    double x = 0;
    double y = 0;

    // nullopt unless a map with numeric x, y and a known side; x and y clamped to 0..1.
    static std::optional<BodyMark> fromJson(const Json& value);
    // x and y rounded to 3 decimals.
    JsonObject toJson() const;
    bool operator==(const BodyMark&) const = default;
};

class MedicalSheet : public Entity
{
public:
    using Entity::Entity;

    static QString idFor(const QString& scope, int patientNo);
    std::optional<QString> signedAt() const { return record().str("signedAt"); }
    bool isSigned() const { return signedAt().has_value(); }
    std::optional<QString> createdAt() const { return record().str("createdAt"); }
    std::optional<QString> signedBy() const { return record().str("signedBy"); }
    QString text(const QString& key) const { return record().str(key).value_or(QString()); }
    std::optional<int> gcsTotal() const;
    std::optional<int> rtsTotal() const;
    QList<JsonObject> monitoring() const;
    QList<BodyMark> marks() const;

    static std::optional<int> rtsRespiratory(std::optional<double> rate);
    static std::optional<int> rtsSystolic(std::optional<double> pressure);

private:
    std::optional<int> wholeOf(const QString& key) const;
};

namespace SampleData {
// The sample values of one section's empty fields, key by key in table order: check fields
// true, choice fields their first choice, every other field a sample text (as the sheet keeps
// them). Fields holding a value are left out.
QList<std::pair<QString, Json>> medSection(const MedSection& section, const MedicalSheet& sheet);
} // namespace SampleData

namespace MedicalSummaryFields {
// "sex", and the standard weight with "weightAuto" unless the weight was entered by hand.
FieldChanges sexFields(const std::optional<MedicalSummary>& summary, const QString& sex);
} // namespace MedicalSummaryFields
