#pragma once

// The phone fallback of the operation centre: the company's checklist of steps ("ocFallback:
// checklist", eight built-in steps while none are stored), the runs that record each use
// ("ocFallback:run:<uuid>"), and whom to call at a base.

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct FallbackStep {
    QString id;
    QString text;
    JsonObject toJson() const;
    bool operator==(const FallbackStep&) const = default;
};

namespace FallbackRecords {
inline const QString recordType = QStringLiteral("ocFallback");
inline const QString checklistId = QStringLiteral("ocFallback:checklist");
inline const QString runPrefix = QStringLiteral("ocFallback:run:");
// The steps of a "steps" list: maps with a text id and a text that is not blank (trimmed).
QList<FallbackStep> stepsOf(const Json& value);
JsonArray stepsJson(const QList<FallbackStep>& steps);
} // namespace FallbackRecords

class FallbackChecklist {
public:
    // record may be null: the checklist as never edited.
    explicit FallbackChecklist(const SyncRecord* record) : record_(record) {}
    static const QList<FallbackStep>& builtInSteps();
    // The stored steps, else the built-in ones.
    QList<FallbackStep> steps() const;
    // True unless "draft" is exactly false.
    bool draft() const;
    static FieldChanges fields(const QList<FallbackStep>& steps, bool draft);

private:
    const SyncRecord* record_;
};

class FallbackRun : public Entity {
public:
    using Entity::Entity;
    // No built-in steps here: a run keeps the steps it started with.
    QList<FallbackStep> steps() const;
    static QString tickKey(const QString& stepId) { return QStringLiteral("tick.") + stepId; }
    std::optional<QDateTime> tickedAt(const QString& stepId) const;
    std::optional<QDateTime> finishedAt() const;
};

namespace FallbackLookups {
FallbackChecklist fallbackChecklist(const RecordLookup& lookup);
// The trimmed phone of the base; nullopt for an unknown base or a blank phone.
std::optional<QString> basePhone(const RecordLookup& lookup, const QString& baseId);
// The base's crew of the day that are users: by first crew seat on its running duties
// (commander first), people without a seat last, ties by full name.
QStringList fallbackCrew(const RecordLookup& lookup, const QString& baseId, const QDateTime& now);
} // namespace FallbackLookups

namespace FallbackRules {
// Changes the company's checklist of steps: the people managers.
bool canEdit(const Person& person);
// Runs the fallback: the operation centre and the people managers (CocPerson::canUseCoc).
bool canRun(const Person& person);
} // namespace FallbackRules
