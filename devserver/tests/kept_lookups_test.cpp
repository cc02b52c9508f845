// What one answer's lookup read of the records serves the next answer, brought up to the rows
// written since, and never across readers' rights: what it answers is what a reading afresh
// answers.

#include "http/long_polls.h"
#include "rules/read_filters.h"
#include "rules/write_rules.h"
#include "seeded_demo.h"
#include "server_fixture.h"
#include "store/activity_log.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/store_lookup.h"
#include "store/sync_exchange.h"
#include "sync_device.h"

#include "medical/medical_rules.h"
#include "model/duty.h"
#include "model/hlc.h"
#include "model/ids.h"
#include "model/patch_builder.h"
#include "model/record_index.h"
#include "model/rule_memo.h"
#include "comms/comms.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace DevServer::Testing {
namespace KeptLookupsTest {

// A "sheet" reaches those whom a "crew" record files under the sheet's base, asked through an
// index as the rules of patient data ask for a base's crews.
const ReadFilters& crewFilters()
{
    // Built once and kept for the whole run, so the reference handed to each fixture's exchange
    // stays valid.
    static const ReadFilters filters = [] {
        ReadFilters f;
        f.addAudience(QStringLiteral("sheet"), {.keys = {QStringLiteral("baseId")}}, [](const ReadRequest& r) {
            static const RecordIndexSpec& byBase = RecordIndexSpec::field(QStringLiteral("crew"), QStringLiteral("baseId"));
            // The answer depends on crew records and not on the sheet alone: a write to a crew
            // changes who gets a sheet that was itself never touched. That is what makes a stale
            // index visible in these tests.
            for (const SyncRecord* crew : r.lookup.indexed(byBase, r.record.str("baseId").value_or(QString())))
                if (!crew->isDeleted() && crew->str("personId") == r.readerId) return true;
            return false;
        });
        return f;
    }();
    return filters;
}

const WriteRules& crewWrites()
{
    // The standard rules plus one for crew records that gives every writer the same answer. The
    // test that posts a crew patch needs it to be acknowledged.
    static const WriteRules rules = [] {
        WriteRules r = WriteRules::standard();
        r.add(QStringLiteral("crew"), [](const WriteRequest&) { return QString(); });
        return r;
    }();
    return rules;
}

// Every field gets the same fixed stamp, so two versions of a record written here differ in their
// values and not in their stamps.
JsonObject field(const char* value)
{
    JsonObject f;
    f["v"] = value;
    f["t"] = "00000lvmtqo00-00000-test";
    return f;
}

class DevServerKeptLookups : public ::testing::Test {
public:
    void SetUp() override
    {
        // The guard is held to the end of the set-up. The tests likewise close their locked blocks
        // before they call the exchange, which works on the same database.
        auto db = database.lock();
        createSchema(db);
        ActivityLog::createSchema(db);
        save(db, "u-anna", "user", {{"username", field("anna")}});
        save(db, "u-bert", "user", {{"username", field("bert")}});
        save(db, "sheet:1", "sheet", {{"baseId", field("b-1")}});
        // The one link between a person and the sheet: anna is crew of b-1 and so gets sheet:1,
        // while bert has a user record but no crew record.
        save(db, "crew:1", "crew", {{"baseId", field("b-1")}, {"personId", field("u-anna")}});
    }

    // Through the server's write path: a new sequence.
    static void save(LockedDb& db, const char* id, const char* type, JsonObject fields)
    {
        RecordStore::save(db, StoredRecord{id, type, RecordStore::takeSeq(db), std::move(fields)}, "test", ServerTest::startMillis);
    }

    static std::set<std::string> idsOf(const JsonObject& answer)
    {
        std::set<std::string> ids;
        for (const Json& record : answer.at("records").as_array()) ids.insert(std::string(record.at("id").as_string()));
        return ids;
    }

    // Everything the user is served from the start, posting nothing.
    std::set<std::string> servedTo(const char* userId)
    {
        JsonObject request;
        request["seq"] = 0;
        return idsOf(exchange.run(request, Caller{userId, "s", false}));
    }

    // Goes up by one for an answer that went on from the kept reading and stays put for one read
    // afresh, so the tests can tell the two apart even when the records served are the same.
    std::uint64_t reused() const { return exchange.keptLookups().reused(); }

