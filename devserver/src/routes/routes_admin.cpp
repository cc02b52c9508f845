// The administration interface: logins of people (POST /api/admin/users/<id>/password and
// /logout-all), station logins (POST /api/admin/stations, /api/admin/stations/<id>/logout-all),
// the server group (GET /api/admin/cluster, POST /api/admin/cluster/pair-code) and the
// activity log (GET /api/admin/activity). Rights are read from the caller's stored record.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/admin_access.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/activity_log.h"
#include "store/record_store.h"
#include "store/secrets.h"
#include "store/server_records.h"

#include "model/admin_rules.h"
#include "model/people_rules.h"
#include "model/person.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <mutex>

namespace DevServer {

namespace {

// Fifteen minutes in milliseconds: 15 * 60 * 1000 = 900,000, in 64 bits like the clock value it is
// added to. The pair-code answer divides it by 60000 again to report 15.
constexpr std::int64_t adminRoutesPairMillis = 15LL * 60 * 1000;

bool adminRoutesManager(const Person& p) { return PeopleRules::canManageLogins(p); }

bool adminRoutesCreator(const Person& p) { return AdminRules::canSeeServers(p); }

// The caller of a guarded route: there is one, the right admitted them.
SyncRecord adminRoutesCaller(LockedDb& db, const Request& request)
{
    // guarded has already let go of its database lock, so the record is loaded again under the
    // handler's own lock. It can have been removed or deactivated in between, and then this 403
    // ends the request before anything is written.
    std::optional<SyncRecord> caller = AdminAccess::callerRecord(db, request.signedIn().userId);
    if (!caller) throw HttpError(403, "unknown user");
    return std::move(*caller);
}

// Falls back to the record id when the full name is blank, so an activity entry still says whom it
// concerns.
std::string adminRoutesNameOf(const SyncRecord& person)
{
    const QString name = Person(person).fullName().trimmed();
    return (name.isEmpty() ? person.id : name).toStdString();
}

// Deletes the rows under the caller's lock, so a route can do it inside its transaction. The count
// belongs to the DELETE just run, so no other statement may come between; a person with no
// sessions gives 0.
int adminRoutesEndSessions(LockedDb& db, const std::string& userId)
{
    db.prepare("DELETE FROM sessions WHERE user_id = ?").bind(1, userId).run();
    return static_cast<int>(db.changes());
}

// None means the person has no account yet; adminRoutesSetLogin uses that to choose between
// updating an account and creating one.
std::optional<std::string> adminRoutesAccountName(LockedDb& db, const std::string& userId)
{
    auto stmt = db.prepare("SELECT username FROM accounts WHERE user_id = ?");
    stmt.bind(1, userId);
    if (!stmt.step()) return std::nullopt;
    return stmt.text(0);
}

// Names are compared without regard to case, so "Anna" is taken once "anna" exists. The account of
// otherThan is left out of the search: a person can keep their own name or change only its
// capitals.
bool adminRoutesNameTaken(LockedDb& db, const std::string& username, const std::string& otherThan)
{
    auto stmt = db.prepare("SELECT 1 FROM accounts WHERE lower(username) = lower(?) AND user_id <> ?");
    stmt.bind(1, username).bind(2, otherThan);
    return stmt.step();
}

// Gives the person the login: a new account, or the existing one with the new name and password.
// A free login name for a person without one: first and last name in plain lower-case letters.
std::string adminRoutesNewLoginName(LockedDb& db, const Person& person, const std::string& userId)
{
    // Decomposing splits an accented letter into its base letter and a separate mark, and the next
    // line then drops the mark. "Zoë" "van Dam" becomes "zoe.vandam"; the space goes too.
    QString base = (person.firstName() + u'.' + person.lastName()).toLower().normalized(QString::NormalizationForm_D);
    base.remove(QRegularExpression(QStringLiteral("[^a-z0-9.]")));
    while (base.startsWith(u'.')) base.remove(0, 1);
    while (base.endsWith(u'.')) base.chop(1);
    // Nothing is left when both names are empty or hold no letter from a to z, as the dot between
    // them was trimmed as well. "user" then gives the numbering below something to build on.
    if (base.isEmpty()) base = QStringLiteral("user");
    const std::string name = base.toStdString();
    std::string login = name;
    // The first free name wins and the numbers start at 2: with "zoe.dam" and "zoe.dam2" taken,
    // the next person gets "zoe.dam3".
    for (int n = 2; adminRoutesNameTaken(db, login, userId); ++n) login = name + std::to_string(n);
    return login;
}

void adminRoutesSetLogin(Server& server, LockedDb& db, const std::string& userId, const std::string& username,
                         const std::string& password, bool mustChange)
{
    // The clash is checked before anything is written, and the 409 leaves by exception, so the
    // transaction the calling route holds open does not reach its commit.
    if (adminRoutesNameTaken(db, username, userId)) throw HttpError(409, "This username is taken");
    if (adminRoutesAccountName(db, userId)) {
        // One statement changes name, hash and flag together. The flag is written both ways, so a
        // call with mustChange false also lifts an earlier demand to choose a new password.
        db.prepare("UPDATE accounts SET username = ?, password_hash = ?, must_change = ? WHERE user_id = ?")
            .bind(1, username)
            .bind(2, Secrets::hashPassword(password, server.options().passwordCost))
            .bind(3, mustChange ? 1 : 0)
            .bind(4, userId)
            .run();
    } else {
        server.accounts().addAccount(db, userId, username, std::string(), password);
        // addAccount takes no must-change flag, so it is set in a second step; both steps run
        // inside the calling route's transaction.
        if (mustChange) db.prepare("UPDATE accounts SET must_change = 1 WHERE user_id = ?").bind(1, userId).run();
    }
}

JsonObject adminRoutesEnded(int ended)
{
    JsonObject answer;
    answer["ended"] = ended;
    return answer;
}

// Ties a key of the request body to the type its stored record must have, the start of the login's
// account id, and the field of the login's "user" record that receives the station id.
struct StationKind {
    const char* bodyKey;
    const char* recordType;
    const char* prefix;
    const char* field;
};

// Each prefix must keep the form "station-", a word, "-": the activation route cuts the word out
// by position, and the station sign-out route accepts only ids that start with "station-".
constexpr StationKind adminRoutesStationKinds[] = {
    {"terminalId", "terminal", "station-terminal-", "stationTerminalId"},
    {"baseId", "base", "station-base-", "stationBaseId"},
    {"helicopterId", "helicopter", "station-heli-", "stationHeliId"},
};

// A login name from the station's name: plain lower-case letters and digits.
std::string adminRoutesStationLogin(LockedDb& db, const std::string& accountId, const std::string& kindWord,
                                    const QString& name)
{
    static const QRegularExpression notPlain(QStringLiteral("[^a-z0-9]+"));
    // Each run of other characters becomes a single dash: a base called "North Pad 2" gives
    // "north-pad-2" and the login "base-north-pad-2", or "base-north-pad-2-2" when that is taken.
    QString part = name.normalized(QString::NormalizationForm_D).toLower().replace(notPlain, QStringLiteral("-"));
    // The cut to 30 comes before the dashes are trimmed, since the cut itself can leave a dash at
    // the end.
    part = part.mid(0, 30);
    while (part.startsWith(u'-')) part.remove(0, 1);
    while (part.endsWith(u'-')) part.chop(1);
    const std::string base = kindWord + "-" + (part.isEmpty() ? std::string("station") : part.toStdString());
    std::string login = base;
    for (int n = 2; adminRoutesNameTaken(db, login, accountId); ++n) login = base + "-" + std::to_string(n);
    return login;
}

// Holds the digest of a pairing code and not the code, which goes out only in the route's answer.
// expires is in the milliseconds of the server's clock.
struct PairCode {
    std::string digest;
    std::int64_t expires = 0;
};

// Lives in memory only, so a restart forgets the pairing codes. pairCodes is to be touched only
// with the mutex held.
struct AdminRoutesState {
    std::mutex mutex;
    std::vector<PairCode> pairCodes;
};

std::optional<std::string> adminRoutesDay(const Request& request, const char* key)
{
    const std::string text = request.query(key);
    if (text.empty()) return std::nullopt;
    // The length test keeps out text that carries more than a day, such as a date with a time; the
    // parse then refuses days that do not exist, such as 2023-02-30. An absent key gives none, so
    // that end of the range stays unset.
    if (text.size() != 10 || !QDate::fromString(QString::fromStdString(text), Qt::ISODate).isValid())
        throw badRequest(std::string("\"") + key + "\" must be a day as yyyy-mm-dd");
    return text;
}

} // namespace

void addAdminRoutes(Routes& routes, Server& server)
{
    // The pair-code handler captures a share of this pointer, so the state outlives this function.
    auto state = std::make_shared<AdminRoutesState>();

    routes.post(R"(/api/admin/users/([^/]+)/password)", RouteAccess::signedIn,
                guarded(server, {adminRoutesManager, "Only people managers may change logins"},
                        [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        auto db = server.database().lock();
        const SyncRecord caller = adminRoutesCaller(db, request);
        const JsonObject body = request.jsonBody();
        const std::string password = RequestJson::requireText(body, "password", 200);
        // The length is counted on the QString, so in UTF-16 units and not in bytes: four "ä" take
        // 8 bytes in UTF-8 but count as 4 and are refused.
        if (QString::fromStdString(password).size() < 8) throw badRequest("The password needs at least 8 characters");
        std::optional<std::string> username = RequestJson::optionalText(body, "username", 64);
        const std::optional<SyncRecord> person = AdminAccess::personRecord(db, id);
        if (!person || person->isDeleted()) throw HttpError(404, "No such person");
        // Whoever may change a creator's login can take the account over: only a creator may.
        if (Person(*person).isStation()) throw HttpError(403, "Station logins are changed on their own card");
        if (!PeopleRules::canChangeLogin(Person(caller), Person(*person)))
            throw HttpError(403, "Only a creator may change the login of a creator or software specialist");
        // A username that is absent or blank keeps the present login name; only a person without
        // an account has to be given one.
        std::string name = QString::fromStdString(username.value_or("")).trimmed().toStdString();
        if (name.empty()) name = adminRoutesAccountName(db, id).value_or("");
        if (name.empty() || !RequestJson::isPlainText(name) || name.find(' ') != std::string::npos)
            throw badRequest("A username without spaces is needed");
        // The account, the ended sessions, the person's record and the activity entry are
        // committed together, so a new password never stands beside sessions opened with the old
        // one.
        Transaction tx(db);
        adminRoutesSetLogin(server, db, id, name, password, true);
        adminRoutesEndSessions(db, id);
        // The record repeats what the account now holds: the username and the duty to choose a new
        // password. The /api/password route clears the flag once the person has chosen.
        ServerRecords::write(server, db, Person::recordType, QString::fromStdString(id),
                             {{QStringLiteral("username"), toJson(QString::fromStdString(name))},
                              {QStringLiteral("mustChangePassword"), true}},
                             request.signedIn().userId);
        ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "action", .userId = request.signedIn().userId,
                              .text = "Set a new password for " + adminRoutesNameOf(*person),
                              .sessionId = request.signedIn().sessionId});
        tx.commit();
        JsonObject answer;
        answer["username"] = std::string_view(name);
        return Reply::json(answer);
    }));

    // A new password made by the server and mailed with the username to the person's private
    // e-mail, else the company one.
    routes.post(R"(/api/admin/users/([^/]+)/send-login)", RouteAccess::signedIn,
                guarded(server, {adminRoutesManager, "Only people managers may send logins"},
                        [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        auto db = server.database().lock();
        const SyncRecord caller = adminRoutesCaller(db, request);
        const std::optional<SyncRecord> person = AdminAccess::personRecord(db, id);
        if (!person || person->isDeleted()) throw HttpError(404, "No such person");
        const Person p(*person);
        if (p.isStation()) throw HttpError(403, "Station logins are changed on their own card");
        if (!PeopleRules::canChangeLogin(Person(caller), p))
            throw HttpError(403, "Only a creator may change the login of a creator or software specialist");
        // The address is checked before a password is made, so a person who cannot be mailed keeps
        // the login they have.
        const std::string to = AdminAccess::mailAddressOf(*person);
        if (to.empty()) throw badRequest("This person has no usable e-mail address");
        // An existing login name is kept, so sending a login again changes only the password; a
        // name is made up just for a person without an account.
        std::string name = adminRoutesAccountName(db, id).value_or("");
        if (name.empty()) name = adminRoutesNewLoginName(db, p, id);
        const std::string password = Secrets::readablePassword(10);
        Transaction tx(db);
        adminRoutesSetLogin(server, db, id, name, password, true);
        const QString at = QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), Qt::UTC).toString(Qt::ISODateWithMs);
        ServerRecords::write(server, db, Person::recordType, QString::fromStdString(id),
                             {{QStringLiteral("username"), toJson(QString::fromStdString(name))},
                              {QStringLiteral("mustChangePassword"), true},
                              {QStringLiteral("loginSent"), JsonObject{{"to", Json(std::string_view(to))}, {"at", toJson(at)}}}},
                             request.signedIn().userId);
        ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "action", .userId = request.signedIn().userId,
                              .text = "Sent a new login to " + adminRoutesNameOf(*person),
                              .sessionId = request.signedIn().sessionId});
        tx.commit();
        // The mail goes out only after the commit, so the password in it is one the account
        // already has. A failed write ends the route before this line.
        server.mail().send({to, "Your login to " + server.options().name,
                            "Hello " + p.firstName().toStdString() + ",\n\nserver: " + server.address() + "\nusername: " + name +
                                "\npassword: " + password + "\n\nYou choose your own password at the first sign-in."});
        JsonObject answer;
        answer["to"] = std::string_view(to);
        answer["username"] = std::string_view(name);
        return Reply::json(answer);
    }));

    routes.post(R"(/api/admin/users/([^/]+)/logout-all)", RouteAccess::signedIn,
                guarded(server, {adminRoutesManager, "Only people managers may sign people out"},
                        [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        auto db = server.database().lock();
        const SyncRecord caller = adminRoutesCaller(db, request);
        const std::optional<SyncRecord> person = AdminAccess::personRecord(db, id);
        // Unlike in the password routes, a removed person passes here, so sessions they left open
        // can still be ended.
        if (!person) throw HttpError(404, "No such person");
        if (!PeopleRules::canSignOut(Person(caller), Person(*person)))
            throw HttpError(403, "Only a creator may sign a creator out");
        const int ended = adminRoutesEndSessions(db, id);
        ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "sign-out", .userId = request.signedIn().userId,
                              .text = "Signed " + adminRoutesNameOf(*person) + " out of all devices",
                              .details = {std::to_string(ended) + " sessions ended"},
                              .sessionId = request.signedIn().sessionId});
        return Reply::json(adminRoutesEnded(ended));
    }));

    routes.post("/api/admin/stations", RouteAccess::signedIn,
                guarded(server, {[](const Person& p) { return PeopleRules::canActivateStations(p); }, "Only a creator may activate station logins"},
                        [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        const StationKind* kind = nullptr;
        std::string stationId;
        // The loop goes on after a match so that a second key is noticed: a body with both
        // "baseId" and "terminalId" is refused instead of quietly taking the first.
        for (const StationKind& k : adminRoutesStationKinds)
            if (const std::optional<std::string> id = RequestJson::optionalText(body, k.bodyKey, 200)) {
                if (kind) throw badRequest("Give one of \"terminalId\", \"baseId\" or \"helicopterId\"");
                kind = &k;
                stationId = *id;
            }
        if (!kind || stationId.empty()) throw badRequest("Give one of \"terminalId\", \"baseId\" or \"helicopterId\"");
        const std::string password = Secrets::readablePassword(12);
        const std::optional<StoredRecord> station = RecordStore::load(db, stationId);
        // The id must belong to a record of the kind named: a base's id sent as "terminalId" is a
        // 404.
        if (!station || station->type != kind->recordType) throw HttpError(404, "No such station");
        const SyncRecord stationRecord = SyncRecord::fromJson(Json(station->toJson()));
        // A helicopter is titled by its registration, the other kinds by their name. The title
        // becomes the login's first name and, for a new login, part of its username.
        const QString title = stationRecord.str(kind->recordType == std::string("helicopter") ? u"registration" : u"name")
                                  .value_or(QString());
        // The account id follows from the kind and the station id alone, so activating a station
        // again finds the same account, keeps its username and replaces the password.
        const std::string accountId = kind->prefix + stationId;
        // Cuts off the leading "station-" (8 characters) and the last dash: "station-heli-" has 13
        // characters, so 13 - 9 = 4 of them from position 8 give "heli".
        const std::string kindWord = std::string(kind->prefix).substr(8, std::string(kind->prefix).size() - 9);
        Transaction tx(db);
        std::string login = adminRoutesAccountName(db, accountId).value_or("");
        if (login.empty()) login = adminRoutesStationLogin(db, accountId, kindWord, title);
        // mustChange is false, so the generated password stays in use on the station; the caller
        // reads it from this route's answer.
        adminRoutesSetLogin(server, db, accountId, login, password, false);
        const int ended = adminRoutesEndSessions(db, accountId);
        FieldChanges account{{QStringLiteral("firstName"), toJson(title)},
                             {QStringLiteral("roles"), JsonArray{"station"}},
                             {QStringLiteral("active"), true},
                             {QStringLiteral("username"), toJson(QString::fromStdString(login))},
                             {QString::fromLatin1(kind->field), toJson(QString::fromStdString(stationId))}};
        // A terminal's login checks passengers in there, which only the desk's staff may do.
        if (std::string_view(kind->recordType) == "terminal") account.set(QStringLiteral("terminalStaff"), true);
        ServerRecords::write(server, db, Person::recordType, QString::fromStdString(accountId), account, request.signedIn().userId);
        ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "action", .userId = request.signedIn().userId,
                              .text = "Gave the station login " + login + " a new password",
                              .details = {std::to_string(ended) + " sessions ended"},
                              .sessionId = request.signedIn().sessionId});
        tx.commit();
        JsonObject answer;
        answer["username"] = std::string_view(login);
        answer["password"] = std::string_view(password);
        return Reply::json(answer);
    }));

    routes.post(R"(/api/admin/stations/([^/]+)/logout-all)", RouteAccess::signedIn,
                guarded(server, {adminRoutesManager, "Only people managers may sign station logins out"},
                        [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        auto db = server.database().lock();
        // An ordinary person's id is a 404 here even when the person exists: people are signed out
        // by the users route, which also asks canSignOut.
        if (id.rfind("station-", 0) != 0 || !AdminAccess::personRecord(db, id)) throw HttpError(404, "No such station login");
        const int ended = adminRoutesEndSessions(db, id);
        ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "sign-out", .userId = request.signedIn().userId,
                              .text = "Signed the station login " + id + " out of all devices",
                              .details = {std::to_string(ended) + " sessions ended"},
                              .sessionId = request.signedIn().sessionId});
        return Reply::json(adminRoutesEnded(ended));
    }));

    routes.get("/api/admin/cluster", RouteAccess::signedIn,
                guarded(server, {adminRoutesCreator, "Only a creator may see the servers"},
                        [&server](const Request&) {
        JsonObject answer;
        answer["name"] = std::string_view(server.options().name);
        answer["serverId"] = std::string_view(server.options().nodeName);
        answer["runsJobs"] = true;
        answer["peers"] = JsonArray();
        return Reply::json(answer);
    }));

    routes.post("/api/admin/cluster/pair-code", RouteAccess::signedIn,
                guarded(server, {adminRoutesCreator, "Only a creator may add a server"},
                        [&server, state](const Request&) {
        const std::string code = Secrets::readablePassword(10);
        const std::int64_t now = server.clock().nowMillis();
        {
            std::lock_guard lock(state->mutex);
            // Expired codes are dropped only when a new one is made, so the list can hold old ones
            // until then and a reader has to compare expires itself. The lock covers the clearing
            // and the adding together.
            std::erase_if(state->pairCodes, [now](const PairCode& c) { return c.expires < now; });
            state->pairCodes.push_back({Secrets::tokenDigest(code), now + adminRoutesPairMillis});
        }
        JsonObject answer;
        answer["code"] = std::string_view(code);
        // Servers of a group talk over https only: a plain address is never offered for pairing.
        JsonArray urls;
        // With any other address the list stays empty, and the code is still given.
        if (server.address().rfind("https://", 0) == 0) urls.emplace_back(server.address());
        answer["urls"] = std::move(urls);
        answer["minutes"] = adminRoutesPairMillis / 60000;
        return Reply::json(answer);
    }));

    routes.get("/api/admin/activity", RouteAccess::signedIn,
                guarded(server, {[](const Person& p) { return AdminRules::canSeeActivity(p); }, "The activity log is for the Creator"},
                        [&server](const Request& request) {
        auto db = server.database().lock();
        ActivityQuery query;
        if (const std::string user = request.query("userId"); !user.empty()) query.userId = user;
        const std::string kinds = request.query("kind");
        // Splits at commas and skips empty parts: "action,,sign-out" gives two kinds. min turns a
        // missing comma into the end of the text, and the step past that end stops the loop.
        for (std::size_t start = 0; start <= kinds.size() && !kinds.empty();) {
            const std::size_t comma = std::min(kinds.find(',', start), kinds.size());
            if (comma > start) query.kinds.push_back(kinds.substr(start, comma - start));
            start = comma + 1;
        }
        query.fromDay = adminRoutesDay(request, "from");
        query.toDay = adminRoutesDay(request, "to");
        // A search text of blanks only counts as none, so it does not narrow the page.
        if (const std::string q = QString::fromStdString(request.query("q")).trimmed().toStdString(); !q.empty())
            query.text = q;
        // An absent value gives none and leaves the default to the caller. A value that is no
        // whole number or lies outside the range is refused and not clamped: a limit of 501 is an
        // error, not 500.
        auto number = [&request](const char* key, std::int64_t min, std::int64_t max) -> std::optional<std::int64_t> {
            const std::string text = request.query(key);
            if (text.empty()) return std::nullopt;
            bool ok = false;
            const qint64 n = QString::fromStdString(text).toLongLong(&ok);
            if (!ok || n < min || n > max) throw badRequest(std::string("\"") + key + "\" is out of range");
            return n;
        };
        query.before = number("before", 1, INT64_MAX);
        query.limit = static_cast<int>(number("limit", 1, 500).value_or(200));
        return Reply::json(ActivityLog::page(db, query));
    }));
}

} // namespace DevServer
