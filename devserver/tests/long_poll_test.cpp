/*
 * Tests the waiting requests for comms, alarms and calls, which the server holds open until
 * something happens or their time is up. Each wait runs on a thread of its own, while the test
 * thread raises alarms, publishes call events or moves the test clock. Time limits count on that
 * clock, so a wait of 25 seconds ends as soon as the clock is advanced. Before acting, a test lets
 * awaitWaiters confirm that the request has reached its room; acting earlier could miss the wait
 * and leave the test hanging in get().
 */
#include "server_fixture.h"

#include <future>

namespace DevServer::Testing {
namespace {

// Two users with ids and tokens: anna is the one who waits and is alarmed, bert the sender of the
// alarms.
class DevServerLongPolls : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        // addUser returns the user's id, which alarms and call events use to name people; the
        // tokens are for the requests.
        anna = addUser("anna", "a fine password");
        bert = addUser("bert", "a fine password");
        annaToken = signIn("anna", "a fine password");
        bertToken = signIn("bert", "a fine password");
    }

    // Starts the request at once on another thread. With a deferred launch it would run only
    // inside get(), and awaitWaiters would wait for a request nobody has sent. Path and token are
    // copied, since the caller's strings may be gone while the request runs.
    std::future<Answer> wait(const std::string& path, const std::string& token)
    {
        return std::async(std::launch::async, [this, path, token] { return get(path, token); });
    }

    // Asks without waiting whether the answer is still out. The future is left untouched, so get()
    // can be called afterwards.
    static bool pending(std::future<Answer>& answer)
    {
        return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::timeout;
    }

    // An alarm sent by bert to the one given user. Its time comes from the test clock.
    JsonObject alarmFor(const std::string& userId)
    {
        JsonObject alarm;
        alarm["dutyId"] = "duty:a1:2024-05-01:day";
        alarm["text"] = "Mission";
        alarm["byId"] = std::string_view(bert);
        alarm["at"] = isoTime(clock.nowMillis());
        alarm["recipients"] = JsonArray{Json(std::string_view(userId))};
        return alarm;
    }

    std::string anna;
    std::string bert;
    std::string annaToken;
    std::string bertToken;
};

