/*
 * Makes one crew input whose callbacks store typed text in the repo, which must outlive the field.
 */
#include "ui/forms/atl_parts.h"

#include "services/repo.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/widgets/auto_field.h"

namespace {

const QString atlCrewSource = QStringLiteral("the duty crew");

} // namespace

AutoField* AtlParts::crewField(Repo& repo, const FormContext& ctx, const FieldDef& f, const QString& label, const QString& text,
                               std::function<Json(const QString&)> convert, const QString& unit)
{
    AutoFieldOptions o;
    o.label = label;
    o.dense = true;
    o.unit = unit;
    o.automatic = !ctx.isOverridden(f.key) && !ctx.autoValue(f.key).is_null();
    o.automaticSource = atlCrewSource;
    // Writes null under the record key in place of the typed value, so it is set only while an
    // override exists. The context is copied because the callback runs after this function has
    // returned.
    if (ctx.isOverridden(f.key)) o.relink = [&repo, ctx, key = f.recordKey()] { writeFields(repo, ctx, {{key, nullptr}}); };
    o.inputAt = storeInputAt(repo);
    auto* field = new AutoField(text, [&repo, ctx, f, convert](const QString& t) {
        if (convert) writeFields(repo, ctx, {{f.recordKey(), convert(t)}});
        else writeField(repo, ctx, f, toJson(t));
    }, o);
    field->setObjectName(ctx.formId() + QLatin1Char('/') + f.key);
    return field;
}
