// Who may write what through "/api/sync": authors and the rules of each record type.

#include "read_filters.h"
#include "schema.h"
#include "server_fixture.h"
#include "sync_device.h"
#include "sync_exchange.h"
#include "write_rules.h"

namespace DevServer::Testing {
namespace WriteRightsTest {

using DevServerAuthors = ServerTest;

TEST_F(DevServerAuthors, EveryFieldMustBeAuthoredByTheSignedInUser)
{
    const std::string anna = addUser("anna", "a fine password");
    const std::string bert = addUser("bert", "another password");
    const std::string token = signIn("anna", "a fine password");
    const std::string before = canonical(serverRecords(*server));
    HlcClock clock2(QStringLiteral("anna000002"), [this] { return clock.nowMillis(); });
    struct Case {
        const char* name;
        std::optional<QString> author;
        // The forged field sits among the user's own fields of the same record.
        bool mixed;
    } cases[] = {
        {"another user", toQString(bert), false},
        {"another user, one field of several", toQString(bert), true},
        {"nobody", std::nullopt, false},
        {"an author that names no user", QStringLiteral("u-ghost"), true},
    };
    for (const Case& c : cases) {
        Device device(*this, token, "anna000001");
        device.patch("note", "n-own", {{"text", "Anna's own"}});
        SyncRecord forged = PatchBuilder(clock2, c.author).patch("note", "n-forged", {{"text", "forged"}});
        if (c.mixed) {
            SyncRecord own = PatchBuilder(clock2, toQString(anna)).patch("note", "n-forged", {{"own", "Anna's"}});
            own.mergeFrom(forged);
            forged = own;
        }
        device.outbox.emplace(forged.id, forged);
        const Answer answer = device.sync();
        EXPECT_EQ(answer.status, 403) << c.name;
        EXPECT_EQ(answer.error(), "Record 0 (n-forged): field \"text\" is not authored by the signed-in user") << c.name;
        EXPECT_EQ(canonical(serverRecords(*server)), before) << c.name;
    }
    Device device(*this, token, "anna000001");
    device.patch("note", "n-own", {{"text", "Anna's own"}});
    device.syncAll();
    const auto stored = serverRecords(*server);
    ASSERT_TRUE(stored.contains(QStringLiteral("n-own")));
    EXPECT_EQ(stored.at(QStringLiteral("n-own")).field(QStringLiteral("text"))->b, toQString(anna));
}

// The hook through which records of a restricted audience are served only to those entitled.
TEST(DevServerReadFilters, ARecordOfAFilteredTypeIsServedOnlyToThoseTheFilterAdmits)
{
    ManualClock clock{ServerTest::startMillis};
    Database database(":memory:");
    CommsChannel comms(clock);
    ReadFilters filters;
    filters.add(QStringLiteral("sheet"), [](const ReadRequest& r) {
        return r.record.str("personId") == r.readerId || (r.reader && r.reader->canManagePeople());
    });
    SyncExchange exchange(database, clock, comms, SyncLimits{100, 100, 60'000}, WriteRules::standard(), filters);
    {
        auto db = database.lock();
        createSchema(db);
        auto field = [](const char* value) {
            JsonObject f;
            f["v"] = value;
            f["t"] = "00000lvmtqo00-00000-test";
            return f;
        };
        auto save = [&](const char* id, const char* type, JsonObject fields) {
            RecordStore::save(db, StoredRecord{id, type, RecordStore::takeSeq(db), std::move(fields)}, "test",
                              ServerTest::startMillis);
        };
        JsonObject office;
        office["roles"] = JsonText::parse(std::string_view(R"({"v":["secretary"],"t":"00000lvmtqo00-00000-test"})"));
        save("u-office", "user", office);
        save("u-anna", "user", {{"username", field("anna")}});
        save("u-bert", "user", {{"username", field("bert")}});
        save("sheet:anna", "sheet", {{"personId", field("u-anna")}});
        save("note:1", "note", {{"text", field("for all")}});
    }
    auto servedTo = [&](const char* userId) {
        JsonObject request;
        request["seq"] = 0;
        const JsonObject answer = exchange.run(request, Caller{userId, "s", false});
        std::set<std::string> ids;
        for (const Json& record : answer.at("records").as_array()) ids.insert(std::string(record.at("id").as_string()));
        EXPECT_EQ(answer.at("seq").as_int64(), 5) << "a record left out still moves the cursor";
        return ids;
    };
    const std::set<std::string> all{"u-office", "u-anna", "u-bert", "sheet:anna", "note:1"};
    std::set<std::string> withoutSheet = all;
    withoutSheet.erase("sheet:anna");
    EXPECT_EQ(servedTo("u-anna"), all);
    EXPECT_EQ(servedTo("u-office"), all);
    EXPECT_EQ(servedTo("u-bert"), withoutSheet);
}

} // namespace WriteRightsTest
} // namespace DevServer::Testing
