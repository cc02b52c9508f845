// Closing or clearing the data of one day: POST /api/office/purge-day. Closing a duty's day
// removes the day's checklists, forms, loadsheets and weather and stamps the duties closed,
// while the crew, the flights and their legs stay for the logbooks; deleting removes the day
// whole. A dry run answers what would go without touching anything. Every removal is a
// deletion the server writes itself, so it reaches every device by synchronisation.

#include "model/field_changes.h"
#include "routes/route_caller.h"

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "http/server_clock.h"
#include "routes/day_close.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/server_documents.h"
#include "store/server_records.h"
#include "store/store_lookup.h"

#include "forms/day_purge.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/person.h"
#include "util/dates.h"

namespace DevServer {

namespace {

bool dutyCloseLive(const SyncRecord* r) { return r && !r->isDeleted(); }

} // namespace

JsonObject DayClose::purge(Server& server, LockedDb& db, const Person& me, const PurgeRequest& purge, const std::string& by)
{
    const StoreLookup lookup(db);
    if (!DayPurge::mayPurge(lookup, me, purge))
        throw HttpError(403, purge.close && purge.activityId ? "only the office and the duty's crew may close it"
                                                             : "only the office may delete the data of a day");
    const PurgePlan plan = DayPurge::plan(lookup, purge);
    if (purge.close && plan.dutyIds.isEmpty()) throw HttpError(409, "There is no duty of that day to close");

    JsonObject answer = plan.summary.toJson();
    if (purge.dryRun) return answer;

    // A kept document keeps its PDF: it is made before its form goes.
    if (purge.keepDocuments)
        for (const auto& [type, id] : plan.removed)
            if (type == FormRecord::recordType) ServerDocuments::keep(server, db, lookup, id);
    for (const auto& [type, id] : plan.removed)
        ServerRecords::write(server, db, type, id, FieldChanges{{QStringLiteral("_deleted"), Json(true)}}, by);
    if (purge.close) {
        const Json stamp(isoTime(server.clock().nowMillis()));
        const Json who(me.fullName().toStdString());
        for (const QString& dutyId : plan.dutyIds)
            ServerRecords::write(server, db, Duty::recordType, dutyId,
                                 FieldChanges{{QStringLiteral("closedAt"), stamp}, {QStringLiteral("closedBy"), who}}, by);
    }
    answer["done"] = true;
    return answer;
}

void addDutyCloseRoutes(Routes& routes, Server& server)
{
    routes.post("/api/office/purge-day", RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const Person me = requireCaller(lookup, request);
        const JsonObject body = request.jsonBody();
        const QString date = QString::fromStdString(RequestJson::requireText(body, "date", 10));
        if (!tryParseIsoDay(date)) throw badRequest("\"date\" must be a day as yyyy-mm-dd");
        std::optional<QString> activityId;
        if (const Json* a = body.if_contains("activityId"); a && !a->is_null()) {
            if (!a->is_string()) throw badRequest("\"activityId\" must be text or null");
            activityId = QString::fromStdString(RequestJson::requireText(body, "activityId", 200));
        }
        const bool dryRun = RequestJson::optionalFlag(body, "dryRun", true);
        const bool close = RequestJson::optionalFlag(body, "close", false);
        const bool keepDocuments = RequestJson::optionalFlag(body, "keepDocuments", close);
        const bool includeFuel = !close && RequestJson::optionalFlag(body, "includeFuel", false);
        if (close && !activityId) throw badRequest("closing a duty needs its \"activityId\"");
        if (activityId) {
            const SyncRecord* activity = lookup.get(*activityId);
            if (!dutyCloseLive(activity) || activity->type != Activity::recordType) throw HttpError(404, "no such activity");
        }
        const PurgeRequest purge{.date = date,
                                 .activityId = activityId,
                                 .includeFuel = includeFuel,
                                 .dryRun = dryRun,
                                 .keepDocuments = keepDocuments,
                                 .close = close};
        return Reply::json(DayClose::purge(server, db, me, purge, request.signedIn().userId));
    });
}

} // namespace DevServer
