// The administration interface: full backups taken while devices write and restored into a
// fresh server, the audit log of accepted writes, and who may use the login and station calls.
#include "activity_log.h"
#include "backups.h"
#include "server_fixture.h"
#include "sync_device.h"

#include <QTemporaryDir>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>
#include <tuple>

namespace DevServer::Testing {
namespace AdminRoutesTest {

class DevServerAdmin : public ServerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ServerOptions options;
        options.dataDir = (data.path() + "/live").toStdString();
        start(options);
    }

    std::string tokenOf(const std::string& name, std::initializer_list<const char*> roles)
    {
        addUser(name, name + "-password", {}, roles);
        return signIn(name, name + "-password");
    }

    std::vector<std::string> texts(const JsonObject& answer, const char* key)
    {
        std::vector<std::string> out;
        for (const Json& e : answer.at("events").as_array()) out.emplace_back(e.as_object().at(key).as_string());
        return out;
    }

    QTemporaryDir data;
};

// Two devices keep writing while the office takes a backup; a fresh server restored from it
// holds every write acknowledged before the backup was asked for, each device's writes up to
// one point without holes (a consistent copy), and nobody's sign-in.
TEST_F(DevServerAdmin, ABackupTakenWhileTwoDevicesWriteHoldsEveryAcknowledgedWrite)
{
    const std::string office = tokenOf("olga", {"secretary"});
    const std::string anna = tokenOf("anna", {"pilot"});
    const std::string bert = tokenOf("bert", {"technician"});

    std::atomic<bool> backupAsked{false};
    std::atomic<bool> backupAnswered{false};
    // Per writer: every note written, and those acknowledged before the backup was asked for.
    std::vector<std::string> all[2];
    std::vector<std::string> ackedBefore[2];
    std::atomic<int> written{0};
    auto writer = [&](int index, const std::string& token, const char* prefix) {
        Device device(*this, token, QStringLiteral("dev%1").arg(index));
        // A few writes each after the copy, however far the writer got before it.
        int afterCopy = 0;
        for (int n = 0; n < 400 && afterCopy < 5; ++n) {
            if (backupAnswered) ++afterCopy;
            const QString id = QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(n);
            device.patch("note", id, {{QStringLiteral("text"), toJson(id)}});
            const Answer answer = device.sync();
            ASSERT_EQ(answer.status, 200) << answer.body;
            ASSERT_TRUE(device.outbox.empty()) << "every note is taken";
            all[index].push_back(id.toStdString());
            if (!backupAsked) ackedBefore[index].push_back(id.toStdString());
            ++written;
        }
    };
    std::thread a(writer, 0, anna, "anna");
    std::thread b(writer, 1, bert, "bert");
    while (written < 20) std::this_thread::yield();
    backupAsked = true;
    const Answer made = post("/api/backups", "{}", office);
    backupAnswered = true;
    a.join();
    b.join();
    ASSERT_EQ(made.status, 200) << made.body;
    const JsonArray& backups = made.json.at("backups").as_array();
    ASSERT_EQ(backups.size(), 1u);
    const std::string name(backups[0].as_object().at("name").as_string());
    EXPECT_EQ(name, "backup-2024-05-01T07-30-00Z.sqlite");

    // The status record reaches the devices by synchronisation.
    const auto live = serverRecords(*server);
    ASSERT_TRUE(live.contains(QStringLiteral("backup:status")));
    EXPECT_EQ(live.at(QStringLiteral("backup:status")).str(u"madeBy"), QStringLiteral("olga"));
    EXPECT_EQ(live.at(QStringLiteral("backup:status")).str(u"madeAt"), QStringLiteral("2024-05-01T07:30:00.000Z"));

    const std::string backupFile = data.path().toStdString() + "/live/backups/" + name;
    const std::string freshDir = data.path().toStdString() + "/fresh";
    Backups::restoreInto(backupFile, freshDir);
    EXPECT_THROW(Backups::restoreInto(backupFile, freshDir), std::runtime_error) << "a data folder with data is refused";
    ServerOptions options;
    options.dataDir = freshDir;
    start(options);
    const auto restored = serverRecords(*server);
    for (int w = 0; w < 2; ++w) {
        ASSERT_FALSE(ackedBefore[w].empty());
        for (const std::string& id : ackedBefore[w]) EXPECT_TRUE(restored.contains(QString::fromStdString(id))) << id;
        std::size_t kept = 0;
        while (kept < all[w].size() && restored.contains(QString::fromStdString(all[w][kept]))) ++kept;
        for (std::size_t n = kept; n < all[w].size(); ++n)
            EXPECT_FALSE(restored.contains(QString::fromStdString(all[w][n]))) << all[w][n] << ": a hole before it";
        EXPECT_LT(kept, all[w].size()) << "the devices wrote on after the copy";
    }
    EXPECT_EQ(get("/api/backups", office).status, 401) << "sign-ins are not in a backup";
    EXPECT_EQ(signIn("olga", "olga-password").empty(), false) << "the accounts are";
}

