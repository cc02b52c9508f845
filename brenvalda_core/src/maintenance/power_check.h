#pragma once

#include "model/entity.h"
#include "model/person.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class RecordLookup;

// One of the seven values read for an engine during a power check.
struct PowerCheckValue {
    const char* key;
    const char* label;
    const char* unit;
};

// In the order the power-check form shows them.
inline constexpr PowerCheckValue powerCheckValues[] = {
    {"oat", "OAT", "°C"},
    {"pa", "Pressure altitude", "ft"},
    {"tq", "Engine torque", "%"},
    {"itt", "ITT", "°C"},
    {"ng", "NG", "%"},
    {"maxItt", "Max allowable ITT (chart)", "°C"},
    {"maxNg", "Max allowable NG (chart)", "%"},
};

// The values present for one engine, by value key.
class PowerCheckEngine
{
public:
    PowerCheckEngine() = default;
    explicit PowerCheckEngine(QMap<QString, double> values) : values_(std::move(values)) {}

    std::optional<double> operator[](const QString& valueKey) const;
    bool isEmpty() const { return values_.isEmpty(); }
    // maxNg - ng and maxItt - itt; nullopt when either value is missing.
    std::optional<double> ngMargin() const;
    std::optional<double> ittMargin() const;
    // Both margins above 0 (failOnEqual) or at least 0; nullopt when one is missing.
    std::optional<bool> passed(bool failOnEqual) const;

private:
    QMap<QString, double> values_;
};

// An engine power check (record type "powerCheck", id "powerCheck:" + key).
class PowerCheck : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("powerCheck");
    static QString newIdFrom(const QString& key) { return QStringLiteral("powerCheck:") + key; }
    // "e" + engine + "." + value key.
    static QString key(int engine, const QString& valueKey);
    // Only the model AW169 (case, blanks and punctuation aside) fails on a zero margin.
    static bool failsOnEqual(const QString& model);

    std::optional<QDateTime> at() const;
    QString helicopterId() const { return text("helicopterId"); }
    QString checklistId() const { return text("checklistId"); }
    QString sectionId() const { return text("sectionId"); }
    bool failOnEqual() const { return record().flag("failOnEqual"); }
    // Engine 1 or 2.
    PowerCheckEngine engine(int n) const;
    bool isEmpty() const { return engine(1).isEmpty() && engine(2).isEmpty(); }
    // False when an engine failed, true when both passed, nullopt otherwise.
    std::optional<bool> passed() const;
};

namespace PowerCheckRules {

// Changes a power check: the office, and whoever recorded it; a check that names nobody is the
// office's to correct.
bool canEdit(const Person& person, const QString& recordedBy);

} // namespace PowerCheckRules

namespace PowerCheckLookups {

// The helicopter's checks, newest first; checks without a time last.
QList<PowerCheck> powerChecks(const RecordLookup& lookup, const QString& helicopterId);

} // namespace PowerCheckLookups
