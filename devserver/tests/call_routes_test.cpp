// Calls through the server: who may start, join, decline, leave and hand over, that signals go
// only between devices of the same call, that a call nobody answers ends by itself, and that a
// chat call that ended is a message of its chat.

#include "server_fixture.h"
#include "store/store_lookup.h"

#include "comms/comms.h"

#include <future>

namespace DevServer::Testing {
namespace {

// Three signed-in users and short forms of the call requests. Anna and Bert are the two sides of
// the chat calls, Carl is the outsider. Time moves only when a test advances the clock.
class DevServerCalls : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        for (const char* name : {"anna", "bert", "carl"}) {
            ids[name] = addUser(name, "a fine password");
            tokens[name] = signIn(name, "a fine password");
        }
    }

    // The smaller id comes first, so both members get the same chat id whoever asks: u-bert and
    // u-anna give "dm:u-anna|u-bert".
    static std::string direct(const std::string& a, const std::string& b) { return "dm:" + std::min(a, b) + "|" + std::max(a, b); }

    // Hides the start of ServerTest, which starts a server; within this class the name means
    // starting a call.
    Answer start(const std::string& who, const JsonObject& body) { return post("/api/calls/start", body, tokens[who]); }

    // Anna calls Bert from their direct chat on her device "anna-1".
    std::string annaCallsBert(bool video = false)
    {
        const Answer started = start("anna", {{"chatId", direct(ids["anna"], ids["bert"])}, {"video", video}, {"device", "anna-1"}});
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and so do not compile
        // in a function that returns a string.
        EXPECT_EQ(started.status, 200) << started.body;
        return std::string(started.json.at("call").at("id").as_string());
    }

    Answer action(const std::string& who, const std::string& callId, const std::string& name, const JsonObject& body)
    {
        return post("/api/calls/" + callId + "/" + name, body, tokens[who]);
    }

    // Reads the user's events and open calls without blocking, as the timeout is 0. With after = 0
    // the events come from the beginning; the "seq" of an earlier answer limits them to what
    // happened since.
    JsonObject waitFor(const std::string& who, std::int64_t after = 0)
    {
        const Answer answer = get("/api/calls/wait?after=" + std::to_string(after) + "&timeout=0", tokens[who]);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.json;
    }

    // Reduces the events to their types in order, so that a test can compare a whole course of a
    // call at once.
    static std::vector<std::string> types(const JsonObject& wait)
    {
        std::vector<std::string> out;
        for (const Json& e : wait.at("events").as_array()) out.emplace_back(e.at("type").as_string());
        return out;
    }

    std::map<std::string, std::string> ids;
    std::map<std::string, std::string> tokens;
};

TEST_F(DevServerCalls, AChatCallRingsTheOtherMemberAndEndsWhenOneSideLeaves)
{
    const std::string id = annaCallsBert(true);
    // Bert has not joined yet: being rung is enough for the call to be listed in his wait.
    const JsonObject offered = waitFor("bert");
    ASSERT_EQ(offered.at("calls").as_array().size(), 1u);
    const JsonObject& call = offered.at("calls").as_array()[0].as_object();
    EXPECT_EQ(call.at("by").as_string(), ids["anna"]);
    EXPECT_EQ(call.at("ring").as_array(), (JsonArray{Json(ids["bert"])})) << "only the chat's other member";
    EXPECT_TRUE(call.at("baseId").is_null());
    EXPECT_TRUE(call.at("answeredAt").is_null());
    EXPECT_TRUE(waitFor("carl").at("calls").as_array().empty()) << "not shown to people outside the chat";

    const Answer joined = action("bert", id, "join", {{"device", "bert-1"}, {"listen", false}});
    ASSERT_EQ(joined.status, 200) << joined.body;
    EXPECT_FALSE(joined.json.at("call").at("answeredAt").is_null());
    // Anna counts as a member from the start, without a join of her own.
    EXPECT_EQ(joined.json.at("call").at("members").as_array().size(), 2u);

    ASSERT_EQ(action("bert", id, "leave", {{"device", "bert-1"}}).status, 200);
    const JsonObject after = waitFor("anna");
    // The end is no event of its own: the "left" event carries the call with endedAt already set.
    EXPECT_EQ(types(after), (std::vector<std::string>{"started", "joined", "left"}));
    const JsonObject& left = after.at("events").as_array().back().as_object();
    EXPECT_EQ(left.at("device").as_string(), "bert-1");
    EXPECT_FALSE(left.at("call").at("endedAt").is_null()) << "one device alone does not keep a call";
    EXPECT_TRUE(after.at("calls").as_array().empty());
    EXPECT_EQ(action("anna", id, "leave", {{"device", "anna-1"}}).status, 409) << "the call has ended";
}

