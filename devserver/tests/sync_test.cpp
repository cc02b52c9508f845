/*
 * Drives "/api/sync" and "/api/comms/wait" over HTTP and checks the answers, the stored rows and
 * what devices end up holding. A Device patches records offline, posts its outbox and applies the
 * answer; plain posts replace it where a test needs a repeated, malformed or hand-written body.
 * Some rows are written straight into the database, to reach states an ordinary post would not
 * leave. Stamps and time limits follow the fixture's manual clock. A test that starts another
 * server on a fresh database has to add its users again.
 */
#include "sync_device.h"

#include "personnel/paycheck.h"

#include <QTemporaryDir>

#include <future>
#include <limits>
#include <map>
#include <set>

namespace DevServer::Testing {
namespace {

// Leaves each test a running server and two signed-in users, Anna without roles and Bert with two.
// Their user records have sequence 0 and do not appear in serverRecords, so an empty map there
// means that the test's posts stored nothing.
class DevServerSync : public ServerTest {
public:
    void SetUp() override
    {
        // Has to come first: adding users needs the server, and signing in needs its port.
        ServerTest::SetUp();
        addUser("anna", "a fine password");
        // Bert also edits the roster.
        addUser("bert", "a fine password", {}, {"pilot", "secretary"});
        annaToken = signIn("anna", "a fine password");
        bertToken = signIn("bert", "a fine password");
    }

    // Holds the database for this one read and gives it back on return, so that the requests
    // around it are not kept waiting.
    std::int64_t serverSeq()
    {
        auto db = server->database().lock();
        return RecordStore::currentSeq(db);
    }

