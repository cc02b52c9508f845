// Crew alarms: GET /api/alarms?dutyId= (a duty's alarms and who listens), POST /api/alarms
// (raise one for a duty's crew), POST /api/alarms/<id>/ack (a recipient answers) and
// POST /api/alarms/<id>/cancel (the sender or a people manager stops it). The alarms wait
// room (routes_long_polls.cpp) relays them to the devices.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/store_lookup.h"

#include "comms/alarm.h"
#include "comms/comms.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "model/person.h"
#include "util/dates.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace DevServer {

namespace {

// Checks who may see, raise, answer or stop an alarm, and builds the record of a new one. The
// alarms themselves live in server.alarms(); the database is read only for the caller, the duty
// and its activity. Each handler that needs the database takes its lock in an inner block and lets
// go of it before it touches server.alarms(). Ack and cancel first fetch a copy of the alarm to
// judge the caller's right, change the alarm by id, then fetch it again, because the first copy
// does not show the change.
constexpr std::size_t kAlarmTextMax = 500;
// A device whose alarm wait ended this long ago still counts as listening.
constexpr std::int64_t kAlarmListenMillis = 60'000;

const SyncRecord* alarmsCaller(const StoreLookup& lookup, const Request& request)
{
    // The handlers use this pointer only inside the block that holds the lookup and the database
    // lock.
    return &requireCaller(lookup, request).record();
}

// Whether the duty's crew is on duty at the moment: the duty is open and its shift runs.
bool alarmsDutyRuns(const StoreLookup& lookup, const Duty& duty, const QDateTime& now)
{
    // A deleted, finished or closed duty does not run, whatever its shift says.
    if (duty.isDeleted() || duty.isFinished() || duty.isClosed()) return false;
    // An extra duty is matched by date alone: it runs while any shift running now carries its
    // date. Other duties must be among the active duties of this moment, compared by id.
    if (duty.isExtra()) {
        const QString date = duty.record().str("date").value_or(QString());
        for (const DatedShift& running : CommsRules::shiftsAt(now))
            if (running.first == date) return true;
        return false;
    }
    const QList<Duty> active = CommsRules::activeDuties(lookup, {.time = now});
    return std::any_of(active.begin(), active.end(), [&](const Duty& d) { return d.id() == duty.id(); });
}

// The route pattern lets through anything but a slash, so the id is checked here. A malformed id,
// or one of 101 characters, gets the same 404 as an unknown alarm.
std::string alarmsIdOf(const Request& request)
{
    const std::string id = request.pathPart(1);
    if (id.empty() || id.size() > 100 || !RequestJson::isPlainText(id)) throw HttpError(404, "no such alarm");
    return id;
}

JsonObject alarmsAnswer(const JsonObject& alarm)
{
    JsonObject answer;
    answer["alarm"] = alarm;
    return answer;
}

} // namespace