TEST_F(DevServerCalls, SignalsGoOnlyBetweenDevicesOfTheCall)
{
    const std::string id = annaCallsBert();
    ASSERT_EQ(action("bert", id, "join", {{"device", "bert-1"}, {"listen", false}}).status, 200);
    // The cursor lies behind "started" and "joined", so the later wait shows only what the signals
    // below caused.
    const std::int64_t cursor = waitFor("anna").at("seq").as_int64();
    const JsonObject offer{{"sdp", "v=0"}, {"type", "offer"}};

    struct Case {
        const char* who;
        const char* from;
        const char* to;
        int status;
    };
    // The sender must have joined with the device it names: Carl is refused even when he names
    // Bert's device, and so is Bert with bert-2, which never joined. Once the sender is accepted,
    // a target that is not in the call, or is the sending device itself, gives 409.
    for (const Case& c : {Case{"bert", "bert-1", "anna-1", 200}, Case{"carl", "carl-1", "anna-1", 403},
                          Case{"carl", "bert-1", "anna-1", 403}, Case{"bert", "bert-2", "anna-1", 403},
                          Case{"bert", "bert-1", "someone", 409}, Case{"bert", "bert-1", "bert-1", 409}}) {
        const Answer sent = action(c.who, id, "signal", {{"device", c.from}, {"toDevice", c.to}, {"data", offer}});
        EXPECT_EQ(sent.status, c.status) << c.who << " " << c.from << " -> " << c.to << ": " << sent.body;
    }
    // The data must be an object; a plain string is refused although both devices are right.
    EXPECT_EQ(action("bert", id, "signal", {{"device", "bert-1"}, {"toDevice", "anna-1"}, {"data", "text"}}).status, 400);

    const JsonObject anna = waitFor("anna", cursor);
    ASSERT_EQ(types(anna), std::vector<std::string>{"signal"}) << "one relayed signal, the refused ones never";
    const JsonObject& signal = anna.at("events").as_array()[0].as_object();
    EXPECT_EQ(signal.at("callId").as_string(), id);
    EXPECT_EQ(signal.at("fromDevice").as_string(), "bert-1");
    // The offer arrives as it was sent; the server passes the content on unchanged.
    EXPECT_EQ(signal.at("data"), offer);
    EXPECT_TRUE(waitFor("carl").at("events").as_array().empty());
}

