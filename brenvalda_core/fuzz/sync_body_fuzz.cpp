// The body of POST /api/sync as the devserver reads it: any bytes, from any demo user, are
// either refused as a bad request or merged; nothing else is thrown, and every record the
// answer carries reads back as a record.

#include "demo/demo_company.h"
#include "http/http_error.h"
#include "http/request_json.h"
#include "http/server_clock.h"
#include "model/sync_record.h"
#include "server.h"
#include "store/sync_exchange.h"
#include "util/json.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FuzzServer {
    DevServer::ManualClock clock{1714548600000}; // 2024-05-01T07:30:00Z
    std::unique_ptr<DevServer::Server> server;
    std::vector<DevServer::DemoUser> users;

    FuzzServer()
    {
        DevServer::ServerOptions options;
        options.passwordCost = DevServer::Secrets::PasswordCost::minimum();
        // Small answers: the merging is under test, not the copying of the whole company.
        options.maxSyncAnswer = 20;
        options.maxSyncRecords = 200;
        server = std::make_unique<DevServer::Server>(std::move(options), clock);
        // The demo draws pictures (photos, card images), as the server does under its own
        // offscreen application.
        static int argc = 1;
        static char name[] = "sync_body_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never destroyed: it would outlive the statics Qt tears down at exit.
        static QGuiApplication* gui = new QGuiApplication(argc, argv);
        (void)gui;
        users = DevServer::DemoCompany::seed(*server);
    }
};

void checkAnswer(const JsonObject& answer)
{
    const Json* records = answer.if_contains("records");
    if (!records || !records->is_array()) __builtin_trap();
    for (const Json& record : records->as_array()) (void)SyncRecord::fromJson(record); // throws if unreadable
    (void)JsonText::serializeStd(answer);
}

FuzzServer& fuzzServer()
{
    static FuzzServer fuzz;
    return fuzz;
}

} // namespace

// The demo company is seeded before the first input, so that its seeding counts against no
// input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzzServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzServer& fuzz = fuzzServer();
    if (size == 0) return 0;
    // The first byte picks the writer (their roles decide what they may write) and the time.
    const DevServer::DemoUser& user = fuzz.users[data[0] % fuzz.users.size()];
    fuzz.clock.advance(data[0] * 997);
    // "@me" stands for the writer's id, which the fuzzer could not guess: fields must carry
    // their writer as author to get past the refusal.
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t at = body.find("@me"); at != std::string::npos; at = body.find("@me", at + user.userId.size()))
        body.replace(at, 3, user.userId);
    JsonObject request;
    try {
        request = DevServer::RequestJson::parseObject(body);
    } catch (const DevServer::HttpError& e) {
        if (e.status() != 400) __builtin_trap();
        return 0;
    }
    try {
        checkAnswer(fuzz.server->sync().run(request, DevServer::Caller{user.userId, "fuzz-session", false}));
    } catch (const DevServer::HttpError& e) {
        if (e.status() != 400) __builtin_trap();
    }
    return 0;
}
