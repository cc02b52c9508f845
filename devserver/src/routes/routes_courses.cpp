// Partner courses: POST /api/partner/launch starts an authorised course for the caller on the
// partner's platform (here a stub page of this server), POST /api/partner/certificate-link
// names the address of a person's certificate. The single sign-on with the partner is the real
// server's business; what the client relies on is the answer's "url" and "path".

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/store_lookup.h"

#include "model/lookups.h"
#include "skills/skills.h"

#include <QUrl>

namespace DevServer {

namespace {

// The right of the partner routes: a person of this company.
RouteRight coursesPersonRight()
{
    return {[](const Person& me) { return me.active(); }, "You are not a person of this company"};
}

std::string coursesEncode(const QString& text) { return QUrl::toPercentEncoding(text).toStdString(); }

} // namespace

void addCourseRoutes(Routes& routes, Server& server)
{
    routes.post("/api/partner/launch", RouteAccess::signedIn, guarded(server, coursesPersonRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        StoreLookup lookup(db);
        const Person me = requireCaller(lookup, request);
        const JsonObject body = request.jsonBody();
        const QString courseId = QString::fromStdString(RequestJson::requireText(body, "courseId", 200));
        if (CourseBlueprints::courseBlueprint(lookup, courseId).partner.trimmed().isEmpty())
            throw HttpError(404, "This course is not given by a partner");
        if (!CourseTasksOfPerson::courseAuthorized(me, courseId)) throw HttpError(403, "You are not authorized for this course yet");
        JsonObject answer;
        answer["url"] = server.address() + "/api/partner/stub?course=" + coursesEncode(courseId);
        return Reply::json(answer);
    }));

    routes.post("/api/partner/certificate-link", RouteAccess::signedIn, guarded(server, coursesPersonRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        StoreLookup lookup(db);
        const Person me = requireCaller(lookup, request);
        const JsonObject body = request.jsonBody();
        const QString courseId = QString::fromStdString(RequestJson::requireText(body, "courseId", 200));
        const QString personId = QString::fromStdString(RequestJson::requireText(body, "personId", 200));
        if (me.id() != personId && !me.canManagePeople())
            throw HttpError(403, "Only the person or the office sees this certificate");
        const std::optional<Person> person = Lookups::person(lookup, personId);
        const std::optional<JsonObject> cert = person ? CourseTasksOfPerson::courseCertificate(*person, courseId) : std::nullopt;
        const bool valid = cert && !(cert->if_contains("valid") && cert->at("valid").is_bool() && !cert->at("valid").as_bool());
        const std::optional<QString> code = cert && cert->if_contains("code") ? jsonText(cert->at("code")) : std::nullopt;
        if (!valid || !code || code->trimmed().isEmpty()) throw HttpError(404, "No certificate for this course");
        JsonObject answer;
        answer["path"] = "/api/partner/certificate?course=" + coursesEncode(courseId) + "&person=" + coursesEncode(personId);
        return Reply::json(answer);
    }));

    // The partner's pages, which this stand-in only names.
    routes.get("/api/partner/stub", RouteAccess::open, [](const Request& request) {
        return Reply::bytes("<html><body><p>Partner course " + QUrl::toPercentEncoding(QString::fromStdString(request.query("course"))).toStdString() +
                                "</p></body></html>",
                            "text/html");
    });
}

} // namespace DevServer