TEST_F(DevServerAdmin, TheActivityLogListsEveryAcceptedWriteWithItsAuthor)
{
    const std::string creator = tokenOf("cora", {"creator"});
    const std::string anna = tokenOf("anna", {"pilot"});
    Device device(*this, anna, QStringLiteral("annadev"));
    device.patch("note", "n-1", {{"text", "one"}});
    device.patch("user", "u-cora", {{"roles", JsonArray{}}}); // refused: not a write of the log
    device.sync();
    clock.advance(1000);
    device.patch("note", "n-1", {{"text", "two"}, {"done", true}});
    device.sync();

    const Answer all = get("/api/admin/activity?kind=change&limit=200", creator);
    ASSERT_EQ(all.status, 200) << all.body;
    EXPECT_EQ(texts(all.json, "text"), (std::vector<std::string>{"Changed note n-1", "Added note n-1"}));
    for (const Json& e : all.json.at("events").as_array()) {
        EXPECT_EQ(e.as_object().at("userId").as_string(), "u-anna");
        EXPECT_EQ(e.as_object().at("username").as_string(), "anna");
        EXPECT_EQ(e.as_object().at("device").as_string(), "Test device");
    }
    EXPECT_EQ(all.json.at("events").as_array()[0].as_object().at("details"), (Json(JsonArray{"text", "done"})));
    EXPECT_EQ(all.json.at("events").as_array()[0].as_object().at("at").as_string(), "2024-05-01T07:30:01.000Z");
    EXPECT_EQ(all.json.at("more"), Json(false));

    struct Case {
        const char* query;
        std::vector<std::string> texts;
    } cases[] = {
        {"?kind=sign-in", {"Signed in", "Signed in"}},
        {"?userId=u-cora&kind=change", {}},
        {"?kind=change&q=%25", {}},
        {"?kind=change&limit=1", {"Changed note n-1"}},
        {"?kind=change,sign-in&from=2024-05-02", {}},
        {"?kind=change&from=2024-05-01&to=2024-05-01&q=ADDED", {"Added note n-1"}},
    };
    for (const Case& c : cases) {
        const Answer answer = get(std::string("/api/admin/activity") + c.query, creator);
        ASSERT_EQ(answer.status, 200) << c.query << answer.body;
        EXPECT_EQ(texts(answer.json, "text"), c.texts) << c.query;
    }
    const Answer first = get("/api/admin/activity?kind=change&limit=1", creator);
    EXPECT_EQ(first.json.at("more"), Json(true));
    const std::int64_t cursor = first.json.at("events").as_array()[0].as_object().at("seq").as_int64();
    const Answer older = get("/api/admin/activity?kind=change&before=" + std::to_string(cursor), creator);
    EXPECT_EQ(texts(older.json, "text"), (std::vector<std::string>{"Added note n-1"}));
    EXPECT_EQ(get("/api/admin/activity?from=5/1/2024", creator).status, 400);
    EXPECT_EQ(get("/api/admin/activity", anna).status, 403) << "the log is for those who may see activity";
}

