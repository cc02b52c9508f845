/*
 * Connects form types with the form instances of a duty and with the documents a day needs.
 * formContext() turns a form id back into the records behind it, visitFormIdsForDuty() goes from a
 * duty to its form ids, and expectedDocs() builds on the same ids, adding entries with a note
 * where a duty or a period form is absent. The shared rule is the id: form, type and key, where
 * the key is a duty, flight or leg id depending on the form's scope. An OFP uses the flight's own
 * id instead, and a period form the id of its record.
 */
#include "forms/form_catalog.h"

#include "duty/duty_start.h"
#include "forms/defs/alpine_report_form.h"
#include "forms/defs/atl_form.h"
#include "forms/defs/brogliaccio_form.h"
#include "forms/defs/meteo_report_form.h"
#include "forms/defs/ofp_form.h"
#include "forms/defs/passenger_briefing_form.h"
#include "forms/defs/prepost_checklist_form.h"
#include "forms/defs/refuelling_form.h"
#include "forms/defs/scheda_operativa_form.h"
#include "forms/defs/start_end_duty_form.h"
#include "forms/loadsheet_form.h"
#include "model/ids.h"
#include "model/lookups.h"

std::optional<DocumentRec> Lookups::documentFor(const RecordLookup& lookup, const QString& key)
{
    const SyncRecord* r = lookup.get(Ids::document(key));
    // A record of another type under this id counts as no document.
    if (!r || r->type != DocumentRec::recordType) return std::nullopt;
    return DocumentRec(*r);
}

const QList<const FormType*>& FormCatalog::all()
{
    // Built once, at the first call. The order here carries through forActivity() into the lists
    // of expectedDocs(), and a type that is not in this list cannot be found by byId(), so its ids
    // get no context.
    static const QList<const FormType*> forms{
        &StartEndDutyForm::instance(), &PassengerBriefingForm::instance(), &PrePostChecklistForm::instance(),
        &OfpForm::instance(),          &MeteoReportForm::instance(),       &BrogliaccioForm::instance(),
        &LoadsheetForm::instance(),    &AtlForm::instance(),               &SchedaOperativaForm::instance(),
        &RefuellingForm::instance(),   &AlpineReportForm::instance()};
    return forms;
}

const FormType* FormCatalog::byId(const QString& id)
{
    for (const FormType* f : all())
        if (f->id() == id) return f;
    return nullptr;
}

QList<const FormType*> FormCatalog::forActivity(const Activity& activity)
{
    QList<const FormType*> out;
    for (const FormType* f : all())
        if (activity.requiresForm(f->id())) out.append(f);
    return out;
}

QString flightFormId(const FormType& form, const QString& flightId)
{
    // The OFP is the flight record itself, so both share one id. The other flight forms hang on
    // the flight by a scoped id, which formContext() takes apart again.
    return form.id() == QLatin1String("ofp") ? flightId : Ids::scopedForm(form.id(), flightId);
}

std::optional<QString> startDutyId(const std::optional<QString>& activityId, const std::optional<QString>& date, Shift shift)
{
    if (!activityId || !date || date->isEmpty()) return std::nullopt;
    // The id is composed from its parts and not looked up, so a duty with this id need not exist.
    return Ids::duty(*activityId, *date, key(shift));
}

