// What one answer's lookup read of the records serves the next answer while the records stay as
// they were, and never once they change, nor across readers' rights.

#include "http/long_polls.h"
#include "rules/read_filters.h"
#include "rules/write_rules.h"
#include "server_fixture.h"
#include "store/activity_log.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/store_lookup.h"
#include "store/sync_exchange.h"

#include "model/hlc.h"
#include "model/patch_builder.h"
#include "model/record_index.h"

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
    static const ReadFilters filters = [] {
        ReadFilters f;
        f.addAudience(QStringLiteral("sheet"), {.keys = {QStringLiteral("baseId")}}, [](const ReadRequest& r) {
            static const RecordIndexSpec& byBase = RecordIndexSpec::field(QStringLiteral("crew"), QStringLiteral("baseId"));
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
    static const WriteRules rules = [] {
        WriteRules r = WriteRules::standard();
        r.add(QStringLiteral("crew"), [](const WriteRequest&) { return QString(); });
        return r;
    }();
    return rules;
}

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
        auto db = database.lock();
        createSchema(db);
        ActivityLog::createSchema(db);
        save(db, "u-anna", "user", {{"username", field("anna")}});
        save(db, "u-bert", "user", {{"username", field("bert")}});
        save(db, "sheet:1", "sheet", {{"baseId", field("b-1")}});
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

    std::uint64_t reused() const { return exchange.keptLookups().reused(); }

    ManualClock clock{ServerTest::startMillis};
    Database database{":memory:"};
    CommsChannel comms{clock};
    SyncExchange exchange{database, clock, comms, SyncLimits{100, 100, 60'000, 1u << 20}, crewWrites(), crewFilters()};
};

// Answers that post nothing go on from what the one before read; each reader is still judged
// by their own rights.
TEST_F(DevServerKeptLookups, AnswersThatPostNothingGoOnFromTheLastReadingAndJudgeEachReader)
{
    EXPECT_TRUE(servedTo("u-anna").contains("sheet:1"));
    EXPECT_EQ(reused(), 0u);
    struct Case {
        const char* reader;
        bool getsSheet;
    };
    const Case cases[] = {{"u-anna", true}, {"u-bert", false}, {"u-anna", true}, {"u-nobody", false}};
    std::uint64_t expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(servedTo(c.reader).contains("sheet:1"), c.getsSheet) << c.reader;
        EXPECT_EQ(reused(), ++expected) << c.reader << ": the answer read the records again";
    }
}

// Any write of a record between two answers, with a new sequence or under the old one, gives
// the second a fresh reading.
TEST_F(DevServerKeptLookups, ARecordWrittenBetweenTwoAnswersIsWhatTheSecondReads)
{
    EXPECT_FALSE(servedTo("u-bert").contains("sheet:1"));
    {
        auto db = database.lock();
        save(db, "crew:2", "crew", {{"baseId", field("b-1")}, {"personId", field("u-bert")}});
    }
    EXPECT_TRUE(servedTo("u-bert").contains("sheet:1")) << "a new crew record under a new sequence";
    EXPECT_EQ(reused(), 0u);
    {
        auto db = database.lock();
        db.prepare("UPDATE records SET fields = ? WHERE id = ?")
            .bind(1, R"({"baseId":{"v":"b-2","t":"00000lvmtqo00-00000-test"},"personId":{"v":"u-bert","t":"00000lvmtqo00-00000-test"}})")
            .bind(2, "crew:2")
            .run();
    }
    EXPECT_FALSE(servedTo("u-bert").contains("sheet:1")) << "a row changed under its old sequence";
    EXPECT_EQ(reused(), 0u);
    {
        auto db = database.lock();
        RecordStore::remove(db, "crew:1");
    }
    EXPECT_FALSE(servedTo("u-anna").contains("sheet:1")) << "a removed record";
    EXPECT_EQ(reused(), 0u);
}

// An answer that writes reads afresh and serves by its own writes; what it read is not kept.
TEST_F(DevServerKeptLookups, AnAnswerThatWritesIsJudgedByItsOwnWritesAndKeepsNothing)
{
    EXPECT_FALSE(servedTo("u-bert").contains("sheet:1"));
    EXPECT_FALSE(servedTo("u-bert").contains("sheet:1"));
    ASSERT_EQ(reused(), 1u);
    HlcClock stamps(QStringLiteral("bert"), [this] { return clock.nowMillis(); });
    const SyncRecord crew = PatchBuilder(stamps, QStringLiteral("u-bert"))
                                .patch(QStringLiteral("crew"), QStringLiteral("crew:2"),
                                       {{"baseId", "b-1"}, {"personId", "u-bert"}});
    JsonObject request;
    request["seq"] = 0;
    request["patches"] = JsonArray{crew.toJson()};
    const JsonObject answer = exchange.run(request, Caller{"u-bert", "s", false});
    ASSERT_EQ(answer.at("acked").as_array().size(), 1u) << JsonText::serializeStd(answer);
    EXPECT_TRUE(idsOf(answer).contains("sheet:1"));
    EXPECT_EQ(reused(), 1u);
    EXPECT_TRUE(servedTo("u-bert").contains("sheet:1"));
    EXPECT_EQ(reused(), 1u) << "the reading kept before the write is dropped";
    EXPECT_TRUE(servedTo("u-bert").contains("sheet:1"));
    EXPECT_EQ(reused(), 2u);
}

// A data set that was restored, or replaced by another, is read afresh though its sequence
// and rows look the same.
TEST_F(DevServerKeptLookups, ARestoreOrAnotherDataSetDropsTheReading)
{
    servedTo("u-anna");
    for (const char* key : {"restoreId", "dataId"}) {
        {
            auto db = database.lock();
            writeMeta(db, key, std::string("another-") + key);
        }
        EXPECT_TRUE(servedTo("u-anna").contains("sheet:1")) << key;
        EXPECT_EQ(reused(), 0u) << key;
    }
    servedTo("u-anna");
    EXPECT_EQ(reused(), 1u);
}

// Answers at the same time, while the crew changes: each answer serves the sheet exactly when
// the crew record in the same answer names the reader.
TEST_F(DevServerKeptLookups, ConcurrentAnswersEachSeeOneStateOfTheRecords)
{
    std::atomic<bool> done{false};
    std::atomic<int> inconsistent{0};
    std::vector<std::thread> readers;
    for (const char* userId : {"u-anna", "u-bert", "u-anna", "u-bert"}) {
        readers.emplace_back([&, userId] {
            for (int round = 0; round < 40; ++round) {
                JsonObject request;
                request["seq"] = 0;
                const JsonObject answer = exchange.run(request, Caller{userId, "s", false});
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
        for (int round = 0; round < 60 && !done; ++round) {
            {
                auto db = database.lock();
                save(db, "crew:1", "crew", {{"baseId", field("b-1")}, {"personId", field(round % 2 ? "u-anna" : "u-bert")}});
            }
            std::this_thread::yield();
        }
    });
    for (std::thread& reader : readers) reader.join();
    done = true;
    writer.join();
    EXPECT_EQ(inconsistent, 0);
}

} // namespace KeptLookupsTest
} // namespace DevServer::Testing
