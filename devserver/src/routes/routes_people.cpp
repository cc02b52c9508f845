// The people office's account calls: POST /api/admin/users creates a person's record and
// account with a first password, POST /api/admin/users/<id>/login-code makes a one-time
// sign-in link for a QR code.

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
#include "store/store_lookup.h"
#include "store/sync_exchange.h"

#include "model/access.h"
#include "model/ids.h"
#include "model/patch_builder.h"
#include "model/people_rules.h"
#include "model/person.h"

#include <QRegularExpression>


namespace DevServer {

namespace {

// Fifteen minutes, 900,000 ms. The answers below derive their minutes and expiry from it, but the
// mail text spells out "15 minutes" and has to be changed along with it.
constexpr std::int64_t peopleCodeValidity = 15LL * 60 * 1000;

// The result points into the caller's holder, so the holder must outlive every use of it. Null
// stands for an unknown id, a record of another type or a deleted one. The active flag is not
// tested here: callers combine this with peopleIsActive.
const Person* activePersonOf(const StoreLookup& lookup, const std::string& id, std::optional<Person>& holder)
{
    const SyncRecord* record = lookup.get(QString::fromStdString(id));
    if (!record || record->type != Person::recordType || record->isDeleted()) return nullptr;
    holder.emplace(*record);
    return &*holder;
}

// Anything but a stored false counts as active, so a record without the field is not locked out.
bool peopleIsActive(const Person& p) { return p.record()["active"] != Json(false); }

// The right of the routes here: the office people who may create accounts and send sign-ins.
RouteRight peopleManagerRight()
{
    // The test and its refusal text travel together: guarded receives both and wraps the handler
    // with them.
    return {[](const Person& me) { return peopleIsActive(me) && me.canManagePeople(); }, "Only people managers may do this"};
}

// Both sides are lowered, so "Anna.Verdi" in the table also blocks "anna.verdi".
bool usernameTaken(LockedDb& db, const std::string& name)
{
    auto stmt = db.prepare("SELECT 1 FROM accounts WHERE lower(username) = lower(?)");
    stmt.bind(1, name);
    return stmt.step();
}

// "first.last" in plain lower-case letters, numbered when taken.
std::string freeUsername(LockedDb& db, const QString& first, const QString& last)
{
    // Decomposing first splits an accented letter into its base letter and a mark, and only the
    // mark is removed: "Nicolò" becomes "nicolo" and "D'Angelo" becomes "dangelo". Letters that do
    // not decompose into a plain one are dropped altogether.
    static const QRegularExpression notPlain(QStringLiteral("[^a-z0-9]"));
    auto part = [](const QString& t) {
        return t.normalized(QString::NormalizationForm_D).toLower().remove(notPlain);
    };
    QStringList parts;
    // Empty parts are left out, so a person with a single name gets no stray dot.
    for (const QString& p : {part(first), part(last)})
        if (!p.isEmpty()) parts << p;
    // A name written entirely in a script without plain letters leaves both parts empty, hence the
    // fallback.
    const std::string base = parts.isEmpty() ? std::string("person") : parts.join(QLatin1Char('.')).toStdString();
    std::string name = base;
    // The number starts at 2 and is attached to the base, not to the previous try: "anna.verdi",
    // "anna.verdi2", "anna.verdi3".
    for (int n = 2; usernameTaken(db, name); ++n) name = base + std::to_string(n);
    return name;
}

// A person record can exist without an account, so the missing row is answered as a 404 instead of
// an empty name.
std::string usernameOf(LockedDb& db, const std::string& userId)
{
    auto stmt = db.prepare("SELECT username FROM accounts WHERE user_id = ?");
    stmt.bind(1, userId);
    if (!stmt.step()) throw HttpError(404, "This person has no account");
    return stmt.text(0);
}


} // namespace

void addPeopleRoutes(Routes& routes, Server& server)
{
    routes.post("/api/admin/users", RouteAccess::signedIn,
                guarded(server, peopleManagerRight(), [&server](const Request& request) {
        // Held to the end of the handler, so that choosing a free username and storing it happen
        // under one lock.
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const JsonObject body = request.jsonBody();
        // Trimming comes before the emptiness test, so a name of spaces counts as missing. Either
        // of the two names is enough.
        const QString first = QString::fromStdString(RequestJson::optionalText(body, "firstName", 200).value_or("")).trimmed();
        const QString last = QString::fromStdString(RequestJson::optionalText(body, "lastName", 200).value_or("")).trimmed();
        if (first.isEmpty() && last.isEmpty()) throw badRequest("A name is needed");
        // The new person starts active but with no roles.
        FieldChanges fields{{"firstName", toJson(first)}, {"lastName", toJson(last)}, {"active", true},
                            {"roles", JsonArray{}}};
        // A key absent from the body leaves its field out of the record. A key that is present is
        // stored trimmed, even if nothing remains of the text.
        for (const char* key : {"birthDate", "birthPlace", "taxCode", "privateEmail", "phone"})
            if (const auto text = RequestJson::optionalText(body, key, 200))
                fields.set(QString::fromLatin1(key), toJson(QString::fromStdString(*text).trimmed()));
        // 80 applies when the body has no numeric weight. The range check then refuses 0 and
        // negative values and still accepts exactly 400.
        double weight = 80;
        if (const Json* w = body.if_contains("weight"); w && w->is_number()) weight = w->to_number<double>();
        if (weight <= 0 || weight > 400) throw badRequest("\"weight\" must be a weight in kilograms");
        fields.set(QStringLiteral("weight"), weight);

        // The plain password is needed twice, for addAccount and for the answer that shows it to
        // the office. It is left out of the activity entry and the server log.
        const std::string password = Secrets::readablePassword(10);
        const std::string userId = "u-" + Secrets::newId();
        const std::string username = freeUsername(db, first, last);
        fields.set(QStringLiteral("username"), toJson(QString::fromStdString(username)));
        // The first password is the office's: the person is asked for their own at sign-in.
        fields.set(QStringLiteral("mustChangePassword"), true);
        // Person record, account and activity entry become permanent together at the commit, so a
        // failure on the way should not leave a record without its account.
        Transaction tx(db);
        ServerRecords::write(server, db, Person::recordType, QString::fromStdString(userId), fields, request.signedIn().userId);
        server.accounts().addAccount(db, userId, username, std::string(), password, true);
        const QString name = (first + u' ' + last).trimmed();
        ActivityLog::add(db, {.at = server.clock().nowMillis(), .kind = "action", .userId = request.signedIn().userId,
                              .text = "Created the account of " + name.toStdString(),
                              .details = {"username " + username},
                              .sessionId = request.signedIn().sessionId});
        tx.commit();
        // Logged only after the commit, so the line stands for an account that really exists.
        server.log("account created user=" + userId + " by=" + request.signedIn().userId);
        JsonObject answer;
        answer["userId"] = std::string_view(userId);
        answer["username"] = std::string_view(username);
        answer["password"] = std::string_view(password);
        return Reply::json(answer);
    }));

    // Not wrapped in guarded like the other calls here, because people who are not managers may
    // also ask for a code, for themselves. The handler does its own checks instead.
    routes.post(R"(/api/admin/users/([^/]+)/login-code)", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        std::string username;
        {
            // The block limits the lock to the checks. Username is copied out of it, and
            // signInLink runs after the lock is released.
            auto db = server.database().lock();
            const StoreLookup lookup(db);
            std::optional<Person> personHolder;
            // May be empty when the session belongs to no person. Such a caller cannot count as
            // manager but can still pass the self test.
            const std::optional<Person> caller = callerPerson(lookup, request);
            const bool self = id == request.signedIn().userId;
            const bool manager = caller && peopleIsActive(*caller) && caller->canManagePeople();
            // Whom the server holds is no business of those who may sign only themselves in.
            if (!self && !manager) throw HttpError(403, "You may not sign this person in");
            // Looked up only after the 403 above, so that a 404 reaches nobody but managers and
            // the person concerned.
            const Person* person = activePersonOf(lookup, id, personHolder);
            if (!person || !peopleIsActive(*person)) throw HttpError(404, "No such active person");
            // Applies to self and manager alike: the general right is not enough, the rule also
            // weighs this caller against this person.
            if (!PeopleRules::canSignIn(caller, *person)) throw HttpError(403, "You may not sign this person in");
            username = usernameOf(db, id);
        }
        const std::string link = server.signInLink(id, peopleCodeValidity);
        JsonObject answer;
        answer["link"] = std::string_view(link);
        // Worked out here from the server clock and the same validity that was given to
        // signInLink.
        answer["expires"] = isoTime(server.clock().nowMillis() + peopleCodeValidity);
        answer["username"] = std::string_view(username);
        answer["server"] = server.address();
        return Reply::json(answer);
    });
    // A one-time link mailed by the server to the person's own address.
    routes.post(R"(/api/admin/users/([^/]+)/email-link)", RouteAccess::signedIn,
                guarded(server, peopleManagerRight(), [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        // Strings declared outside the block, because person points into a holder that ends with
        // it.
        std::string to, name;
        {
            auto db = server.database().lock();
            const StoreLookup lookup(db);
            std::optional<Person> personHolder;
                const Person* person = activePersonOf(lookup, id, personHolder);
            if (!person || !peopleIsActive(*person)) throw HttpError(404, "No such active person");
            to = AdminAccess::mailAddressOf(person->record());
            // Refused before the link is made, so no valid link is created that could not be
            // delivered.
            if (to.empty()) throw badRequest("This person has no usable e-mail address");
            name = person->firstName().toStdString();
        }
        const std::string link = server.signInLink(id, peopleCodeValidity);
        server.mail().send({to, "Your sign-in link",
                            "Hello " + name + ",\n\nopen this link with Brenvalda Ops to sign in:\n" + link +
                                "\n\nThe link works once, within 15 minutes. Your password stays the same."});
        // The caller learns only the address and the duration. The link itself goes out in the
        // mail and is not part of the answer.
        JsonObject answer;
        answer["to"] = std::string_view(to);
        // 900,000 / 60,000 gives 15.
        answer["minutes"] = peopleCodeValidity / 60'000;
        return Reply::json(answer);
    }));

