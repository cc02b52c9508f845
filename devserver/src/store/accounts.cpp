/*
 * Turns passwords, one-time codes and bearer tokens into known users, and keeps the rows behind
 * them. Both ways of signing in end in openSession, which stores the digest of a new token;
 * authenticate later finds the session by hashing the token a request brings. Password checks go
 * through a shared guard that counts failures, and they run outside the database lock because they
 * are slow. Whether the user is active is asked again at each sign-in and each authenticated
 * request, so a deactivated user is refused even though the session row remains.
 */
#include "store/accounts.h"

#include "store/activity_log.h"

#include "http/http_error.h"
#include "store/record_store.h"

namespace DevServer {

namespace {

// One text for an unknown name, a wrong password and an inactive user, so the answer does not tell
// them apart.
const char* const wrongLogin = "Wrong user name or password";
// A session's last-seen time is written at most this often, so reads stay reads.
constexpr std::int64_t lastSeenStep = 60 * 1000;

} // namespace

// Works under the caller's lock, so the slow hash holds up other users of the database. Without a
// password the hash stays null, and signInWithPassword then refuses the account whatever is typed.
void Accounts::addAccount(LockedDb& db, const std::string& userId, const std::string& username,
                          const std::string& email, const std::optional<std::string>& password, bool mustChange)
{
    std::optional<std::string> hash;
    if (password) hash = Secrets::hashPassword(*password, cost_);
    db.prepare("INSERT INTO accounts(user_id, username, email, password_hash, must_change) VALUES(?, ?, ?, ?, ?)")
        .bind(1, userId)
        .bind(2, username)
        .bind(3, email)
        .bind(4, hash)
        .bind(5, mustChange ? 1 : 0)
        .run();
}

void Accounts::checkNotLimited(const std::string& username, const std::string& ip)
{
    // The guard answers in milliseconds and the header is in seconds. A wait of zero lets the try
    // through.
    if (const std::int64_t wait = guard_.waitMillis(username, ip); wait > 0)
        throw HttpError(429, SignInGuard::refusalText(wait))
            .withHeader("Retry-After", std::to_string(SignInGuard::retryAfterSeconds(wait)));
}

SignInResult Accounts::signInWithPassword(const std::string& username, const std::string& password,
                                          const std::string& device, const std::string& ip)
{
    // Comes first, so a name or address that must wait costs neither a query nor a password hash.
    checkNotLimited(username, ip);
    std::string userId;
    std::string hash;
    {
        auto db = db_.lock();
        auto stmt = db.prepare("SELECT user_id, password_hash FROM accounts WHERE username = ?");
        stmt.bind(1, username);
        if (stmt.step()) {
            userId = stmt.text(0);
            // A null hash becomes an empty one and is then handled just like an account that does
            // not exist.
            hash = stmt.isNull(1) ? std::string() : stmt.text(1);
        }
    }
    // The slow check runs without the database lock, so one sign-in does not stall every request;
    // it runs for unknown accounts too, so the time of the answer does not tell which exist.
    const bool known = !hash.empty();
    const bool matches = Secrets::verifyPassword(password, known ? hash : standInHash_);
    // Atomic because no lock is held here and several sign-ins may count at once.
    ++passwordChecks_;
    auto db = db_.lock();
    if (!known || !matches || !RecordStore::isActiveUser(db, userId)) {
        // All three reasons count as a failure. The log row is added with no Transaction open, so
        // the throw after it does not take it back.
        guard_.failed(username, ip);
        // The login typed names the attempt; the password never reaches the log.
        ActivityLog::add(db, {.at = clock_.nowMillis(), .kind = "sign-in-failed", .userId = known ? userId : std::string(),
                              .text = "Sign-in failed", .username = username.substr(0, 100), .device = device, .ip = ip});
        throw HttpError(401, wrongLogin);
    }
    guard_.succeeded(username);
    // The session and its log entry are committed together or not at all.
    Transaction tx(db);
    SignInResult result = openSession(db, userId, device, ip, false);
    tx.commit();
    return result;
}

SignInResult Accounts::signInWithCode(const std::string& code, const std::string& device, const std::string& ip)
{
    const std::string digest = Secrets::tokenDigest(code);
    // One lock covers reading the code and marking it used, so two requests with the same code
    // cannot both find it unused.
    auto db = db_.lock();
    Transaction tx(db);
    std::string userId;
    {
        auto stmt = db.prepare("SELECT code_hash, user_id, expires_at, used FROM signin_codes WHERE code_hash = ?");
        stmt.bindBlob(1, digest.data(), digest.size());
        const bool found = stmt.step() && Secrets::sameBytes(stmt.blob(0), digest);
        // The expiry moment itself is already too late: a code with expires_at 1000 is refused
        // when the clock reads 1000.
        if (!found || stmt.integer(3) != 0 || stmt.integer(2) <= clock_.nowMillis())
            throw HttpError(401, "This sign-in link is no longer valid");
        userId = stmt.text(1);
    }
    db.prepare("UPDATE signin_codes SET used = 1 WHERE code_hash = ?").bindBlob(1, digest.data(), digest.size()).run();
    // Thrown before the commit, so the mark set above is not kept and an inactive user's code is
    // not spent.
    if (!RecordStore::isActiveUser(db, userId)) throw HttpError(401, "This sign-in link is no longer valid");
    SignInResult result = openSession(db, userId, device, ip, true);
    tx.commit();
    return result;
}

// The caller holds the lock and an open Transaction and must commit; until then the token in the
// result opens nothing.
SignInResult Accounts::openSession(LockedDb& db, const std::string& userId, const std::string& device,
                                   const std::string& ip, bool byCode)
{
    SignInResult result;
    result.token = Secrets::newToken();
    result.sessionId = Secrets::newId();
    result.userId = userId;
    result.signedInByCode = byCode;
    // Only the digest goes into the table. The token itself exists just in the result, so it
    // cannot be read back later.
    const std::string digest = Secrets::tokenDigest(result.token);
    const std::int64_t now = clock_.nowMillis();
    db.prepare(R"(INSERT INTO sessions(id, token_hash, user_id, device, ip, created_at, last_seen, by_code)
VALUES(?, ?, ?, ?, ?, ?, ?, ?))")
        .bind(1, result.sessionId)
        .bindBlob(2, digest.data(), digest.size())
        .bind(3, userId)
        .bind(4, device)
        .bind(5, ip)
        .bind(6, now)
        .bind(7, now)
        .bind(8, byCode ? 1 : 0)
        .run();
    ActivityLog::add(db, {.at = now, .kind = "sign-in", .userId = userId,
                          .text = byCode ? "Signed in with a code" : "Signed in", .device = device, .ip = ip});
    auto stmt = db.prepare("SELECT username, must_change FROM accounts WHERE user_id = ?");
    stmt.bind(1, userId);
    // A user without an account row still gets a session, with an empty user name and no demand to
    // change the password.
    if (stmt.step()) {
        result.username = stmt.text(0);
        result.mustChangePassword = stmt.integer(1) != 0;
    }
    return result;
}

std::string Accounts::issueCode(const std::string& userId, const std::string& purpose, std::int64_t validMillis)
{
    const std::string code = Secrets::newToken();
    const std::string digest = Secrets::tokenDigest(code);
    auto db = db_.lock();
    // Each new code clears the expired ones. Used codes stay until they expire too, and
    // signInWithCode refuses them by their mark.
    db.prepare("DELETE FROM signin_codes WHERE expires_at <= ?").bind(1, clock_.nowMillis()).run();
    // The expiry is a point in time: issued at 1,000,000 with the mail validity of 900,000 ms, the
    // code ends at 1,900,000.
    db.prepare("INSERT INTO signin_codes(code_hash, user_id, purpose, expires_at) VALUES(?, ?, ?, ?)")
        .bindBlob(1, digest.data(), digest.size())
        .bind(2, userId)
        .bind(3, purpose)
        .bind(4, clock_.nowMillis() + validMillis)
        .run();
    return code;
}

std::optional<MailTarget> Accounts::mailTarget(const std::optional<std::string>& username,
                                               const std::optional<std::string>& email)
{
    auto db = db_.lock();
    // A user name wins when both are given. With neither, the search is for an empty address, and
    // the next check turns away any row that has one.
    auto stmt = username ? db.prepare("SELECT user_id, username, email FROM accounts WHERE username = ?")
                         : db.prepare("SELECT user_id, username, email FROM accounts WHERE email = ?");
    stmt.bind(1, username ? *username : email.value_or(std::string()));
    if (!stmt.step() || stmt.isNull(2) || stmt.text(2).empty()) return std::nullopt;
    MailTarget target{stmt.text(0), stmt.text(1), stmt.text(2)};
    // Unknown, without an address and inactive all give none, so the caller cannot tell the user
    // which it was.
    if (!RecordStore::isActiveUser(db, target.userId)) return std::nullopt;
    return target;
}

// Unlike mailTarget this does not ask whether the user is active; a result means only that the
// account exists.
std::optional<std::string> Accounts::userIdOf(const std::string& username)
{
    auto db = db_.lock();
    auto stmt = db.prepare("SELECT user_id FROM accounts WHERE username = ?");
    stmt.bind(1, username);
    if (!stmt.step()) return std::nullopt;
    return stmt.text(0);
}

std::optional<Caller> Accounts::authenticate(std::string_view token)
{
    // Turns away overlong input before any hashing or database work.
    if (token.empty() || token.size() > 128) return std::nullopt;
    const std::string digest = Secrets::tokenDigest(token);
    auto db = db_.lock();
    Caller caller;
    std::int64_t lastSeen = 0;
    {
        auto stmt = db.prepare("SELECT token_hash, id, user_id, by_code, last_seen FROM sessions WHERE token_hash = ?");
        stmt.bindBlob(1, digest.data(), digest.size());
        // The digest is compared once more with sameBytes after the lookup, as for sign-in codes.
        if (!stmt.step() || !Secrets::sameBytes(stmt.blob(0), digest)) return std::nullopt;
        caller.sessionId = stmt.text(1);
        caller.userId = stmt.text(2);
        caller.signedInByCode = stmt.integer(3) != 0;
        lastSeen = stmt.integer(4);
    }
    if (!RecordStore::isActiveUser(db, caller.userId)) return std::nullopt;
    const std::int64_t now = clock_.nowMillis();
    // With last_seen at 0, a request at 59,999 ms writes nothing and one at 60,000 ms does. The
    // time shown for a session can therefore lag by up to a minute.
    if (now - lastSeen >= lastSeenStep)
        db.prepare("UPDATE sessions SET last_seen = ? WHERE id = ?").bind(1, now).bind(2, caller.sessionId).run();
    return caller;
}

std::vector<SessionInfo> Accounts::sessions(const std::string& userId)
{
    auto db = db_.lock();
    // Newest first; the id settles equal times, so the order is the same on each call.
    auto stmt = db.prepare(
        "SELECT id, device, ip, created_at, last_seen FROM sessions WHERE user_id = ? ORDER BY created_at DESC, id");
    stmt.bind(1, userId);
    std::vector<SessionInfo> out;
    while (stmt.step())
        out.push_back({stmt.text(0), stmt.text(1), stmt.text(2), stmt.integer(3), stmt.integer(4)});
    return out;
}

// Uses the caller's lock and, unlike authenticate, leaves last_seen alone. Both ids must belong to
// the same row, so a session id paired with another user is not live.
bool Accounts::sessionLive(LockedDb& db, const std::string& userId, const std::string& sessionId)
{
    if (userId.empty() || sessionId.empty()) return false;
    auto stmt = db.prepare("SELECT 1 FROM sessions WHERE id = ? AND user_id = ?");
    stmt.bind(1, sessionId).bind(2, userId);
    return stmt.step() && RecordStore::isActiveUser(db, userId);
}

bool Accounts::endSession(const std::string& userId, const std::string& sessionId)
{
    auto db = db_.lock();
    // The user id in the condition keeps a user from ending someone else's session; such a try
    // deletes nothing and gives false.
    db.prepare("DELETE FROM sessions WHERE id = ? AND user_id = ?").bind(1, sessionId).bind(2, userId).run();
    // Read under the same lock as the delete, before another statement can change the count.
    return db.changes() > 0;
}

int Accounts::endOtherSessions(const std::string& userId, const std::string& keepSessionId)
{
    auto db = db_.lock();
    // If keepSessionId is none of the user's sessions, all of them end.
    db.prepare("DELETE FROM sessions WHERE user_id = ? AND id <> ?").bind(1, userId).bind(2, keepSessionId).run();
    return static_cast<int>(db.changes());
}

void Accounts::changePassword(const Caller& caller, const std::optional<std::string>& oldPassword,
                              const std::string& newPassword, const std::string& ip)
{
    // The length checks come before the database and the hashing: 1024 bytes pass, 1025 are
    // refused.
    if (newPassword.size() < 8) throw badRequest("The new password must have at least 8 characters");
    if (newPassword.size() > 1024) throw badRequest("The new password is too long");
    std::string username;
    std::string stored;
    {
        auto db = db_.lock();
        auto stmt = db.prepare("SELECT username, password_hash FROM accounts WHERE user_id = ?");
        stmt.bind(1, caller.userId);
        if (!stmt.step()) throw HttpError(403, "This account cannot change its password");
        username = stmt.text(0);
        stored = stmt.isNull(1) ? std::string() : stmt.text(1);
    }
    // An old password that is sent is checked even in a session opened by code, where it could
    // have been left out.
    if (oldPassword) {
        // A session is no way around the limit on guessing the account's password.
        checkNotLimited(username, ip);
        if (!Secrets::verifyPassword(*oldPassword, stored)) {
            guard_.failed(username, ip);
            throw HttpError(403, "The old password is wrong");
        }
        guard_.succeeded(username);
    } else if (!caller.signedInByCode) {
        throw badRequest("\"oldPassword\" is missing");
    }
    // Hashed before the lock is taken, so the slow step does not hold up other requests.
    const std::string hash = Secrets::hashPassword(newPassword, cost_);
    auto db = db_.lock();
    Transaction tx(db);
    db.prepare("UPDATE accounts SET password_hash = ?, must_change = 0 WHERE user_id = ?")
        .bind(1, hash)
        .bind(2, caller.userId)
        .run();
    // Ends this session's right to skip the old password: authenticate reads by_code for each
    // request, so the next change must bring it. It is committed together with the new hash. The
    // user's other sessions keep running; ending them is a separate call to endOtherSessions.
    db.prepare("UPDATE sessions SET by_code = 0 WHERE id = ?").bind(1, caller.sessionId).run();
    tx.commit();
}

} // namespace DevServer
