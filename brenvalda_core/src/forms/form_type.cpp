/*
 * Holds the rules shared by the form types: where a field is stored, when it counts as empty and
 * what a form still lacks. The status walk takes the sections from the context, skips what is
 * hidden or not required, and sorts each missing item into the blocking or the optional list. Form
 * types add blocking items of their own through extraMissing.
 */
#include "forms/form_type.h"

#include "forms/form_context.h"
#include "model/lookups.h"
#include "util/dates.h"

QString key(FieldKind kind)
{
    switch (kind) {
    case FieldKind::text: return QStringLiteral("text");
    case FieldKind::multiline: return QStringLiteral("multiline");
    case FieldKind::date: return QStringLiteral("date");
    case FieldKind::time: return QStringLiteral("time");
    case FieldKind::number: return QStringLiteral("number");
    case FieldKind::check: return QStringLiteral("check");
    case FieldKind::choice: return QStringLiteral("choice");
    case FieldKind::person: return QStringLiteral("person");
    case FieldKind::signature: return QStringLiteral("signature");
    case FieldKind::info: return QStringLiteral("info");
    }
    // The switch has no default, so a compiler can warn about a kind without a name. A value
    // outside the enumerators falls through to "text".
    return QStringLiteral("text");
}

QString key(FormScope scope)
{
    switch (scope) {
    case FormScope::daily: return QStringLiteral("daily");
    case FormScope::flight: return QStringLiteral("flight");
    case FormScope::leg: return QStringLiteral("leg");
    case FormScope::period: return QStringLiteral("period");
    }
    return QStringLiteral("daily");
}

// A text field "lid" is stored under "f.lid" and a signature "compiler_sig" under
// "sig.compiler_sig". The explicit key is tested first and gets no prefix, even for a signature.
QString FieldDef::recordKey() const
{
    if (explicitRecordKey) return *explicitRecordKey;
    return (kind == FieldKind::signature ? QStringLiteral("sig.") : QStringLiteral("f.")) + key;
}

bool FieldDef::isRequired(const FormContext& ctx) const { return requiredIf ? requiredIf(ctx) : required; }

bool FieldDef::isVisible(const FormContext& ctx) const { return !visibleIf || visibleIf(ctx); }

FieldDef FieldDef::copyWith(const std::optional<QString>& newLabel, bool hidden) const
{
    FieldDef copy = *this;
    if (newLabel) copy.label = *newLabel;
    // Hiding replaces a condition the field already had; without hiding that condition stays. The
    // key is untouched, so the copy reads and writes the same stored value.
    if (hidden) copy.visibleIf = [](const FormContext&) { return false; };
    return copy;
}

bool isEmptyValue(const Json& value)
{
    if (value.is_null()) return true;
    if (const auto* s = value.if_string()) return toQString(*s).trimmed().isEmpty();
    // An unticked check counts as empty, so a required one is reported as missing until it is
    // ticked.
    if (value.is_bool()) return !value.get_bool();
    if (const auto* a = value.if_array()) return a->empty();
    if (const auto* o = value.if_object()) return o->empty();
    return false;
}

QStringList FormType::extraMissing(const FormContext&) const { return {}; }

FormStatus FormType::status(const FormContext& ctx) const
{
    const FormContext::EvaluationScope scope(ctx);
    FormStatus st;
    for (const SectionDef& section : ctx.sections()) {
        if (!section.isVisible(ctx)) continue;
        for (const FieldDef& field : section.fields) {
            if (!field.isVisible(ctx) || !field.isRequired(ctx)) continue;
            QString item;
            if (field.kind == FieldKind::signature) {
                // The signer is settled before the mark is looked at: a field without a signer
                // function, or whose function names nobody, is listed as unassigned.
                const std::optional<QString> signer = field.signer ? field.signer(ctx) : std::nullopt;
                if (!signer) {
                    item = section.title + ": " + field.label + " - nobody assigned";
                } else if (!ctx.signature(field.key)) {
                    const auto person = Lookups::person(ctx.lookup(), signer);
                    item = section.title + ": " + field.label + " - signature of " +
                           (person ? person->fullName() : QStringLiteral("unknown"));
                }
            } else if (isEmptyValue(ctx.value(field.key))) {
                item = section.title + ": " + field.label;
            }
            if (item.isEmpty()) continue;
            (section.optional ? st.optionalMissing : st.missing).append(item);
        }
    }
    st.missing.append(extraMissing(ctx));
    st.ready = st.missing.isEmpty();
    // With one optional item missing and nothing else, ready is true and complete is false; a
    // blocking item makes both false.
    st.complete = st.ready && st.optionalMissing.isEmpty();
    return st;
}

QStringList FormType::sourceRecordIds(const FormContext& ctx) const
{
    QStringList ids{ctx.formId()};
    if (ctx.duty()) ids.append(ctx.duty()->id());
    // When the flight record is itself the form record, its id already heads the list and would
    // otherwise appear twice.
    if (ctx.flight() && ctx.flight()->id() != ctx.formId()) ids.append(ctx.flight()->id());
    if (ctx.leg()) ids.append(ctx.leg()->id());
    return ids;
}

QString FormType::standardName(const FormContext& ctx, const QDateTime& time, const QString& suffix) const
{
    const auto activity = ctx.activity();
    const QString prefix = activity ? activity->filePrefix() : QStringLiteral("document");
    return prefix + "_" + fileStamp(time) + "_" + suffix + ".pdf";
}