void addAlarmRoutes(Routes& routes, Server& server)
{
    routes.get("/api/alarms", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string dutyId = request.query("dutyId");
        if (dutyId.empty()) throw badRequest("\"dutyId\" is missing");
        {
            // This block only decides whether the caller may look; nothing from the database is
            // needed afterwards.
            auto db = server.database().lock();
            const StoreLookup lookup(db);
            const SyncRecord* me = alarmsCaller(lookup, request);
            const std::optional<Duty> duty = Lookups::duty(lookup, QString::fromStdString(dutyId));
            if (!duty) throw HttpError(404, "no such duty");
            if (!CrewAlarmRules::canSee(Person(*me), *duty))
                throw HttpError(403, "only the duty's crew and people managers see its alarms");
        }
        JsonObject answer;
        answer["alarms"] = server.alarms().ofDuty(dutyId);
        JsonArray listening;
        // The cutoff is a moment, not a duration: at clock 1,000,000 it is 940,000. The list
        // covers the whole server, not just this duty's crew.
        for (const std::string& user : server.alarms().listening(server.clock().nowMillis() - kAlarmListenMillis))
            listening.emplace_back(std::string_view(user));
        answer["listening"] = std::move(listening);
        return Reply::json(answer);
    });

    routes.post("/api/alarms", RouteAccess::signedIn, [&server](const Request& request) {
        {
            // The caller is checked before the body is parsed, so an unknown caller is refused
            // before hearing about faulty fields. The lock is not kept during parsing, which is
            // why the caller is looked up again below.
            auto db = server.database().lock();
            alarmsCaller(StoreLookup(db), request);
        }
        const JsonObject body = request.jsonBody();
        const std::string dutyId = RequestJson::requireText(body, "dutyId", 200);
        const std::string text = RequestJson::optionalText(body, "text", kAlarmTextMax).value_or(std::string());
        const bool stealth = RequestJson::optionalFlag(body, "stealth", false);
        JsonObject alarm;
        {
            auto db = server.database().lock();
            const StoreLookup lookup(db);
            const SyncRecord* me = alarmsCaller(lookup, request);
            const std::optional<Duty> duty = Lookups::duty(lookup, QString::fromStdString(dutyId));
            if (!duty || duty->isDeleted()) throw HttpError(404, "no such duty");
            if (!CrewAlarmRules::canSend(Person(*me), *duty))
                throw HttpError(403, "only the duty's captain and people managers may alert its crew");
            // The server's clock decides whether the crew is on duty; the request carries no time.
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), Qt::UTC);
            if (!alarmsDutyRuns(lookup, *duty, now))
                throw HttpError(409, "The crew of this duty is not on duty now");
            // The recipients are fixed at this moment and stored in the alarm; ack later goes by
            // this list, not by the duty's crew. An empty list is refused, so no alarm is raised
            // that nobody could answer.
            const QStringList crew = CrewAlarmRules::recipients(*duty, me->id);
            if (crew.isEmpty()) throw HttpError(409, "Nobody else is on the crew card");
            JsonArray recipients;
            for (const QString& id : crew) recipients.emplace_back(std::string_view(id.toStdString()));
            alarm["dutyId"] = std::string_view(dutyId);
            alarm["activityId"] = duty->activityId().toStdString();
            // Without an activity the alarm has no "baseId" at all; an activity without a base
            // gives an empty one.
            if (const std::optional<Activity> activity = Lookups::activity(lookup, duty->activityId()))
                alarm["baseId"] = activity->record().str("baseId").value_or(QString()).toStdString();
            alarm["text"] = std::string_view(text);
            alarm["byId"] = me->id.toStdString();
            alarm["byName"] = Person(*me).fullName().toStdString();
            alarm["at"] = isoTime(server.clock().nowMillis());
            alarm["recipients"] = std::move(recipients);
            alarm["unreachable"] = JsonObject();
            alarm["stealth"] = stealth;
        }
        // The answer is built from what raise() returns, not from the fields gathered above.
        return Reply::json(alarmsAnswer(server.alarms().raise(std::move(alarm))));
    });

    routes.post(R"(/api/alarms/([^/]+)/ack)", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string id = alarmsIdOf(request);
        // No database is needed: the signed-in user id is compared with the stored recipients. A
        // people manager who is not on that list gets the 403 too.
        const std::string& me = request.signedIn().userId;
        const std::optional<JsonObject> alarm = server.alarms().find(id);
        if (!alarm) throw HttpError(404, "no such alarm");
        const Json* recipients = alarm->if_contains("recipients");
        const bool recipient = recipients && recipients->is_array() &&
                               std::any_of(recipients->as_array().begin(), recipients->as_array().end(),
                                           [&](const Json& r) { return r.is_string() && r.as_string() == me; });
        if (!recipient) throw HttpError(403, "this alarm was not sent to you");
        server.alarms().acknowledge(id, me, isoTime(server.clock().nowMillis()));
        return Reply::json(alarmsAnswer(*server.alarms().find(id)));
    });

    routes.post(R"(/api/alarms/([^/]+)/cancel)", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string id = alarmsIdOf(request);
        const std::optional<JsonObject> alarm = server.alarms().find(id);
        if (!alarm) throw HttpError(404, "no such alarm");
        {
            auto db = server.database().lock();
            const StoreLookup lookup(db);
            const SyncRecord* me = alarmsCaller(lookup, request);
            const Json* by = alarm->if_contains("byId");
            // A missing or non-text "byId" becomes an empty sender, and canStop() decides on that.
            const QString sender = by && by->is_string() ? toQString(by->as_string()) : QString();
            if (!CrewAlarmRules::canStop(Person(*me), sender))
                throw HttpError(403, "only the sender and people managers may stop an alarm");
        }
        const Json* cancelled = alarm->if_contains("cancelledAt");
        // An absent or null "cancelledAt" means the alarm still runs. Stopping it a second time
        // changes nothing, keeps the first time and still answers with the alarm.
        if (!cancelled || cancelled->is_null()) server.alarms().cancel(id, isoTime(server.clock().nowMillis()));
        return Reply::json(alarmsAnswer(*server.alarms().find(id)));
    });
}

} // namespace DevServer
