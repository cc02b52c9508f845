// The training partners: GET/POST /api/admin/partners, POST/DELETE /api/admin/partners/<id>,
// POST .../rotate, .../sync and GET .../sheet. Creators only. Partners live in a table of the
// server, never in shared records: API keys stay on the server, client secrets only as digests.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/admin_access.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/activity_log.h"
#include "store/secrets.h"

#include <QRegularExpression>
#include <QString>

namespace DevServer {

namespace {

// The right of every route here: a creator.
RouteRight partnersRoutesRight()
{
    // Used by every route below through guarded, so the rule and its message are kept in one
    // place.
    return {[](const Person& p) { return p.hasRole(UserRole::creator); }, "Only a creator may manage partners"};
}

bool partnersIsHttps(const std::string& url) { return url.rfind("https://", 0) == 0 && url.size() > 8; }

// Returns nothing for an unknown id, which the routes turn into a 404. In that case hasKey is not
// written.
std::optional<JsonObject> partnersLoad(LockedDb& db, const std::string& id, bool* hasKey = nullptr)
{
    auto stmt = db.prepare("SELECT data, api_key FROM partners WHERE id = ?");
    stmt.bind(1, id);
    if (!stmt.step()) return std::nullopt;
    if (hasKey) *hasKey = !stmt.view(1).empty();
    return JsonText::parse(stmt.view(0)).as_object();
}

void partnersStore(LockedDb& db, const std::string& id, const JsonObject& data)
{
    // Touches the data column alone, so the API key and the secret's digest survive an edit. An
    // unknown id would change no row without an error, which is why callers load the partner first
    // under the same lock.
    db.prepare("UPDATE partners SET data = ? WHERE id = ?").bind(1, JsonText::serializeStd(data)).bind(2, id).run();
}

// The form fields every create and update may carry; the API key goes to its own column.
void partnersTakeForm(const JsonObject& body, JsonObject& data)
{
    // An absent field leaves data as it was, which means the defaults on create and the stored
    // values on update. An empty address is accepted and clears the field.
    if (const auto api = RequestJson::optionalText(body, "apiBase", 500)) {
        if (!api->empty() && !partnersIsHttps(*api)) throw badRequest("The partner API address must be an https address");
        data["apiBase"] = std::string_view(*api);
    }
    if (const auto lang = RequestJson::optionalText(body, "lang", 5)) {
        // Unlike the addresses, the language cannot be cleared: an empty text is refused.
        if (*lang != "it" && *lang != "en") throw badRequest("The course language is it or en");
        data["lang"] = std::string_view(*lang);
    }
    if (const auto login = RequestJson::optionalText(body, "loginUri", 500)) {
        if (!login->empty() && !partnersIsHttps(*login)) throw badRequest("The login start address must be an https address");
        data["loginUri"] = std::string_view(*login);
    }
    // Null counts as absent and keeps the stored list, while an empty list replaces it.
    if (const Json* uris = body.if_contains("redirectUris"); uris && !uris->is_null()) {
        if (!uris->is_array()) throw badRequest("\"redirectUris\" must be a list");
        // Collected apart from data, so the old list is replaced only once every entry has passed.
        JsonArray clean;
        for (const Json& u : uris->as_array()) {
            if (!u.is_string() || !partnersIsHttps(std::string(u.as_string())))
                throw badRequest("Every redirect address must be an https address");
            clean.push_back(u);
        }
        data["redirectUris"] = std::move(clean);
    }
    // A value that is not a boolean is ignored and the stored choice stays.
    if (const Json* share = body.if_contains("shareIdentity"); share && share->is_bool()) data["shareIdentity"] = share->as_bool();
}

JsonObject partnersSecret(const std::string& secret)
{
    JsonObject out;
    out["value"] = std::string_view(secret);
    return out;
}

} // namespace

void addPartnerRoutes(Routes& routes, Server& server)
{
    {
        // Runs while the routes are registered, so the table exists before a handler uses it. The
        // surrounding block ends the lock as soon as that is done.
        auto db = server.database().lock();
        db.exec(R"(CREATE TABLE IF NOT EXISTS partners(
  id TEXT PRIMARY KEY, data TEXT NOT NULL, api_key TEXT NOT NULL, secret_digest BLOB NOT NULL))");
    }

