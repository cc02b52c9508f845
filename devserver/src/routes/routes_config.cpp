// The server's own settings: GET/POST /api/admin/config and POST /api/admin/mail/test.
// Creators only. Secret settings never leave the server: answers carry them as empty texts
// and list which of them hold a value; an empty secret in a save keeps the stored one.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/admin_access.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/activity_log.h"
#include "store/schema.h"

#include <set>

namespace DevServer {

namespace {

// Every key of the settings is secret that gives access somewhere; identifiers are not.
const std::set<std::string>& configSecretPaths()
{
    // A path missing from this list is treated as an ordinary setting: configAnswer sends its
    // value in clear, and a save with an empty text overwrites what is stored. The dots follow the
    // nesting of the document, as configAt reads them. The set is sorted, so the answer lists the
    // paths in alphabetical order.
    static const std::set<std::string> paths{
        "tracking.fr24ApiKey", "webcams.windyKey", "webcams.mapForecastKey", "aip.enavPassword", "notam.faaClientSecret",
        "mail.password", "pec.password", "booking.stripeSecretKey", "booking.stripeWebhookSecret", "booking.paypalSecret",
        "booking.googleClientSecret", "booking.applePrivateKey"};
    return paths;
}

// These paths are only reported to the app, under "restart"; a save of one of them is stored like
// any other setting.
const std::vector<std::string>& configRestartPaths()
{
    static const std::vector<std::string> paths{"host", "port", "publicUrl", "storageDir", "webAppDir"};
    return paths;
}

// The defaults replace the stored settings as a whole and are not merged into them: a key that a
// stored document lacks stays absent. Of the secret paths only mail.password occurs here, so with
// the defaults the others are listed in "secrets" but have no place in "config".
JsonObject configDefaults()
{
    return JsonText::parse(std::string_view(R"({
 "host": "127.0.0.1", "port": 8787, "publicUrl": "", "storageDir": "", "webAppDir": "", "creators": [],
 "app": {"minVersion": "0.0.0", "latestVersion": "", "message": ""},
 "mail": {"smtpHost": "", "smtpPort": 587, "ssl": false, "username": "", "password": "", "from": "", "fromName": ""},
 "backup": {"dir": "backups", "keep": 10}})")).as_object();
}

JsonObject configStored(LockedDb& db)
{
    const std::optional<std::string> text = readMeta(db, "config");
    if (!text) return configDefaults();
    const std::optional<Json> value = JsonText::tryParse(*text);
    return value && value->is_object() ? value->as_object() : configDefaults();
}

// The leaves of a document by path.
void configLeaves(const JsonObject& object, const std::string& prefix, std::map<std::string, Json>& out)
{
    // {"mail": {"smtpPort": 587}} becomes "mail.smtpPort" with 587. An array is one leaf, so any
    // change of "creators" shows as that single path; an empty object leaves no leaf at all.
    for (const auto& entry : object) {
        const std::string path = prefix.empty() ? std::string(entry.key()) : prefix + "." + std::string(entry.key());
        if (entry.value().is_object())
            configLeaves(entry.value().as_object(), path, out);
        else
            out[path] = entry.value();
    }
}

// Gives a pointer into the object itself, so that callers can overwrite the value in place; it
// holds only while the object is neither moved nor restructured. For "mail.password" the first
// round takes "mail" and sets start to 5, the second takes "password" and returns.
Json* configAt(JsonObject& object, const std::string& path)
{
    JsonObject* at = &object;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        Json* value = at->if_contains(key);
        if (!value || dot == std::string::npos) return value;
        // A text or number where a group is expected counts as a missing path, since posted
        // settings can have any shape.
        if (!value->is_object()) return nullptr;
        at = &value->as_object();
        start = dot + 1;
    }
}

// Works on its own copy, because the secrets are blanked in place.
JsonObject configAnswer(JsonObject config)
{
    JsonArray secrets;
    JsonArray set;
    for (const std::string& path : configSecretPaths()) {
        secrets.emplace_back(path);
        // A secret without a value stays null, so that the app can tell it apart from a stored one.
        if (Json* value = configAt(config, path); value && !value->is_null()) {
            // This test has to come before the blanking below, or no secret would ever be listed
            // as set.
            if (!(value->is_string() && value->as_string().empty())) set.emplace_back(path);
            *value = "";
        }
    }
    JsonArray restart;
    for (const std::string& path : configRestartPaths()) restart.emplace_back(path);
    JsonObject answer;
    answer["config"] = std::move(config);
    answer["secrets"] = std::move(secrets);
    answer["secretsSet"] = std::move(set);
    answer["restart"] = std::move(restart);
    return answer;
}

// The right of every route here: a creator.
RouteRight configRoutesRight()
{
    return {[](const Person& p) { return p.hasRole(UserRole::creator); }, "Only a creator may change the server settings"};
}

} // namespace