    ManualClock clock{ServerTest::startMillis};
    Database database{":memory:"};
    CommsChannel comms{clock};
    // Declared last because it is built from the database, clock and comms above: members are
    // initialised in the order of declaration and destroyed in reverse.
    SyncExchange exchange{database, clock, comms, SyncLimits{100, 100, 60'000, 1u << 20}, crewWrites(), crewFilters()};
};

// Answers that post nothing go on from what the one before read; each reader is still judged
// by their own rights.
TEST_F(DevServerKeptLookups, AnswersThatPostNothingGoOnFromTheLastReadingAndJudgeEachReader)
{
    EXPECT_TRUE(servedTo("u-anna").contains("sheet:1"));
    // The first answer finds nothing kept, so it does not count as a reuse.
    EXPECT_EQ(reused(), 0u);
    struct Case {
        const char* reader;
        bool getsSheet;
    };
    // The readers alternate so that each one goes on from a reading made for somebody with other
    // rights: bert, right after anna, must not inherit her sheet, and anna must get it back after
    // him. The last reader has no user record at all.
    const Case cases[] = {{"u-anna", true}, {"u-bert", false}, {"u-anna", true}, {"u-nobody", false}};
    std::uint64_t expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(servedTo(c.reader).contains("sheet:1"), c.getsSheet) << c.reader;
        // Exactly one reuse per answer: 1, 2, 3 and 4 over the four cases.
        EXPECT_EQ(reused(), ++expected) << c.reader << ": the answer read the records again";
    }
}

// A write of a record between two answers, with a new sequence or under the old one, is read
// into what the first read; a removed row gives the second a fresh reading.
TEST_F(DevServerKeptLookups, ARecordWrittenBetweenTwoAnswersIsWhatTheSecondReads)
{
    // Bert asks first so that the reading kept already holds the crews of b-1 without him.
    EXPECT_FALSE(servedTo("u-bert").contains("sheet:1"));
    {
        auto db = database.lock();
        save(db, "crew:2", "crew", {{"baseId", field("b-1")}, {"personId", field("u-bert")}});
    }
    EXPECT_TRUE(servedTo("u-bert").contains("sheet:1")) << "a new crew record under a new sequence";
    EXPECT_EQ(reused(), 1u);
    {
        auto db = database.lock();
        // Plain SQL goes past RecordStore and leaves the row's sequence as it was, so a check of
        // sequences alone would miss the change. The crew moves from b-1 to b-2, which means the
        // index must also drop it from its old key.
        db.prepare("UPDATE records SET fields = ? WHERE id = ?")
            .bind(1, R"({"baseId":{"v":"b-2","t":"00000lvmtqo00-00000-test"},"personId":{"v":"u-bert","t":"00000lvmtqo00-00000-test"}})")
            .bind(2, "crew:2")
            .run();
    }
    EXPECT_FALSE(servedTo("u-bert").contains("sheet:1")) << "a row changed under its old sequence";
    EXPECT_EQ(reused(), 2u);
    {
        auto db = database.lock();
        // crew:1 was anna's only claim to the sheet; a copy of it left in the reading would go on
        // serving her.
        RecordStore::remove(db, "crew:1");
    }
    EXPECT_FALSE(servedTo("u-anna").contains("sheet:1")) << "a removed record";
    EXPECT_EQ(reused(), 2u) << "read afresh";
}

// An answer that writes goes on from the reading kept, serves by its own writes and keeps what
// it read for the next answer.
TEST_F(DevServerKeptLookups, AnAnswerThatWritesIsJudgedByItsOwnWritesAndKeepsItsReading)
{
    EXPECT_FALSE(servedTo("u-bert").contains("sheet:1"));
    // The second answer shows that a reading is in use before the write comes, so the count of 2
    // below belongs to the writing answer itself.
    EXPECT_FALSE(servedTo("u-bert").contains("sheet:1"));
    ASSERT_EQ(reused(), 1u);
    HlcClock stamps(QStringLiteral("bert"), [this] { return clock.nowMillis(); });
    const SyncRecord crew = PatchBuilder(stamps, QStringLiteral("u-bert"))
                                .patch(QStringLiteral("crew"), QStringLiteral("crew:2"),
                                       {{"baseId", "b-1"}, {"personId", "u-bert"}});
    JsonObject request;
    // One request both posts the patch and asks for everything from the start. The sheet can be in
    // its answer only if the filters already see the crew record that the same request brought.
    request["seq"] = 0;
    request["patches"] = JsonArray{crew.toJson()};
    const JsonObject answer = exchange.run(request, Caller{"u-bert", "s", false});
    ASSERT_EQ(answer.at("acked").as_array().size(), 1u) << JsonText::serializeStd(answer);
    EXPECT_TRUE(idsOf(answer).contains("sheet:1"));
    EXPECT_EQ(reused(), 2u);
    // Nothing but crew:2 gives bert the sheet, so the next answer, which posts nothing, has to
    // find that write in the reading it goes on from.
    EXPECT_TRUE(servedTo("u-bert").contains("sheet:1"));
    EXPECT_EQ(reused(), 3u) << "the reading goes on past the write";
}

// A data set that was restored, or replaced by another, is read afresh though its sequence
// and rows look the same.
TEST_F(DevServerKeptLookups, ARestoreOrAnotherDataSetDropsTheReading)
{
    // The answer itself is not looked at; the call is made to leave a reading behind.
    servedTo("u-anna");
    for (const char* key : {"restoreId", "dataId"}) {
        {
            auto db = database.lock();
            // Only the meta value changes and no record is touched, so neither rows nor sequences
            // can give the change away.
            writeMeta(db, key, std::string("another-") + key);
        }
        EXPECT_TRUE(servedTo("u-anna").contains("sheet:1")) << key;
        // Still 0 in both rounds. The answer of the first round leaves a new reading, so the
        // second key is tried against a kept reading too.
        EXPECT_EQ(reused(), 0u) << key;
    }
    // With the meta values at rest the reading is used again, which shows that it was dropped and
    // not switched off for good.
    servedTo("u-anna");
    EXPECT_EQ(reused(), 1u);
}

// Answers at the same time, while the crew changes: each answer serves the sheet exactly when
// the crew record in the same answer names the reader.
TEST_F(DevServerKeptLookups, ConcurrentAnswersEachSeeOneStateOfTheRecords)
{
    // Shared by all threads, hence atomic: the readers add to the count and the writer watches the
    // flag.
    std::atomic<bool> done{false};
    std::atomic<int> inconsistent{0};
    std::vector<std::thread> readers;
    for (const char* userId : {"u-anna", "u-bert", "u-anna", "u-bert"}) {
        // The shared state is captured by reference but the user id by copy, since the loop
        // variable changes while the thread is running.
        readers.emplace_back([&, userId] {
            for (int round = 0; round < 40; ++round) {
                JsonObject request;
                request["seq"] = 0;
                const JsonObject answer = exchange.run(request, Caller{userId, "s", false});
                // Both flags come from one answer, so they must agree whatever the writer does
                // meanwhile. If crew:1 in the answer names u-bert, bert's answer holds the sheet
                // and anna's does not; a mismatch means that the records and the rule's lookup
                // came from different states.
                bool named = false;
                bool sheet = false;
                for (const Json& json : answer.at("records").as_array()) {
                    const SyncRecord record = SyncRecord::fromJson(json);
                    if (record.id == u"crew:1") named = record.str("personId") == QString::fromLatin1(userId);
                    if (record.id == u"sheet:1") sheet = true;
                }
                if (named != sheet) ++inconsistent;
            }
        });
    }
    // Some answers meet a state the one before read, some a new one.
    std::thread writer([&] {
        // Even rounds name bert and odd rounds name anna, so each write turns the right answer
        // round for both. The writer stops after 60 rounds, or sooner once the readers are
        // through.
        for (int round = 0; round < 60 && !done; ++round) {
            {
                auto db = database.lock();
                save(db, "crew:1", "crew", {{"baseId", field("b-1")}, {"personId", field(round % 2 ? "u-anna" : "u-bert")}});
            }
            // Reached with the lock already released, which gives the readers a chance to get in
            // between two writes.
            std::this_thread::yield();
        }
    });
    // The readers are joined before the flag is set, so the writer can work alongside them to the
    // end. Every thread must be joined before it is destroyed, or the program terminates.
    for (std::thread& reader : readers) reader.join();
    done = true;
    writer.join();
    EXPECT_EQ(inconsistent, 0);
}

// What the rules ask of a lookup, as text: the records of a type in order, those an index files
// under a key, and single records, there or not.
std::vector<std::string> answersOf(const RecordLookup& lookup)
{
    static const RecordIndexSpec& byBase = RecordIndexSpec::field(QStringLiteral("crew"), QStringLiteral("baseId"));
    std::vector<std::string> out;
    // Writes each record out in full and in the order given, so a stale field, a missing record or
    // a changed order shows up as a different line.
    const auto list = [&](const std::string& what, const QList<const SyncRecord*>& records) {
        std::string line = what + ":";
        for (const SyncRecord* record : records) line += " " + JsonText::serializeStd(record->toJson());
        out.push_back(line);
    };
    for (const char* type : {"crew", "sheet"}) list(type, lookup.ofType(QString::fromLatin1(type)));
    for (const char* base : {"b-1", "b-2"}) list(std::string("crews of ") + base, lookup.indexed(byBase, QString::fromLatin1(base)));
    // crew:9 and note:1 do not exist at first. Asking for them makes "not there" one of the
    // answers a kept reading has to give up once they are written.
    for (const char* id : {"u-anna", "sheet:1", "crew:1", "crew:9", "note:1"}) {
        const SyncRecord* record = lookup.get(QString::fromLatin1(id));
        out.push_back(std::string(id) + ": " + (record ? JsonText::serializeStd(record->toJson()) : std::string("none")));
    }
    return out;
}

// Each write, read into what was kept, leaves a reading that answers the rules as one made
// afresh; what the rows cannot tell (a removed row) gives a reading afresh.
TEST_F(DevServerKeptLookups, AReadingBroughtUpToTheRowsWrittenAnswersAsAFreshOne)
{
    KeptLookups kept;
    {
        auto db = database.lock();
        StoreLookup first(db);
        // The texts are thrown away. The questions are asked so that the reading has been used for
        // all of them before it is released and kept.
        answersOf(first);
        kept.keep(db, first.release());
    }
    // The steps run in order on one database and one reading, each on top of the last. goesOn
    // tells whether the reading is to be reused; only the removal at the end expects a fresh one.
    const struct {
        const char* name;
        std::function<void(LockedDb&)> write;
        bool goesOn;
    } steps[] = {
        {"a crew record written again", [](LockedDb& db) { save(db, "crew:1", "crew", {{"baseId", field("b-1")}, {"personId", field("u-bert")}}); }, true},
        {"a row changed under its old sequence",
         [](LockedDb& db) {
             // Moves crew:1 from b-1 to b-2 and from anna to bert without a new sequence.
             db.prepare("UPDATE records SET fields = ? WHERE id = ?")
                 .bind(1, R"({"baseId":{"v":"b-2","t":"00000lvmtqo00-00000-test"},"personId":{"v":"u-bert","t":"00000lvmtqo00-00000-test"}})")
                 .bind(2, "crew:1")
                 .run();
         },
         true},
        {"a new crew record", [](LockedDb& db) { save(db, "crew:2", "crew", {{"baseId", field("b-1")}, {"personId", field("u-anna")}}); }, true},
        {"one found missing before", [](LockedDb& db) { save(db, "crew:9", "crew", {{"baseId", field("b-2")}}); }, true},
        {"a record of a type not read whole", [](LockedDb& db) { save(db, "note:1", "note", {{"text", field("hello")}}); }, true},
        {"a record taking another type", [](LockedDb& db) { save(db, "crew:2", "sheet", {{"baseId", field("b-2")}}); }, true},
        {"several writes, one record twice",
         [](LockedDb& db) {
             // crew:3 ends under b-2 after a first write under b-1, so it must be listed once and
             // under its last base only.
             save(db, "crew:3", "crew", {{"baseId", field("b-1")}});
             save(db, "crew:1", "crew", {{"baseId", field("b-1")}, {"personId", field("u-anna")}});
             save(db, "crew:3", "crew", {{"baseId", field("b-2")}});
         },
         true},
        {"a write rolled back",
         [](LockedDb& db) {
             // The transaction ends with the lambda and without a commit. Neither the move of
             // crew:1 to b-2 nor crew:4 may appear in the reading, although both were saved for a
             // moment.
             Transaction tx(db);
             save(db, "crew:1", "crew", {{"baseId", field("b-2")}});
             save(db, "crew:4", "crew", {{"baseId", field("b-2")}});
         },
         true},
        {"a removed record", [](LockedDb& db) { RecordStore::remove(db, "crew:9"); }, false},
    };
    for (const auto& step : steps) {
        {
            // The write has a locked block of its own, so the reading is brought up to date under
            // a later lock, as when another request wrote in between.
            auto db = database.lock();
            step.write(db);
        }
        auto db = database.lock();
        const std::uint64_t before = kept.reused();
        StoreLookup updated(db, kept.take(db));
        EXPECT_EQ(kept.reused(), before + (step.goesOn ? 1 : 0)) << step.name;
        // Made under the same lock as the updated lookup, so both describe the same rows and any
        // difference lies in the updating.
        const StoreLookup fresh(db);
        EXPECT_EQ(answersOf(updated), answersOf(fresh)) << step.name;
        // Kept again for the next step, so a mistake in one update would be carried along and show
        // up later as well.
        kept.keep(db, updated.release());
    }
}

// Takes values that are not plain text, such as role lists, seats and flags. String literals still
// go to the overload above, which fits them without a conversion to Json.
JsonObject field(const Json& value)
{
    JsonObject f;
    f["v"] = value;
    f["t"] = "00000lvmtqo00-00000-test";
    return f;
}

// The crews of a base that a reading kept for the rules go with any duty or roster written
// after: who receives a mission message of the base is what a reading afresh decides, step
// after step, while the reading goes on.
TEST_F(DevServerKeptLookups, ADutyOrRosterWrittenBetweenTwoReadingsChangesWhoReceivesAMission)
{
    // The id is derived from the same activity, date and shift that the duty below carries.
    const QString roster = Ids::roster(QStringLiteral("a-1"), QStringLiteral("2024-05-02"), QStringLiteral("day"));
    {
        auto db = database.lock();
        for (const char* id : {"u-anna", "u-bert", "u-carl"}) save(db, id, "user", {{"roles", field(Json(JsonArray{"pilot"}))}});
        save(db, "b-1", "base", {{"name", field("North")}});
        // Anna's seat in this duty is the only reason she receives the mission at the start; there
        // is no roster yet.
        save(db, "d-1", "duty",
             {{"activityId", field("a-1")}, {"date", field("2024-05-02")}, {"shift", field("day")}, {"baseId", field("b-1")},
              {"crew.commander", field(Json(JsonObject{{"userId", "u-anna"}}))}});
        save(db, "chatMessage:m-1", "chatMessage",
             {{"kind", field("mission")}, {"chatId", field("base:b-1")}, {"from", field("u-olga")}, {"at", field("2024-05-02T10:00:00Z")},
              {"mission", field(Json(JsonObject{{"baseId", "b-1"}}))}});
    }
    // Gives the ids of those who receive message m-1. The users are dereferenced unchecked, which
    // holds because all three were saved above and no step removes them.
    const auto receivers = [](const RecordLookup& lookup) {
        std::set<std::string> out;
        const SyncRecord* message = lookup.get(QStringLiteral("chatMessage:m-1"));
        for (const char* id : {"u-anna", "u-bert", "u-carl"})
            if (MedicalRules::receivesMission(Person(*lookup.get(QString::fromLatin1(id))), *message, lookup, std::nullopt))
                out.insert(id);
        return out;
    };
    using Names = std::set<std::string>;
    KeptLookups kept;
    {
        auto db = database.lock();
        // As an answer begins: what was written before is in the reading.
        db.beginRecordJournal();
        StoreLookup first(db);
        ASSERT_EQ(receivers(first), Names{"u-anna"});
        // If nothing were kept here, the steps below would pass without ever trying a stale crew.
        EXPECT_GT(first.ruleMemo().size(), 0) << "the crew was not kept";
        kept.keep(db, first.release());
    }
    {
        // Takes the reading with nothing written in between. If the memo were emptied on every
        // take, the later steps could not tell a correct update from a crew that is simply worked
        // out anew.
        auto db = database.lock();
        StoreLookup again(db, kept.take(db));
        EXPECT_GT(again.ruleMemo().size(), 0) << "the crew kept went with nothing written";
        kept.keep(db, again.release());
    }
    const std::string rosterId = roster.toStdString();
    const struct {
        const char* name;
        std::function<void(LockedDb&)> write;
        Names receive;
    } steps[] = {
        {"bert rostered",
         [&](LockedDb& db) {
             // Bert comes in by the roster while anna keeps her seat in the duty, so both receive.
             save(db, rosterId.c_str(), "roster",
                  {{"activityId", field("a-1")}, {"date", field("2024-05-02")}, {"shift", field("day")}, {"baseId", field("b-1")},
                   {"p.u-bert", field(Json(true))}});
         },
         {"u-anna", "u-bert"}},
        {"the duty's seat given to carl",
         [](LockedDb& db) {
             // The seat passes from anna to carl. Bert stays through the roster, which shows that
             // both sources are counted together.
             save(db, "d-1", "duty",
                  {{"activityId", field("a-1")}, {"date", field("2024-05-02")}, {"shift", field("day")}, {"baseId", field("b-1")},
                   {"crew.commander", field(Json(JsonObject{{"userId", "u-carl"}}))}});
         },
         {"u-bert", "u-carl"}},
        {"the roster changed under its old sequence",
         [&](LockedDb& db) {
             // The same roster without the field for bert, written past RecordStore so that its
             // sequence does not move. Only carl is left, through the duty.
             db.prepare("UPDATE records SET fields = ? WHERE id = ?")
                 .bind(1, R"({"activityId":{"v":"a-1","t":"00000lvmtqo00-00000-test"},"date":{"v":"2024-05-02","t":"00000lvmtqo00-00000-test"},)"
                          R"("shift":{"v":"day","t":"00000lvmtqo00-00000-test"},"baseId":{"v":"b-1","t":"00000lvmtqo00-00000-test"}})")
                 .bind(2, rosterId)
                 .run();
         },
         {"u-carl"}},
        {"the duty finished", [](LockedDb& db) {
             // The duty is finished at 09:00, before the message of 10:00, and the roster names
             // nobody, so no one receives.
             save(db, "d-1", "duty",
                  {{"activityId", field("a-1")}, {"date", field("2024-05-02")}, {"shift", field("day")}, {"baseId", field("b-1")},
                   {"crew.commander", field(Json(JsonObject{{"userId", "u-carl"}}))}, {"finishedAt", field("2024-05-02T09:00:00Z")}});
         },
         {}},
        {"carl rostered",
         [&](LockedDb& db) {
             // Carl is back through the roster alone, with the duty still finished.
             save(db, rosterId.c_str(), "roster",
                  {{"activityId", field("a-1")}, {"date", field("2024-05-02")}, {"shift", field("day")}, {"baseId", field("b-1")},
                   {"p.u-carl", field(Json(true))}});
         },
         {"u-carl"}},
        {"the roster taking another type", [&](LockedDb& db) { save(db, rosterId.c_str(), "note", {{"text", field("gone")}}); }, {}},
    };
    for (const auto& step : steps) {
        {
            auto db = database.lock();
            step.write(db);
        }
        auto db = database.lock();
        const std::uint64_t before = kept.reused();
        StoreLookup updated(db, kept.take(db));
        ASSERT_EQ(kept.reused(), before + 1) << step.name << ": read afresh, the kept crews were not put to the test";
        // Both lookups are held to the same written-out names: the fresh one shows that the names
        // are what the rules decide, the updated one that the kept reading agrees.
        EXPECT_EQ(receivers(updated), step.receive) << step.name;
        const StoreLookup fresh(db);
        EXPECT_EQ(receivers(fresh), step.receive) << step.name;
        kept.keep(db, updated.release());
    }
}

using DevServerKeptDemo = SeededDemoTest;

// A pilot's first synchronisation right after writes that move what the rules decide (a chat
// message of the base, a duty no longer theirs) goes on from the reading kept, and is served
// what a reading afresh decides.
TEST_F(DevServerKeptDemo, AFirstSyncRightAfterWritesServesWhatAFreshReadingDecides)
{
    const std::string token = signInByLink("anna.pilot");
    const QString anna = ids.at("anna.pilot");
    Device before(*this, token, QStringLiteral("before"));
    // A whole synchronisation beforehand, so that the server has a reading to go on from.
    before.syncAll();

    Device writer(*this, token, QStringLiteral("writer"));
    // A message from anna in her direct chat with marco; the comparison at the end expects it
    // among the records served.
    writer.patch(QStringLiteral("chatMessage"), QStringLiteral("chatMessage:kept-1"),
                 {{"chatId", toJson(ChatIds::direct(anna, ids.at("marco.pilot")))}, {"kind", "text"}, {"from", toJson(anna)},
                  {"at", toJson(QString::fromStdString(isoTime(clock.nowMillis())))}, {"text", "The north base is short of fuel"}});
    const Answer written = writer.sync();
    ASSERT_EQ(written.status, 200);
    ASSERT_TRUE(written.json.at("refused").as_array().empty()) << written.body.substr(0, 400);
    {
        auto db = server->database().lock();
        bool moved = false;
        for (StoredRecord duty : RecordStore::ofType(db, Duty::recordType.toStdString())) {
            for (auto& member : duty.fields) {
                // Seats are fields whose key starts with "crew." and whose user id lies in
                // v.userId. Each level is checked before it is opened, because a seat may be empty
                // or hold something else.
                if (!member.key().starts_with("crew.") || !member.value().is_object()) continue;
                JsonObject& crew = member.value().as_object();
                const Json* seat = crew.if_contains("v");
                const Json* user = seat && seat->is_object() ? seat->as_object().if_contains("userId") : nullptr;
                if (user && user->is_string() && user->as_string() == anna.toStdString()) {
                    // Empties the seat but leaves the field and its stamp in place. The inner loop
                    // runs on, so anna loses every seat she has in this duty.
                    crew["v"] = nullptr;
                    moved = true;
                }
            }
            if (!moved) continue;
            // The copy read from the store still carries its old sequence, so a new one is taken
            // before saving. The break after that leaves other duties as they are.
            duty.seq = RecordStore::takeSeq(db);
            RecordStore::save(db, duty, "u-olga", clock.nowMillis());
            break;
        }
        ASSERT_TRUE(moved) << "a duty with anna among its crew";
    }
    // Counted after the writes and just before the new device starts, so an increase comes from
    // its synchronisation.
    const std::uint64_t reused = server->sync().keptLookups().reused();
    Device after(*this, token, QStringLiteral("after"));
    after.syncAll();
    // More than before, not one more exactly, since syncAll may take several answers.
    EXPECT_GT(server->sync().keptLookups().reused(), reused) << "the first answer went on from the reading kept";

    std::set<QString> expected;
    {
        auto db = server->database().lock();
        // The expected set is worked out apart from the exchange: every record is put to the
        // standard rules with a lookup made for this block alone and the time of the test's clock.
        const StoreLookup fresh(db);
        std::optional<Person> reader;
        if (const SyncRecord* me = fresh.get(anna)) reader = Person(*me);
        const ReadFilters& filters = ReadFilters::standard();
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), QTimeZone::utc());
        for (const StoredRecord& stored : RecordStore::changedSince(db, 0, 1'000'000)) {
            const SyncRecord record = SyncRecord::fromJson(Json(stored.toJson()));
            // Types on which the filters have no say go to everyone, so they are expected without
            // asking.
            if (!filters.decides(record.type) || filters.decide(ReadRequest{record, anna, reader, fresh, now}).served)
                expected.insert(record.id);
        }
    }
    std::set<QString> served;
    for (const auto& [id, record] : after.records) served.insert(id);
    // Checked by name because the comparison below would also pass if the message were absent from
    // both sets.
    EXPECT_TRUE(served.contains(QStringLiteral("chatMessage:kept-1")));
    std::vector<QString> missing;
    // set_difference needs both ranges sorted alike, which the two std::set give. It runs both
    // ways: missing holds what the rules grant but the device did not get, extra what it got
    // beyond them.
    std::set_difference(expected.begin(), expected.end(), served.begin(), served.end(), std::back_inserter(missing));
    std::vector<QString> extra;
    std::set_difference(served.begin(), served.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " not served, the first " << (missing.empty() ? "" : missing[0].toStdString());
    EXPECT_TRUE(extra.empty()) << extra.size() << " served beyond the rules, the first " << (extra.empty() ? "" : extra[0].toStdString());
}

} // namespace KeptLookupsTest
} // namespace DevServer::Testing
