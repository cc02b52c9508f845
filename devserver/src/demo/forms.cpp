// The documents of the past duties: every form the activity asks for, filled by who fills it in
// real use (the captain, the medical crew, the alpine rescuer) and signed by its signers; the
// server's documents of the complete ones with their PDFs; the duties' weather from the server;
// and the days before the kept ones closed by their crews, their PDFs kept in the day folders.
// Today's forms wait for the crews.

#include "demo/demo_areas.h"
#include "demo/demo_calendar.h"
#include "demo/demo_duty.h"
#include "demo/demo_media.h"

#include "routes/day_close.h"
#include "store/server_documents.h"

#include "duty/duty_start.h"
#include "flight/flight_log.h"
#include "forms/form_catalog.h"
#include "model/form_record.h"

#include <functional>
#include <map>

namespace DevServer::Demo {

namespace FormArea {

using DutyDemo::seatOf;

// Who fills a form of the type on the duty.
std::optional<QString> writerOf(const QString& typeId, const Duty& duty)
{
    std::optional<QString> who;
    if (typeId == u"scheda_operativa") who = seatOf(duty, CrewRole::doctor) ? seatOf(duty, CrewRole::doctor) : seatOf(duty, CrewRole::nurse);
    else if (typeId == u"alpine_report") who = seatOf(duty, CrewRole::alpineRescuer);
    else if (typeId == u"refuelling") who = seatOf(duty, CrewRole::tcm);
    return who ? who : seatOf(duty, CrewRole::commander);
}

// The value the crew gives a field that nothing fills by itself.
Json plainValue(const FieldDef& field, const FormContext& ctx, const QString& writer)
{
    switch (field.kind) {
    case FieldKind::text: return toJson(QStringLiteral("OK"));
    case FieldKind::multiline: return toJson(QStringLiteral("Nothing to report"));
    case FieldKind::date: return toJson(ctx.date());
    case FieldKind::time: return toJson(ctx.duty() && ctx.duty()->shift() == Shift::night ? QStringLiteral("19:10") : QStringLiteral("07:10"));
    case FieldKind::number: return Json(0);
    case FieldKind::check: return Json(true);
    case FieldKind::choice: return field.choices.isEmpty() ? Json() : toJson(field.choices.front());
    case FieldKind::person: return toJson(writer);
    case FieldKind::signature:
    case FieldKind::info: return Json();
    }
    return Json();
}

struct FormJob {
    QString writer;
    QString formId;
    Duty duty;
    // The scope fields of a form record not written yet.
    FieldChanges scope;
    QDateTime at;
};

// The end of the duty's shift, as the local time at which its documents were done.
QDateTime doneAt(const Duty& duty)
{
    const QDate date = QDate::fromString(duty.date(), Qt::ISODate);
    QDateTime end(date, duty.shift() == Shift::night ? QTime(6, 40) : QTime(18, 40), localZone());
    if (duty.shift() == Shift::night) end = end.addDays(1);
    return end;
}

// When the duty started: its roster's start, else half a day before its documents were done.
QDateTime startedAt(Context& demo, const Duty& duty)
{
    if (const std::optional<Roster> roster = DutyStart::rosterOf(demo.records(), duty))
        if (const std::optional<QDateTime> at = DutyStart::startTime(demo.records(), *roster)) return *at;
    return doneAt(duty).addSecs(-12 * 3600);
}

FieldChanges scopeOf(const QString& typeId, const Duty& duty, const std::optional<Leg>& leg, const std::optional<QString>& flightId)
{
    FieldChanges out{{"formType", toJson(typeId)}, {"dutyId", toJson(duty.id())}};
    if (leg) out.set("legId", leg->id());
    if (flightId) out.set("flightId", *flightId);
    return out;
}

// The forms of one duty: daily ones, those of each flight and each leg.
void formsOfDuty(Context& demo, const Duty& duty, const Activity& activity, std::vector<FormJob>& jobs)
{
    const QDateTime at = doneAt(duty);
    for (const FormType* type : FormCatalog::forActivity(activity)) {
        const std::optional<QString> writer = writerOf(type->id(), duty);
        if (!writer) continue;
        switch (type->scope()) {
        case FormScope::daily:
            jobs.push_back({*writer, Ids::scopedForm(type->id(), duty.id()), duty, scopeOf(type->id(), duty, std::nullopt, std::nullopt), at});
            break;
        case FormScope::flight:
            for (const FormRecord& flight : Lookups::flightsOf(demo.records(), duty.id())) {
                const QString id = flightFormId(*type, flight.id());
                jobs.push_back({*writer, id, duty, id == flight.id() ? FieldChanges() : scopeOf(type->id(), duty, std::nullopt, flight.id()), at});
            }
            break;
        case FormScope::leg:
            for (const Leg& leg : Lookups::legsOfDuty(demo.records(), duty.id()))
                jobs.push_back({*writer, Ids::scopedForm(type->id(), leg.id()), duty, scopeOf(type->id(), duty, leg, leg.flightId()), at});
            break;
        case FormScope::period: break;
        }
    }
}

// The rotations of the start and end of duty form: a week from Monday for each shift.
void rotations(Context& demo, const Activity& activity, const QString& first, const QString& last, std::vector<FormJob>& jobs)
{
    const FormType* type = FormCatalog::byId(QStringLiteral("start_end_duty"));
    if (!type || !activity.requiresForm(type->id())) return;
    for (const Shift shift : activity.shifts()) {
        QDate monday = QDate::fromString(first, Qt::ISODate);
        monday = monday.addDays(1 - monday.dayOfWeek());
        for (; isoDate(monday) <= last; monday = monday.addDays(7)) {
            const QString start = isoDate(monday);
            const std::optional<Duty> duty = Lookups::duty(demo.records(), Ids::duty(activity.id(), start, key(shift)));
            if (!duty) continue;
            const std::optional<QString> writer = writerOf(type->id(), *duty);
            if (!writer) continue;
            const QString id = QStringLiteral("form:") + demoId(("rotation:" + activity.id() + start + key(shift)).toStdString());
            FieldChanges scope{{"formType", toJson(type->id())},
                               {"activityId", toJson(activity.id())},
                               {"shift", toJson(key(shift))},
                               {"startDate", toJson(start)},
                               {"createdAt", FlightTime::isoUtcJson(DutyStart::startTime(demo.records(), *DutyStart::rosterOf(demo.records(), *duty)).value_or(demo.now))}};
            const QDate sunday = monday.addDays(6);
            if (sunday < demo.today) scope.set("endDate", isoDate(sunday));
            jobs.push_back({*writer, id, *duty, scope, doneAt(*duty)});
        }
    }
}

// The content of one form: its scope, then a value for every field that must be filled and
// that nothing fills by itself.
void fill(Context& demo, const FormJob& job)
{
    Desk desk = demo.deskOf(job.writer);
    if (!job.scope.empty() && !desk.get(job.formId)) desk.patch(FormRecord::recordType, job.formId, job.scope);
    const std::optional<FormContext> ctx = formContext(desk, job.formId, job.at);
    if (!ctx) return;
    const FormContext::EvaluationScope scope(*ctx);
    FieldChanges content;
    for (const SectionDef& section : ctx->sections()) {
        if (!section.isVisible(*ctx)) continue;
        for (const FieldDef& field : section.fields) {
            if (field.computed || field.kind == FieldKind::signature || field.kind == FieldKind::info) continue;
            if (!field.isVisible(*ctx) || !field.isRequired(*ctx) || !isEmptyValue(ctx->value(field.key))) continue;
            if (const Json value = plainValue(field, *ctx, job.writer); !value.is_null()) content.set(field.recordKey(), value);
        }
    }
    desk.patch(FormRecord::recordType, job.formId, content);
}

// The signatures the form still needs, each by its signer; drawn gives the picture drawn at the
// signing by one whose profile keeps none.
void signatures(Context& demo, const FormJob& job, std::map<QString, std::vector<std::pair<QString, FieldChanges>>>& bySigner,
                const std::function<std::optional<QString>(const Person&)>& drawn)
{
    const std::optional<FormContext> ctx = formContext(demo.records(), job.formId, job.at);
    if (!ctx) return;
    const FormContext::EvaluationScope scope(*ctx);
    for (const SectionDef& section : ctx->sections()) {
        if (!section.isVisible(*ctx)) continue;
        for (const FieldDef& field : section.fields) {
            if (field.kind != FieldKind::signature || !field.isVisible(*ctx) || ctx->signature(field.key)) continue;
            const std::optional<QString> signer = field.signer ? field.signer(*ctx) : std::nullopt;
            const std::optional<Person> person = signer ? Lookups::person(demo.records(), *signer) : std::nullopt;
            if (!person) continue;
            const std::optional<QString> blob = person->signatureId() ? std::nullopt : drawn(*person);
            const SignatureMark mark{blob, *signer, job.at.addSecs(-600).toUTC().toString(Qt::ISODate), std::nullopt};
            bySigner[*signer].push_back({job.formId, FieldChanges{{field.recordKey(), Json(mark.toJson())}}});
        }
    }
}

} // namespace FormArea

void forms(Context& demo)
{
    using namespace FormArea;
    const QString today = isoDate(demo.today);
    const QString first = isoDate(demo.today.addDays(Calendar::firstFormDay(demo)));
    std::vector<FormJob> jobs;
    for (const Activity& activity : Lookups::activities(demo.records())) {
        rotations(demo, activity, first, isoDate(demo.today.addDays(-1)), jobs);
        for (const Duty& duty : Lookups::duties(demo.records(), {.activityId = activity.id()}))
            if (duty.date() >= first && duty.date() < today && duty.isFinished()) formsOfDuty(demo, duty, activity, jobs);
    }
    // Each writer's forms in one go, then each signer's signatures.
    std::stable_sort(jobs.begin(), jobs.end(), [](const FormJob& a, const FormJob& b) { return a.writer < b.writer; });
    for (const FormJob& job : jobs) fill(demo, job);
    demo.flush();
    std::map<QString, std::vector<std::pair<QString, FieldChanges>>> bySigner;
    std::map<QString, QString> drawnBy;
    const auto drawn = [&](const Person& signer) -> std::optional<QString> {
        auto it = drawnBy.find(signer.id());
        if (it == drawnBy.end()) {
            const QByteArray png = Media::signaturePng(signer.fullName(), static_cast<quint32>(qHash(signer.id())));
            it = drawnBy.emplace(signer.id(), Media::storeBlob(demo, demo.asUser(signer.id()), png, QStringLiteral("image/png"))).first;
        }
        return it->second;
    };
    for (const FormJob& job : jobs) signatures(demo, job, bySigner, drawn);
    for (const auto& [signer, marks] : bySigner)
        for (const auto& [formId, fields] : marks) demo.asUser(signer).put(FormRecord::recordType, formId, fields);
    demo.flush();

    // The weather the captains fetched as their duties started, so that the briefing is part of
    // the documents made below (today's came with the weather's area).
    const QList<Duty> past = Lookups::dutiesBetween(demo.records(), first, isoDate(demo.today.addDays(-1)), false);
    demo.withDatabase([&](LockedDb& db) {
        for (const Duty& duty : past) {
            const std::optional<Activity> activity = Lookups::activity(demo.records(), duty.activityId());
            if (!activity || !activity->requiresForm(QStringLiteral("meteo")) || !duty.isFinished()) continue;
            if (const std::optional<QString> captain = seatOf(duty, CrewRole::commander))
                ServerDocuments::refreshWeather(demo.server, db, duty.id(), captain->toStdString(), startedAt(demo, duty).toMSecsSinceEpoch());
        }
    });

    // The server makes the documents of the complete forms, as each is uploaded when done.
    std::vector<const FormJob*> ready;
    for (const FormJob& job : jobs)
        if (const std::optional<FormContext> ctx = formContext(demo.records(), job.formId, job.at); ctx && ctx->formType().status(*ctx).ready)
            ready.push_back(&job);
    demo.withDatabase([&](LockedDb& db) {
        for (const FormJob* job : ready)
            ServerDocuments::generate(demo.server, db, demo.records(), job->formId, job->writer.toStdString(), job->at.toMSecsSinceEpoch());
    });

    // The crews closed the day before the kept ones: its forms went, their PDFs stay.
    const QString closed = isoDate(demo.today.addDays(-Calendar::keptDays - 1));
    for (const Activity& activity : Lookups::activities(demo.records())) {
        const QList<Duty> duties = Lookups::duties(demo.records(), {.activityId = activity.id(), .date = closed});
        if (duties.isEmpty()) continue;
        const std::optional<QString> captain = seatOf(duties.front(), CrewRole::commander);
        const std::optional<Person> me = Lookups::person(demo.records(), captain);
        if (!me) continue;
        const PurgeRequest purge{.date = closed, .activityId = activity.id(), .dryRun = false, .keepDocuments = true, .close = true};
        demo.withDatabase([&](LockedDb& db) { DayClose::purge(demo.server, db, *me, purge, captain->toStdString()); });
    }
}

} // namespace DevServer::Demo