    // Good for the server that SetUp started. Tests that call start() for a new in-memory database
    // sign in again and use that token.
    std::string annaToken;
    std::string bertToken;
};

// Two devices edit one record without seeing each other's changes, a second apart, and sync in an
// order that differs from the order of writing. Which value survives must depend on the stamps of
// the single fields and not on who posts first.
TEST_F(DevServerSync, ConflictingFieldWritesConvergeOnEveryDevice)
{
    Device anna(*this, annaToken, "anna000001");
    Device bert(*this, bertToken, "bert000001");

    // Both edit the same record offline; each field goes to its latest write.
    anna.patch("note", "note:a1:2024-05-01:day", {{"notes", "from Anna"}, {"helicopterId", "h-1"}});
    clock.advance(1000);
    bert.patch("note", "note:a1:2024-05-01:day", {{"notes", "from Bert"}, {"crew.commander", "u-bert"}});
    clock.advance(1000);
    anna.patch("note", "note:a1:2024-05-01:day", {{"crew.commander", "u-anna"}});
    bert.patch("roster", "roster:a1:2024-05-01:day", {{"p.u-bert", true}});

    // Bert posts first, though his notes are older than nothing and younger than Anna's.
    ASSERT_EQ(bert.sync().status, 200);
    // Anna's post is the last that brings changes, so one exchange gives her everything. Bert
    // posted before her and needs a second one, with an empty outbox, to receive her fields.
    ASSERT_EQ(anna.sync().status, 200);
    ASSERT_EQ(bert.sync().status, 200);

    const std::map<QString, SyncRecord> onServer = serverRecords(*server);
    // The canonical text holds values, stamps, authors and sequences, so the devices have to agree
    // with the server on more than what a user would see.
    EXPECT_EQ(canonical(anna.records), canonical(onServer));
    EXPECT_EQ(canonical(bert.records), canonical(onServer));
    // The notes were written at 0 ms by Anna and at 1000 ms by Bert, so his stay. The commander
    // was written at 1000 ms by Bert and at 2000 ms by Anna, so hers stays. Only Anna wrote the
    // helicopter, and no other write competes with it.
    const SyncRecord& duty = onServer.at("note:a1:2024-05-01:day");
    EXPECT_EQ(duty.str("notes"), "from Bert");
    EXPECT_EQ(duty.str("crew.commander"), "u-anna");
    EXPECT_EQ(duty.str("helicopterId"), "h-1");
    EXPECT_TRUE(onServer.at("roster:a1:2024-05-01:day").flag("p.u-bert"));
    EXPECT_TRUE(anna.outbox.empty());
    EXPECT_TRUE(bert.outbox.empty());
    EXPECT_EQ(anna.seq, serverSeq());
}

// Posts the same body twice, as a device does when it never saw the first answer. The second post
// must leave rows and sequence alone and still acknowledge both records, or the device could not
// clear its outbox.
TEST_F(DevServerSync, RepeatedPostChangesNothing)
{
    Device anna(*this, annaToken, "anna000001");
    anna.patch("note", "b-1", {{"name", "North"}, {"order", 1}});
    anna.patch("note", "b-2", {{"name", "South"}});
    const JsonObject body = anna.request();

    const Answer first = post("/api/sync", body, annaToken);
    ASSERT_EQ(first.status, 200) << first.body;
    const auto afterFirst = serverRecords(*server);
    const Answer second = post("/api/sync", body, annaToken);
    ASSERT_EQ(second.status, 200);

    EXPECT_EQ(canonical(serverRecords(*server)), canonical(afterFirst));
    EXPECT_EQ(second.json.at("seq"), first.json.at("seq"));
    EXPECT_EQ(second.json.at("acked"), first.json.at("acked"));
    // The body carries cursor 0 both times, so the second answer lists the two records again
    // although nothing new was written.
    EXPECT_EQ(second.json.at("records"), first.json.at("records"));
    EXPECT_EQ(first.json.at("acked").as_array().size(), 2u);
    EXPECT_EQ(first.json.at("records").as_array().size(), 2u);
    // "now" is the server's manual clock, not the machine's time.
    EXPECT_EQ(first.json.at("now").as_int64(), clock.nowMillis());
}

// The cursor is the "seq" a device sends back from its last answer. The test follows one record
// through a first sync, an idle sync and a change, and then sends a cursor far beyond the server's
// sequence.
TEST_F(DevServerSync, AnsweredRecordsFollowTheCursor)
{
    Device anna(*this, annaToken, "anna000001");
    Device bert(*this, bertToken, "bert000001");
    anna.patch("note", "b-1", {{"name", "North"}});
    anna.syncAll();
    bert.syncAll();
    EXPECT_EQ(bert.records.size(), 1u);

    // Nothing new: nothing answered.
    const Answer idle = bert.sync();
    EXPECT_TRUE(idle.json.at("records").as_array().empty());

    anna.patch("note", "b-1", {{"name", "North base"}});
    anna.syncAll();
    const Answer next = bert.sync();
    ASSERT_EQ(next.json.at("records").as_array().size(), 1u);
    EXPECT_EQ(bert.records.at("b-1").str("name"), "North base");

    // A cursor this server never gave (another data set) gets everything again.
    JsonObject stale;
    stale["seq"] = 999;
    const Answer fresh = post("/api/sync", stale, bertToken);
    // Sequence 999 lies above all this server has given out. Taken at its word it would yield an
    // empty answer, and the device would miss the record; instead the answer starts from the
    // beginning and brings the cursor back to the server's own.
    EXPECT_EQ(fresh.json.at("records").as_array().size(), 1u);
    EXPECT_EQ(fresh.json.at("seq").as_int64(), serverSeq());
}

// A device that merges partial records gets, past its cursor, only the fields changed since,
// with the whole field order; a first sync, or a device that did not ask, gets whole records.
TEST_F(DevServerSync, AnswersCarryOnlyTheFieldsChangedSinceTheCursor)
{
    Device anna(*this, annaToken, "anna000001");
    anna.patch("note", "b-1", {{"name", "North"}, {"order", 1}, {"code", "NB"}});
    anna.syncAll();
    // Taken between the two rounds of writing: the three fields of "b-1" lie at or before it, the
    // new "order" and the whole of "b-2" after it.
    const std::int64_t cursor = serverSeq();
    clock.advance(1000);
    anna.patch("note", "b-1", {{"order", 2}});
    anna.patch("note", "b-2", {{"name", "South"}});
    anna.syncAll();

    // Posts as Bert with a chosen cursor, with or without asking for parts, and gives the answered
    // records by id. No patches are sent, so the calls do not disturb what they measure.
    auto recordsAt = [&](std::int64_t seq, bool partial) {
        JsonObject body;
        body["seq"] = seq;
        if (partial) body["partial"] = true;
        const Answer answer = post("/api/sync", body, bertToken);
        EXPECT_EQ(answer.status, 200) << answer.body;
        std::map<std::string, JsonObject> out;
        for (const Json& item : answer.json.at("records").as_array())
            out[std::string(item.at("id").as_string())] = item.as_object();
        return out;
    };
    auto keysOf = [](const JsonObject& record) {
        std::vector<std::string> keys;
        for (const auto& field : record.at("f").as_object()) keys.emplace_back(field.key());
        return keys;
    };
    const std::vector<std::string> all{"name", "order", "code"};

    // Bert's device was up to date once; from an older cursor it gets what changed since.
    recordsAt(0, true);
    const auto changed = recordsAt(cursor, true);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(keysOf(changed.at("b-1")), std::vector<std::string>{"order"});
    EXPECT_EQ(changed.at("b-1").at("f").at("order").at("v"), Json(2));
    // "f" holds just the changed field, and "o" names all three in their order, so a device can
    // merge the part and still keep the fields in the server's order. A record without "o" is a
    // whole one.
    EXPECT_EQ(changed.at("b-1").at("o"), Json(JsonArray{"name", "order", "code"}));
    // Everything of a record made after the cursor is new: it goes whole.
    EXPECT_FALSE(changed.at("b-2").contains("o"));

    struct Case {
        const char* what;
        std::int64_t seq;
        bool partial;
    };
    // Two ways to get whole records: cursor 0, where the device can have nothing to merge into,
    // and a later cursor without "partial", where the device has not said that it can merge.
    for (const Case& c : {Case{"first sync", 0, true}, Case{"device that did not ask", cursor, false}}) {
        const auto whole = recordsAt(c.seq, c.partial);
        ASSERT_TRUE(whole.contains("b-1")) << c.what;
        EXPECT_EQ(keysOf(whole.at("b-1")), all) << c.what;
        EXPECT_FALSE(whole.at("b-1").contains("o")) << c.what;
    }

    // Posting the fields unchanged leaves their sequence: nothing new for the next cursor.
    const std::int64_t later = serverSeq();
    // Puts the record as synced, stamps included, back into the outbox. The server merges fields
    // it already has, which must not give them a new sequence.
    anna.outbox["b-1"] = anna.records.at("b-1").copy();
    anna.syncAll();
    const auto again = recordsAt(later, true);
    // Either outcome is allowed: the record may be missing from the answer or come without fields.
    // What must not happen is that an unchanged field is sent again.
    if (again.contains("b-1")) {
        EXPECT_TRUE(keysOf(again.at("b-1")).empty());
    }
}

// Stored records go out as the text their rows hold: the answer is byte for byte what writing
// the records, as read, into JSON gives, whatever their ids, keys, texts, numbers and nesting;
// records a reader may not get leave no trace in the list, wherever they fall.
TEST_F(DevServerSync, StoredRecordsGoOutByteForByteAsTheirJson)
{
    // Wraps a value as a stored field with a fixed stamp and author, so that the cases differ in
    // ids, keys and values alone.
    const auto field = [](Json value) {
        return JsonObject{{"v", std::move(value)}, {"t", "00000lvmtqo00-00000-test"}, {"b", "u-anna"}};
    };
    // Each case strains one part of writing JSON: quotes and backslashes in an id, control
    // characters and letters outside ASCII, numbers at the edges of their types, nesting with an
    // empty list, and no fields at all. The number -9007199254740993 is one step past the whole
    // numbers a double holds without gaps, so a detour through a double would change it.
    const std::vector<std::pair<std::string, JsonObject>> cases = {
        {"plain", {{"name", field("Base north")}}},
        {"quote\"back\\slash", {{"name", field("x")}}},
        {"\xc3\xbcn\x01" "ctl</script>", {{"n\xc3\xa4me\n", field("tab\there \"quoted\" \xe2\x82\xac")}}},
        {"numbers", {{"int", field(-9007199254740993LL)}, {"min", field(std::numeric_limits<std::int64_t>::min())},
                     {"big", field(std::numeric_limits<std::uint64_t>::max())}, {"real", field(80.5)},
                     {"zero", field(-0.0)}, {"huge", field(1e300)}, {"null", field(nullptr)}}},
        {"nested", {{"crew", field(JsonObject{{"pilot", "u-7"}, {"legs", JsonArray{JsonObject{{"from", "LIBF"}}, JsonArray{}, 1.5}}})}}},
        {"empty", {}},
    };
    // Stores a paycheck of Bert's, which Anna may not read. One is saved before all the cases and
    // one after them, so that records left out at both ends of the list would show as a stray
    // comma or a wrong count.
    const auto paycheck = [this](const std::string& id) {
        auto db = server->database().lock();
        StoredRecord record{id, Paycheck::recordType.toStdString(), RecordStore::takeSeq(db),
                            JsonObject{{"userId", JsonObject{{"v", "u-bert"}, {"t", "00000lvmtqo00-00000-test"}}}}};
        RecordStore::save(db, record, "test", startMillis);
    };
    paycheck("paycheck:u-bert:2024-04");
    // Each case also as a record the read filters judge and let through: Anna's own paycheck.
    std::vector<std::string> ids;
    for (const auto& [id, fields] : cases) {
        auto db = server->database().lock();
        RecordStore::save(db, StoredRecord{id, "note", RecordStore::takeSeq(db), fields}, "test", startMillis);
        // Two ids are added per case, so half the size is the case's index: the first gives
        // "2024-10", the sixth "2024-15". The text just has to differ, to give each paycheck an id
        // of its own.
        const std::string month = "2024-" + std::to_string(10 + ids.size() / 2);
        JsonObject own = fields;
        own["userId"] = field("u-anna");
        own["month"] = field(Json(std::string_view(month)));
        const std::string ownId = Paycheck::idFor("u-anna", QString::fromStdString(month)).toStdString();
        RecordStore::save(db, StoredRecord{ownId, Paycheck::recordType.toStdString(), RecordStore::takeSeq(db), own},
                          "test", startMillis);
        ids.push_back(id);
        ids.push_back(ownId);
    }
    paycheck("paycheck:u-bert:2024-05");

    const Answer answer = post("/api/sync", R"({"seq":0,"patches":[]})", annaToken);
    ASSERT_EQ(answer.status, 200) << answer.body;
    // Parsing the body and writing it again must give the same bytes. That shows the text put
    // together from stored rows to have the exact form the JSON writer gives, with no extra space,
    // comma or other escape.
    EXPECT_EQ(answer.body, JsonText::serializeStd(answer.json));
    const JsonArray& records = answer.json.at("records").as_array();
    ASSERT_EQ(records.size(), ids.size()) << "Bert's paychecks are his alone";
    // Taken after the answer has arrived, since the server needs the database to produce it.
    auto db = server->database().lock();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::optional<StoredRecord> stored = RecordStore::load(db, ids[i]);
        ASSERT_TRUE(stored);
        // Records are compared by position: they were saved with rising sequences, and the answer
        // lists them in that order.
        EXPECT_EQ(records[i], Json(stored->toJson())) << ids[i];
    }
}

// A record the read filters judge is judged from the fields its rule names, wherever they
// stand in its stored text and however it is written; what goes out is the stored text.
TEST_F(DevServerSync, AJudgedRecordIsJudgedFromItsOwnNamedFieldsWhereverTheyStandInItsText)
{
    addUser("cara", "a fine password");
    // A direct chat names its two members in its id. Anna is in the second of these chats but not
    // in the first, so the "chatId" that counts decides whether she gets the message.
    const std::string theirs = R"("chatId":{"v":"dm:u-bert|u-cara","t":"00000lvmtqo00-00000-test"})";
    const std::string annas = R"("chatId":{"v":"dm:u-anna|u-bert","t":"00000lvmtqo00-00000-test"})";
    // Builds the text of one field from a key and a value that is already JSON, so a case can
    // place quotes, braces or a nested "chatId" exactly where it wants them.
    const auto text = [](const std::string& key, const std::string& value) {
        return "\"" + key + R"(":{"v":)" + value + R"(,"t":"00000lvmtqo00-00000-test"})";
    };
    struct Case {
        const char* id;
        std::string fields;
        bool toAnna;
    };
    const std::vector<Case> cases = {
        {"chatMessage:plain", "{" + theirs + "}", false},
        {"chatMessage:own", "{" + annas + "}", true},
        {"chatMessage:nested-own", "{" + text("meta", R"({"chatId":"dm:u-anna|u-bert"})") + "," + theirs + "}", false},
        {"chatMessage:nested-theirs", "{" + text("meta", R"({"chatId":"dm:u-bert|u-cara"})") + "," + annas + "}", true},
        {"chatMessage:quoted", "{" + text("text", R"("\"chatId\":{\"v\":\"dm:u-anna|u-bert\"}")") + "," + theirs + "}", false},
        {"chatMessage:backslash", "{" + text("text", R"("ends in a backslash\\")") + "," + theirs + "}", false},
        {"chatMessage:escaped-key", R"({"chat\u0049d":{"v":"dm:u-bert|u-cara","t":"00000lvmtqo00-00000-test"}})", false},
        {"chatMessage:spaced", R"({ "text" : { "v" : [ 1 , { "a" : "}" } ] , "t" : "00000lvmtqo00-00000-test" } ,)"
                               R"( "chatId" : { "v" : "dm:u-bert|u-cara" , "t" : "00000lvmtqo00-00000-test" } })", false},
        {"chatMessage:none", "{" + text("text", R"("to everyone")") + "}", true},
        // Of two copies of a key the later counts, as when the record is read whole.
        {"chatMessage:twice-theirs", "{" + annas + "," + theirs + "}", false},
        {"chatMessage:twice-own", "{" + theirs + "," + annas + "}", true},
    };
    {
        auto db = server->database().lock();
        for (const Case& c : cases) {
            RecordStore::save(db, StoredRecord{c.id, "chatMessage", RecordStore::takeSeq(db), JsonObject{}}, "test", startMillis);
            // The text is written past RecordStore::save, which takes parsed fields: going through
            // them would lose the spacing, the escaped key and the doubled key that these cases
            // are about.
            db.prepare("UPDATE records SET fields = ? WHERE id = ?").bind(1, c.fields).bind(2, c.id).run();
        }
    }
    const Answer answer = post("/api/sync", R"({"seq":0,"patches":[]})", annaToken);
    ASSERT_EQ(answer.status, 200) << answer.body;
    std::set<std::string> served;
    for (const Json& record : answer.json.at("records").as_array()) served.insert(std::string(record.at("id").as_string()));
    for (const Case& c : cases) {
        EXPECT_EQ(served.contains(c.id), c.toAnna) << c.id;
        // As they are stored, byte for byte.
        if (c.toAnna) {
            // Looks for the whole stored text in the raw body. For "chatMessage:twice-own" that
            // means both copies of the key go out, although only the later one decided who may
            // read it.
            EXPECT_NE(answer.body.find(c.fields), std::string::npos) << c.id;
        }
    }
}

