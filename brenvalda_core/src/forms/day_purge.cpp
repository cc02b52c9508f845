/*
 * Works out which records go when a day is cleared or a duty is closed, and carries the request
 * and its summary to and from JSON. The plan reads the day's duties first, because forms, flights,
 * legs, checklist runs and weather are found through them. One claiming step adds a record to the
 * removal list and tells the caller whether to count it, so the counters and the list stay in
 * step. Nothing is deleted here: the plan and the permission check just read the lookup.
 */
#include "forms/day_purge.h"

#include "flight/fuel_uplift.h"
#include "forms/form_catalog.h"
#include "model/checklists.h"
#include "model/ids.h"
#include "model/meteo.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/json_members.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "model/person.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

namespace {

// A member that is not a JSON boolean, such as 1 or the text "true", gives the fallback, so a
// mistyped dryRun still reads as true.
bool dayPurgeFlag(const JsonObject& json, const char* key, bool fallback)
{
    const Json& v = JsonMembers::member(json, key);
    return v.is_bool() ? v.get_bool() : fallback;
}

int dayPurgeCount(const JsonObject& json, const char* key)
{
    return JsonMembers::whole<int>(json, key).value_or(0);
}

} // namespace

JsonObject PurgeRequest::toJson() const
{
    JsonObject out;
    out["date"] = ::toJson(date);
    // Null stands for a request over all activities, and reading it back gives no activity again.
    out["activityId"] = activityId ? ::toJson(*activityId) : Json(nullptr);
    out["includeFuel"] = includeFuel;
    out["dryRun"] = dryRun;
    out["keepDocuments"] = keepDocuments;
    out["close"] = close;
    return out;
}

std::optional<PurgeRequest> PurgeRequest::fromJson(const JsonObject& json)
{
    const std::optional<QString> date = JsonMembers::string(json, "date");
    // The plan compares this text with the stored dates, so it has to be a real ISO date; a 30
    // February makes the whole request fail.
    if (!date || !QDate::fromString(*date, Qt::ISODate).isValid()) return std::nullopt;
    PurgeRequest r;
    r.date = *date;
    r.activityId = JsonMembers::nonEmpty(json, "activityId");
    r.includeFuel = dayPurgeFlag(json, "includeFuel", false);
    r.dryRun = dayPurgeFlag(json, "dryRun", true);
    r.keepDocuments = dayPurgeFlag(json, "keepDocuments", false);
    r.close = dayPurgeFlag(json, "close", false);
    return r;
}

JsonObject PurgeSummary::toJson() const
{
    return JsonObject{{"total", total},   {"duties", duties}, {"forms", forms},
                      {"flights", flights}, {"legs", legs},   {"files", ::toJson(files)},
                      {"meteo", meteo},   {"fuel", fuel},     {"kept", ::toJson(kept)}};
}

PurgeSummary PurgeSummary::fromJson(const JsonObject& json)
{
    PurgeSummary s;
    // The total is taken as sent and is not summed again from the other counters.
    s.total = dayPurgeCount(json, "total");
    s.duties = dayPurgeCount(json, "duties");
    s.forms = dayPurgeCount(json, "forms");
    s.flights = dayPurgeCount(json, "flights");
    s.legs = dayPurgeCount(json, "legs");
    s.meteo = dayPurgeCount(json, "meteo");
    s.fuel = dayPurgeCount(json, "fuel");
    s.files = JsonMembers::strings(json, "files");
    s.kept = JsonMembers::strings(json, "kept");
    return s;
}

QStringList PurgeSummary::lines() const
{
    QStringList out;
    if (duties > 0) out << counted(duties, "duty", "duties") + QStringLiteral(" with crew and weights");
    if (forms > 0) out << counted(forms, "form", "forms") + QStringLiteral(", checklists and signatures");
    if (flights > 0)
        out << counted(flights, "flight", "flights") + QStringLiteral(" (OFP) with ") + counted(legs, "leg", "legs") +
                   QStringLiteral(" and their loadsheets - their flight times leave the logbooks");
    if (!files.isEmpty()) out << counted(static_cast<int>(files.size()), "PDF file", "PDF files") + QStringLiteral(" in the day folder");
    if (meteo > 0) out << counted(meteo, "weather/NOTAM report", "weather/NOTAM reports");
    if (fuel > 0) out << counted(fuel, "fuel uplift", "fuel uplifts") + QStringLiteral(" with their photos");
    return out;
}

