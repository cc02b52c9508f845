// Sign-in by password, by link and by e-mailed link; password change; the user's sessions.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/admin_access.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/secrets.h"
#include "store/server_records.h"

#include "model/person.h"

namespace DevServer {

namespace {

constexpr std::size_t maxNameLength = 200;
constexpr std::size_t maxDeviceLength = 100;

// The body's "device" wins over the x-device-name header, and both pass the same plain-text check.
// A name of 130 bytes is cut to 100 instead of failing the sign-in, and an empty one is listed as
// "Unknown device".
std::string deviceOf(const Request& request, const JsonObject& body)
{
    std::string device = RequestJson::optionalText(body, "device", 1000).value_or(request.header("x-device-name"));
    if (!RequestJson::isPlainText(device)) throw badRequest("\"device\" must be plain text");
    if (device.size() > maxDeviceLength) device.resize(maxDeviceLength);
    return device.empty() ? std::string("Unknown device") : device;
}

// Password and link sign-ins share this answer, so a client handles both alike; signedInByCode
// tells them apart.
Reply signedIn(const SignInResult& result)
{
    JsonObject answer;
    answer["token"] = std::string_view(result.token);
    answer["userId"] = std::string_view(result.userId);
    answer["username"] = std::string_view(result.username);
    answer["sessionId"] = std::string_view(result.sessionId);
    answer["mustChangePassword"] = result.mustChangePassword;
    answer["signedInByCode"] = result.signedInByCode;
    return Reply::json(answer);
}

JsonObject ok()
{
    JsonObject answer;
    answer["ok"] = true;
    return answer;
}

JsonObject ended(int count)
{
    JsonObject answer;
    answer["ended"] = count;
    return answer;
}

// Accepts exactly 32 lower-case hex digits; the same id in capitals is refused. The session
// sign-out route tests this before it asks the accounts.
bool isSessionId(const std::string& id)
{
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

void addAccountRoutes(Routes& routes, Server& server)
{
    routes.post("/api/login", RouteAccess::open, [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const std::string username = RequestJson::requireText(body, "username", maxNameLength);
        const std::string password = RequestJson::requireText(body, "password", 1024);
        return signedIn(
            server.accounts().signInWithPassword(username, password, deviceOf(request, body), request.remoteAddress()));
    });

    routes.post("/api/login/link", RouteAccess::open, [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const std::string code = RequestJson::requireText(body, "code", 128);
        return signedIn(server.accounts().signInWithCode(code, deviceOf(request, body), request.remoteAddress()));
    });

    routes.post("/api/login/email", RouteAccess::open, [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const std::optional<std::string> username = RequestJson::optionalText(body, "username", maxNameLength);
        const std::optional<std::string> email = RequestJson::optionalText(body, "email", maxNameLength);
        // One of the two is enough; when both are given, both go to mailTarget.
        if (!username && !email) throw badRequest("\"username\" or \"email\" is needed");
        // Without a matching account nothing is mailed or logged, but the answer below has the
        // same body, so it does not tell the caller whether the account exists.
        if (const std::optional<MailTarget> target = server.accounts().mailTarget(username, email)) {
            const std::string link = server.address() + "/?signin=" +
                                     server.accounts().issueCode(target->userId, "mail", Accounts::mailLinkValidity);
            server.mail().send({target->email, "Your sign-in link",
                                "Hello " + target->username + ",\n\nopen this link with Brenvalda Ops to sign in:\n" +
                                    link + "\n\nThe link works once, within 15 minutes."});
            server.log("sign-in link mailed to user=" + target->userId);
        }
        JsonObject answer;
        // The validity is in milliseconds, so 900,000 would be reported as 15. The mail above
        // spells out its minutes as fixed text, so the two have to be kept in step when the
        // validity changes.
        answer["minutes"] = Accounts::mailLinkValidity / 60'000;
        return Reply::json(answer);
    });

    routes.post("/api/password", RouteAccess::signedIn, [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const std::optional<std::string> oldPassword = RequestJson::optionalText(body, "oldPassword", 1024);
        const std::string newPassword = RequestJson::requireText(body, "newPassword", 1024);
        // This comes before the record is touched: when the change is refused by an exception,
        // mustChangePassword stays set and the devices go on asking.
        server.accounts().changePassword(request.signedIn(), oldPassword, newPassword, request.remoteAddress());
        // The person chose their own: the devices stop asking for it.
        auto db = server.database().lock();
        const std::string& userId = request.signedIn().userId;
        // The record is written only while the flag is set, so an ordinary password change leaves
        // the person's record alone. The person is named as the author of the write.
        if (const std::optional<SyncRecord> me = AdminAccess::personRecord(db, userId); me && Person(*me).mustChangePassword())
            ServerRecords::write(server, db, Person::recordType, me->id, {{QStringLiteral("mustChangePassword"), false}}, userId);
        return Reply::json(ok());
    });

    // The device forgets its token whatever the answer, so a token already ended is fine too.
    routes.post("/api/logout", RouteAccess::open, [&server](const Request& request) {
        // The route is open so that an ended token reaches this point: authenticate then gives no
        // caller, nothing is ended and the answer is still ok.
        if (const auto caller = server.accounts().authenticate(request.bearerToken()))
            server.accounts().endSession(caller->userId, caller->sessionId);
        return Reply::json(ok());
    });

    routes.get("/api/me/sessions", RouteAccess::signedIn, [&server](const Request& request) {
        JsonArray list;
        for (const SessionInfo& session : server.accounts().sessions(request.signedIn().userId)) {
            JsonObject entry;
            entry["id"] = std::string_view(session.id);
            // Marks the session that made this request, so the list can show which device is the
            // one in use.
            entry["current"] = session.id == request.signedIn().sessionId;
            entry["device"] = std::string_view(session.device);
            entry["ip"] = std::string_view(session.ip);
            entry["created"] = isoTime(session.createdAt);
            entry["lastSeen"] = isoTime(session.lastSeen);
            list.push_back(std::move(entry));
        }
        JsonObject answer;
        answer["sessions"] = std::move(list);
        return Reply::json(answer);
    });

    routes.post("/api/me/sessions/logout-others", RouteAccess::signedIn, [&server](const Request& request) {
        // The calling session's id is passed along as the one to keep, so the person stays signed
        // in on this device.
        return Reply::json(
            ended(server.accounts().endOtherSessions(request.signedIn().userId, request.signedIn().sessionId)));
    });

    routes.post(R"(/api/me/sessions/([^/]+)/logout)", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        // The session is looked for under the caller's own user id. A malformed id gets the same
        // 404 as one that was not found.
        if (!isSessionId(id) || !server.accounts().endSession(request.signedIn().userId, id))
            throw HttpError(404, "No such session");
        // One id names one session, so the count is fixed; the answer has the same shape as that
        // of logout-others.
        return Reply::json(ended(1));
    });
}

} // namespace DevServer