TEST_F(DevServerCalls, OnlyThoseOfferedTheCallMayJoinOrDeclineIt)
{
    const std::string id = annaCallsBert();
    EXPECT_EQ(action("carl", id, "join", {{"device", "carl-1"}, {"listen", true}}).status, 403);
    EXPECT_EQ(action("carl", id, "decline", {}).status, 403);
    // Bert may join, but anna-1 is already in the call under Anna, so this is a conflict and not a
    // missing right.
    EXPECT_EQ(action("bert", id, "join", {{"device", "anna-1"}, {"listen", false}}).status, 409)
        << "a device of somebody else";
    // Leaving is bound to the owner of the device, or Bert could throw Anna out of the call.
    EXPECT_EQ(action("bert", id, "leave", {{"device", "anna-1"}}).status, 403);
    EXPECT_EQ(action("anna", id, "speaker", {{"userId", ids["bert"]}}).status, 409) << "a chat call has no speaker";
    // Carl asks for the same impossible thing as Anna above but gets 403, so an outsider does not
    // learn what kind of call it is.
    EXPECT_EQ(action("carl", id, "speaker", {{"userId", ids["carl"]}}).status, 403) << "the right before what the call is";
    EXPECT_EQ(action("anna", "no-such-call", "join", {{"device", "anna-2"}}).status, 404);
    EXPECT_EQ(action("anna", id, "join", {{"device", ""}}).status, 400);

    struct StartCase {
        const char* who;
        JsonObject body;
        int status;
    };
    const std::string annaBert = direct(ids["anna"], ids["bert"]);
    // In order: a chat Carl is not in, neither chat nor base, both at once, a video flag that is
    // not a boolean, an unknown base, and a chat of Anna with herself, which leaves nobody to
    // ring.
    for (const StartCase& c : {StartCase{"carl", {{"chatId", annaBert}, {"device", "carl-1"}}, 403},
                               StartCase{"anna", {{"device", "anna-2"}}, 400},
                               StartCase{"anna", {{"chatId", annaBert}, {"baseId", "b"}, {"device", "anna-2"}}, 400},
                               StartCase{"anna", {{"chatId", annaBert}, {"video", "yes"}, {"device", "anna-2"}}, 400},
                               StartCase{"anna", {{"baseId", "no-base"}, {"device", "anna-2"}}, 404},
                               StartCase{"anna", {{"chatId", "dm:u-anna|u-anna"}, {"device", "anna-2"}}, 409}}) {
        const Answer answer = start(c.who, c.body);
        EXPECT_EQ(answer.status, c.status) << JsonText::serializeStd(c.body) << ": " << answer.body;
    }
    EXPECT_EQ(post("/api/calls/start", JsonObject{{"chatId", annaBert}, {"device", "x"}}).status, 401);

    // Bert declines: nobody else is rung, so the caller is not kept waiting.
    ASSERT_EQ(action("bert", id, "decline", {}).status, 200);
    const JsonObject anna = waitFor("anna");
    // Only the last event counts here; "started" comes before it. The refused attempts above did
    // not end the call, or this decline would have failed.
    EXPECT_EQ(types(anna).back(), "declined");
    EXPECT_FALSE(anna.at("events").as_array().back().at("call").at("endedAt").is_null());
}

// A base call rings the base's crew on duty: only the members of the base's chat call the base.
TEST_F(DevServerCalls, OnlyTheMembersOfABasesChatCallTheBase)
{
    ids["olga"] = addUser("olga", "a fine password", {}, {"secretary"});
    tokens["olga"] = signIn("olga", "a fine password");
    {
        // The base is written straight into the store, with the lock held only for this block so
        // that the requests below find the database free.
        auto db = server->database().lock();
        RecordStore::save(db, StoredRecord{"b-1", "base", RecordStore::takeSeq(db),
                                           JsonObject{{"name", JsonObject{{"v", "North"}, {"t", "00000lvmtqo00-00000-test"}}}}},
                          "test", startMillis);
    }
    // The base exists, so the 403 comes from Carl's missing membership and not from an unknown id.
    const Answer stranger = start("carl", {{"baseId", "b-1"}, {"device", "carl-1"}});
    EXPECT_EQ(stranger.status, 403) << stranger.body;
    EXPECT_EQ(stranger.json.at("error"), "only the members of a base's chat may call the base");
    // The office is in every base's chat: past the right, nobody is on duty to ring.
    EXPECT_EQ(start("olga", {{"baseId", "b-1"}, {"device", "olga-1"}}).status, 409);
}