    // The link for the caller's own e-mail program: the caller holds a way into the account, so
    // the rules are those of the sign-in code.
    routes.post(R"(/api/admin/users/([^/]+)/mail-app-link)", RouteAccess::signedIn,
                guarded(server, peopleManagerRight(), [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        std::string username, to;
        {
            auto db = server.database().lock();
            const StoreLookup lookup(db);
            std::optional<Person> personHolder;
            // The rule below takes a definite caller, so requireCaller is used here where the
            // sign-in code works with an optional one.
            const Person caller = requireCaller(lookup, request);
            const Person* person = activePersonOf(lookup, id, personHolder);
            if (!person || !peopleIsActive(*person)) throw HttpError(404, "No such active person");
            // A second test on top of the guard: the guard asks whether the caller manages people
            // at all, this one whether the caller may do it for this person.
            if (!PeopleRules::canMailSignInLink(caller, *person)) throw HttpError(403, "You may not sign this person in");
            to = AdminAccess::mailAddressOf(person->record());
            if (to.empty()) throw badRequest("This person has no usable e-mail address");
            username = usernameOf(db, id);
        }
        const std::string link = server.signInLink(id, peopleCodeValidity);
        JsonObject answer;
        // Unlike the mailed variant, the link is handed to the caller and the server sends nothing
        // itself.
        answer["link"] = std::string_view(link);
        answer["username"] = std::string_view(username);
        answer["server"] = server.address();
        answer["minutes"] = peopleCodeValidity / 60'000;
        answer["to"] = std::string_view(to);
        return Reply::json(answer);
    }));
}

} // namespace DevServer
