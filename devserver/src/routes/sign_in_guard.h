#pragma once

// Limits on failed password sign-ins, per account name and per client address: after a few
// failures each further try must wait longer, after many the key is refused until it has been
// quiet for a while. Unknown account names are counted like known ones, so the answers tell
// nobody which accounts exist.

#include "http/server_clock.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace DevServer {

struct SignInLimits {
    // Failures of one account name before each try must wait; from then on the wait doubles.
    int accountFreeFailures = 5;
    // Failures of one account name after which it is refused until quiet.
    int accountLockFailures = 20;
    // The same for one client address, which may serve several people.
    int addressFreeFailures = 20;
    int addressLockFailures = 100;
    std::int64_t firstWaitMillis = 1000;
    std::int64_t maxWaitMillis = 5 * 60'000;
    // A key is refused this long after its last failure once locked; its failures are also
    // forgotten after this long without one.
    std::int64_t quietMillis = 15 * 60'000;
    // Keys remembered at most; the longest quiet ones are forgotten first.
    std::size_t maxKeys = 20'000;
};

class SignInGuard {
public:
    SignInGuard(ServerClock& clock, SignInLimits limits) : clock_(clock), limits_(limits) {}

    // The refusal text when a try for this account from this address must not run now.
    std::optional<std::string> refusal(const std::string& account, const std::string& address);
    // Millis until a try for this account from this address may run; 0 when it may now.
    std::int64_t waitMillis(const std::string& account, const std::string& address);
    // "Too many failed sign-ins. Try again in N seconds." (or "… N minutes.").
    static std::string refusalText(std::int64_t waitMillis);
    // The whole seconds of a wait, rounded up, for "Retry-After".
    static std::int64_t retryAfterSeconds(std::int64_t waitMillis) { return (waitMillis + 999) / 1000; }
    void failed(const std::string& account, const std::string& address);
    // A successful sign-in clears the account's failures (not the address's).
    void succeeded(const std::string& account);

private:
    struct Failures {
        int count = 0;
        std::int64_t lastAt = 0;
    };
    // Millis until the key may try again; 0 when it may now.
    std::int64_t waitFor(const std::string& key, int freeFailures, int lockFailures, std::int64_t now);
    void count(const std::string& key, std::int64_t now);

    ServerClock& clock_;
    SignInLimits limits_;
    std::mutex mutex_;
    std::map<std::string, Failures> failures_;
};

} // namespace DevServer