TEST_F(DevServerAdmin, FailedSignInsAreLoggedWithTheLoginTypedAndNeverThePassword)
{
    const std::string creator = tokenOf("cora", {"creator"});
    addUser("anna", "anna-password", {}, {"pilot"});
    for (const auto& [login, password] : {std::pair{"anna", "guess-one"}, std::pair{"nobody.here", "guess-two"}}) {
        JsonObject body{{"username", login}, {"password", password}};
        EXPECT_EQ(post("/api/login", body).status, 401);
    }
    const Answer failed = get("/api/admin/activity?kind=sign-in-failed", creator);
    ASSERT_EQ(failed.status, 200) << failed.body;
    EXPECT_EQ(texts(failed.json, "username"), (std::vector<std::string>{"nobody.here", "anna"}));
    const auto& events = failed.json.at("events").as_array();
    EXPECT_EQ(events[1].as_object().at("userId").as_string(), "u-anna") << "a known login names its person";
    EXPECT_FALSE(events[0].as_object().contains("userId")) << "an unknown one names nobody";
    const Answer all = get("/api/admin/activity?limit=200", creator);
    EXPECT_EQ(all.body.find("guess-"), std::string::npos) << "no password in the log";
}

TEST_F(DevServerAdmin, LoginsAndStationsFollowTheRightsOfTheStoredRecord)
{
    const std::string creator = tokenOf("cora", {"creator"});
    const std::string office = tokenOf("olga", {"secretary"});
    const std::string anna = tokenOf("anna", {"pilot"});
    tokenOf("tina", {"pilot"});
    {
        auto db = server->database().lock();
        StoredRecord base{"b-1", "base", RecordStore::takeSeq(db),
                          JsonText::parse(std::string_view(R"({"name":{"v":"Nord Base","t":"00000lvmtqo00-00000-test"}})")).as_object()};
        RecordStore::save(db, base, "test", startMillis);
    }
    const JsonObject password{{"password", "a new secret"}, {"username", "tina.n"}};
    struct Case {
        const char* what;
        std::string path;
        JsonObject body;
        const std::string& token;
        int status;
    } cases[] = {
        {"a pilot sets a password", "/api/admin/users/u-tina/password", password, anna, 403},
        {"the office sets a short password", "/api/admin/users/u-tina/password", {{"password", "short"}}, office, 400},
        {"the office sets a creator's password", "/api/admin/users/u-cora/password", password, office, 403},
        {"the office signs a creator out", "/api/admin/users/u-cora/logout-all", {}, office, 403},
        {"the office activates a station", "/api/admin/stations", {{"baseId", "b-1"}}, office, 403},
        {"a creator activates a missing station", "/api/admin/stations", {{"baseId", "b-none"}}, creator, 404},
        {"a pilot reads the servers", "/api/admin/cluster/pair-code", {}, anna, 403},
        {"the office sets a password", "/api/admin/users/u-tina/password", password, office, 200},
    };
    for (const Case& c : cases) EXPECT_EQ(post(c.path, c.body, c.token).status, c.status) << c.what;
    EXPECT_FALSE(signIn("tina.n", "a new secret").empty());
    EXPECT_EQ(post("/api/admin/users/u-tina/logout-all", "{}", office).json.at("ended"), Json(1));
    EXPECT_EQ(serverRecords(*server).at(QStringLiteral("u-tina")).str(u"username"), QStringLiteral("tina.n"));

    const Answer station = post("/api/admin/stations", JsonObject{{"baseId", "b-1"}}, creator);
    ASSERT_EQ(station.status, 200) << station.body;
    EXPECT_EQ(station.json.at("username"), Json("base-nord-base"));
    const std::string stationPassword(station.json.at("password").as_string());
    const SyncRecord account = serverRecords(*server).at(QStringLiteral("station-base-b-1"));
    EXPECT_EQ(account.strings(u"roles"), QStringList{QStringLiteral("station")});
    EXPECT_EQ(account.str(u"stationBaseId"), QStringLiteral("b-1"));
    EXPECT_FALSE(account.has(u"password")) << "the password is in the answer alone";
    EXPECT_FALSE(signIn("base-nord-base", stationPassword).empty());
    const Answer again = post("/api/admin/stations", JsonObject{{"baseId", "b-1"}}, creator);
    EXPECT_EQ(again.json.at("username"), Json("base-nord-base")) << "a new password keeps the login";
    EXPECT_EQ(post("/api/admin/stations/station-base-b-1/logout-all", "{}", office).json.at("ended"), Json(0))
        << "the new password ended the session";
}