// What a judged row's rule reads is taken again from its text when the text changed under
// the same sequence.
TEST_F(DevServerSync, AJudgedRowChangedUnderItsSequenceIsJudgedFromItsNewText)
{
    addUser("cara", "a fine password");
    const std::string annas = R"({"chatId":{"v":"dm:u-anna|u-bert","t":"00000lvmtqo00-00000-test"}})";
    const std::string theirs = R"({"chatId":{"v":"dm:u-bert|u-cara","t":"00000lvmtqo00-00000-test"}})";
    {
        auto db = server->database().lock();
        RecordStore::save(db, StoredRecord{"chatMessage:1", "chatMessage", RecordStore::takeSeq(db), JsonObject{}}, "test",
                          startMillis);
    }
    // The third step returns to the first text, so both directions are covered: a record that
    // becomes hidden and one that becomes visible again.
    const std::vector<std::pair<std::string, bool>> steps = {{annas, true}, {theirs, false}, {annas, true}};
    for (const auto& [fields, toAnna] : steps) {
        {
            auto db = server->database().lock();
            db.prepare("UPDATE records SET fields = ? WHERE id = ?").bind(1, fields).bind(2, "chatMessage:1").run();
        }
        const Answer answer = post("/api/sync", R"({"seq":0,"patches":[]})", annaToken);
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.body.find("chatMessage:1") != std::string::npos, toAnna) << fields;
    }
}

// The server keeps what it read of a judged row for the next answer, never what was decided:
// the same rows, each with its own time, reach each reader by that reader's chats.
TEST_F(DevServerSync, RowsJudgedInAnEarlierAnswerAreJudgedAgainForEachReader)
{
    addUser("cara", "a fine password");
    const std::string caraToken = signIn("cara", "a fine password");
    const auto message = [](const std::string& chatId, int i) {
        const std::string stamp = R"(,"t":"00000lvmtqo00-00000-test"})";
        // Pads the number to three digits: 7 becomes 1007 and, without its first digit, "007".
        // Each message so gets a time of its own, and no two rows hold the same text.
        const std::string millis = std::to_string(1000 + i).substr(1);
        return R"({"chatId":{"v":")" + chatId + "\"" + stamp + R"(,"at":{"v":"2024-05-01T10:00:00.)" + millis + "Z\"" +
               stamp + "}";
    };
    // More rows than it takes to find that rows with a time of their own share no decision.
    constexpr int annas = 150;
    {
        auto db = server->database().lock();
        // Runs one past Anna's 150 messages: numbers 0 to 149 are hers and Bert's, and number 150
        // belongs to Bert and Cara.
        for (int i = 0; i <= annas; ++i) {
            const std::string id = "chatMessage:" + std::to_string(i);
            RecordStore::save(db, StoredRecord{id, "chatMessage", RecordStore::takeSeq(db), JsonObject{}}, "test", startMillis);
            const std::string fields = message(i < annas ? "dm:u-anna|u-bert" : "dm:u-bert|u-cara", i);
            db.prepare("UPDATE records SET fields = ? WHERE id = ?").bind(1, fields).bind(2, id).run();
        }
    }
    // Syncs from the start and keeps the ids of chat messages alone, so that other records in an
    // answer do not matter to the comparison.
    const auto served = [&](const std::string& token) {
        const Answer answer = post("/api/sync", R"({"seq":0,"patches":[]})", token);
        EXPECT_EQ(answer.status, 200) << answer.body;
        std::set<std::string> ids;
        for (const Json& record : answer.json.at("records").as_array())
            if (record.at("type") == "chatMessage") ids.insert(std::string(record.at("id").as_string()));
        return ids;
    };
    std::set<std::string> toAnna;
    for (int i = 0; i < annas; ++i) toAnna.insert("chatMessage:" + std::to_string(i));
    const std::set<std::string> toCara{"chatMessage:" + std::to_string(annas)};
    // The readers take turns, so Cara's answer follows one made for Anna, and Anna's second
    // follows Cara's. A decision kept from the reader before would show as a wrong set in one of
    // the four answers.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(served(annaToken), toAnna) << round;
        EXPECT_EQ(served(caraToken), toCara) << round;
    }
}

