/*
 * Stores form input as patches on the one record named by the context's form id. writeField()
 * first decides whether a value is worth storing, then goes through writeFields(), which adds the
 * scope fields a new record needs. The two report helpers end in writeField() as well.
 */
#include "ui/shared/forms/form_writers.h"

#include "model/form_record.h"
#include "services/repo.h"
#include "util/json.h"

FieldChanges formScopeFields(const FormContext& ctx)
{
    if (const auto form = ctx.form(); form && !form->formType().isEmpty()) return {};
    FieldChanges out;
    out.set(QStringLiteral("formType"), toJson(ctx.formType().id()));
    if (ctx.duty()) out.set(QStringLiteral("dutyId"), toJson(ctx.duty()->id()));
    if (ctx.leg()) out.set(QStringLiteral("legId"), toJson(ctx.leg()->id()));
    // A form stored under the flight's own id needs no separate link to that flight.
    if (ctx.flight() && ctx.flight()->id() != ctx.formId()) out.set(QStringLiteral("flightId"), toJson(ctx.flight()->id()));
    return out;
}

void writeFields(Repo& repo, const FormContext& ctx, const FieldChanges& values)
{
    FieldChanges changes = formScopeFields(ctx);
    for (const auto& [key, value] : values) changes.set(key, value);
    repo.patch(FormRecord::recordType, ctx.formId(), changes);
}

QString formValueText(const Json& value)
{
    if (value.is_null()) return {};
    if (value.is_string()) return toQString(value.get_string());
    if (value.is_number()) return FormContext::fmtNum(value.to_number<double>());
    return QString::fromUtf8(JsonText::serialize(value));
}

void writeField(Repo& repo, const FormContext& ctx, const FieldDef& field, Json value)
{
    const Json derived = ctx.autoValue(field.key);
    // A blank text is kept when there is a derived value, because null would bring that value back
    // in place of the blank.
    if (value.is_string() && toQString(value.get_string()).trimmed().isEmpty() && derived.is_null()) value = nullptr;
    // The two are compared as text, so a typed "5" equals a derived number 5 and is not stored.
    // Fields with an explicitRecordKey keep such a copy.
    if (!derived.is_null() && !value.is_null() && !field.explicitRecordKey && formValueText(derived) == formValueText(value))
        value = nullptr;
    writeFields(repo, ctx, {{field.recordKey(), value}});
}

void writeReportText(Repo& repo, const FormContext& ctx, const QString& text)
{
    if (const auto field = ctx.field(QStringLiteral("report"))) writeField(repo, ctx, *field, toJson(text));
}

void writeNoReport(Repo& repo, const FormContext& ctx) { writeReportText(repo, ctx, QStringLiteral("No report")); }
