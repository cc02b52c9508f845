#pragma once

// The catalogue of form types, the record ids of form instances by scope, the context of any
// document id, and the documents expected for an activity on a day.

#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/entity.h"
#include "model/record_lookup.h"
#include "model/shift.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A generated document (record type "document").
class DocumentRec : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("document");
    // A file is stored for it ("path" not empty).
    bool hasFile() const { return !text("path").isEmpty(); }
};

namespace Lookups {
// The document record Ids::document(key).
std::optional<DocumentRec> documentFor(const RecordLookup& lookup, const QString& key);
} // namespace Lookups

namespace FormCatalog {

// The form types of the system in their fixed order; each takes its place when it is built.
const QList<const FormType*>& all();
const FormType* byId(const QString& id);
// The form types the activity's list field "forms" names, in catalogue order.
QList<const FormType*> forActivity(const Activity& activity);

} // namespace FormCatalog

// The flight record id itself for the flight plan form, else "form:" + type + ":" + flight id.
QString flightFormId(const FormType& form, const QString& flightId);
// Ids::duty of the day on which a period form starts; none without an activity or a date.
std::optional<QString> startDutyId(const std::optional<QString>& activityId, const std::optional<QString>& date, Shift shift);

// The instance ids of every form of a duty, one after the other, until the visitor answers
// false.
void visitFormIdsForDuty(const RecordLookup& lookup, const Duty& duty, const std::function<bool(const QString&)>& visit);
QStringList formIdsForDuty(const RecordLookup& lookup, const Duty& duty);

// The context of a document id; none when it does not resolve.
std::optional<FormContext> formContext(const RecordLookup& lookup, const QString& id,
                                       const std::optional<QDateTime>& now = std::nullopt);

struct ExpectedDoc {
    const FormType* form = nullptr;
    QString label;
    Shift shift = Shift::day;
    std::optional<QString> formId;
    std::optional<FormContext> context;
    std::optional<FormStatus> status;
    std::optional<DocumentRec> document;
    // Why there is no instance.
    std::optional<QString> note;
    std::optional<QString> dutyId;

    bool generated() const { return document && document->hasFile(); }
    bool complete() const { return generated() && status && status->complete; }
};

QList<ExpectedDoc> expectedDocs(const RecordLookup& lookup, const Activity& activity, const QString& isoDate);