TEST_F(DevServerAdmin, ATerminalsLoginWorksTheCheckInDeskAndABasesLoginDoesNot)
{
    const std::string creator = tokenOf("cora", {"creator"});
    {
        auto db = server->database().lock();
        for (const auto& [id, type] : {std::pair{"t-1", "terminal"}, std::pair{"b-1", "base"}}) {
            StoredRecord record{id, type, RecordStore::takeSeq(db),
                                JsonText::parse(std::string_view(R"({"name":{"v":"Valley","t":"00000lvmtqo00-00000-test"}})")).as_object()};
            RecordStore::save(db, record, "test", startMillis);
        }
    }
    // The desk answers "no such flight" to its staff and refuses everyone else.
    for (const auto& [body, account, desk] : {std::tuple{JsonObject{{"terminalId", "t-1"}}, "station-terminal-t-1", true},
                                              std::tuple{JsonObject{{"baseId", "b-1"}}, "station-base-b-1", false}}) {
        const Answer station = post("/api/admin/stations", body, creator);
        ASSERT_EQ(station.status, 200) << station.body;
        EXPECT_EQ(serverRecords(*server).at(QString::fromLatin1(account)).flag(u"terminalStaff"), desk) << account;
        const std::string token = signIn(std::string(station.json.at("username").as_string()),
                                         std::string(station.json.at("password").as_string()));
        EXPECT_EQ(post("/api/booking/flights/lineFlight:none/walkins", JsonObject{{"name", "Luca Neri"}}, token).status,
                  desk ? 404 : 403)
            << account;
    }
}

// A backup takes the database's lock a step at a time: a write made between its steps is in the
// copy. Asked to stop, it stops and leaves no file; the cancel call is for those who may back up.
TEST_F(DevServerAdmin, ABackupCopiesStepByStepAndStopsWhenCancelled)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(data.path().toStdString()) / "copies";
    fs::create_directories(folder);
    int asked = 0;
    Backups::copyDatabase(server->database(), folder / "whole.sqlite", [&] {
        if (asked++ == 0) {
            auto db = server->database().lock();
            RecordStore::save(db, StoredRecord{"note-between", "note", RecordStore::takeSeq(db),
                                               JsonText::parse(std::string_view(R"({"text":{"v":"x","t":"00000lvmtqo00-00000-test"}})")).as_object()},
                              "test", clock.nowMillis());
        }
        return false;
    });
    EXPECT_GE(asked, 1);
    const std::string fresh = data.path().toStdString() + "/fresh";
    Backups::restoreInto(folder / "whole.sqlite", fresh);
    ServerOptions options;
    options.dataDir = fresh;
    start(options);
    EXPECT_TRUE(serverRecords(*server).contains(QStringLiteral("note-between")));

    EXPECT_THROW(Backups::copyDatabase(server->database(), folder / "stopped.sqlite", [] { return true; }),
                 Backups::BackupCancelled);
    EXPECT_FALSE(fs::exists(folder / "stopped.sqlite"));

    const std::string office = tokenOf("olga", {"secretary"});
    const std::string anna = tokenOf("anna", {"pilot"});
    EXPECT_EQ(post("/api/backups/cancel", "{}", anna).status, 403);
    const Answer idle = post("/api/backups/cancel", "{}", office);
    ASSERT_EQ(idle.status, 200) << idle.body;
    EXPECT_EQ(idle.json.at("making"), Json(false)) << "nothing was being made";
}

