/*
 * Derives from a duty's forms what a person still has to do and how far each document is filled.
 * dutyTasks builds the task list, which openChecks and signTickAll narrow to checklist items and a
 * bulk action, while most of the DutyDocs functions work on the entries that expectedDocs returns.
 * The results are computed from the records at the time of the call and nothing is written.
 */
#include "forms/duty_lists.h"

#include "forms/defs/alpine_report_form.h"
#include "forms/oc_report.h"
#include "model/form_record.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "util/dates.h"

#include <QSet>

QList<DocTask> dutyTasks(const RecordLookup& repo, const Duty& duty, const std::optional<Person>& person, bool creatorAllRoles)
{
    QList<DocTask> out;
    if (!person) return out;
    const auto commander = duty.slot(CrewRole::commander);
    const bool creator = person->hasRole(UserRole::creator);
    // The lead is the duty's commander, or a creator while creatorAllRoles is set. Other people
    // get only the signatures they owe.
    const bool lead = (commander && commander->userId == person->id()) || (creator && creatorAllRoles);
    const auto rescuer = duty.slot(CrewRole::alpineRescuer);
    const bool rescues = rescuer && rescuer->userId == person->id();
    for (const QString& id : formIdsForDuty(repo, duty)) {
        if (id.startsWith(u"form:alpine_report:") && !creator && !rescues) continue;
        const auto ctx = formContext(repo, id);
        if (!ctx) continue;
        const QList<FieldDef> pending = ctx->pendingSignaturesFor(person->id());
        const QString title = docTitle(*ctx);
        // A signature owed wins over the entry for missing items, so a form gives at most one task
        // in this loop, and for a signature the missing count stays 0 even for the lead.
        if (!pending.isEmpty()) {
            out.append({*ctx, title + " - your signature", pending, 0});
        } else if (lead) {
            const FormStatus status = ctx->formType().status(*ctx);
            if (!status.complete) out.append({*ctx, title, {}, static_cast<int>(status.missing.size())});
        }
    }
    if (!lead) return out;
    // These tasks come on top of the ones above, so the same form can stand in the list twice. A
    // report whose base is absent or has no address to send to gives no task.
    for (const OcReport& report : OcReports::ocReportsToConfirm(repo, duty)) {
        const auto base = report.base();
        if (!base || base->ocEmail().isEmpty()) continue;
        const auto ctx = formContext(repo, report.record().id());
        if (!ctx) continue;
        out.append({*ctx, docTitle(*ctx) + " - send flight data to the operations centre", {}, 0, report.record().id()});
    }
    return out;
}

QString docTitle(const FormContext& context)
{
    const FormType& type = context.formType();
    switch (type.scope()) {
    case FormScope::daily: return type.title();
    case FormScope::flight: {
        const QString flightId = context.flight() ? context.flight()->id() : context.formId();
        // Legs without a LID are skipped: legs with LIDs 41 and 42 and a third without one give
        // "OFP 41/42".
        QStringList lids;
        for (const Leg& leg : Lookups::legsOf(context.lookup(), flightId))
            if (!leg.lid().isEmpty()) lids.append(leg.lid());
        if (type.id() == u"ofp") return lids.isEmpty() ? QStringLiteral("Flight (OFP)") : "OFP " + lids.join(u'/');
        return lids.isEmpty() ? type.title() : type.title() + u' ' + lids.join(u'/');
    }
    case FormScope::leg: {
        if (!context.leg()) return type.title();
        const Leg& leg = *context.leg();
        const QString where = !leg.lid().isEmpty() ? "LID " + leg.lid() : leg.from() + u'-' + leg.to();
        return (type.title() + u' ' + where).trimmed();
    }
    case FormScope::period:
        if (type.id() == u"start_end_duty") return type.title();
        return type.title() + (context.shift() == Shift::night ? QStringLiteral(" (night)") : QStringLiteral(" (day)"));
    }
    return type.title();
}

QList<OpenChecks> openChecks(const QList<DocTask>& tasks)
{
    QList<OpenChecks> out;
    QSet<QString> seen;
    for (const DocTask& task : tasks) {
        const FormContext& ctx = task.context;
        // The first task of a form stands for all of them, so a form listed for a signature and
        // again for its report is checked once.
        if (seen.contains(ctx.formId())) continue;
        seen.insert(ctx.formId());
        QList<FieldDef> open;
        for (const SectionDef& s : ctx.sections()) {
            if (!s.checklist || !s.isVisible(ctx)) continue;
            for (const FieldDef& f : s.fields) {
                if (f.kind != FieldKind::check || !f.isVisible(ctx) || f.computed) continue;
                const Json v = ctx.value(f.key);
                // Only a stored true counts as ticked; an absent value or one of another type
                // leaves the check open.
                if (!(v.is_bool() && v.get_bool())) open.append(f);
            }
        }
        if (!open.isEmpty()) out.append({ctx, open});
    }
    return out;
}

