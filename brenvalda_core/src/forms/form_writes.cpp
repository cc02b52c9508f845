/*
 * signatures and ticks both start from scope, so the first write to a form also places it; once
 * the record has a type they add just their own keys.
 */
#include "forms/form_writes.h"

#include "forms/form_context.h"
#include "model/form_record.h"

FieldChanges FormWrites::scope(const FormContext& context)
{
    // A record that exists but has an empty type still counts as unplaced.
    if (const auto form = context.form(); form && !form->formType().isEmpty()) return {};
    FieldChanges out;
    out.set(QStringLiteral("formType"), context.formType().id());
    if (context.duty()) out.set(QStringLiteral("dutyId"), context.duty()->id());
    if (context.leg()) out.set(QStringLiteral("legId"), context.leg()->id());
    // Left out when the form record is the flight record, which would otherwise refer to itself.
    if (context.flight() && context.flight()->id() != context.formId()) out.set(QStringLiteral("flightId"), context.flight()->id());
    return out;
}

FieldChanges FormWrites::signatures(const FormContext& context, const QList<FieldDef>& fields, const QString& userId,
                                    const QDateTime& at)
{
    FieldChanges changes = scope(context);
    // Taken once, so all fields signed in one call carry the same time.
    const QString when = at.toUTC().toString(Qt::ISODateWithMs);
    for (const FieldDef& f : fields) changes.set(f.recordKey(), Json(SignatureMark{.userId = userId, .at = when}.toJson()));
    return changes;
}

FieldChanges FormWrites::ticks(const FormContext& context, const QList<FieldDef>& fields)
{
    FieldChanges changes = scope(context);
    for (const FieldDef& f : fields) changes.set(f.recordKey(), Json(true));
    return changes;
}