TEST_F(DevServerAdmin, ABackupLinkIsOneTimeAndTheStatusIsTheServersOwn)
{
    const std::string office = tokenOf("olga", {"secretary"});
    const std::string anna = tokenOf("anna", {"pilot"});
    EXPECT_EQ(post("/api/backups", "{}", anna).status, 403);
    const Answer made = post("/api/backups", "{}", office);
    ASSERT_EQ(made.status, 200) << made.body;
    const std::string name(made.json.at("backups").as_array()[0].as_object().at("name").as_string());
    EXPECT_EQ(post("/api/backups/..%2Fdevserver.db/link", "{}", office).status, 404);
    const Answer link = post("/api/backups/" + name + "/link", "{}", office);
    ASSERT_EQ(link.status, 200);
    const std::string path(link.json.at("path").as_string());
    EXPECT_EQ(path.find(office), std::string::npos) << "the link carries no sign-in token";
    auto c = client();
    const auto download = c.Get(path.c_str());
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body.substr(0, 15), "SQLite format 3");
    EXPECT_EQ(c.Get(path.c_str())->status, 404) << "used once";
    EXPECT_EQ(serverRecords(*server).at(QStringLiteral("backup:status")).str(u"savedHow"), QStringLiteral("download"));

    clock.advance(1000);
    EXPECT_EQ(post("/api/backups/saved", JsonObject{{"name", name}}, office).status, 200);
    EXPECT_EQ(post("/api/backups/settings", JsonObject{{"warnDays", 90}}, office).status, 400);
    EXPECT_EQ(post("/api/backups/settings", JsonObject{{"warnDays", 7}}, office).status, 200);
    const SyncRecord status = serverRecords(*server).at(QStringLiteral("backup:status"));
    EXPECT_EQ(status.str(u"savedHow"), QStringLiteral("copy"));
    EXPECT_EQ(status.whole(u"warnDays"), 7);

    Device device(*this, office, QStringLiteral("olgadev"));
    device.patch("backup", "backup:status", {{"savedAt", "2030-01-01T00:00:00.000Z"}});
    const Answer forged = device.sync();
    ASSERT_EQ(forged.json.at("refused").as_array().size(), 1u);
    EXPECT_EQ(serverRecords(*server).at(QStringLiteral("backup:status")).str(u"savedAt"),
              QStringLiteral("2024-05-01T07:30:01.000Z"));
}

// Partners live on the server alone: their keys and secrets never reach a shared record or an
// answer after the one that made them.
TEST_F(DevServerAdmin, PartnersKeepTheirKeysOnTheServer)
{
    const std::string creator = tokenOf("cora", {"creator"});
    const std::string office = tokenOf("olga", {"secretary"});
    const JsonObject form{{"name", "Dorv Aviation"}, {"slug", "dorvik"}, {"apiBase", "https://api.dorv.example/v1"},
                          {"apiKey", "partner-api-key-1"}, {"lang", "it"},
                          {"redirectUris", JsonArray{"https://www.dorv.example/cb"}}, {"loginUri", "https://api.dorv.example/launch"},
                          {"shareIdentity", true}};
    EXPECT_EQ(post("/api/admin/partners", form, office).status, 403);
    JsonObject plain = form;
    plain["apiBase"] = "http://api.dorv.example/v1";
    EXPECT_EQ(post("/api/admin/partners", plain, creator).status, 400) << "the API key travels over https only";
    const Answer made = post("/api/admin/partners", form, creator);
    ASSERT_EQ(made.status, 200) << made.body;
    const std::string secret(made.json.at("secrets").at("clientSecret").as_string());
    const std::string id(made.json.at("partner").at("id").as_string());
    EXPECT_EQ(made.json.at("partner").at("clientId"), Json("ptr-dorvik"));
    EXPECT_EQ(post("/api/admin/partners", form, creator).status, 409);

    JsonObject update = form;
    update["apiKey"] = "";
    update.erase("name");
    ASSERT_EQ(post("/api/admin/partners/" + id, update, creator).status, 200);
    EXPECT_EQ(post("/api/admin/partners/" + id, JsonObject{{"active", false}}, creator).status, 200);
    const Answer list = get("/api/admin/partners", creator);
    ASSERT_EQ(list.status, 200);
    const JsonObject& partner = list.json.at("partners").as_array()[0].as_object();
    EXPECT_EQ(partner.at("hasApiKey"), Json(true)) << "an empty key keeps the stored one";
    EXPECT_EQ(partner.at("active"), Json(false));
    const Answer rotated = post("/api/admin/partners/" + id + "/rotate", JsonObject{{"which", "clientSecret"}}, creator);
    const std::string second(rotated.json.at("secret").at("value").as_string());
    EXPECT_NE(second, secret);
    const Answer sheet = get("/api/admin/partners/" + id + "/sheet", creator);
    for (const std::string& answer : {list.body, sheet.body, get("/api/admin/partners", creator).body})
        for (const std::string& hidden : {secret, second, std::string("partner-api-key-1")})
            EXPECT_EQ(answer.find(hidden), std::string::npos) << hidden;
    for (const auto& [recordId, record] : serverRecords(*server))
        EXPECT_FALSE(QString::fromUtf8(JsonText::serialize(record.toJson())).contains(QStringLiteral("partner-api-key-1")));
    EXPECT_EQ(post("/api/admin/partners/" + id + "/sync", "{}", creator).json.at("sync").at("ok"), Json(false));
    auto c = client();
    EXPECT_EQ(read(c.Delete(("/api/admin/partners/" + id).c_str(), headers(creator))).status, 200);
    EXPECT_EQ(get("/api/admin/partners", creator).json.at("partners").as_array().size(), 0u);
}

