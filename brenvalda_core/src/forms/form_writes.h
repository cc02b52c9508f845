#pragma once

// The field changes that write a form record: what places it (its type, duty, leg and flight,
// only while the record has no type yet), signatures and ticks. The caller writes them.

#include "forms/form_type.h"
#include "model/field_changes.h"

#include <QDateTime>
#include <QList>
#include <QString>

class FormContext;

namespace FormWrites {

// "formType", "dutyId", "legId" and "flightId" of a record not yet written; empty once it is.
FieldChanges scope(const FormContext& context);
// The person's signature, at `at` (kept in UTC), in each of `fields`.
FieldChanges signatures(const FormContext& context, const QList<FieldDef>& fields, const QString& userId, const QDateTime& at);
// Each of `fields` ticked.
FieldChanges ticks(const FormContext& context, const QList<FieldDef>& fields);

} // namespace FormWrites
