#include "server_fixture.h"

#include "command_line.h"
#include "demo_company.h"
#include "model/sync_record.h"

#include <QUrl>
#include <QUrlQuery>

#include <set>

namespace DevServer::Testing {
namespace {

std::vector<SyncRecord> recordsOfType(Server& server, const std::string& type)
{
    auto db = server.database().lock();
    std::vector<SyncRecord> out;
    for (const StoredRecord& stored : RecordStore::changedSince(db, 0, 100'000))
        if (stored.type == type) out.push_back(SyncRecord::fromJson(Json(stored.toJson())));
    return out;
}

using DevServerDemoCompany = ServerTest;

TEST_F(DevServerDemoCompany, SeedsEveryRoleFleetAndAMonthOfRosters)
{
    ASSERT_TRUE(DemoCompany::isEmpty(*server));
    const std::vector<DemoUser> users = DemoCompany::seed(*server);
    EXPECT_FALSE(DemoCompany::isEmpty(*server));

    std::set<std::string> roles;
    for (const DemoUser& user : users) roles.insert(user.roles);
    for (const char* role : {"pilot", "copilot", "pilot_other", "tcm", "doctor", "nurse", "alpine_rescuer", "technician",
                             "fuel_technician", "secretary", "safety_office", "management", "creator",
                             "softwareSpecialist", "coc", "station", "other"})
        EXPECT_TRUE(roles.contains(role)) << role;
    EXPECT_EQ(recordsOfType(*server, "user").size(), users.size());
    EXPECT_EQ(recordsOfType(*server, "base").size(), 3u);
    EXPECT_EQ(recordsOfType(*server, "activity").size(), 3u);
    EXPECT_EQ(recordsOfType(*server, "settings").size(), 1u);

    std::set<QString> types;
    for (const SyncRecord& type : recordsOfType(*server, "heliType")) {
        types.insert(type.id);
        EXPECT_FALSE(type.list("configs").empty());
        EXPECT_TRUE(type.has("preferredConfig"));
    }
    const std::vector<SyncRecord> helicopters = recordsOfType(*server, "helicopter");
    EXPECT_EQ(helicopters.size(), 4u);
    for (const SyncRecord& heli : helicopters) EXPECT_TRUE(types.contains(*heli.str("typeId")));

    // 31 days around today: one activity with day and night, two with day shifts only.
    std::set<QString> people;
    for (const SyncRecord& user : recordsOfType(*server, "user")) people.insert(user.id);
    const std::vector<SyncRecord> rosters = recordsOfType(*server, "roster");
    EXPECT_EQ(rosters.size(), 31u * 4);
    for (const SyncRecord& roster : rosters) {
        EXPECT_EQ(roster.id, "roster:" + *roster.str("activityId") + ":" + *roster.str("date") + ":" + *roster.str("shift"));
        EXPECT_EQ(roster.fields().begin()->key, "baseId");
        const JsonObject team = roster.withPrefix("team.");
        EXPECT_GE(team.size(), 3u) << roster.id.toStdString();
        std::set<std::string> seated;
        for (const auto& member : team) {
            const QString person = toQString(member.value().as_string());
            EXPECT_TRUE(people.contains(person));
            EXPECT_TRUE(roster.flag(QString("p." + person)));
            EXPECT_TRUE(seated.insert(person.toStdString()).second) << "one person in two seats";
        }
    }
}

TEST_F(DevServerDemoCompany, DemoUsersSignInByLinkOnlyAndReceiveTheCompany)
{
    const std::vector<DemoUser> users = DemoCompany::seed(*server);
    JsonObject login{{"username", "anna.pilot"}, {"password", ""}};
    EXPECT_EQ(post("/api/login", login).status, 401);

    const std::string link = server->signInLink(users.front().userId);
    const std::string code =
        QUrlQuery(QUrl(QString::fromStdString(link))).queryItemValue("signin").toStdString();
    const Answer signedIn = post("/api/login/link", JsonObject{{"code", std::string_view(code)}});
    ASSERT_EQ(signedIn.status, 200);
    EXPECT_EQ(signedIn.json.at("username").as_string(), users.front().username);

    const Answer first = post("/api/sync", JsonObject{{"seq", 0}}, std::string(signedIn.json.at("token").as_string()));
    ASSERT_EQ(first.status, 200);
    auto db = server->database().lock();
    EXPECT_EQ(first.json.at("records").as_array().size(), std::min<std::size_t>(RecordStore::count(db), 2000));
}

TEST(DevServerCommandLine, ReadsItsOptionsAndRefusesTheRest)
{
    std::string error;
    const CommandLine full = CommandLine::parse(
        {"--data", "/tmp/d", "--port=0", "--seed-demo", "--signin-user", "anna.pilot", "--signin-file=/tmp/l",
         "--node", "north2"},
        error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(full.dataDir, "/tmp/d");
    EXPECT_EQ(full.port, 0);
    EXPECT_TRUE(full.seedDemo);
    EXPECT_EQ(full.signInUser, "anna.pilot");
    EXPECT_EQ(full.signInFile, "/tmp/l");
    EXPECT_EQ(full.node, "north2");
    EXPECT_EQ(CommandLine::parse({"--data=/tmp/d"}, error).port, 8787);
    EXPECT_EQ(CommandLine::parse({"--data=/tmp/d"}, error).node, "") << "the default node";

    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{}, "--data is needed"},
        {{"--data"}, "--data needs a value"},
        {{"--data", "/d", "--port", "80x"}, "--port needs a number from 0 to 65535"},
        {{"--data", "/d", "--port", "70000"}, "--port needs a number from 0 to 65535"},
        {{"--data", "/d", "--signin-user", "anna"}, "--signin-user and --signin-file go together"},
        {{"--data", "/d", "--verbose"}, "Unknown argument: --verbose"},
        {{"--data", "/d", "--node", "North"}, "--node needs 1 to 32 lower-case letters and digits"},
        {{"--data", "/d", "--node="}, "--node needs 1 to 32 lower-case letters and digits"},
    };
    for (const auto& [args, expected] : refused) {
        CommandLine::parse(args, error);
        EXPECT_EQ(error, expected);
    }
    EXPECT_TRUE(CommandLine::parse({"--help"}, error).help);
    EXPECT_EQ(error, "");
}

} // namespace
} // namespace DevServer::Testing