// The server settings keep their secrets: never answered, kept when sent empty, listed as set.
TEST_F(DevServerAdmin, ServerSettingsNeverAnswerTheirSecrets)
{
    const std::string creator = tokenOf("cora", {"creator"});
    const std::string office = tokenOf("olga", {"secretary"});
    EXPECT_EQ(get("/api/admin/config", office).status, 403);
    Answer read = get("/api/admin/config", creator);
    ASSERT_EQ(read.status, 200);
    JsonObject config = read.json.at("config").as_object();
    config["mail"].as_object()["password"] = "app-password-16ch";
    config["port"] = 8788;
    Answer saved = post("/api/admin/config", JsonObject{{"config", config}}, creator);
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.json.at("changed"), (Json(JsonArray{"mail.password", "port"})));
    EXPECT_EQ(saved.json.at("config").at("mail").at("password"), Json(""));
    EXPECT_EQ(saved.json.at("secretsSet"), Json(JsonArray{"mail.password"}));
    EXPECT_EQ(saved.body.find("app-password-16ch"), std::string::npos);

    // Sent back as answered (the secret empty): nothing changes and the password stays.
    saved = post("/api/admin/config", JsonObject{{"config", saved.json.at("config")}}, creator);
    EXPECT_EQ(saved.json.at("changed"), Json(JsonArray()));
    EXPECT_EQ(saved.json.at("secretsSet"), Json(JsonArray{"mail.password"}));
    EXPECT_EQ(post("/api/admin/config", JsonObject{{"config", 1}}, creator).status, 400);

    // A secret without a value is answered as none, not as an empty stored one.
    config = saved.json.at("config").as_object();
    config["webcams"] = JsonObject{{"windyKey", nullptr}};
    saved = post("/api/admin/config", JsonObject{{"config", config}}, creator);
    EXPECT_TRUE(saved.json.at("config").at("webcams").at("windyKey").is_null()) << saved.body;
    EXPECT_EQ(saved.json.at("secretsSet"), Json(JsonArray{"mail.password"}));

    EXPECT_EQ(post("/api/admin/mail/test", JsonObject{{"to", "nobody"}}, creator).status, 400);
    EXPECT_EQ(post("/api/admin/mail/test", JsonObject{{"to", "cora@example.com"}}, creator).status, 200);
    ASSERT_EQ(server->mail().sent().size(), 1u);
    EXPECT_EQ(server->mail().sent()[0].to, "cora@example.com");
}

} // namespace AdminRoutesTest
} // namespace DevServer::Testing
