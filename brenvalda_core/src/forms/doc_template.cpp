/*
 * Builds an in-memory context from which a form can be rendered as a blank. The form's sections
 * are first evaluated against an empty lookup to learn its fields, then a form record, a
 * helicopter and a duty are filled with fixed or placeholder values. The duty refers to the
 * helicopter by a fixed id, and the context is built on the lookup that is returned beside it.
 */
#include "forms/doc_template.h"

#include "mb/sample_mb_definition.h"
#include "model/lookups.h"
#include "util/dates.h"

namespace {

const QString templateStamp = QStringLiteral("0000000000000:00000:template");

QDateTime templateTime() { return QDateTime(QDate(2026, 1, 1), QTime(12, 0), localZone()); }

QString templateFormId(const FormType& form) { return "form:" + form.id() + ":template"; }

void setTemplateField(SyncRecord& r, const QString& key, Json value) { r.setField(key, FieldValue{std::move(value), templateStamp, {}}); }

} // namespace

QList<FieldDef> DocTemplate::filledFields(const FormType& form)
{
    const MemoryLookup empty;
    const FormContext ctx(empty, std::nullopt, templateFormId(form), templateTime(), form);
    QList<FieldDef> out;
    // Visibility is not tested here, so a field that a real record would hide still gets its
    // placeholder.
    for (const SectionDef& s : form.sections(ctx))
        for (const FieldDef& f : s.fields)
            if (f.kind != FieldKind::signature && f.kind != FieldKind::check && !f.computed) out.append(f);
    return out;
}

DocTemplate::Template DocTemplate::context(const FormType& form)
{
    SyncRecord record(templateFormId(form), QStringLiteral("form"));
    setTemplateField(record, QStringLiteral("formType"), toJson(form.id()));
    for (const FieldDef& f : filledFields(form)) setTemplateField(record, f.recordKey(), toJson("[" + f.label + "]"));

    SyncRecord heli(QStringLiteral("helicopter:template"), QStringLiteral("helicopter"));
    setTemplateField(heli, QStringLiteral("registration"), toJson(QStringLiteral("[Registration]")));
    setTemplateField(heli, QStringLiteral("model"), toJson(QStringLiteral("AW169")));
    setTemplateField(heli, QStringLiteral("configuration"), toJson(QStringLiteral("[Configuration]")));
    setTemplateField(heli, QStringLiteral("mb"), sampleMbDefinition().toJson());
    setTemplateField(heli, QStringLiteral("active"), true);

    SyncRecord duty(QStringLiteral("duty:template"), QStringLiteral("duty"));
    setTemplateField(duty, QStringLiteral("helicopterId"), toJson(QStringLiteral("helicopter:template")));

    Template t;
    // The lookup must exist before the context that is built from it. It sits on the heap, so its
    // address stays the same when the Template is moved.
    t.lookup = std::make_unique<MemoryLookup>(QList<SyncRecord>{record, heli, duty});
    t.context.emplace(*t.lookup, Lookups::duty(*t.lookup, QStringLiteral("duty:template")), templateFormId(form), templateTime(), form);
    return t;
}