TEST_F(DevServerCalls, ACallNobodyAnswersEndsAfterItsRingTime)
{
    const std::string id = annaCallsBert();
    // Taken after the call started, so the wait below has nothing to report yet and really blocks.
    const std::int64_t cursor = waitFor("bert").at("seq").as_int64();
    // The long poll needs a thread of its own, because this one has to move the clock while the
    // request is open.
    auto waiting = std::async(std::launch::async, [&] {
        return get("/api/calls/wait?after=" + std::to_string(cursor) + "&timeout=25", tokens["bert"]);
    });
    // The clock may move only once the request is waiting. Otherwise the wait could begin after
    // the advance and count its 25 s from there.
    ASSERT_TRUE(server->calls().room().awaitWaiters(1, std::chrono::seconds(10)));
    clock.advance(20'000);
    // These 50 ms are real time, not the test's clock: a short chance for a wrong early answer to
    // show up.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "still ringing";
    // 20,000 + 4,999 = 24,999 ms, one millisecond short of the wait's own limit of 25 s.
    clock.advance(4'999);
    // Brings the total to 60,000 ms, by which the unanswered call must have ended. The same step
    // also passes the limit of the wait, hence the two possible outcomes below.
    clock.advance(35'001);
    const Answer missed = waiting.get();
    ASSERT_EQ(missed.status, 200);
    JsonObject wait = missed.json;
    // The wait may have ended at its own limit just before the call did: a new one is woken
    // by the ending (the hand-driven clock stands still meanwhile).
    if (wait.at("events").as_array().empty())
        wait = get("/api/calls/wait?after=" + std::to_string(cursor) + "&timeout=25", tokens["bert"]).json;
    ASSERT_EQ(types(wait), std::vector<std::string>{"missed"});
    EXPECT_FALSE(wait.at("events").as_array()[0].at("call").at("endedAt").is_null());
    EXPECT_TRUE(wait.at("calls").as_array().empty());
    // Bert was rung, but a call that was missed cannot be joined afterwards.
    EXPECT_EQ(action("bert", id, "join", {{"device", "bert-1"}, {"listen", false}}).status, 409);
}

TEST_F(DevServerCalls, AnAnsweredCallDoesNotTimeOut)
{
    const std::string id = annaCallsBert();
    ASSERT_EQ(action("bert", id, "join", {{"device", "bert-1"}, {"listen", false}}).status, 200);
    // Twice the 60 s after which the unanswered call above is over. The join must have stopped the
    // ring time, so neither "missed" nor "left" may follow.
    clock.advance(120'000);
    const JsonObject anna = waitFor("anna");
    EXPECT_EQ(anna.at("calls").as_array().size(), 1u);
    EXPECT_EQ(types(anna), (std::vector<std::string>{"started", "joined"}));
}

TEST_F(DevServerCalls, AChatCallEndsAsACallMessageOfItsChat)
{
    const std::string chatId = direct(ids["anna"], ids["bert"]);
    // Answered after 3 s, held for 65 s: a video call of 1:05.
    const std::string held = annaCallsBert(true);
    // The ringing does not count towards the length: 65 s from the answer give 1:05, where
    // counting from the start would give 1:08.
    clock.advance(3'000);
    ASSERT_EQ(action("bert", held, "join", {{"device", "bert-1"}, {"listen", false}}).status, 200);
    clock.advance(65'000);
    ASSERT_EQ(action("bert", held, "leave", {{"device", "bert-1"}}).status, 200);
    // Declined, and given up before anybody answered: both missed.
    ASSERT_EQ(action("bert", annaCallsBert(), "decline", {}).status, 200);
    const std::string givenUp = annaCallsBert();
    // Here the caller leaves while it still rings. Nobody declined, yet the chat shows the same
    // "Missed call".
    ASSERT_EQ(action("anna", givenUp, "leave", {{"device", "anna-1"}}).status, 200);

    // Taken only after the last request, since the lock is held to the end of the test.
    auto db = server->database().lock();
    const StoreLookup lookup(db);
    QStringList previews;
    for (const SyncRecord* record : lookup.ofType(ChatMessage::recordType)) {
        const ChatMessage message(*record);
        EXPECT_EQ(message.chatId().toStdString(), chatId);
        EXPECT_EQ(message.kind(), ChatKind::call);
        // Bert ended the first two calls, by leaving and by declining, yet the message is still
        // from Anna.
        EXPECT_EQ(message.from().toStdString(), ids["anna"]) << "the caller";
        EXPECT_TRUE(message.at()) << "the time the call started";
        previews << message.preview(lookup);
    }
    // Sorted so that the test does not depend on the order in which the store returns the
    // messages. The full list also proves that each of the three calls left exactly one message.
    previews.sort();
    EXPECT_EQ(previews, (QStringList{"Missed call", "Missed call", "Video call 1:05"}));
}

} // namespace
} // namespace DevServer::Testing
