#pragma once

// The only way the form screens store form values: into the form record of the context, with
// the fields that tie a new record to its duty, leg or flight on the first write.

#include "forms/form_context.h"
#include "model/field_changes.h"

class Repo;

// The fields that tie a new form record to its scope; none once the record has its type.
FieldChanges formScopeFields(const FormContext& ctx);
// A null value removes the stored input, so that the derived value shows again.
void writeFields(Repo& repo, const FormContext& ctx, const FieldChanges& values);
// One field's value, blank texts and copies of the derived value turned into null first.
void writeField(Repo& repo, const FormContext& ctx, const FieldDef& field, Json value);

// The text of a form's "report" field, and "No report" in it.
void writeReportText(Repo& repo, const FormContext& context, const QString& text);
void writeNoReport(Repo& repo, const FormContext& context);

// A value as the form shows it as text: texts as they are, numbers without needless decimals.
QString formValueText(const Json& value);