namespace DayPurge {

namespace {

// A record can be in the lookup and still be marked deleted, so a found pointer alone does not
// mean there is something to remove. Null is accepted.
bool dayPurgeLive(const SyncRecord* r) { return r && !r->isDeleted(); }

} // namespace

PurgePlan plan(const RecordLookup& lookup, const PurgeRequest& request)
{
    PurgePlan out;
    PurgeSummary& s = out.summary;
    QSet<QString> taken;
    // Claims an id once: a second call with the same id returns false and adds nothing. Callers
    // count on true, which is why a weather report shared by two duties counts as 1. Ids are
    // compared without their type.
    auto take = [&](const QString& type, const QString& id) {
        if (taken.contains(id)) return false;
        taken.insert(id);
        out.removed.append({type, id});
        out.recordIds.append(id);
        return true;
    };
    const QString& date = request.date;
    const QList<Duty> duties = Lookups::duties(lookup, {.activityId = request.activityId, .date = date, .includeArchived = false});
    QSet<QString> dutyIds, legIds, flightIds, activities;
    // Used for the wording of a close; a full removal counts its flights and legs again through
    // take.
    int keptFlights = 0, keptLegs = 0;
    for (const Duty& d : duties) {
        out.dutyIds.append(d.id());
        dutyIds.insert(d.id());
        activities.insert(d.activityId());
        for (const FormRecord& f : Lookups::flightsOf(lookup, d.id())) {
            flightIds.insert(f.id());
            const QList<Leg> legs = Lookups::legsOf(lookup, f.id());
            for (const Leg& l : legs) legIds.insert(l.id());
            ++keptFlights;
            keptLegs += static_cast<int>(legs.size());
        }
    }
    // The forms of the day: of its duties, their flights and legs, and the period forms that start on it.
    QList<const SyncRecord*> forms;
    for (const SyncRecord* r : lookup.ofType(FormRecord::recordType)) {
        if (!dayPurgeLive(r)) continue;
        const FormRecord form(*r);
        // Left out here so that a close keeps the flight; the full removal claims it later, after
        // its legs.
        if (form.formType() == u"ofp" && dutyIds.contains(form.dutyId())) continue; // a flight, counted below
        const bool startsToday = r->str("startDate") == date;
        // A form belongs to the day through its duty, leg or flight. A period form belongs when it
        // starts on this date and its activity has a duty that day; one that names no activity is
        // taken when the request covers all activities.
        const bool ofDay = dutyIds.contains(form.dutyId()) || legIds.contains(form.legId()) ||
                           flightIds.contains(r->str("flightId").value_or(QString())) ||
                           (startsToday && activities.contains(r->str("activityId").value_or(QString()))) ||
                           (startsToday && !request.activityId && !r->str("activityId"));
        if (ofDay) forms.append(r);
    }
    for (const SyncRecord* r : forms)
        if (take(FormRecord::recordType, r->id)) ++s.forms;
    for (const QString& dutyId : dutyIds) {
        // The run's id follows from the duty id, so no search is needed; the run is counted among
        // the forms.
        const QString run = ChecklistRun::idFor(dutyId);
        if (dayPurgeLive(lookup.get(run)) && take(ChecklistRun::recordType, run)) ++s.forms;
    }
    for (const Duty& d : duties)
        if (const auto meteoId = d.meteoId(); meteoId && dayPurgeLive(lookup.get(*meteoId)) && take(Meteo::recordType, *meteoId))
            ++s.meteo;
    // The saved PDFs of those forms.
    auto document = [&](const QString& formId) {
        const QString id = Ids::document(formId);
        const SyncRecord* doc = lookup.get(id);
        // The liveness test has to come first, because it also rules out null before doc->type is
        // read.
        if (!dayPurgeLive(doc) || doc->type != DocumentRec::recordType || request.keepDocuments) return;
        // The list shows the last part of the path: a/b/x.pdf gives x.pdf, and a record without a
        // path shows its id.
        if (take(DocumentRec::recordType, id)) s.files.append(doc->str("path").value_or(id).section(u'/', -1));
    };
    for (const SyncRecord* r : forms) document(r->id);
    // Legs, flights, fuel and duties are claimed in this branch alone, legs ahead of their flight
    // and duties last. A close skips it, so includeFuel has no effect there.
    if (!request.close) {
        for (const Duty& d : duties)
            for (const FormRecord& f : Lookups::flightsOf(lookup, d.id())) {
                for (const Leg& l : Lookups::legsOf(lookup, f.id()))
                    if (take(Leg::recordType, l.id())) ++s.legs;
                if (take(FormRecord::recordType, f.id())) ++s.flights;
                document(f.id());
            }
        if (request.includeFuel) {
            QSet<QString> helicopters;
            for (const Duty& d : duties)
                if (d.helicopterId()) helicopters.insert(*d.helicopterId());
            for (const SyncRecord* r : lookup.ofType(FuelUplift::recordType)) {
                if (!dayPurgeLive(r)) continue;
                const FuelUplift uplift(*r);
                const std::optional<QDateTime> at = uplift.time();
                if (!at || isoDate(*at) != date) continue;
                // An uplift is tied to an activity through the helicopters of that day's duties.
                // Without an activity in the request the date alone decides.
                if (request.activityId && !helicopters.contains(uplift.helicopterId().value_or(QString()))) continue;
                if (take(FuelUplift::recordType, r->id)) ++s.fuel;
            }
        }
        for (const Duty& d : duties)
            if (take(Duty::recordType, d.id())) ++s.duties;
    } else {
        s.kept.append(QStringLiteral("The crew and weights of the duty"));
        if (keptFlights > 0)
            s.kept.append(QString::number(keptFlights) + " flight(s) (OFP) with " + QString::number(keptLegs) +
                          " leg(s): their flight times stay in the logbooks");
    }
    if (request.keepDocuments) s.kept.append(QStringLiteral("The saved PDF documents"));
    // Equals the counters plus the number of files, since each successful take raises one of them:
    // 1 duty, 1 flight, 2 legs and 3 forms give 7.
    s.total = static_cast<int>(out.removed.size());
    return out;
}

// The dryRun flag is not looked at, so a crew member needs the same standing for a preview as for
// the close itself. A day without a duty of the activity gives false for crew.
bool mayPurge(const RecordLookup& lookup, const Person& caller, const PurgeRequest& request)
{
    if (caller.isSecretary() || caller.isAdmin()) return true;
    if (!request.close || !request.activityId || request.includeFuel) return false;
    for (const Duty& duty : Lookups::duties(lookup, {.activityId = request.activityId, .date = request.date, .includeArchived = false}))
        if (duty.includes(caller.id())) return true;
    return false;
}

} // namespace DayPurge
