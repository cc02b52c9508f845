// The automatic roster: POST /api/roster/plan plans the days from..to of the chosen bases and
// writes the draft "rosterDraft:current" (replacing a waiting one), which reaches the planners by
// synchronisation. Only holders of managePeople may ask.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/server_records.h"
#include "store/store_lookup.h"

#include "model/access.h"
#include "model/person.h"
#include "roster/roster_autoplan.h"
#include "roster/roster_planner.h"

#include <QDate>

namespace DevServer {

namespace {

// A planned period longer than this is a mistake, not a roster.
constexpr qint64 rosterPlanMaxDays = 190;

// Gives back the text, not the date, because the planner and the log take days as text. The size
// test sits beside the validity test so that one fixed form gets through: "2024-02-30" fails as no
// real day, and a shorter text fails on its length.
QString rosterPlanDay(const JsonObject& body, std::string_view key)
{
    const QString text = QString::fromStdString(RequestJson::requireText(body, key, 10));
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid() || text.size() != 10) throw badRequest("\"" + std::string(key) + "\" must be a day (year-month-day)");
    return text;
}

} // namespace

void addRosterRoutes(Routes& routes, Server& server)
{
    routes.post("/api/roster/plan", RouteAccess::signedIn,
                guarded(server, {[](const Person& me) { return me.canManagePeople(); }, "Only people managers may plan the roster"},
                        [&server](const Request& request) {
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const JsonObject body = request.jsonBody();
        const QString from = rosterPlanDay(body, "from");
        const QString to = rosterPlanDay(body, "to");
        // Counts the steps between the two days, not the days themselves: the same day twice gives
        // 0 and plans one day.
        const qint64 span = QDate::fromString(from, Qt::ISODate).daysTo(QDate::fromString(to, Qt::ISODate));
        if (span < 0) throw badRequest("\"to\" must not be before \"from\"");
        // Both ends are planned, so a span of 189 means 190 days and still passes, while 190 is
        // refused.
        if (span >= rosterPlanMaxDays) throw badRequest("At most " + std::to_string(rosterPlanMaxDays) + " days can be planned at once");
        // Three cases reach the planner: a missing or null "baseIds" leaves this unset, an empty
        // list arrives as a set but empty list, and otherwise the ids are passed on in the order
        // sent.
        std::optional<QStringList> baseIds;
        if (const Json* ids = body.if_contains("baseIds"); ids && !ids->is_null()) {
            const JsonArray* list = ids->if_array();
            if (!list) throw badRequest("\"baseIds\" must be a list of base ids");
            baseIds.emplace();
            for (const Json& id : *list) {
                if (!id.is_string()) throw badRequest("\"baseIds\" must be a list of base ids");
                baseIds->append(toQString(id.as_string()));
            }
        }

        const AutoRosterPlan plan = RosterAutoPlan::plan(lookup, from, to, baseIds);
        // The waiting draft has to be read before the write below replaces it, since draftFields
        // builds the new fields with it in hand. Reading, planning and writing share the lock
        // taken at the top.
        const SyncRecord* previous = lookup.get(RosterDraft::currentId);
        const FieldChanges fields = RosterAutoPlan::draftFields(plan, from, to, previous);
        ServerRecords::write(server, db, RosterDraft::recordType, RosterDraft::currentId, fields, request.signedIn().userId);
        server.log("roster planned " + from.toStdString() + ".." + to.toStdString() + " by=" + request.signedIn().userId);
        JsonObject answer;
        // The answer carries just the two counts; the plan itself travels in the draft record.
        answer["entries"] = static_cast<std::int64_t>(plan.entries.size());
        answer["gaps"] = static_cast<std::int64_t>(plan.gaps.size());
        return Reply::json(answer);
    }));
}

} // namespace DevServer