    routes.get("/api/admin/partners", RouteAccess::signedIn,
                guarded(server, partnersRoutesRight(), [&server](const Request&) {
        auto db = server.database().lock();
        JsonArray list;
        // The rowid order lists partners in the order they were added.
        auto stmt = db.prepare("SELECT data, api_key FROM partners ORDER BY rowid");
        while (stmt.step()) {
            JsonObject p = JsonText::parse(stmt.view(0)).as_object();
            // Worked out from the key column on each read and not stored in data. The client
            // learns whether a key is set but does not get the key.
            p["hasApiKey"] = !stmt.view(1).empty();
            list.push_back(std::move(p));
        }
        JsonObject answer;
        answer["discovery"] = server.address() + "/.well-known/openid-configuration";
        answer["partners"] = std::move(list);
        return Reply::json(answer);
    }));

    routes.post("/api/admin/partners", RouteAccess::signedIn,
                guarded(server, partnersRoutesRight(), [&server](const Request& request) {
        // Held from the search for a taken short name to the insert. Two requests with the same
        // name therefore cannot both find it free.
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        const std::string name = QString::fromStdString(RequestJson::requireText(body, "name", 200)).trimmed().toStdString();
        const std::string slug = RequestJson::requireText(body, "slug", 40);
        // The first character must be a letter or digit and 1 to 38 more follow, hence 2 to 39 in
        // all: "ab" passes, "a" and "-ab" do not.
        static const QRegularExpression plain(QStringLiteral("^[a-z0-9][a-z0-9-]{1,38}$"));
        // Needed although a text was required above: a name of blanks becomes empty only through
        // the trimming.
        if (name.empty()) throw badRequest("A name is needed");
        if (!plain.match(QString::fromStdString(slug)).hasMatch())
            throw badRequest("The short name is 2 to 39 lower-case letters, digits and \"-\"");
        const std::string apiKey = RequestJson::optionalText(body, "apiKey", 500).value_or("");
        // Every field gets a default first, so the stored object is complete whatever the form
        // leaves out. The client id is set here once; the update route does not change it, nor the
        // name.
        JsonObject data{{"id", Secrets::newId()}, {"name", name}, {"clientId", "ptr-" + slug}, {"active", true},
                        {"courses", 0}, {"students", 0}, {"apiBase", ""}, {"lang", "it"}, {"redirectUris", JsonArray()},
                        {"loginUri", ""}, {"shareIdentity", true}};
        partnersTakeForm(body, data);
        // The plain secret exists just for this request. The table gets its digest, and the answer
        // below is the one chance to read it.
        const std::string secret = Secrets::newToken();
        const std::string digest = Secrets::tokenDigest(secret);
        // The table has no unique rule for the client id, which sits inside the JSON text, so it
        // has to be searched for before inserting.
        auto taken = db.prepare("SELECT 1 FROM partners WHERE json_extract(data, '$.clientId') = ?");
        taken.bind(1, "ptr-" + slug);
        if (taken.step()) throw HttpError(409, "A partner with this short name exists");
        // A copy of its own, because data is moved into the answer further down. It makes the key
        // column and the id inside data agree.
        const std::string id(data.at("id").as_string());
        db.prepare("INSERT INTO partners(id, data, api_key, secret_digest) VALUES(?, ?, ?, ?)")
            .bind(1, id)
            .bind(2, JsonText::serializeStd(data))
            .bind(3, apiKey)
            .bindBlob(4, digest.data(), digest.size())
            .run();
        // Written after the insert, so a refused or failed creation is not logged as done.
        ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "action", .userId = request.signedIn().userId,
                              .text = "Added the partner " + name, .sessionId = request.signedIn().sessionId});
        JsonObject answer;
        answer["partner"] = std::move(data);
        answer["secrets"] = JsonObject{{"clientSecret", secret}};
        return Reply::json(answer);
    }));

    routes.post(R"(/api/admin/partners/([^/]+))", RouteAccess::signedIn,
                guarded(server, partnersRoutesRight(), [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        std::optional<JsonObject> data = partnersLoad(db, id);
        if (!data) throw HttpError(404, "No such partner");
        // Only the update route can switch a partner off or on; creation starts with active set to
        // true.
        if (const Json* active = body.if_contains("active"); active && active->is_bool()) (*data)["active"] = active->as_bool();
        // Must run before the two updates. It throws on a bad field, and then neither the key nor
        // the data has changed.
        partnersTakeForm(body, *data);
        // An empty key keeps the stored one.
        if (const auto key = RequestJson::optionalText(body, "apiKey", 500); key && !key->empty())
            db.prepare("UPDATE partners SET api_key = ? WHERE id = ?").bind(1, *key).bind(2, id).run();
        partnersStore(db, id, *data);
        return Reply::json(JsonObject{{"ok", true}});
    }));

    routes.del(R"(/api/admin/partners/([^/]+))", RouteAccess::signedIn,
                guarded(server, partnersRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        db.prepare("DELETE FROM partners WHERE id = ?").bind(1, request.pathPart(1)).run();
        // Reads the row count of the DELETE just run, so no other statement may come between them.
        // Deleting the same partner twice gives a 404 the second time.
        if (db.changes() == 0) throw HttpError(404, "No such partner");
        return Reply::json(JsonObject{{"ok", true}});
    }));

    routes.post(R"(/api/admin/partners/([^/]+)/rotate)", RouteAccess::signedIn,
                guarded(server, partnersRoutesRight(), [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        const std::string secret = Secrets::newToken();
        const std::string digest = Secrets::tokenDigest(secret);
        auto db = server.database().lock();
        if (!partnersLoad(db, id)) throw HttpError(404, "No such partner");
        // Overwrites the only stored digest, so the previous secret stops matching at once. There
        // is no period in which both are accepted.
        db.prepare("UPDATE partners SET secret_digest = ? WHERE id = ?").bindBlob(1, digest.data(), digest.size()).bind(2, id).run();
        // The new secret is sent in this answer and cannot be read again later; after that only
        // another rotation helps.
        return Reply::json(JsonObject{{"secret", partnersSecret(secret)}});
    }));

    routes.post(R"(/api/admin/partners/([^/]+)/sync)", RouteAccess::signedIn,
                guarded(server, partnersRoutesRight(), [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        auto db = server.database().lock();
        std::optional<JsonObject> data = partnersLoad(db, id);
        if (!data) throw HttpError(404, "No such partner");
        // The stand-in reaches no partner: the catalogue read fails and says so.
        const std::string error = "The stand-in server does not reach partners";
        (*data)["lastSync"] = JsonObject{{"at", isoTime(server.clock().nowMillis())}, {"ok", false}, {"error", error}};
        // Saving the result makes the failed attempt visible in the partner list, which sends the
        // stored data along.
        partnersStore(db, id, *data);
        JsonObject answer;
        // The request itself succeeds; a client has to look at ok in the body to see that the sync
        // did not.
        answer["sync"] = JsonObject{{"ok", false}, {"error", error}};
        answer["assignmentsSent"] = 0;
        answer["progressApplied"] = 0;
        return Reply::json(answer);
    }));

    routes.get(R"(/api/admin/partners/([^/]+)/sheet)", RouteAccess::signedIn,
                guarded(server, partnersRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const std::optional<JsonObject> data = partnersLoad(db, request.pathPart(1));
        if (!data) throw HttpError(404, "No such partner");
        // The server holds only a digest and cannot print the secret. The marker is also returned
        // on its own, so a client that still has the secret can find the spot in the text and fill
        // it in.
        const std::string placeholder = "<client secret>";
        std::string sheet = "# Single sign-on with " + server.options().name + "\n\n" +
                            "- Issuer and discovery: " + server.address() + "/.well-known/openid-configuration\n" +
                            "- Client ID: " + std::string(data->at("clientId").as_string()) + "\n" +
                            "- Client secret: " + placeholder + "\n";
        JsonObject answer;
        answer["markdown"] = std::move(sheet);
        answer["placeholder"] = placeholder;
        return Reply::json(answer);
    }));
}

} // namespace DevServer
