// The form screens' requests: POST /api/documents/regenerate (the form's document record made
// again) and POST /api/meteo/refresh (the duty's weather fetched again). This stand-in renders
// no PDFs and has no weather source: the document record gets its new version and time, and
// the weather record names the base's stations and says that nothing could be fetched. Both
// are records the server writes itself, so they reach every device by synchronisation.

#include "http_error.h"
#include "route_caller.h"
#include "http_routes.h"
#include "request_json.h"
#include "server.h"
#include "server_clock.h"
#include "server_records.h"
#include "server_routes.h"
#include "store_lookup.h"

#include "duty/duty_rules.h"
#include "model/activity.h"
#include "model/base.h"
#include "model/duty.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/meteo.h"
#include "model/person.h"

namespace DevServer {

namespace {

// Two handlers that each replace one derived record: the document of a form and the weather of a
// duty. Both read the request, take the database lock, check the caller through routesFormsWriter
// and only then look up the form or duty, so a caller without the right learns nothing about what
// exists. The lock stays held through the writes, so the values read before them still hold.
bool routesFormsLive(const SyncRecord* r) { return r && !r->isDeleted(); }

// The person asking, who must do duty work: the same rule as for writing forms and duties.
Person routesFormsWriter(const StoreLookup& lookup, const Request& request, const char* refusal)
{
    const Person me = requireCaller(lookup, request);
    if (!DutyRules::canWrite(me)) throw HttpError(403, refusal);
    return me;
}

} // namespace

void addFormRoutes(Routes& routes, Server& server)
{
    routes.post("/api/documents/regenerate", Access::signedIn, [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const QString formId = QString::fromStdString(RequestJson::requireText(body, "formId", 400));
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        routesFormsWriter(lookup, request, "only the crews and those who edit the roster may make documents again");
        const SyncRecord* form = lookup.get(formId);
        // The type is checked as well, because the id comes from the request and could name a
        // record of another kind.
        if (!routesFormsLive(form) || form->type != u"form") throw HttpError(404, "no such form");
        // Derived from the form's id, so making the document again updates the same record instead
        // of adding one.
        const QString docId = Ids::document(formId);
        const SyncRecord* doc = lookup.get(docId);
        const Json* version = doc ? &(*doc)["version"] : nullptr;
        // A missing document or a version that isn't a number counts as 0, so the first version is
        // 1 and version 4 becomes 5. A deleted document is read too, so its numbering goes on.
        const int next = (version && version->is_number() ? int(version->to_number<double>()) : 0) + 1;
        // Clears the outdated mark and any earlier error along with the new version, so the record
        // reads as freshly made.
        FieldChanges changes{{QStringLiteral("formId"), toJson(formId)},
                             {QStringLiteral("version"), next},
                             {QStringLiteral("generatedAt"), Json(isoTime(server.clock().nowMillis()))},
                             {QStringLiteral("outdated"), false},
                             {QStringLiteral("error"), nullptr}};
        // Set only if the form has an activity; otherwise the document's field is left out of the
        // change.
        if (const auto activity = form->str("activityId")) changes.set(QStringLiteral("activityId"), toJson(*activity));
        ServerRecords::write(server, db, QStringLiteral("document"), docId, changes, request.signedIn().userId);
        return Reply::json(JsonObject{{"id", toJson(docId)}, {"version", next}});
    });

    routes.post("/api/meteo/refresh", Access::signedIn, [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const QString dutyId = QString::fromStdString(RequestJson::requireText(body, "dutyId", 400));
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        routesFormsWriter(lookup, request, "only the crews and those who edit the roster may fetch a duty's weather");
        const std::optional<Duty> duty = Lookups::duty(lookup, dutyId);
        if (!duty) throw HttpError(404, "no such duty");
        // Stays empty when the activity or its base can't be found; the station list is then empty
        // and the request still succeeds.
        std::optional<Base> base;
        if (const auto activity = Lookups::activity(lookup, duty->activityId())) base = activity->base();
        const QStringList stations = base ? base->icaos() : QStringList();
        JsonArray codes, errors;
        for (const QString& code : stations) codes.push_back(toJson(code));
        errors.push_back("No weather source on this server");
        // Keeps the weather record the duty already points to, else derives an id from the duty's:
        // duty "d1" gets "meteo:d1". Asking again therefore writes the same record.
        const QString meteoId = duty->meteoId().value_or(QStringLiteral("meteo:") + dutyId);
        // Read once, so the record and the answer give the same time.
        const Json fetchedAt(isoTime(server.clock().nowMillis()));
        const std::string by = request.signedIn().userId;
        // Replaces the earlier reports, notices and charts with empty ones. Written before the
        // duty is linked, so the duty never points to a weather record that doesn't exist yet.
        ServerRecords::write(server, db, Meteo::recordType, meteoId,
                             FieldChanges{{QStringLiteral("fetchedAt"), fetchedAt},
                                          {QStringLiteral("stations"), std::move(codes)},
                                          {QStringLiteral("metars"), JsonObject{}},
                                          {QStringLiteral("tafs"), JsonObject{}},
                                          {QStringLiteral("notams"), JsonArray{}},
                                          {QStringLiteral("charts"), JsonArray{}},
                                          {QStringLiteral("errors"), std::move(errors)}},
                             by);
        // True when the duty has no weather record yet, as an empty optional differs from any id;
        // a duty that already has one isn't written.
        if (duty->meteoId() != meteoId) ServerRecords::write(server, db, Duty::recordType, dutyId, FieldChanges{{QStringLiteral("meteoId"), toJson(meteoId)}}, by);
        return Reply::json(JsonObject{{"meteoId", toJson(meteoId)}, {"fetchedAt", fetchedAt}});
    });
}

} // namespace DevServer
