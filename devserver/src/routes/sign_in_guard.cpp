/*
 * Counts failed sign-ins in one map, where a prefix on the key separates accounts from addresses,
 * and turns the counts into waiting times. A caller asks for the wait or the refusal before a try
 * and reports the outcome afterwards; nothing here sleeps. The public methods that touch the map
 * lock the mutex, while waitFor and count rely on it being held. Old entries have no timer: they
 * are dropped or reset when their key is next used, or when room is needed.
 */
#include "routes/sign_in_guard.h"

#include <algorithm>
#include <cctype>

namespace DevServer {

namespace {

std::string accountKey(const std::string& account)
{
    std::string key = "account:";
    // The lower case makes "Anna" and "anna" share one count. The cast to unsigned char matters
    // because tolower is undefined for negative values.
    for (const char c : account) key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return key;
}

std::string addressKey(const std::string& address) { return "address:" + address; }

std::string tryAgainIn(std::int64_t millis)
{
    // Both roundings go up, so nobody is told to return too early: 90 seconds stay seconds, 91
    // become 2 minutes.
    const std::int64_t seconds = (millis + 999) / 1000;
    if (seconds <= 90)
        return "Too many failed sign-ins. Try again in " + std::to_string(seconds) +
               (seconds == 1 ? " second." : " seconds.");
    const std::int64_t minutes = (seconds + 59) / 60;
    return "Too many failed sign-ins. Try again in " + std::to_string(minutes) + " minutes.";
}

} // namespace

std::int64_t SignInGuard::waitMillis(const std::string& account, const std::string& address)
{
    std::lock_guard lock(mutex_);
    const std::int64_t now = clock_.nowMillis();
    return std::max(waitFor(accountKey(account), limits_.accountFreeFailures, limits_.accountLockFailures, now),
                    waitFor(addressKey(address), limits_.addressFreeFailures, limits_.addressLockFailures, now));
}

std::string SignInGuard::refusalText(std::int64_t waitMillis) { return tryAgainIn(waitMillis); }

std::optional<std::string> SignInGuard::refusal(const std::string& account, const std::string& address)
{
    const std::int64_t wait = waitMillis(account, address);
    if (wait <= 0) return std::nullopt;
    return tryAgainIn(wait);
}

void SignInGuard::failed(const std::string& account, const std::string& address)
{
    std::lock_guard lock(mutex_);
    const std::int64_t now = clock_.nowMillis();
    count(accountKey(account), now);
    count(addressKey(address), now);
}

void SignInGuard::succeeded(const std::string& account)
{
    std::lock_guard lock(mutex_);
    failures_.erase(accountKey(account));
}

std::int64_t SignInGuard::waitFor(const std::string& key, int freeFailures, int lockFailures, std::int64_t now)
{
    const auto it = failures_.find(key);
    if (it == failures_.end()) return 0;
    const Failures& f = it->second;
    if (now - f.lastAt >= limits_.quietMillis) {
        failures_.erase(it);
        return 0;
    }
    if (f.count >= lockFailures) return f.lastAt + limits_.quietMillis - now;
    if (f.count < freeFailures) return 0;
    std::int64_t wait = limits_.firstWaitMillis;
    // With the default account limits, 5 failures give 1 second, 6 give 2 and 8 give 8; 14 would
    // give 512 and are capped at 300. Stopping at the cap also keeps the doubling from overflowing
    // at high counts.
    for (int i = freeFailures; i < f.count && wait < limits_.maxWaitMillis; ++i) wait *= 2;
    wait = std::min(wait, limits_.maxWaitMillis);
    return std::max<std::int64_t>(0, f.lastAt + wait - now);
}

void SignInGuard::count(const std::string& key, std::int64_t now)
{
    auto it = failures_.find(key);
    if (it == failures_.end()) {
        // Only a new key needs room: expired entries go first, then those with the oldest last
        // failure.
        if (failures_.size() >= limits_.maxKeys) {
            std::erase_if(failures_, [&](const auto& entry) { return now - entry.second.lastAt >= limits_.quietMillis; });
            while (failures_.size() >= limits_.maxKeys) {
                const auto oldest = std::min_element(failures_.begin(), failures_.end(), [](const auto& a, const auto& b) {
                    return a.second.lastAt < b.second.lastAt;
                });
                failures_.erase(oldest);
            }
        }
        it = failures_.emplace(key, Failures{}).first;
    } else if (now - it->second.lastAt >= limits_.quietMillis) {
        // The old failures have expired, so this one counts as the first.
        it->second.count = 0;
    }
    ++it->second.count;
    it->second.lastAt = now;
}

} // namespace DevServer