// Lines of several logbooks in one answer, judged once per owner: each reaches the reader by
// the owners its id and "userId" name, and by the reader's rights as they are at that answer.
TEST_F(DevServerSync, LogbookLinesReachAReaderByTheirOwnersAndTheReadersRightsOfThatAnswer)
{
    addUser("cara", "a fine password");
    const std::string stamp = R"(,"t":"00000lvmtqo00-00000-test"})";
    const std::string annas = R"({"userId":{"v":"u-anna")" + stamp + "}";
    struct Line {
        const char* id;
        std::string fields;
        bool toAnna;
    };
    // The id names an owner between its colons, and "userId" may name one too. An owner in the id
    // is enough, and so is "userId" where the id names none, as in "logEntry:k3" or "logEntry::x".
    // If the two differ, Anna does not get the line. "u-annabel" begins like "u-anna" but is
    // another owner, and "logEntry:u-anna" lacks the second colon, so it names no owner.
    const std::vector<Line> lines = {
        {"logEntry:u-anna:1", annas, true},
        {"logEntry:u-cara:1", "{}", false},
        {"logEntry:u-anna:2", "{}", true},
        {"logEntry:u-cara:2", annas, false}, // two owners
        {"logEntry:u-anna:3", annas, true},
        {"logEntry:u-annabel:1", "{}", false},
        {"logEntry:k3", annas, true},
        {"logEntry:k4", "{}", false},
        {"logEntry:u-anna", "{}", false},
        {"logEntry::x", annas, true},
        {"logEntry:u-cara:3", "{}", false},
    };
    {
        auto db = server->database().lock();
        for (const Line& line : lines) {
            RecordStore::save(db, StoredRecord{line.id, "logEntry", RecordStore::takeSeq(db), JsonObject{}}, "test", startMillis);
            db.prepare("UPDATE records SET fields = ? WHERE id = ?").bind(1, line.fields).bind(2, line.id).run();
        }
    }
    // Replaces Anna's whole user record, so the roles of the step before are gone and do not add
    // up. It locks the database inside the lambda, which frees it before the post that follows.
    const auto setRoles = [&](const std::string& roles) {
        auto db = server->database().lock();
        const std::string fields = R"({"username":{"v":"anna")" + stamp + R"(,"roles":{"v":)" + roles + stamp + "}";
        RecordStore::save(db, StoredRecord{"u-anna", "user", RecordStore::takeSeq(db), JsonText::parse(fields).as_object()},
                          "test", startMillis);
    };
    // Without rights, then seeing every logbook, then without again.
    const std::vector<std::pair<std::string, bool>> steps = {{"[]", false}, {R"(["secretary"])", true}, {R"(["pilot"])", false}};
    for (const auto& [roles, seesAll] : steps) {
        setRoles(roles);
        const Answer answer = post("/api/sync", R"({"seq":0,"patches":[]})", annaToken);
        ASSERT_EQ(answer.status, 200) << answer.body;
        std::set<std::string> served;
        for (const Json& record : answer.json.at("records").as_array()) served.insert(std::string(record.at("id").as_string()));
        // With the secretary's role all lines are expected, also those of two owners or none;
        // otherwise just the ones marked as Anna's.
        for (const Line& line : lines) EXPECT_EQ(served.contains(line.id), seesAll || line.toAnna) << roles << ' ' << line.id;
    }
}

