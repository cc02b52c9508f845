// Who may write what through "/api/sync": authors and the rules of each record type.

#include "server_fixture.h"
#include "sync_device.h"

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

} // namespace WriteRightsTest
} // namespace DevServer::Testing
