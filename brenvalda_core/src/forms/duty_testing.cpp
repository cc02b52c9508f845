/*
 * Works out which ticks and signature marks would complete a duty's forms, and which period forms
 * still have to be started. plan() only computes: it writes nothing and does not ask mayRun(), so
 * checking the right and applying the values is left to its caller. It visits the forms that
 * formIdsForDuty yields, so a period form from missingPeriodForms() enters the plan only once a
 * record of it covers the duty.
 */
#include "forms/duty_testing.h"

#include "forms/form_catalog.h"
#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/form_record.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "model/roles.h"
#include "model/sample_data.h"

namespace {

bool dutyTestingIsTrue(const Json& v) { return v.is_bool() && v.get_bool(); }

} // namespace

bool DutyTesting::isSampleDuty(const RecordLookup& lookup, const Duty& duty)
{
    QStringList ids;
    for (const CrewSeat& seat : duty.crew())
        if (seat.slot.userId) ids.append(*seat.slot.userId);
    for (const OtherEntry& e : duty.otherEntries())
        if (e.slot.userId) ids.append(*e.slot.userId);
    // A duty without any account on it does not pass as a sample. Below, a single id whose record
    // is absent or not sample data is enough to refuse the whole duty.
    if (ids.isEmpty()) return false;
    for (const QString& id : ids) {
        const SyncRecord* r = lookup.get(id);
        if (!r || !SamplePeople::isSample(*r)) return false;
    }
    return true;
}

bool DutyTesting::isTester(const Person& person) { return person.hasRole(UserRole::creator); }

bool DutyTesting::mayRun(const RecordLookup& lookup, const Person& person, const Duty& duty)
{
    return isTester(person) && !person.isDeleted() && isSampleDuty(lookup, duty);
}

QSet<QString> DutyTesting::othersOpen(const FormContext& ctx, const Person& person)
{
    QSet<QString> out;
    for (const SectionDef& s : ctx.sections()) {
        if (!s.isVisible(ctx)) continue;
        for (const FieldDef& f : s.fields) {
            if (f.kind != FieldKind::signature || !f.isVisible(ctx) || !f.isRequired(ctx)) continue;
            const std::optional<QString> signer = ctx.signerOf(f.key);
            // Nothing is owed by others where nobody is assigned, where the signer is the person
            // asking, or where the signature is already there.
            if (!signer || *signer == person.id() || ctx.signature(f.key)) continue;
            const auto who = ctx.person(signer);
            out.insert(s.title + ": " + f.label + " - signature of " + (who ? who->fullName() : QStringLiteral("unknown")));
        }
    }
    return out;
}

QList<DutyTesting::PlanEntry> DutyTesting::plan(const RecordLookup& lookup, const Duty& duty, const Person& person,
                                                const QDateTime& now)
{
    QList<PlanEntry> out;
    const QString at = now.toUTC().toString(Qt::ISODateWithMs);
    for (const QString& id : formIdsForDuty(lookup, duty)) {
        const auto ctx = formContext(lookup, id, now);
        if (!ctx) continue;
        PlanEntry entry{.formId = id};
        for (const SectionDef& s : ctx->sections()) {
            if (!s.isVisible(*ctx)) continue;
            for (const FieldDef& f : s.fields) {
                if (!f.isVisible(*ctx) || f.computed) continue;
                // Checks with a derive are left alone, and so are those already true, so a second
                // run does not tick them again.
                if (f.kind == FieldKind::check && !f.derive && !dutyTestingIsTrue(ctx->value(f.key))) {
                    entry.values.set(f.recordKey(), Json(true));
                    ++entry.ticks;
                } else if (f.kind == FieldKind::signature && !ctx->signature(f.key)) {
                    const std::optional<QString> signer = ctx->signerOf(f.key);
                    // With nobody assigned there is no one to mark for, and the signature stays
                    // open.
                    if (!signer) continue;
                    const SyncRecord* form = lookup.get(id);
                    const FieldValue* stored = form ? form->field(f.recordKey()) : nullptr;
                    // An earlier test mark is looked for in the stored field itself, so that a
                    // further run does not plan it again.
                    if (stored && isTestMark(stored->v)) continue;
                    SignatureMark mark{.userId = *signer, .at = at};
                    JsonObject value;
                    // The person's own signature gets a plain mark. A mark for somebody else names
                    // the person as acting on behalf and carries the test flag that isTestMark
                    // looks for on later runs.
                    if (*signer != person.id()) {
                        mark.onBehalfBy = person.id();
                        value = mark.toJson();
                        value["test"] = true;
                    } else {
                        value = mark.toJson();
                    }
                    entry.values.set(f.recordKey(), Json(value));
                    ++entry.signatures;
                }
            }
        }
        // A form with nothing to tick or sign gets no entry, so an empty plan means that there is
        // nothing to change.
        if (!entry.values.empty()) out.append(std::move(entry));
    }
    return out;
}

QList<const FormType*> DutyTesting::missingPeriodForms(const RecordLookup& lookup, const Activity& activity, const Duty& duty)
{
    QList<const FormType*> out;
    for (const FormType* type : FormCatalog::forActivity(activity))
        if (type->scope() == FormScope::period &&
            !Lookups::periodFormCovering(lookup, activity.id(), type->id(), duty.date(), duty.shift()))
            out.append(type);
    return out;
}
