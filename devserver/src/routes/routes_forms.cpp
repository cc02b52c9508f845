// The form screens' requests: POST /api/documents/regenerate (the form's document record made
// again, its PDF in the day folder) and POST /api/meteo/refresh (the duty's weather fetched
// again). This stand-in has no weather service: the demo company's reports are made up, any
// other data set's weather record names the base's stations and says that nothing could be
// fetched. Both are records the server writes itself, so they reach every device by
// synchronisation.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "http/server_clock.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "rules/write_rule_kit.h"
#include "server.h"
#include "store/server_documents.h"
#include "store/server_records.h"
#include "store/store_lookup.h"

#include "duty/duty_rules.h"
#include "model/activity.h"
#include "model/base.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/meteo.h"
#include "model/person.h"

namespace DevServer {

namespace {

// Making a duty's records again is duty work, the same right as for writing forms and duties.
RouteRight routesFormsRight(const char* refusal)
{
    return {[](const Person& me) { return DutyRules::canWrite(me); }, refusal};
}

// A form's document and a duty's weather are the duty's records: they are made again by those
// who may change the duty, as a posted form or duty would be (WriteRuleKit::dutyWorkRefusal).
void routesFormsNeedDutyWork(const StoreLookup& lookup, const Person& me, const std::optional<Duty>& duty)
{
    if (const QString refused = WriteRuleKit::dutyWorkRefusalFor(me, duty, lookup); !refused.isEmpty())
        throw HttpError(403, refused.toStdString());
}

} // namespace

void addFormRoutes(Routes& routes, Server& server)
{
    routes.post("/api/documents/regenerate", RouteAccess::signedIn,
                guarded(server, routesFormsRight("only the crews and those who edit the roster may make documents again"),
                        [&server](const Request& request) {
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const Person me = requireCaller(lookup, request);
        const JsonObject body = request.jsonBody();
        const QString formId = QString::fromStdString(RequestJson::requireText(body, "formId", 400));
        const SyncRecord* form = lookup.get(formId);
        if (!form || form->type != FormRecord::recordType || form->isDeleted()) throw HttpError(404, "no such form");
        routesFormsNeedDutyWork(lookup, me, WriteRuleKit::formDutyOf(lookup, *form));
        const std::optional<JsonObject> written = ServerDocuments::generate(server, db, formId, request.signedIn().userId);
        if (!written) throw HttpError(404, "no such form");
        return Reply::json(*written);
    }));

    routes.post("/api/meteo/refresh", RouteAccess::signedIn,
                guarded(server, routesFormsRight("only the crews and those who edit the roster may fetch a duty's weather"),
                        [&server](const Request& request) {
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const Person me = requireCaller(lookup, request);
        const JsonObject body = request.jsonBody();
        const QString dutyId = QString::fromStdString(RequestJson::requireText(body, "dutyId", 400));
        const std::optional<Duty> duty = Lookups::duty(lookup, dutyId);
        if (!duty) throw HttpError(404, "no such duty");
        routesFormsNeedDutyWork(lookup, me, duty);
        const std::optional<JsonObject> fetched = ServerDocuments::refreshWeather(server, db, dutyId, request.signedIn().userId);
        if (!fetched) throw HttpError(404, "no such duty");
        return Reply::json(*fetched);
    }));
}

} // namespace DevServer