namespace {

std::optional<Duty> liveCatalogDuty(const RecordLookup& lookup, const QString& id)
{
    auto d = Lookups::duty(lookup, id);
    // A deleted duty counts as absent for the daily forms, which have nothing else to hang on.
    // Flight and leg forms test the flight or the leg for deletion instead.
    if (d && d->isDeleted()) return std::nullopt;
    return d;
}

// Resolves ids that say nothing about scope or parent, such as that of an OFP or a period form:
// the type and the links are read from the stored record, so without a live record there is no
// context.
std::optional<FormContext> recordContext(const RecordLookup& lookup, const QString& id, const std::optional<QDateTime>& now)
{
    const auto form = Lookups::form(lookup, id);
    if (!form || form->isDeleted()) return std::nullopt;
    const FormType* type = FormCatalog::byId(form->formType());
    if (!type) return std::nullopt;
    switch (type->scope()) {
    case FormScope::flight: {
        const auto duty = Lookups::duty(lookup, form->dutyId());
        if (!duty) return std::nullopt;
        // The form is its own flight here, because its id is the flight's id.
        return FormContext(lookup, duty, id, now, *type, {.flight = form});
    }
    case FormScope::period: {
        const auto activity = Lookups::activity(lookup, form->activityId());
        if (!activity) return std::nullopt;
        // The duty is the one on which the rotation starts. It may be absent: the context is still
        // built, with the activity passed along, because a period form depends on its activity and
        // not on a single duty.
        const auto dutyId = startDutyId(form->activityId(), form->startDate(), form->shift());
        return FormContext(lookup, dutyId ? Lookups::duty(lookup, *dutyId) : std::nullopt, id, now, *type,
                           {.activity = activity});
    }
    // Daily and leg forms are resolved from their id by formContext(), so a record of such a type
    // under an id of another shape gives no context.
    case FormScope::daily:
    case FormScope::leg: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// The type and the parent are read from the id alone where possible, so a form can be opened
// before any record of it is stored. Ids that do not fit that pattern, or that name a period form,
// go on to recordContext().
std::optional<FormContext> formContext(const RecordLookup& lookup, const QString& id, const std::optional<QDateTime>& now)
{
    if (id.startsWith(QLatin1String("form:"))) {
        const QString rest = id.mid(5);
        // Only the first colon splits, since keys contain colons themselves: for
        // "form:loadsheet:leg:7" the rest is "loadsheet:leg:7", the colon is at 9, the type is
        // "loadsheet" and the key "leg:7".
        const qsizetype colon = rest.indexOf(':');
        if (colon > 0) {
            const QString typeId = rest.left(colon);
            const QString key = rest.mid(colon + 1);
            if (const FormType* type = FormCatalog::byId(typeId)) {
                switch (type->scope()) {
                case FormScope::daily: {
                    const auto duty = liveCatalogDuty(lookup, key);
                    if (!duty) return std::nullopt;
                    return FormContext(lookup, duty, id, now, *type);
                }
                case FormScope::flight: {
                    const auto flight = Lookups::form(lookup, key);
                    if (!flight || flight->isDeleted()) return std::nullopt;
                    const auto duty = Lookups::duty(lookup, flight->dutyId());
                    if (!duty) return std::nullopt;
                    return FormContext(lookup, duty, id, now, *type, {.flight = flight});
                }
                case FormScope::leg: {
                    const auto leg = Lookups::leg(lookup, key);
                    if (!leg || leg->isDeleted()) return std::nullopt;
                    const auto flight = Lookups::form(lookup, leg->flightId());
                    // The leg's own duty id comes first and the flight's is the fallback. The
                    // flight may be absent, so a leg that names its duty still gets a context.
                    const QString dutyId = !leg->dutyId().isEmpty() ? leg->dutyId() : flight ? flight->dutyId() : QString();
                    const auto duty = Lookups::duty(lookup, dutyId);
                    if (!duty) return std::nullopt;
                    return FormContext(lookup, duty, id, now, *type, {.flight = flight, .leg = leg});
                }
                // Leaves the switch for recordContext() below, because a period form is known only
                // by its stored record.
                case FormScope::period: break;
                }
            }
        }
    }
    return recordContext(lookup, id, now);
}

// Walks the ids in catalog order until visit returns false, which ends the whole walk and not just
// the inner loop. Daily, flight and leg ids are passed on whether or not a record is stored under
// them, while a period form appears only when one covers the duty's date and shift. If the
// activity is not found, nothing is visited.
void visitFormIdsForDuty(const RecordLookup& lookup, const Duty& duty, const std::function<bool(const QString&)>& visit)
{
    const auto activity = Lookups::activity(lookup, duty.activityId());
    if (!activity) return;
    for (const FormType* type : FormCatalog::forActivity(*activity)) {
        switch (type->scope()) {
        case FormScope::daily:
            if (!visit(Ids::scopedForm(type->id(), duty.id()))) return;
            break;
        case FormScope::flight:
            for (const FormRecord& flight : Lookups::flightsOf(lookup, duty.id()))
                if (!visit(flightFormId(*type, flight.id()))) return;
            break;
        case FormScope::leg:
            for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id()))
                if (!visit(Ids::scopedForm(type->id(), leg.id()))) return;
            break;
        case FormScope::period:
            if (const auto period = Lookups::periodFormCovering(lookup, activity->id(), type->id(), duty.date(), duty.shift()))
                if (!visit(period->id())) return;
            break;
        }
    }
}

QStringList formIdsForDuty(const RecordLookup& lookup, const Duty& duty)
{
    QStringList ids;
    visitFormIdsForDuty(lookup, duty, [&](const QString& id) {
        ids.append(id);
        return true;
    });
    return ids;
}

namespace {

ExpectedDoc expectedDocOf(const RecordLookup& lookup, const FormType& form, const QString& id, const QString& label, Shift shift)
{
    ExpectedDoc doc;
    doc.form = &form;
    doc.label = label;
    doc.shift = shift;
    doc.formId = id;
    // The id is kept even when no context can be built; status and dutyId then stay unset, and a
    // document made earlier is still looked up.
    doc.context = formContext(lookup, id);
    if (doc.context) {
        // For a period form this is the duty on which the rotation started, which on later days is
        // not the duty of the day. That is why DutyDocs::listed() also accepts period documents by
        // shift.
        if (doc.context->duty()) doc.dutyId = doc.context->duty()->id();
        doc.status = form.status(*doc.context);
    }
    doc.document = Lookups::documentFor(lookup, id);
    return doc;
}

QString flightTag(const RecordLookup& lookup, const FormRecord& flight, int count)
{
    QStringList lids;
    for (const Leg& leg : Lookups::legsOf(lookup, flight.id()))
        if (!leg.lid().isEmpty()) lids.append(leg.lid());
    return lids.isEmpty() ? "#" + QString::number(count) : lids.join('/');
}

QString legTag(const Leg& leg)
{
    return leg.lid().isEmpty() ? leg.from() + "-" + leg.to() : "LID " + leg.lid();
}

// The flight and leg documents of one duty.
void appendFlightAndLegDocs(QList<ExpectedDoc>& out, const RecordLookup& lookup, const FormType& type, const Duty& duty,
                            const QString& suffix, Shift shift)
{
    if (type.scope() == FormScope::flight) {
        int count = 0;
        // The counter rises for each flight, also for those that have LIDs: if the first flight
        // has LID 41 and the second none, the tags are "41" and "#2".
        for (const FormRecord& flight : Lookups::flightsOf(lookup, duty.id()))
            out.append(expectedDocOf(lookup, type, flightFormId(type, flight.id()),
                                     type.title() + " " + flightTag(lookup, flight, ++count) + suffix, shift));
    } else if (type.scope() == FormScope::leg) {
        for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id()))
            out.append(expectedDocOf(lookup, type, Ids::scopedForm(type.id(), leg.id()), type.title() + " " + legTag(leg) + suffix,
                                     shift));
    }
}