// A row whose fields cannot be read goes out without fields; the rest of the answer as always.
TEST_F(DevServerSync, ARecordWhoseStoredFieldsCannotBeReadGoesOutWithoutThem)
{
    Device anna(*this, annaToken, "anna000001");
    for (const char* id : {"b-1", "b-2", "b-3", "b-4"}) anna.patch("note", id, {{"name", "Base"}});
    anna.sync();
    {
        auto db = server->database().lock();
        // Two kinds of damage: the text of "b-2" breaks off in the middle of a value, and "b-3" is
        // valid JSON but a list where an object is needed.
        for (const auto& [id, text] : {std::pair{"b-2", R"({"name":{"v":"Ba)"}, std::pair{"b-3", R"([1,2])"}})
            db.prepare("UPDATE records SET fields = ? WHERE id = ?").bind(1, text).bind(2, id).run();
    }
    const Answer answer = post("/api/sync", R"({"seq":0,"patches":[]})", bertToken);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const JsonArray& records = answer.json.at("records").as_array();
    ASSERT_EQ(records.size(), 4u);
    std::map<std::string, std::size_t> fieldCounts;
    for (const Json& record : records)
        fieldCounts[std::string(record.at("id").as_string())] = record.at("f").as_object().size();
    // Four records are answered and the two damaged ones have no fields. They are not left out,
    // and they do not spoil their neighbours "b-1" and "b-4".
    EXPECT_EQ(fieldCounts, (std::map<std::string, std::size_t>{{"b-1", 1}, {"b-2", 0}, {"b-3", 0}, {"b-4", 1}}));
}

TEST_F(DevServerSync, LongAnswersComeInPages)
{
    // Replaces the server that SetUp started, and its in-memory database with it, so Anna is added
    // and signed in anew.
    start({.maxSyncAnswer = 3});
    addUser("anna", "a fine password");
    Device anna(*this, signIn("anna", "a fine password"), "anna000001");
    for (int i = 0; i < 7; ++i) anna.patch("note", QString("b-%1").arg(i), {{"name", toJson(QString("Base %1").arg(i))}});
    const Answer first = anna.sync();
    EXPECT_TRUE(first.json.at("more").as_bool());
    EXPECT_EQ(first.json.at("records").as_array().size(), 3u);
    // The cursor of a page is the sequence of its last record, not the server's latest. With seven
    // records and three to a page, a cursor at the latest would skip the four still to come.
    EXPECT_EQ(first.json.at("seq").as_int64(), first.json.at("records").as_array()[2].at("seq").as_int64());
    // The first page is already applied, so this fetches the other four in two more exchanges, of
    // three records and one.
    anna.syncAll();
    EXPECT_EQ(canonical(anna.records), canonical(serverRecords(*server)));
}

// A record changed again after the first page's end comes in a later page: whole, as the
// device never had its older fields.
TEST_F(DevServerSync, APagedAnswerLosesNoFieldOfARecordChangedAgain)
{
    start({.maxSyncAnswer = 3});
    addUser("anna", "a fine password");
    addUser("bert", "a fine password");
    Device anna(*this, signIn("anna", "a fine password"), "anna000001");
    for (int i = 0; i < 7; ++i) anna.patch("note", QString("b-%1").arg(i), {{"name", toJson(QString("Base %1").arg(i))}});
    anna.syncAll();
    clock.advance(1000);
    // Gives "b-0" a new sequence and so moves it behind "b-6". Bert then gets b-1 to b-3, b-4 to
    // b-6 and at last "b-0". By that page his cursor has passed the sequence of its "name", and
    // picking fields by the cursor alone would send him just "order".
    anna.patch("note", "b-0", {{"order", 2}});
    anna.syncAll();

    const std::string bert = signIn("bert", "a fine password");
    std::map<std::string, JsonObject> received;
    std::int64_t seq = 0;
    // The limit of ten pages ends the test if "more" should never turn false; three are enough for
    // seven records.
    for (int page = 0; page < 10; ++page) {
        const Answer answer = post("/api/sync", JsonObject{{"seq", seq}, {"partial", true}, {"device", "bert000001"}}, bert);
        ASSERT_EQ(answer.status, 200) << answer.body;
        for (const Json& item : answer.json.at("records").as_array())
            received[std::string(item.at("id").as_string())] = item.as_object();
        seq = answer.json.at("seq").as_int64();
        if (!answer.json.at("more").as_bool()) break;
    }
    ASSERT_TRUE(received.contains("b-0"));
    EXPECT_TRUE(received.at("b-0").at("f").as_object().contains("name"));
    EXPECT_FALSE(received.at("b-0").contains("o")) << "whole";

    // Once up to date, the next change comes in part.
    anna.patch("note", "b-0", {{"order", 3}});
    anna.syncAll();
    const Answer next = post("/api/sync", JsonObject{{"seq", seq}, {"partial", true}, {"device", "bert000001"}}, bert);
    ASSERT_EQ(next.json.at("records").as_array().size(), 1u);
    EXPECT_FALSE(next.json.at("records").as_array()[0].at("f").as_object().contains("name"));
}

// Two devices use one id for records of different types. The first type the server stored stays,
// and the later patch is answered through "reset": the device drops its queued change and takes
// the server's record in place of its own.
TEST_F(DevServerSync, OneIdKeepsItsTypeAndTheDeviceIsReset)
{
    Device anna(*this, annaToken, "anna000001");
    Device bert(*this, bertToken, "bert000001");
    anna.patch("note", "x-1", {{"name", "North"}});
    anna.syncAll();
    bert.patch("helicopter", "x-1", {{"registration", "I-ABCD"}});
    const Answer answer = bert.sync();
    ASSERT_EQ(answer.json.at("reset").as_array().size(), 1u);
    EXPECT_EQ(answer.json.at("reset").as_array()[0].at("type").as_string(), "note");
    EXPECT_EQ(bert.records.at("x-1").type, "note");
    EXPECT_TRUE(bert.outbox.empty());
    EXPECT_EQ(serverRecords(*server).at("x-1").str("name"), "North");
}

TEST_F(DevServerSync, RecordsRemovedOnTheServerAreResetOnDevices)
{
    Device anna(*this, annaToken, "anna000001");
    anna.patch("note", "b-1", {{"name", "North"}});
    anna.patch("note", "b-2", {{"name", "South"}});
    anna.syncAll();
    {
        auto db = server->database().lock();
        // Removes the row directly, after Anna has received it. A list of records changed since
        // her cursor could not tell her of a row that is gone, so the news comes as a reset with
        // an empty type, on which the device deletes its copy.
        RecordStore::remove(db, "b-1");
    }
    const Answer answer = anna.sync();
    ASSERT_EQ(answer.json.at("reset").as_array().size(), 1u);
    EXPECT_EQ(answer.json.at("reset").as_array()[0].at("type").as_string(), "");
    EXPECT_FALSE(anna.records.contains("b-1"));
    EXPECT_TRUE(anna.records.contains("b-2"));
}

TEST_F(DevServerSync, FieldsStampedAheadOfTheServerAreRestamped)
{
    // The device's clock runs 10 minutes, or 600'000 ms, ahead of the server's, and its writes
    // carry stamps from that future.
    Device ahead(*this, annaToken, "anna000001", 10 * 60'000);
    Device bert(*this, bertToken, "bert000001");
    ahead.patch("note", "b-1", {{"name", "From the future"}, {"phone", "112"}});
    const JsonObject body = ahead.request();
    const Answer first = post("/api/sync", body, annaToken);
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(first.json.at("restamped").as_array().size(), 1u);
    const SyncRecord fixed = SyncRecord::fromJson(first.json.at("restamped").as_array()[0]);
    EXPECT_EQ(fixed.fields().size(), 2u);
    // The new stamp lies at the server's present time and the value is unchanged; both fields of
    // the record were corrected.
    EXPECT_EQ(Hlc::parse(fixed.field("name")->t).atMillis, clock.nowMillis());
    EXPECT_EQ(fixed.str("name"), "From the future");

    // The same post again: recognised, nothing changes, the same correction comes back.
    const std::int64_t seq = serverSeq();
    const Answer again = post("/api/sync", body, annaToken);
    EXPECT_EQ(serverSeq(), seq);
    EXPECT_EQ(again.json.at("restamped"), first.json.at("restamped"));
    // The device takes the correction for its own copy as well. If it kept the old stamp, its
    // value would go on beating the writes of others for ten minutes.
    ahead.apply(first.json, body);
    EXPECT_EQ(ahead.records.at("b-1").field("name")->t, fixed.field("name")->t);

    // A later write with a right clock now wins, as it would have without the lead.
    clock.advance(1000);
    bert.patch("note", "b-1", {{"name", "North"}});
    bert.syncAll();
    ahead.syncAll();
    EXPECT_EQ(ahead.records.at("b-1").str("name"), "North");
    EXPECT_EQ(canonical(ahead.records), canonical(serverRecords(*server)));
}

// These bodies are wrong as a whole and are answered with 400, before anything in them is applied.
// A body that is sound but holds one bad record is treated otherwise: that record alone is refused
// and the post succeeds.
TEST_F(DevServerSync, BadPostsSayWhatIsWrongAndChangeNothing)
{
    Device anna(*this, annaToken, "anna000001");
    anna.patch("note", "b-1", {{"name", "North"}});
    anna.syncAll();
    const auto before = serverRecords(*server);
    const std::int64_t seq = serverSeq();
    struct Case {
        std::string body;
        std::string error;
    } cases[] = {
        {"not json", "The request body is not valid JSON"},
        {"[1,2]", "The request body must be a JSON object"},
        {R"({"seq":-1})", "\"seq\" must lie between 0 and 9223372036854775807"},
        {R"({"seq":"12"})", "\"seq\" must be a whole number"},
        {R"({"patches":{}})", "\"patches\" must be a list"},
        // Read as infinity and as not a number, which no answer could carry to the devices.
        {R"({"patches":[{"id":"b-2","type":"note","f":{"n":{"v":1e999,"t":"00000lvmtqo00-00000-dev","b":"u-anna"}}}]})",
         "The request body holds a number too large for a real"},
        {R"({"patches":[{"id":"b-2","type":"note","f":{"n":{"v":[0e600],"t":"00000lvmtqo00-00000-dev","b":"u-anna"}}}]})",
         "The request body holds a number too large for a real"},
    };
    for (const Case& c : cases) {
        const Answer answer = post("/api/sync", c.body, annaToken);
        EXPECT_EQ(answer.status, 400) << c.body;
        // The expected text has to stand at the beginning; what follows, such as a parser's
        // detail, is left open.
        EXPECT_EQ(answer.error().rfind(c.error, 0), 0u) << answer.error();
    }
    EXPECT_EQ(canonical(serverRecords(*server)), canonical(before));
    EXPECT_EQ(serverSeq(), seq);
}

TEST_F(DevServerSync, ARecordThatCannotBeTakenIsRefusedAloneAndTheRestIsApplied)
{
    start({.maxRecordBytes = 2048});
    addUser("anna", "a fine password");
    const std::string token = signIn("anna", "a fine password");
    const std::string stamp = "00000lvmtqo00-00000-dev";
    // Id, type and key are given as JSON text with their quotes, so a case can put an empty id, a
    // type with a space or an escaped line break there. Value and stamp are sound, which leaves
    // the chosen part as the one reason to refuse.
    const auto withName = [&](const std::string& id, const std::string& type, const std::string& key) {
        return R"({"id":)" + id + R"(,"type":)" + type + R"(,"f":{)" + key + R"(:{"v":"x","t":")" + stamp + R"(","b":"u-anna"}}})";
    };
    struct Case {
        std::string record;
        std::string id;
        std::string reason;
    } cases[] = {
        {R"({"type":"note"})", "", "Record: \"id\" must be a text"},
        {withName(R"("")", R"("note")", R"("name")"), "", "the id must be 1 to 256 characters"},
        {withName("\"" + std::string(300, 'x') + "\"", R"("note")", R"("name")"), std::string(300, 'x'),
         "the id must be 1 to 256 characters"},
        {withName(R"("b-3")", R"("no spaces")", R"("name")"), "b-3", "the type must be a word"},
        {withName(R"("b-3")", R"("note")", R"("line\nbreak")"), "b-3", "a field key must be"},
        {R"({"id":"b-3","type":"note","f":{"name":{"v":1,"t":"yesterday"}}})", "b-3",
         "field \"name\" has no valid stamp"},
        {R"({"id":"b-3","type":"note","f":{"name":{"v":1}}})", "b-3", "field \"name\" has no valid stamp"},
        {R"({"id":"b-3","type":"note","f":{"name":{"v":1,"t":"z-0-evil"}}})", "b-3", "field \"name\" has no valid stamp"},
        {R"({"id":"b-3","type":"note","f":{"name":{"v":1,"t":"00000LVMTQO00-00000-DEV"}}})", "b-3",
         "field \"name\" has no valid stamp"},
        {R"({"id":"b-3","type":"note","f":{"name":5}})", "b-3", "Record \"b-3\": field \"name\" must be an object"},
        {R"({"id":"b-3","type":"note","f":{"name":{"v":")" + std::string(3000, 'x') + R"(","t":")" + stamp + R"("}}})",
         "b-3", "the record is too large (at most 2048 bytes)"},
    };
    for (const Case& c : cases) {
        const std::string before = withName(R"("b-ok")", R"("note")", R"("name")");
        const std::string after = withName(R"("b-ok2")", R"("note")", R"("name")");
        // The bad record stands between two good ones, which shows that those before it are kept
        // and those after it are still read. The good ones are the same in each round and are
        // acknowledged again each time.
        const Answer answer = post("/api/sync", R"({"patches":[)" + before + "," + c.record + "," + after + "]}", token);
        ASSERT_EQ(answer.status, 200) << c.record << answer.body;
        EXPECT_EQ(answer.json.at("acked"), JsonArray({"b-ok", "b-ok2"})) << c.record;
        const JsonArray& refused = answer.json.at("refused").as_array();
        ASSERT_EQ(refused.size(), 1u) << c.record;
        // The position in the post, counted from 0. The device finds its change by it, as the id
        // can be empty when the record had none.
        EXPECT_EQ(refused[0].at("index").as_int64(), 1);
        EXPECT_EQ(refused[0].at("id").as_string(), c.id);
        EXPECT_EQ(std::string(refused[0].at("reason").as_string()).find(c.reason), 0u) << refused[0].at("reason");
    }
    const auto onServer = serverRecords(*server);
    EXPECT_TRUE(onServer.contains("b-ok"));
    EXPECT_TRUE(onServer.contains("b-ok2"));
    // "b-3" is the id used by the later cases, and not one of them may have left a row behind.
    EXPECT_FALSE(onServer.contains("b-3"));
}

TEST_F(DevServerSync, OneIdTwiceInOnePostIsRefusedAndTheRepeatChangesNothing)
{
    // Far ahead, so that the server re-stamps: a second copy would land above the first.
    Device ahead(*this, annaToken, "anna000001", 10 * 60'000);
    ahead.patch("note", "b-1", {{"name", "First"}});
    JsonObject body = ahead.request();
    SyncRecord second("b-1", "note");
    // Stamped after the first copy by the same clock, so by the rule that the latest write wins it
    // would replace "First". It is refused because its id has already occurred in the post,
    // whatever its stamp.
    second.setField("name", FieldValue{"Second", ahead.clock.now().pack(), std::nullopt});
    body["patches"].as_array().push_back(second.toJson());

    const Answer first = post("/api/sync", body, annaToken);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json.at("acked"), JsonArray({"b-1"}));
    ASSERT_EQ(first.json.at("refused").as_array().size(), 1u);
    EXPECT_EQ(first.json.at("refused").as_array()[0].at("index").as_int64(), 1);
    EXPECT_EQ(first.json.at("refused").as_array()[0].at("reason").as_string(),
              "the record appears more than once in this post");
    const auto afterFirst = serverRecords(*server);
    EXPECT_EQ(afterFirst.at("b-1").str("name"), "First");

    // The repeat brings the same correction and leaves the rows as they were, also with the
    // refused copy still in the body.
    const Answer again = post("/api/sync", body, annaToken);
    EXPECT_EQ(canonical(serverRecords(*server)), canonical(afterFirst));
    EXPECT_EQ(again.json.at("restamped"), first.json.at("restamped"));
}

TEST_F(DevServerSync, RefusedTokenChangesNothing)
{
    // One character too many makes the token unknown. The device's constructor then finds no
    // caller and leaves the author unset, and sync() returns the 401 without applying anything.
    Device anna(*this, annaToken + "x", "anna000001");
    anna.patch("note", "b-1", {{"name", "North"}});
    const Answer answer = anna.sync();
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(answer.error(), "Session expired, please sign in again");
    EXPECT_TRUE(serverRecords(*server).empty());
    // The same body without any token is refused as well.
    EXPECT_EQ(post("/api/sync", anna.request()).status, 401);
}

TEST_F(DevServerSync, OversizedBodiesAreRefusedWithTheLimit)
{
    // The two limits differ so that a body can fall between them: 6000 characters exceed the 4096
    // bytes for JSON but not the 8192 for blobs, while 20000 exceed both. The message must name
    // the JSON limit in either case.
    start({.maxJsonBytes = 4096, .maxBlobBytes = 8192});
    addUser("anna", "a fine password");
    const std::string token = signIn("anna", "a fine password");
    Device anna(*this, token, "anna000001");
    anna.patch("note", "b-1", {{"name", toJson(QString(6000, 'x'))}});
    const Answer overJson = anna.sync();
    EXPECT_EQ(overJson.status, 413);
    EXPECT_EQ(overJson.error(), "Request too large (at most 4096 bytes)");

    // Replaces the queued value, as the new stamp is later; the first refusal has left the change
    // in the outbox.
    anna.patch("note", "b-1", {{"name", toJson(QString(20000, 'x'))}});
    // Above every limit, a JSON call still names its own.
    const Answer overAll = anna.sync();
    EXPECT_EQ(overAll.status, 413);
    EXPECT_EQ(overAll.error(), "Request too large (at most 4096 bytes)");
    EXPECT_TRUE(serverRecords(*server).empty());
}

TEST_F(DevServerSync, ChatRecordsWakeTheCommsWait)
{
    Device anna(*this, annaToken, "anna000001");
    anna.patch("note", "b-1", {{"name", "North"}});
    anna.syncAll();
    const std::int64_t cursor = anna.seq;

    // The call stays open until the server answers it, so it runs on a thread of its own while
    // this one goes on writing.
    auto waiting = std::async(std::launch::async, [&] {
        return get("/api/comms/wait?after=" + std::to_string(cursor) + "&timeout=25", bertToken);
    });
    // Without this the records could be written before the wait has begun, and the test would pass
    // or fail by chance. The 10 seconds are a limit in real time, not a pause.
    ASSERT_TRUE(server->comms().room().awaitWaiters(1, std::chrono::seconds(10)));
    // Other records do not wake it.
    anna.patch("note", "b-2", {{"name", "South"}});
    anna.syncAll();
    // Looks without waiting: the call is still open although a note has been stored in the
    // meantime.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    anna.patch("chatMessage", "m-1", {{"chatId", "dm:u-anna|u-bert"}, {"from", "u-anna"}, {"text", "Hello"}});
    anna.syncAll();
    const Answer woken = waiting.get();
    ASSERT_EQ(woken.status, 200) << woken.body;
    EXPECT_TRUE(woken.json.at("changed").as_bool());
    // The answer gives the sequence the server has reached, from which the next wait can go on.
    EXPECT_EQ(woken.json.at("seq").as_int64(), serverSeq());

    // A cursor at the latest chat change has nothing to wake for: the limit ends it.
    auto idle = std::async(std::launch::async, [&] {
        return get("/api/comms/wait?after=" + std::to_string(serverSeq()) + "&timeout=25", bertToken);
    });
    ASSERT_TRUE(server->comms().room().awaitWaiters(1, std::chrono::seconds(10)));
    // The call asked for 25 seconds and the wait goes by the manual clock, so moving it by 25'000
    // ms ends the wait without real time passing. The waiter has to be registered before the clock
    // moves.
    clock.advance(25'000);
    const Answer timedOut = idle.get();
    EXPECT_FALSE(timedOut.json.at("changed").as_bool());
}

// Both clocks run ahead, so that the server re-stamps both writes: without the outcome of the
// first post, its repeat would be re-stamped once more and land above the other device's write.
TEST_F(DevServerSync, ARepostAfterALostAnswerIsAnsweredAsTheFirstAndNotAppliedAgain)
{
    Device anna(*this, annaToken, "anna000001", 10 * 60'000);
    Device bert(*this, bertToken, "bert000001", 10 * 60'000);
    anna.patch("note", "b-1", {{"name", "Anna's"}});
    anna.patch("note", "b-2", {{"name", "South"}, {"phone", "112"}});
    anna.patch("roster", "roster:a:2024-05-01:day", {{"p.u-anna", true}}); // anna may not edit the roster
    // The body is kept and sent again unchanged: its patch ids and the device's name let the
    // server know the repeat.
    const JsonObject body = anna.request();
    const Answer first = post("/api/sync", body, annaToken);
    ASSERT_EQ(first.status, 200) << first.body;
    ASSERT_EQ(first.json.at("refused").as_array().size(), 1u);

    // The answer never reached Anna; Bert writes the same field meanwhile.
    clock.advance(1000);
    bert.patch("note", "b-1", {{"name", "Bert's"}});
    bert.syncAll();
    const std::int64_t seq = serverSeq();

    const Answer again = post("/api/sync", body, annaToken);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(serverSeq(), seq) << "nothing applied again";
    EXPECT_EQ(serverRecords(*server).at("b-1").str("name"), "Bert's");
    for (const char* part : {"acked", "refused", "restamped"})
        EXPECT_EQ(again.json.at(part), first.json.at(part)) << part;

    // Anna applies the repeated answer in place of the lost one. It clears her outbox and sets the
    // refused roster change aside, as the first would have done.
    anna.apply(again.json, body);
    anna.syncAll();
    bert.syncAll();
    EXPECT_EQ(anna.records.at("b-1").str("name"), "Bert's");
    anna.records.erase("roster:a:2024-05-01:day"); // refused: it stays on Anna's device only
    EXPECT_EQ(canonical(anna.records), canonical(serverRecords(*server)));
    EXPECT_EQ(canonical(bert.records), canonical(serverRecords(*server)));

    // Outcomes belong to the signed-in user: Bert posting Anna's ids is judged on its own.
    const Answer forged = post("/api/sync", body, bertToken);
    EXPECT_TRUE(forged.json.at("acked").as_array().empty()) << forged.body;
    EXPECT_EQ(forged.json.at("refused").as_array().size(), 3u);
    // Each refusal carries the record as the server holds it, for the device to show again;
    // none where the server holds none.
    const auto held = serverRecords(*server);
    for (const Json& refusal : forged.json.at("refused").as_array()) {
        const QString id = toQString(refusal.at("id").as_string());
        const Json* stored = refusal.as_object().if_contains("stored");
        // The roster change was refused from the start, so the server has no such record and the
        // refusal carries no "stored". For the two notes it does, and "b-1" then shows Bert's
        // text.
        if (!held.contains(id)) {
            EXPECT_EQ(stored, nullptr) << id.toStdString();
            continue;
        }
        ASSERT_NE(stored, nullptr) << id.toStdString();
        EXPECT_EQ(stored->at("id"), toJson(id));
        EXPECT_EQ(stored->at("f").at("name").at("v"), toJson(held.at(id).str("name").value_or(QString()))) << id.toStdString();
    }

    // A patch id that is no plain word is refused on its own; so is the post of a bad device id.
    JsonObject odd = body;
    odd["patches"].as_array()[0].as_object()["patch"] = "a b";
    const Answer oddPatch = post("/api/sync", odd, annaToken);
    ASSERT_EQ(oddPatch.status, 200);
    EXPECT_EQ(oddPatch.json.at("refused").as_array()[0].at("reason").as_string(),
              "\"patch\" must be 1 to 64 letters, digits, \"-\" or \"_\"");
    // A bad patch id spoils one record, and the rest of the post is still judged. The device id
    // belongs to the whole post, so a number there is answered with 400.
    odd = body;
    odd["device"] = 7;
    EXPECT_EQ(post("/api/sync", odd, annaToken).status, 400);
}

// Outcomes are kept so that a repeated post can be answered as before, and they have two limits:
// three per device and 60'000 ms. Anna's five patches leave 3, and Bert's one makes 4, because the
// number is counted for each device by itself.
TEST_F(DevServerSync, RememberedOutcomesAreBoundedPerDeviceAndInTime)
{
    start({.patchMemoryMillis = 60'000, .patchMemoryPerDevice = 3});
    addUser("anna", "a fine password");
    addUser("bert", "a fine password");
    Device anna(*this, signIn("anna", "a fine password"), "anna000001");
    Device bert(*this, signIn("bert", "a fine password"), "bert000001");
    const auto remembered = [this] {
        auto db = server->database().lock();
        return RecordStore::patchOutcomeCount(db);
    };
    for (int i = 0; i < 5; ++i) anna.patch("note", QString("b-%1").arg(i), {{"name", "x"}});
    anna.syncAll();
    EXPECT_EQ(remembered(), 3u) << "the newest outcomes of the device";
    bert.patch("note", "c-1", {{"name", "y"}});
    bert.syncAll();
    EXPECT_EQ(remembered(), 4u);

    // One millisecond past the limit. Bert's next post then leaves its own outcome alone: Anna's
    // three and his earlier one are gone.
    clock.advance(60'001);
    bert.patch("note", "c-2", {{"name", "z"}});
    bert.syncAll();
    EXPECT_EQ(remembered(), 1u) << "older outcomes are forgotten";
}

// A data folder from before the server kept each field's sequence and the checksum of the
// texts it wrote opens, serves its records whole and takes new writes.
TEST_F(DevServerSync, ADataFolderFromBeforeOpensAndServesItsRecords)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // start() takes the options by value, so the same ones open the folder a second time.
    const ServerOptions options{.dataDir = data.path().toStdString()};
    start(options);
    addUser("anna", "a fine password");
    const std::string anna = signIn("anna", "a fine password");
    Device first(*this, anna, "anna000001");
    first.patch("note", "b-1", {{"name", "kept"}});
    first.patch("note", "b-2", {{"name", "also kept"}});
    first.syncAll();
    // Closes the database before the test opens the file itself.
    server.reset();
    {
        Database old(data.filePath("devserver.db").toStdString());
        auto db = old.lock();
        // The trigger works on the column that is dropped next, so it has to go first.
        db.exec("DROP TRIGGER records_fields_sum");
        db.exec("ALTER TABLE records DROP COLUMN fields_sum");
        db.exec("ALTER TABLE records DROP COLUMN field_seqs");
    }
    start(options);
    // Another device with the old token: sessions are kept in the folder too, so nobody has to
    // sign in again after the restart.
    Device second(*this, anna, "anna000002");
    second.patch("note", "b-3", {{"name", "new"}});
    second.syncAll();
    const std::map<std::string, std::string> all{{"b-1", "kept"}, {"b-2", "also kept"}, {"b-3", "new"}};
    // Whole, and in part to the device that has everything up to its last cursor.
    for (const char* request : {R"({"seq":0,"patches":[]})", R"({"seq":1,"patches":[],"partial":true,"device":"anna000002"})"}) {
        const Answer answer = post("/api/sync", request, anna);
        ASSERT_EQ(answer.status, 200) << answer.body;
        std::map<std::string, std::string> names;
        for (const Json& record : answer.json.at("records").as_array())
            if (record.at("type").as_string() == "note")
                names[std::string(record.at("id").as_string())] = record.at("f").at("name").at("v").as_string();
        EXPECT_EQ(names.at("b-3"), "new") << request;
        for (const auto& [id, name] : names) EXPECT_EQ(name, all.at(id)) << request;
        // A part need not name all three records; it has to bring the new one, and no name in it
        // may be wrong. The full answer must hold all three.
        if (std::string_view(request).find("partial") == std::string_view::npos) {
            EXPECT_EQ(names, all);
        }
    }
}

// Sums kept by a server that did not yet clear them when a text changed without its sum are
// checked once, when the folder opens: a text changed so is read, not sent as it stands.
TEST_F(DevServerSync, AFieldsSumKeptBeforeItWasKeptTrueIsCheckedWhenTheFolderOpens)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const ServerOptions options{.dataDir = data.path().toStdString()};
    start(options);
    addUser("anna", "a fine password");
    const std::string anna = signIn("anna", "a fine password");
    Device device(*this, anna, "anna000001");
    for (const char* id : {"b-1", "b-2", "b-3"}) device.patch("note", id, {{"name", "Base"}});
    device.syncAll();
    server.reset();
    {
        Database old(data.filePath("devserver.db").toStdString());
        auto db = old.lock();
        // With the trigger gone the updates below leave the old sums in place beside the new
        // texts, as such a folder would have them.
        db.exec("DROP TRIGGER records_fields_sum");
        for (const auto& [id, text] : {std::pair{"b-2", R"({"name":{"v":"Ba)"}, std::pair{"b-3", R"({"name":{"v":"Changed","t":"00000lvmtqo00-00000-test"}})"}})
            db.prepare("UPDATE records SET fields = ? WHERE id = ?").bind(1, text).bind(2, id).run();
    }
    start(options);
    const Answer answer = post("/api/sync", R"({"seq":0,"patches":[]})", anna);
    ASSERT_EQ(answer.status, 200) << answer.body;
    std::map<std::string, std::string> names;
    for (const Json& record : answer.json.at("records").as_array())
        if (record.at("type").as_string() == "note") {
            const JsonObject& fields = record.at("f").as_object();
            names[std::string(record.at("id").as_string())] = fields.empty() ? "" : std::string(fields.at("name").at("v").as_string());
        }
    // "b-1" is untouched. "b-2" no longer parses and comes without fields, shown here as an empty
    // name. "b-3" parses and comes with its changed text. Trusting the old sums would have sent
    // the broken text of "b-2" as it stands and ruined the whole answer.
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"b-1", "Base"}, {"b-2", ""}, {"b-3", "Changed"}}));
}

TEST_F(DevServerSync, TheStampClockSurvivesARestartAndEachServerStampsWithItsNode)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const ServerOptions options{.dataDir = data.path().toStdString(), .nodeName = "north1"};
    start(options);
    addUser("anna", "a fine password");
    addUser("bert", "a fine password");
    const std::string anna = signIn("anna", "a fine password");
    const std::string bert = signIn("bert", "a fine password");
    // The lead of 10 minutes makes the server correct the stamp, so the stored one comes from the
    // server's own clock and carries its node name.
    Device first(*this, anna, "anna000001", 10 * 60'000);
    first.patch("note", "b-1", {{"name", "earlier"}});
    first.syncAll();
    const Hlc earlier = Hlc::parse(serverRecords(*server).at("b-1").field("name")->t);
    EXPECT_EQ(earlier.node, "north1");
    EXPECT_EQ(earlier.atMillis, clock.nowMillis());

    // The server comes back with its clock set back a little; a later write still wins.
    server.reset();
    // Set 5000 ms before the stamp already stored. A server that took its stamps from this clock
    // alone would place the later write below the earlier one, and "earlier" would win.
    ManualClock behind(clock.nowMillis() - 5000);
    ServerOptions again = options;
    // start() always uses the fixture's clock, so the server is built by hand here and the
    // password cost and rules that start() would set are filled in.
    again.passwordCost = Secrets::PasswordCost::minimum();
    again.writeRules = &rulesWithNotes();
    server = std::make_unique<Server>(again, behind);
    port = server->listen("127.0.0.1", 0);
    // The device still follows the fixture's clock with its lead. It is 605'000 ms ahead of the
    // restarted server, so this write is corrected as well and the two server stamps can be
    // compared.
    Device later(*this, bert, "bert000001", 10 * 60'000);
    later.patch("note", "b-1", {{"name", "later"}});
    later.syncAll();
    const SyncRecord stored = serverRecords(*server).at("b-1");
    EXPECT_EQ(stored.str("name"), "later");
    EXPECT_GT(Hlc::parse(stored.field("name")->t), earlier);

    // The server runs on a clock that is local to this test, so it has to go before that clock
    // does.
    server.reset();
    // "north1" was accepted above. A name with a capital letter makes the constructor throw, so
    // such a server never starts.
    EXPECT_THROW(std::make_unique<Server>(ServerOptions{.nodeName = "North"}, clock), std::invalid_argument);
}

} // namespace
} // namespace DevServer::Testing