TEST_F(DevServerLongPolls, EachWaitEndsAtItsLimitWithNothing)
{
    auto comms = wait("/api/comms/wait?after=0&timeout=25", annaToken);
    auto alarms = wait("/api/alarms/wait?after=0&ringing=&timeout=25", annaToken);
    auto calls = wait("/api/calls/wait?after=0&timeout=25", annaToken);
    // Each kind of wait has its own room, so each is asked for its one waiter. The seconds here
    // are real time, a limit for a slow machine, and do not move the test clock.
    ASSERT_TRUE(server->comms().room().awaitWaiters(1, std::chrono::seconds(10)));
    ASSERT_TRUE(server->alarms().room().awaitWaiters(1, std::chrono::seconds(10)));
    ASSERT_TRUE(server->calls().room().awaitWaiters(1, std::chrono::seconds(10)));

    // 24,999 ms is one short of timeout=25; the single millisecond added below completes the
    // 25,000.
    clock.advance(24'999);
    EXPECT_TRUE(pending(comms));
    EXPECT_TRUE(pending(alarms));
    EXPECT_TRUE(pending(calls));
    clock.advance(1);

    const Answer c = comms.get();
    EXPECT_EQ(c.status, 200);
    // An expired wait is a normal answer with status 200. Comms says only whether something
    // changed, while alarms and calls send empty lists.
    EXPECT_FALSE(c.json.at("changed").as_bool());
    const Answer a = alarms.get();
    EXPECT_TRUE(a.json.at("alarms").as_array().empty());
    EXPECT_TRUE(a.json.at("stopped").as_array().empty());
    // Nothing was raised, so the position to continue from stays 0.
    EXPECT_EQ(a.json.at("seq").as_int64(), 0);
    const Answer k = calls.get();
    EXPECT_TRUE(k.json.at("events").as_array().empty());
    EXPECT_TRUE(k.json.at("calls").as_array().empty());
}

TEST_F(DevServerLongPolls, ShorterTimeoutsAreKeptAndLongerOnesRefused)
{
    auto shortWait = wait("/api/calls/wait?after=0&timeout=5", annaToken);
    ASSERT_TRUE(server->calls().room().awaitWaiters(1, std::chrono::seconds(10)));
    // Advancing just 5 seconds must end this wait; a limit fixed at 25 would leave get() blocked.
    clock.advance(5'000);
    EXPECT_EQ(shortWait.get().status, 200);

    // 26 is one second above the longest wait. The others are bad positions: below zero, not a
    // number, and a number in exponent form. All are answered at once, without moving the clock.
    for (const char* path : {"/api/calls/wait?timeout=26", "/api/comms/wait?after=-1", "/api/alarms/wait?after=x",
                             "/api/comms/wait?after=1e3"}) {
        const Answer answer = get(path, annaToken);
        EXPECT_EQ(answer.status, 400) << path;
        EXPECT_FALSE(answer.error().empty());
    }
    EXPECT_EQ(get("/api/comms/wait", "").status, 401);
}

TEST_F(DevServerLongPolls, AlarmWaitReturnsOnAnAlarmForTheUserOnly)
{
    auto annaWait = wait("/api/alarms/wait?after=0&timeout=25", annaToken);
    // A second session of the sender, waiting in the same room, hence the two waiters below.
    auto otherWait = wait("/api/alarms/wait?after=0&timeout=25", signIn("bert", "a fine password"));
    ASSERT_TRUE(server->alarms().room().awaitWaiters(2, std::chrono::seconds(10)));

    const JsonObject raised = server->alarms().raise(alarmFor(anna));
    // The clock has not moved, so only the alarm itself can have ended the wait.
    const Answer answer = annaWait.get();
    ASSERT_EQ(answer.status, 200);
    ASSERT_EQ(answer.json.at("alarms").as_array().size(), 1u);
    EXPECT_EQ(answer.json.at("alarms").as_array()[0].at("id"), raised.at("id"));
    EXPECT_EQ(answer.json.at("seq").as_int64(), 1);
    // The sender is told of the alarm's changes too; someone else is not.
    EXPECT_EQ(otherWait.get().json.at("alarms").as_array().size(), 1u);

    addUser("carla", "a fine password");
    auto stranger = wait("/api/alarms/wait?after=0&timeout=25", signIn("carla", "a fine password"));
    // The two earlier waits have been answered, so the one waiter expected is the new one. It asks
    // from position 0 although an alarm for someone else already exists, and still has to wait.
    ASSERT_TRUE(server->alarms().room().awaitWaiters(1, std::chrono::seconds(10)));
    server->alarms().raise(alarmFor(anna));
    EXPECT_TRUE(pending(stranger));
    // Lets the wait expire; otherwise get() would block, and its empty list shows that neither
    // alarm reached this user.
    clock.advance(25'000);
    EXPECT_TRUE(stranger.get().json.at("alarms").as_array().empty());
}

TEST_F(DevServerLongPolls, RingingAlarmsStopWhenAnsweredOrCancelled)
{
    // The two alarms take positions 1 and 2. Waiting after 2 means both are already known, so only
    // a later change can end the wait.
    const std::string first(server->alarms().raise(alarmFor(anna)).at("id").as_string());
    const std::string second(server->alarms().raise(alarmFor(anna)).at("id").as_string());
    const std::string ringing = "/api/alarms/wait?after=2&timeout=25&ringing=" + first + "," + second;

    auto waiting = wait(ringing, annaToken);
    ASSERT_TRUE(server->alarms().room().awaitWaiters(1, std::chrono::seconds(10)));
    server->alarms().acknowledge(first, anna, isoTime(clock.nowMillis()));
    const Answer acked = waiting.get();
    // Only the acknowledged alarm is reported as stopped, although both were named as ringing.
    EXPECT_EQ(acked.json.at("stopped"), JsonArray{Json(std::string_view(first))});
    // The changed alarm is sent again, with the acknowledgement filed under the user's id.
    EXPECT_EQ(acked.json.at("alarms").as_array()[0].at("acks").as_object().count(anna), 1u);

    // Continues from the position in the answer, so the acknowledgement just received does not end
    // the next wait.
    const std::string cursor = std::to_string(acked.json.at("seq").as_int64());
    auto next = wait("/api/alarms/wait?after=" + cursor + "&timeout=25&ringing=" + second, annaToken);
    ASSERT_TRUE(server->alarms().room().awaitWaiters(1, std::chrono::seconds(10)));
    server->alarms().cancel(second, isoTime(clock.nowMillis()));
    EXPECT_EQ(next.get().json.at("stopped"), JsonArray{Json(std::string_view(second))});

    // An alarm the server does not know stops at once.
    EXPECT_EQ(get("/api/alarms/wait?after=99&ringing=gone&timeout=25", annaToken).json.at("stopped"),
              JsonArray{Json("gone")});
}

TEST_F(DevServerLongPolls, CallWaitDeliversEventsAndTheCallTable)
{
    auto waiting = wait("/api/calls/wait?after=0&timeout=25", annaToken);
    ASSERT_TRUE(server->calls().room().awaitWaiters(1, std::chrono::seconds(10)));
    JsonObject call{{"id", "call-1"}, {"state", "ringing"}};
    // Reaches both users named. The events list tells what happened since the given position,
    // while calls shows the calls as they stand now.
    server->calls().publish(JsonObject{{"type", "ringing"}, {"call", call}}, {anna, bert});
    const Answer answer = waiting.get();
    EXPECT_EQ(answer.json.at("seq").as_int64(), 1);
    ASSERT_EQ(answer.json.at("events").as_array().size(), 1u);
    EXPECT_EQ(answer.json.at("calls").as_array()[0].at("id").as_string(), "call-1");

    call["state"] = "ended";
    server->calls().publish(JsonObject{{"type", "ended"}, {"call", call}}, {anna, bert});
    // Position 1 leaves out the first event, so only "ended" is delivered, and at once because it
    // already happened. The ended call is no longer in the table.
    const Answer after = get("/api/calls/wait?after=1&timeout=25", annaToken);
    EXPECT_EQ(after.json.at("events").as_array().size(), 1u);
    EXPECT_TRUE(after.json.at("calls").as_array().empty());
}

TEST_F(DevServerLongPolls, StoppingTheServerEndsWaitingPolls)
{
    auto waiting = wait("/api/comms/wait?after=0&timeout=25", annaToken);
    ASSERT_TRUE(server->comms().room().awaitWaiters(1, std::chrono::seconds(10)));
    server->stop();
    // The clock is not advanced, so only the stop can release this wait. What the answer holds is
    // left open; the test is that get() returns.
    waiting.get();
    SUCCEED();
}

} // namespace
} // namespace DevServer::Testing