QString noDutyNote(Shift shift) { return "No " + label(shift).toLower() + " duty recorded"; }

} // namespace

// Works in two passes. The first goes by type and shift and covers the first duty of each shift,
// with a note where something is absent; the second appends the documents of further and extra
// duties, which therefore stand at the end of the list.
QList<ExpectedDoc> expectedDocs(const RecordLookup& lookup, const Activity& activity, const QString& isoDate)
{
    QList<ExpectedDoc> out;
    const QList<Duty> duties = Lookups::duties(lookup, {.activityId = activity.id(), .date = isoDate});
    const QList<Shift> shifts = activity.shifts();
    // With a single shift the labels need no suffix to tell them apart.
    const bool several = shifts.size() > 1;
    const QList<const FormType*> forms = FormCatalog::forActivity(activity);

    for (const FormType* type : forms) {
        for (const Shift shift : shifts) {
            QString suffix;
            if (type->id() == QLatin1String("start_end_duty")) {
                const ShiftTimes times = activity.shiftTimes(shift);
                // The shift's times stand in for its name here, as in "08:00-20:00". If only the
                // start is known the suffix is "08:00-?", and with neither time there is none.
                if (several && (times.start || times.end))
                    suffix = " " + times.start.value_or(QStringLiteral("?")) + "-" + times.end.value_or(QStringLiteral("?"));
            } else if (several) {
                suffix = " - " + label(shift);
            }
            const QList<Duty> ofShift = DutyNumbers::ofShift(lookup, activity.id(), isoDate, shift);
            const std::optional<Duty> first = ofShift.isEmpty() ? std::nullopt : std::optional<Duty>(ofShift.first());
            switch (type->scope()) {
            case FormScope::daily:
                // Without a duty there is no id to derive, so the entry has only a label and a
                // note, and no formId, context or status.
                if (!first) {
                    ExpectedDoc doc;
                    doc.form = type;
                    doc.label = type->title() + suffix;
                    doc.shift = shift;
                    doc.note = noDutyNote(shift);
                    out.append(doc);
                } else {
                    out.append(expectedDocOf(lookup, *type, Ids::scopedForm(type->id(), first->id()), type->title() + suffix, shift));
                }
                break;
            case FormScope::flight:
            case FormScope::leg:
                // Flight and leg documents get no entry with a note: how many there will be is
                // known only once flights and legs are recorded.
                if (first) appendFlightAndLegDocs(out, lookup, *type, *first, suffix, shift);
                break;
            case FormScope::period:
                if (const auto period = Lookups::periodFormCovering(lookup, activity.id(), type->id(), isoDate, shift)) {
                    out.append(expectedDocOf(lookup, *type, period->id(), type->title() + suffix, shift));
                } else {
                    ExpectedDoc doc;
                    doc.form = type;
                    doc.label = type->title() + suffix;
                    doc.shift = shift;
                    // Ties the form not yet started to the shift's first duty, so that listed()
                    // counts it among that duty's own documents.
                    if (first) doc.dutyId = first->id();
                    doc.note = first ? QStringLiteral("Not started yet for this rotation") : noDutyNote(shift);
                    out.append(doc);
                }
                break;
            }
        }
    }

    for (const Duty& duty : duties) {
        // Regular duties with a sequence number up to 1 belong to the first pass, and taking them
        // again would list their documents twice. A duty with number 2 passes and gets a suffix
        // ending in "duty 2".
        if (!duty.isExtra() && duty.seq() <= 1) continue;
        const QString suffix = duty.isExtra()
                                   ? " - " + (duty.extraName().isEmpty() ? QStringLiteral("Extra duty") : duty.extraName())
                                   : " - " + label(duty.shift()) + " duty " + QString::number(duty.seq());
        for (const FormType* type : forms) {
            // Period types reach the else branch too, where the helper adds nothing for them; the
            // first pass has already listed them once per shift.
            if (type->scope() == FormScope::daily)
                out.append(expectedDocOf(lookup, *type, Ids::scopedForm(type->id(), duty.id()), type->title() + suffix, duty.shift()));
            else
                appendFlightAndLegDocs(out, lookup, *type, duty, suffix, duty.shift());
        }
    }
    return out;
}
