/*
 * Runs the server inside the test process and reaches it both ways: over HTTP through post and
 * get, and directly through its database and accounts. start() builds the server and notes the
 * port that client() connects to, so it has to run before any request. A request takes its headers
 * from the token, and read() flattens the response into an Answer. addUser goes past HTTP and
 * writes under the database lock, after which signIn gets a token over the wire.
 */
#pragma once

// A server on an ephemeral loopback port with a hand-driven clock, an in-memory database and
// the cheapest password hash, plus a small JSON client over real HTTP.

#include "rules/write_rules.h"
#include "server.h"
#include "store/record_store.h"
#include "util/json.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace DevServer::Testing {

struct Answer {
    // Stays 0 when no response came at all, so a check for 200 or 401 fails plainly instead of
    // reading a missing response.
    int status = 0;
    std::string body;
    JsonObject json;
    std::string retryAfter;

    // Gives an empty text when the body is no JSON object or its "error" is missing or no text.
    std::string error() const
    {
        const Json* text = json.if_contains("error");
        return text && text->is_string() ? std::string(text->as_string()) : std::string();
    }
};

// The server's rules and a "note" record that every signed-in user may write: the type the
// tests of synchronisation use, where the rights are not what they test.
inline const WriteRules& rulesWithNotes()
{
    // Servers are handed a pointer to these rules, so they live in a static that outlasts each
    // test's server.
    static const WriteRules rules = [] {
        WriteRules r = WriteRules::standard();
        r.add(QStringLiteral("note"), [](const WriteRequest&) { return QString(); });
        return r;
    }();
    return rules;
}

class ServerTest : public ::testing::Test {
public:
    static constexpr std::int64_t startMillis = 1714548600000; // 2024-05-01T07:30:00Z

    void SetUp() override { start({}); }

    void start(ServerOptions options)
    {
        options.passwordCost = Secrets::PasswordCost::minimum();
        if (!options.writeRules) options.writeRules = &rulesWithNotes();
        // The new server is built before the assignment destroys the old one. A test that opens
        // the same data folder again therefore resets the server first.
        server = std::make_unique<Server>(std::move(options), clock);
        // Port 0 lets the system choose a free port; the number it chose comes back.
        port = server->listen("127.0.0.1", 0);
    }

    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port);
        // Longer than the 25 seconds the waiting calls ask for, so the server's answer comes
        // before the client gives up.
        c.set_read_timeout(30);
        return c;
    }

    static httplib::Headers headers(const std::string& token)
    {
        httplib::Headers h{{"x-device-name", "Test device"}};
        if (!token.empty()) h.emplace("authorization", "Bearer " + token);
        return h;
    }

    static Answer read(const httplib::Result& result)
    {
        Answer answer;
        if (!result) return answer;
        answer.status = result->status;
        answer.body = result->body;
        answer.retryAfter = result->get_header_value("Retry-After");
        // A body that is no JSON object leaves json empty; the raw text stays in body for messages
        // and exact comparisons.
        if (std::optional<Json> value = JsonText::tryParse(result->body); value && value->is_object())
            answer.json = value->as_object();
        return answer;
    }

    Answer post(const std::string& path, const std::string& body, const std::string& token = {}) const
    {
        auto c = client();
        return read(c.Post(path.c_str(), headers(token), body, "application/json"));
    }

    Answer post(const std::string& path, const JsonObject& body, const std::string& token = {}) const
    {
        return post(path, JsonText::serializeStd(body), token);
    }

    Answer get(const std::string& path, const std::string& token = {}) const
    {
        auto c = client();
        return read(c.Get(path.c_str(), headers(token)));
    }

    // A "user" record and its account; no password means sign-in by link only. Roles are keys
    // of the record's "roles" (none: a person without roles).
    std::string addUser(const std::string& username, const std::optional<std::string>& password = std::nullopt,
                        const std::string& email = {}, std::initializer_list<const char*> roles = {})
    {
        // Tests build on this form of the id: "anna" becomes "u-anna".
        const std::string id = "u-" + username;
        auto db = server->database().lock();
        // Sequence 0 keeps user records out of what a sync from the start answers, so tests can
        // count just the records they made.
        StoredRecord user{id, "user", 0, JsonText::parse(std::string_view(R"({"username":{"v":")" + username +
                                                         R"(","t":"00000lvmtqo00-00000-test"}})"))
                                             .as_object()};
        if (roles.size() > 0) {
            JsonArray list;
            for (const char* role : roles) list.emplace_back(role);
            JsonObject field;
            field["v"] = std::move(list);
            field["t"] = "00000lvmtqo00-00000-test";
            user.fields["roles"] = std::move(field);
        }
        RecordStore::save(db, user, "test", startMillis);
        server->accounts().addAccount(db, id, username, email, password);
        return id;
    }

    // Checks with EXPECT, as ASSERT cannot be used in a function that returns a value. After a
    // refusal it gives an empty token, which headers() sends as no authorization at all.
    std::string signIn(const std::string& username, const std::string& password)
    {
        JsonObject body;
        body["username"] = std::string_view(username);
        body["password"] = std::string_view(password);
        const Answer answer = post("/api/login", body);
        EXPECT_EQ(answer.status, 200) << answer.body;
        const Json* token = answer.json.if_contains("token");
        return token && token->is_string() ? std::string(token->as_string()) : std::string();
    }

    // Declared before the server, which runs on it, and so destroyed after it.
    ManualClock clock{startMillis};
    std::unique_ptr<Server> server;
    int port = 0;
};

} // namespace DevServer::Testing
