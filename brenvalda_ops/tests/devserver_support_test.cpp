// The shared fixture of the tests against the stand-in server, as the tests of a person's day use
// it: the demo company in a folder of its own, a demo user signed in through a one-time link, and
// the server going away and coming back with its data.
#include "devserver_support.h"

#include <gtest/gtest.h>

using namespace ServiceTest;

TEST_F(DevServerTest, ADemoUserSignsInByLinkAndTheCompanyOutlivesTheServerGoingAway)
{
    const std::vector<DevServer::DemoUser> users = demoServer();
    ASSERT_GE(users.size(), 2u);
    auto first = linkedDevice(users[0].userId);
    EXPECT_EQ(first->repo.userId(), QString::fromStdString(users[0].userId));
    const qsizetype bases = first->repo.ofType(QStringLiteral("base")).size();
    EXPECT_GT(bases, 0) << "the demo company reached the device";

    const QString link = server->signInLink(users[1].userId);
    auto second = device();
    second->signInWithLink(link);
    EXPECT_THROW(finish(device()->session.signInWithLink(link))->get(), ApiException) << "a link works once";

    // Away: a run fails and says so; back on the same address with the same records.
    serverAway();
    ASSERT_TRUE(finish(first->sync.syncNow())->done);
    EXPECT_NE(first->sync.state(), SyncState::idle);
    serverBack();
    second->syncOnce();
    EXPECT_EQ(second->repo.ofType(QStringLiteral("base")).size(), bases);
    first->syncOnce();
    EXPECT_EQ(first->sync.state(), SyncState::idle);
}

// The demo company of the test run: seeded once for every program by ctest's setup test
// (BRENVALDA_DEMO_SEED set); elsewhere it shows that the company is there with its users.
TEST(DemoCompanyCopy, IsSeeded)
{
    const QString shared = qEnvironmentVariable("BRENVALDA_DEMO_COMPANY");
    if (qEnvironmentVariableIsSet("BRENVALDA_DEMO_SEED") && !shared.isEmpty())
        EXPECT_FALSE(seedDemoInto(shared).empty());
    else
        EXPECT_FALSE(seededDemo().users.empty());
}