void addConfigRoutes(Routes& routes, Server& server)
{
    routes.get("/api/admin/config", RouteAccess::signedIn,
                guarded(server, configRoutesRight(), [&server](const Request&) {
        auto db = server.database().lock();
        return Reply::json(configAnswer(configStored(db)));
    }));

    routes.post("/api/admin/config", RouteAccess::signedIn,
                guarded(server, configRoutesRight(), [&server](const Request& request) {
        // The lock is held from reading the stored settings to writing the new ones, so that no
        // other holder can change them in between.
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        const Json* posted = body.if_contains("config");
        if (!posted || !posted->is_object()) throw badRequest("\"config\" must be an object");
        // The posted object replaces the stored one entirely: a key left out is dropped, and that
        // includes a secret, as only one sent as null or empty text is filled in from the store.
        JsonObject next = posted->as_object();
        JsonObject before = configStored(db);
        // An empty secret keeps the stored value.
        for (const std::string& path : configSecretPaths()) {
            Json* value = configAt(next, path);
            Json* stored = configAt(before, path);
            if (value && stored && (value->is_null() || (value->is_string() && value->as_string().empty()))) *value = *stored;
        }
        std::map<std::string, Json> was;
        std::map<std::string, Json> now;
        // Compared after the secrets are filled in, so that a kept secret does not count as
        // changed.
        configLeaves(before, "", was);
        configLeaves(next, "", now);
        JsonArray changed;
        std::set<std::string> paths;
        for (const auto& [path, value] : was) paths.insert(path);
        for (const auto& [path, value] : now) paths.insert(path);
        for (const std::string& path : paths) {
            const auto a = was.find(path);
            const auto b = now.find(path);
            // A path on one side only is a change too. If "mail" turns from an object into a text,
            // "mail" and each of its former leaves are listed.
            if (a == was.end() || b == now.end() || a->second != b->second) changed.emplace_back(path);
        }
        // Written even when nothing differs; only the activity entry depends on a change.
        writeMeta(db, "config", JsonText::serializeStd(next));
        if (!changed.empty())
            ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "action", .userId = request.signedIn().userId,
                                  .text = "Changed the server settings", .sessionId = request.signedIn().sessionId});
        // Blanking comes after the write, so the stored text keeps the real secrets.
        JsonObject answer = configAnswer(std::move(next));
        answer["changed"] = std::move(changed);
        return Reply::json(answer);
    }));

    routes.post("/api/admin/mail/test", RouteAccess::signedIn,
                guarded(server, configRoutesRight(), [&server](const Request& request) {
        // A missing "to" becomes an empty text, which the check for "@" then refuses with the same
        // answer as a malformed address.
        const std::string to = QString::fromStdString(RequestJson::optionalText(request.jsonBody(), "to", 320).value_or(""))
                                   .trimmed()
                                   .toStdString();
        if (to.find('@') == std::string::npos || !RequestJson::isPlainText(to)) throw badRequest("An e-mail address is needed");
        server.mail().send({to, "Test e-mail", "The e-mail settings of " + server.options().name + " work."});
        return Reply::json(JsonObject{{"sent", true}});
    }));
}

} // namespace DevServer
