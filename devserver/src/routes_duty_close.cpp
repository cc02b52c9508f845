// Closing or clearing the data of one day: POST /api/office/purge-day. Closing a duty's day
// removes the day's checklists, forms, loadsheets and weather and stamps the duties closed,
// while the crew, the flights and their legs stay for the logbooks; deleting removes the day
// whole. A dry run answers what would go without touching anything. Every removal is a
// deletion the server writes itself, so it reaches every device by synchronisation.

#include "model/field_changes.h"

#include "http_error.h"
#include "http_routes.h"
#include "request_json.h"
#include "server.h"
#include "server_clock.h"
#include "server_records.h"
#include "server_routes.h"
#include "store_lookup.h"

#include "forms/form_catalog.h"
#include "maintenance/checklists.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/ids.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "model/meteo.h"
#include "model/person.h"
#include "util/dates.h"

#include <QSet>

namespace DevServer {

namespace {

// Handles the purge request in three steps: it plans, checks the caller's right and then writes.
// The plan only reads the store and lists record ids by type, so a dry run and a real run work
// from the same list. The whole handler runs under one database lock, which keeps the plan true
// until the last write. Closing and deleting share the planning of forms, checklists and weather;
// they part ways at flights, legs, fuel and the duties themselves.
bool dutyCloseFlag(const JsonObject& body, std::string_view key, bool fallback)
{
    const Json* v = body.if_contains(key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_bool()) throw badRequest("\"" + std::string(key) + "\" must be true or false");
    return v->as_bool();
}

// Takes null as well, so the result of a lookup can be passed in directly.
bool dutyCloseLive(const SyncRecord* r) { return r && !r->isDeleted(); }

// What a purge of the day takes: record ids by type, in the order they are removed.
struct DutyClosePlan {
    QList<Duty> duties;
    // A record appears here once at most, and the writes follow this order.
    QList<std::pair<QString, QString>> removed; // type, id
    int forms = 0, flights = 0, legs = 0, meteo = 0, fuel = 0;
    QStringList files;
    // Ready-made sentences for the answer, telling the user what stays.
    QStringList kept;
    int keptFlights = 0, keptLegs = 0;
};

// Gathers the duties first, because their ids, flights and legs decide which forms belong to the
// day. Nothing is written here.
DutyClosePlan dutyClosePlan(const StoreLookup& lookup, const QString& date, const std::optional<QString>& activityId,
                            bool close, bool keepDocuments, bool includeFuel)
{
    DutyClosePlan plan;
    QSet<QString> taken;
    // Answers true only the first time an id comes by, so a record reached by two ways is removed
    // once and counted once. Callers raise their counter on true alone.
    auto take = [&](const QString& type, const QString& id) {
        if (taken.contains(id)) return false;
        taken.insert(id);
        plan.removed.append({type, id});
        return true;
    };
    for (const SyncRecord* r : lookup.ofType(Duty::recordType)) {
        if (!dutyCloseLive(r)) continue;
        const Duty duty(*r);
        // A duty without a date never matches, and archived duties stay out of both closing and
        // deleting.
        if (r->str("date") != date || duty.isArchived()) continue;
        // Without an activity the duties of every activity on that day are taken.
        if (activityId && duty.activityId() != *activityId) continue;
        plan.duties.append(duty);
    }
    QSet<QString> dutyIds, legIds, flightIds;
    QSet<QString> activities;
    for (const Duty& d : plan.duties) {
        dutyIds.insert(d.id());
        activities.insert(d.activityId());
        for (const FormRecord& f : Lookups::flightsOf(lookup, d.id())) {
            flightIds.insert(f.id());
            const QList<Leg> legs = Lookups::legsOf(lookup, f.id());
            for (const Leg& l : legs) legIds.insert(l.id());
            // Closing only counts what stays: two flights with two legs and one leg give 2 kept
            // flights and 3 kept legs.
            if (close) {
                ++plan.keptFlights;
                plan.keptLegs += static_cast<int>(legs.size());
            }
        }
    }
    // The forms of the day: of its duties, their flights and legs, and the period forms that start on it.
    QList<const SyncRecord*> forms;
    for (const SyncRecord* r : lookup.ofType(FormRecord::recordType)) {
        if (!dutyCloseLive(r)) continue;
        const FormRecord form(*r);
        // Skipping the flight here is what keeps it when a day is closed; when deleting, the block
        // further down takes it with its legs.
        if (form.formType() == u"ofp" && dutyIds.contains(form.dutyId())) continue; // a flight, counted below
        // One link is enough: to a duty, a leg or a flight of the day, or a start on this date
        // within one of the duties' activities. A form that names no activity is taken by its
        // start date only when the request names none either.
        const bool ofDay = dutyIds.contains(form.dutyId()) || legIds.contains(form.legId()) ||
                           flightIds.contains(r->str("flightId").value_or(QString())) ||
                           (r->str("startDate") == date && activities.contains(r->str("activityId").value_or(QString()))) ||
                           (r->str("startDate") == date && !activityId && !r->str("activityId"));
        if (ofDay) forms.append(r);
    }
    for (const SyncRecord* r : forms)
        if (take(FormRecord::recordType, r->id)) ++plan.forms;
    // Checklist runs have an id derived from the duty's, so they are looked up directly. They are
    // counted among the forms.
    for (const QString& dutyId : dutyIds) {
        const QString run = ChecklistRun::idFor(dutyId);
        if (dutyCloseLive(lookup.get(run)) && take(ChecklistRun::recordType, run)) ++plan.forms;
    }
    // Duties may point to the same weather record; the second one finds it already taken and does
    // not count it again.
    for (const Duty& d : plan.duties)
        if (const auto meteoId = d.meteoId(); meteoId && dutyCloseLive(lookup.get(*meteoId)) && take(Meteo::recordType, *meteoId))
            ++plan.meteo;
    // The saved PDFs of those forms.
    auto document = [&](const QString& formId) {
        const QString id = Ids::document(formId);
        const SyncRecord* doc = lookup.get(id);
        if (!dutyCloseLive(doc) || doc->type != DocumentRec::recordType) return;
        if (keepDocuments) return;
        // Only the last part of the path is reported, so "a/b/form.pdf" becomes "form.pdf". A
        // document without a path is listed by its id.
        if (take(DocumentRec::recordType, id)) plan.files.append(doc->str("path").value_or(id).section(u'/', -1));
    };
    for (const SyncRecord* r : forms) document(r->id);
    // Skipped when closing, so flights, legs, fuel and duties never enter the removal list then.
    // When deleting, the legs go before their flight and the duties go last, after the records
    // that hang on them.
    if (!close) {
        for (const Duty& d : plan.duties)
            for (const FormRecord& f : Lookups::flightsOf(lookup, d.id())) {
                for (const Leg& l : Lookups::legsOf(lookup, f.id()))
                    if (take(Leg::recordType, l.id())) ++plan.legs;
                if (take(FormRecord::recordType, f.id())) ++plan.flights;
                document(f.id());
            }
        if (includeFuel) {
            // Fuel records are matched by helicopter and day, as no duty is read from them.
            QSet<QString> helicopters;
            for (const Duty& d : plan.duties)
                if (d.helicopterId()) helicopters.insert(*d.helicopterId());
            for (const SyncRecord* r : lookup.ofType(QStringLiteral("fuel"))) {
                if (!dutyCloseLive(r)) continue;
                const auto at = tryParseIsoDate(r->str("at").value_or(QString()));
                // The day is that of the server's local time zone: fuel taken at 23:30 UTC belongs
                // to the next day on a server one hour ahead. Records whose time can't be read
                // stay.
                if (!at || isoDate(at->toLocalTime().date()) != date) continue;
                // With an activity given, only fuel of the helicopters on its duties goes;
                // otherwise all fuel of the day does.
                if (activityId && !helicopters.contains(r->str("helicopterId").value_or(QString()))) continue;
                if (take(QStringLiteral("fuel"), r->id)) ++plan.fuel;
            }
        }
        for (const Duty& d : plan.duties) take(Duty::recordType, d.id());
    } else {
        plan.kept.append(QStringLiteral("The crew and weights of the duty"));
        if (plan.keptFlights > 0)
            plan.kept.append(QString::number(plan.keptFlights) + " flight(s) (OFP) with " + QString::number(plan.keptLegs) +
                             " leg(s): their flight times stay in the logbooks");
    }
    if (keepDocuments) plan.kept.append(QStringLiteral("The saved PDF documents"));
    return plan;
}

// Closing: the office, an administrator or someone on one of the day's duties of the activity.
// Deleting the day whole: the office or an administrator.
void dutyCloseCheckRight(const Person& me, const DutyClosePlan& plan, bool close, bool all)
{
    if (me.isSecretary() || me.isAdmin()) return;
    if (!close || all) throw HttpError(403, "only the office may delete the data of a day");
    // With no duties in the plan this loop finds nobody, so a crew member is refused here, before
    // the route can answer that there is nothing to close.
    for (const Duty& d : plan.duties)
        if (d.includes(me.id())) return;
    throw HttpError(403, "only the office and the duty's crew may close it");
}

} // namespace

void addDutyCloseRoutes(Routes& routes, Server& server)
{
    routes.post("/api/office/purge-day", Access::signedIn, [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const QString date = QString::fromStdString(RequestJson::requireText(body, "date", 10));
        if (!tryParseIsoDay(date)) throw badRequest("\"date\" must be a day as yyyy-mm-dd");
        std::optional<QString> activityId;
        // A missing or null activity means all activities of the day; any other value that isn't
        // text is refused.
        if (const Json* a = body.if_contains("activityId"); a && !a->is_null()) {
            if (!a->is_string()) throw badRequest("\"activityId\" must be text or null");
            activityId = QString::fromStdString(RequestJson::requireText(body, "activityId", 200));
        }
        // Defaults to true, so a request that leaves the flag out changes nothing.
        const bool dryRun = dutyCloseFlag(body, "dryRun", true);
        const bool close = dutyCloseFlag(body, "close", false);
        // Follows the mode unless stated: closing keeps the PDFs, deleting takes them.
        const bool keepDocuments = dutyCloseFlag(body, "keepDocuments", close);
        // When closing, the flag isn't even read, so fuel stays whatever the request says.
        const bool includeFuel = !close && dutyCloseFlag(body, "includeFuel", false);
        if (close && !activityId) throw badRequest("closing a duty needs its \"activityId\"");

        // Held until the handler returns, so no other holder of the lock can change the day
        // between the plan and the writes.
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const SyncRecord* user = lookup.get(QString::fromStdString(request.signedIn().userId));
        // A valid sign-in is not enough: the user's person record must still exist and not be
        // deleted, because the rights are read from it.
        if (!user || user->type != Person::recordType || user->isDeleted()) throw HttpError(403, "unknown user");
        const Person me(*user);
        if (activityId) {
            const SyncRecord* activity = lookup.get(*activityId);
            if (!dutyCloseLive(activity) || activity->type != Activity::recordType) throw HttpError(404, "no such activity");
        }
        const DutyClosePlan plan = dutyClosePlan(lookup, date, activityId, close, keepDocuments, includeFuel);
        // Dry runs pass this check too, so the list of a day's data isn't shown to someone who may
        // not purge it.
        dutyCloseCheckRight(me, plan, close, !activityId);
        if (close && plan.duties.isEmpty()) throw HttpError(409, "There is no duty of that day to close");

        // Includes the documents, which have no counter of their own: 3 forms, 1 weather record
        // and 2 documents make a total of 6, with the 2 documents listed under "files".
        const std::int64_t total = static_cast<std::int64_t>(plan.removed.size());
        JsonObject answer;
        answer["total"] = total;
        // Closing removes no duty, so it reports 0 even though duties get stamped.
        answer["duties"] = close ? 0 : static_cast<std::int64_t>(plan.duties.size());
        answer["forms"] = plan.forms;
        answer["flights"] = plan.flights;
        answer["legs"] = plan.legs;
        answer["meteo"] = plan.meteo;
        answer["fuel"] = plan.fuel;
        JsonArray files, kept;
        for (const QString& f : plan.files) files.emplace_back(std::string_view(f.toStdString()));
        for (const QString& k : plan.kept) kept.emplace_back(std::string_view(k.toStdString()));
        answer["files"] = std::move(files);
        answer["kept"] = std::move(kept);
        // Everything below writes; a dry run must leave before it.
        if (dryRun) return Reply::json(answer);

        const std::string by = request.signedIn().userId;
        // A removal sets the "_deleted" field through the normal record write, in the order of the
        // plan.
        for (const auto& [type, id] : plan.removed)
            ServerRecords::write(server, db, type, id, FieldChanges{{QStringLiteral("_deleted"), Json(true)}}, by);
        if (close) {
            // Taken once before the loop, so all duties closed by one request carry the same time.
            const Json stamp(isoTime(server.clock().nowMillis()));
            const Json who(me.fullName().toStdString());
            for (const Duty& d : plan.duties)
                ServerRecords::write(server, db, Duty::recordType, d.id(),
                                     FieldChanges{{QStringLiteral("closedAt"), stamp}, {QStringLiteral("closedBy"), who}}, by);
        }
        // Present only after a real run, which lets the caller tell it from a dry run.
        answer["done"] = true;
        return Reply::json(answer);
    });
}

} // namespace DevServer