namespace DutyDocs {

QList<ExpectedDoc> listed(const RecordLookup& lookup, const Duty& duty, const Activity& activity, const std::optional<Person>& me)
{
    QList<ExpectedDoc> out;
    for (const ExpectedDoc& d : expectedDocs(lookup, activity, duty.date())) {
        const bool own = d.dutyId == duty.id();
        // With two duties on one shift, the second also lists the first one's daily document, but
        // not its flight and leg documents.
        const bool shared = !own && d.shift == duty.shift() && (d.form->scope() == FormScope::daily || d.form->scope() == FormScope::period);
        if (!own && !shared) continue;
        if (d.form->id() == u"refuelling") continue;
        if (d.form->id() == u"alpine_report" && (!me || !AlpineReportRules::canFill(*me, duty))) continue;
        out.append(d);
    }
    return out;
}

bool hasRecord(const ExpectedDoc& doc)
{
    if (!doc.formId || !doc.context) return false;
    // An id and a context can exist for a form that was never stored, so only fetching the record
    // settles it.
    const SyncRecord* r = doc.context->lookup().get(*doc.formId);
    return r && r->type == FormRecord::recordType && !r->isDeleted();
}

bool filled(const ExpectedDoc& doc)
{
    if (doc.generated()) return true;
    return hasRecord(doc) && doc.status && doc.status->missing.isEmpty() && doc.status->optionalMissing.isEmpty();
}

std::optional<DocStatus> status(const ExpectedDoc& doc)
{
    if (!doc.status) return std::nullopt;
    // No required item missing and 2 optional ones give partial, whether or not the status calls
    // itself complete. An incomplete status with 1 required item missing is pending, and so is an
    // incomplete one with both lists empty.
    if (doc.status->complete) return doc.status->optionalMissing.isEmpty() ? DocStatus::complete : DocStatus::partial;
    return doc.status->missing.isEmpty() && !doc.status->optionalMissing.isEmpty() ? DocStatus::partial : DocStatus::pending;
}

QString subtitle(const ExpectedDoc& doc)
{
    if (!hasRecord(doc)) return doc.note.value_or(QStringLiteral("Not started"));
    // Required items stand in front in the joined list, so an optional gap is shown only when no
    // required one is left. The condition keeps first() off an empty list.
    if (doc.status && (!doc.status->missing.isEmpty() || !doc.status->optionalMissing.isEmpty()))
        return (doc.status->missing + doc.status->optionalMissing).first();
    if (!doc.generated()) return {};
    const QDateTime at = toLocal(QDateTime::fromString(doc.document->record().str("generatedAt").value_or(QString()), Qt::ISODateWithMs));
    return "PDF " + (at.isValid() ? formDate(isoDate(at)) + u' ' + hhmm(at) : QString());
}

Tally tally(const QList<ExpectedDoc>& group)
{
    Tally out;
    for (const ExpectedDoc& d : group) {
        // Entries without a record count in neither number: of 3 documents, 2 stored and 1 of
        // those without gaps, the tally is 2 and 1.
        if (!hasRecord(d)) continue;
        ++out.withRecord;
        if (d.status && d.status->missing.isEmpty() && d.status->optionalMissing.isEmpty()) ++out.whole;
    }
    return out;
}

int SignTickAll::openItems() const
{
    int n = 0;
    for (const OpenChecks& c : checks) n += static_cast<int>(c.fields.size());
    return n;
}

std::optional<SignTickAll> signTickAll(const QList<DocTask>& tasks)
{
    SignTickAll out;
    for (const DocTask& t : tasks)
        if (!t.pending.isEmpty()) out.toSign.append(t);
    out.checks = openChecks(tasks);
    // One signature and no open checks gives no offer, one signature and one document with open
    // checks does, and open checks without a signature do not.
    if (out.toSign.isEmpty() || (out.toSign.size() == 1 && out.checks.isEmpty())) return std::nullopt;
    return out;
}

} // namespace DutyDocs
