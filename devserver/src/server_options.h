#pragma once

#include "http/connection_limits.h"
#include "routes/sign_in_guard.h"
#include "store/secrets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace DevServer {

class WriteRules;

struct ServerOptions {
    // Data directory ("devserver.db", "mail/", "download/"); empty: an in-memory database and no files.
    std::string dataDir{};
    // The address put into sign-in links; empty: "http://127.0.0.1:" + the port in use.
    std::string publicAddress{};
    std::string name = "Brenvalda Ops demo company";
    Secrets::PasswordCost passwordCost = Secrets::PasswordCost::interactive();
    std::size_t maxJsonBytes = 16u << 20;
    std::size_t maxBlobBytes = 64u << 20;
    std::size_t maxSyncRecords = 5000;
    std::size_t maxSyncAnswer = 2000;
    // Largest JSON form of one posted record; a larger one is refused on its own.
    std::size_t maxRecordBytes = 1u << 20;
    // A field stamped further ahead of the server clock than this is re-stamped.
    std::int64_t maxClockLeadMillis = 60'000;
    // The node of this server's stamps; every server of a group has its own (1 to 32
    // lower-case letters and digits).
    std::string nodeName = "server";
    // How long and how many (per device) the outcomes of posted patches are remembered, so
    // that a repeated post is answered without being applied again.
    std::int64_t patchMemoryMillis = 30LL * 24 * 60 * 60 * 1000;
    std::size_t patchMemoryPerDevice = 20'000;
    SignInLimits signInLimits{};
    // Threads that run the routes' work (the database's); a waiting long poll holds none.
    int threads = 16;
    // Threads that read and write the connections.
    int ioThreads = 2;
    ConnectionLimits connections{};
    // The rules posted records are checked against; none: WriteRules::standard(). Outlives the server.
    const WriteRules* writeRules = nullptr;
    // Where request lines go (never with tokens, codes, passwords or bodies); none: quiet.
    std::function<void(const std::string&)> log{};
    // Runs between the steps of a backup, without the database lock (tests hold a backup there).
    std::function<void()> betweenBackupSteps{};
    // Runs on a request's work thread before it is served, with its method and path (tests hold
    // an answer there until they have seen what the client shows while it waits).
    std::function<void(const std::string& method, const std::string& path)> beforeServing{};
};

} // namespace DevServer
