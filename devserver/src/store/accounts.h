#pragma once

// User accounts, sessions and one-time sign-in codes. Tokens and codes are handed out once
// and stored only as digests; passwords only as argon2id hashes.

#include "http/server_clock.h"
#include "routes/sign_in_guard.h"
#include "store/database.h"
#include "store/secrets.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DevServer {

// The signed-in caller of a request.
struct Caller {
    std::string userId;
    std::string sessionId;
    bool signedInByCode = false;
};

struct SignInResult {
    std::string token;
    std::string userId;
    std::string username;
    std::string sessionId;
    bool mustChangePassword = false;
    bool signedInByCode = false;
};

struct SessionInfo {
    std::string id;
    std::string device;
    std::string ip;
    std::int64_t createdAt = 0;
    std::int64_t lastSeen = 0;
};

struct MailTarget {
    std::string userId;
    std::string username;
    std::string email;
};

class Accounts {
public:
    Accounts(Database& db, ServerClock& clock, Secrets::PasswordCost cost, SignInLimits limits = {})
        : db_(db), clock_(clock), cost_(cost), guard_(clock, limits),
          standInHash_(Secrets::hashPassword(Secrets::newToken(), cost))
    {
    }

    static constexpr std::int64_t linkValidity = 24LL * 3600 * 1000;
    static constexpr std::int64_t mailLinkValidity = 15LL * 60 * 1000;

    // Adds an account; no password means sign-in by link only until the user picks one. With
    // mustChange the sign-ins answer "mustChangePassword" true until the user chose one.
    void addAccount(LockedDb& db, const std::string& userId, const std::string& username, const std::string& email,
                    const std::optional<std::string>& password, bool mustChange = false);

    // Both throw HttpError 401 when refused; by password also 429 after too many failures.
    // Every password sign-in that is not refused for its failures runs one password hash of
    // the same cost, whether or not the account exists.
    SignInResult signInWithPassword(const std::string& username, const std::string& password,
                                    const std::string& device, const std::string& ip);
    SignInResult signInWithCode(const std::string& code, const std::string& device, const std::string& ip);

    // A fresh one-time code for the user; purpose "link" or "mail".
    std::string issueCode(const std::string& userId, const std::string& purpose, std::int64_t validMillis);
    std::optional<MailTarget> mailTarget(const std::optional<std::string>& username,
                                         const std::optional<std::string>& email);
    std::optional<std::string> userIdOf(const std::string& username);

    // The caller of a bearer token, none when the token is unknown or its session ended.
    std::optional<Caller> authenticate(std::string_view token);

    // Whether the user's session still runs and the user may still sign in: what a ticket
    // asked for under that session needs each time it is used.
    static bool sessionLive(LockedDb& db, const std::string& userId, const std::string& sessionId);

    std::vector<SessionInfo> sessions(const std::string& userId);
    bool endSession(const std::string& userId, const std::string& sessionId);
    int endOtherSessions(const std::string& userId, const std::string& keepSessionId);

    // Throws HttpError 400 or 403 when refused, and 429 while the account's or the address's
    // failed tries must wait: a wrong old password counts as a failed sign-in of the account.
    void changePassword(const Caller& caller, const std::optional<std::string>& oldPassword,
                        const std::string& newPassword, const std::string& ip);

    // How many password sign-ins ran the password hash.
    int passwordChecks() const { return passwordChecks_.load(); }

private:
    // Throws HttpError 429, with "Retry-After", while tries of the name from the address wait.
    void checkNotLimited(const std::string& username, const std::string& ip);
    SignInResult openSession(LockedDb& db, const std::string& userId, const std::string& device,
                             const std::string& ip, bool byCode);

    Database& db_;
    ServerClock& clock_;
    Secrets::PasswordCost cost_;
    SignInGuard guard_;
    // A hash of a random password at the cost of new hashes, checked in place of a missing one.
    const std::string standInHash_;
    std::atomic<int> passwordChecks_{0};
};

} // namespace DevServer
