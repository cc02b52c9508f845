/*
 * Walks the given fields once and collects sample values as changes without writing them; the
 * first switch settles the kinds that need no text test, the second picks a sample by kind.
 */
#include "forms/form_samples.h"

#include "model/sample_data.h"

FieldChanges FormSamples::formFields(const FormContext& ctx, const QList<FieldDef>& fields)
{
    FieldChanges out;
    for (const FieldDef& f : fields) {
        if (f.computed || !f.isVisible(ctx)) continue;
        switch (f.kind) {
        case FieldKind::info:
        case FieldKind::signature:
        case FieldKind::person: continue;
        case FieldKind::check:
            // A check is judged by its tick and leaves the loop here, so one already ticked
            // produces no change.
            if (!ctx.checked(f.key)) out.set(f.recordKey(), SampleData::check);
            continue;
        default: break;
        }
        // Blanks count as empty: a text of two spaces gets a sample, "x" is kept.
        if (!ctx.text(f.key).trimmed().isEmpty()) continue;
        switch (f.kind) {
        case FieldKind::multiline: out.set(f.recordKey(), toJson(SampleData::multiline(f.label))); break;
        case FieldKind::date: out.set(f.recordKey(), toJson(SampleData::date(ctx.now().date()))); break;
        case FieldKind::time: out.set(f.recordKey(), toJson(SampleData::time())); break;
        case FieldKind::number: out.set(f.recordKey(), SampleData::number(f.key)); break;
        case FieldKind::choice:
            // A choice without choices has nothing to offer.
            if (const auto first = SampleData::choice(f.choices)) out.set(f.recordKey(), toJson(*first));
            break;
        default: out.set(f.recordKey(), toJson(SampleData::text(f.label))); break;
        }
    }
    return out;
}
