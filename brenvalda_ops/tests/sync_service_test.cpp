/*
 * Drives SyncService through whole runs against a stub HTTP server on the same event loop, with a
 * real store in a temporary directory and a hand-moved clock. A test signs in, changes the store,
 * starts a run, waits for it, and then compares the service's state and label, the requests the
 * server received and what the store still holds. The stub echoes the ids it is sent as
 * acknowledged, unless a test sets syncReply or installs its own handler. Time-dependent results
 * follow clock.advance, so timer limits can be checked to the millisecond. The last tests close
 * and reopen the store, or open its database a second time, to check what reached the disk.
 */
#include "service_test_support.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "store_test_support.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// A company server on the test's own event loop: it acknowledges every posted record and can
// be told to hold, refuse or garble the synchronisation.
class SyncServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler looks at info, syncReply and seq when a request arrives, so a test can
        // change them between two runs without installing it again.
        server.setHandler([this](const StubRequest& r) { return answer(r); });
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath("brenvalda_ops.db"),
                                                  .wall = [this] { return clock.nowMillis(); }});
        // Session and service share the test's clock, and the store's wall time comes from it too:
        // one advance() moves stamps, labels and timers together.
        session = std::make_unique<Session>(*repo, SessionOptions{.secrets = &secrets, .network = network, .clock = &clock});
        sync = std::make_unique<SyncService>(*repo, *session, clock);
    }

    void TearDown() override
    {
        // Taken down in the reverse of the order they were built: the service was given the
        // session and the store, and the session the store. The store follows when the members are
        // destroyed, before dir, which is declared ahead of it and so outlives the open database.
        sync.reset();
        session.reset();
    }

    StubReply answer(const StubRequest& r)
    {
        if (r.path() == "/api/login")
            return StubReply::json(200, R"({"token":"tok","userId":"u-anna","signedInByCode":false})");
        if (r.path() == "/api/info") return StubReply::json(200, info);
        if (r.method == "PUT" && r.path().startsWith("/api/blobs/")) return StubReply::json(200, "{}");
        if (r.path() == "/api/sync") {
            // A set syncReply answers each synchronisation post until it is reset, so a test that
            // wants a normal run afterwards has to clear it first.
            if (syncReply) return *syncReply;
            const JsonObject body = JsonText::parse(r.body).as_object();
            JsonArray acked;
            for (const Json& patch : body.at("patches").as_array()) acked.push_back(patch.at("id"));
            JsonObject out;
            out["acked"] = std::move(acked);
            out["records"] = JsonArray{};
            // Counts up once per normal answer: the first run of a test is told 1, the next 2. A
            // second stub server that calls answer() goes on with the same count.
            out["seq"] = ++seq;
            out["now"] = clock.nowMillis();
            out["more"] = false;
            return StubReply::json(200, JsonText::serialize(out));
        }
        return StubReply::json(404, R"({"error":"Not found"})");
    }

    void signIn()
    {
        // The assertion leaves just this helper when it fails; the calling test carries on, signed
        // out.
        auto done = finish(session->signIn(server.address(), "anna", "pw"));
        ASSERT_NO_THROW(done->get());
    }

    // Counts from the start of the test, not since the last call, so tests that look at a single
    // step subtract an earlier count.
    int requestsTo(const QByteArray& path) const
    {
        int n = 0;
        for (const StubRequest& r : server.requests()) n += r.path() == path ? 1 : 0;
        return n;
    }

    QByteArray info = R"({"name":"Test","app":{"latestVersion":"1.0.1","downloads":{"windows":"/download/x.exe"}},"servers":[]})";
    std::optional<StubReply> syncReply;
    std::int64_t seq = 0;
    // 07:30 UTC, which the labels show as 09:30. It stands still until a test advances it.
    ManualClock clock{QDateTime(QDate(2024, 5, 1), QTime(7, 30), QTimeZone::utc()).toMSecsSinceEpoch()};
    StubServer server;
    MemorySecretStore secrets;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    std::unique_ptr<Repo> repo;
    std::unique_ptr<Session> session;
    std::unique_ptr<SyncService> sync;
};

} // namespace

TEST_F(SyncServiceTest, LabelsEveryState)
{
    EXPECT_EQ(sync->state(), SyncState::signedOut);
    EXPECT_EQ(sync->label(), "Signed out");
    auto out = finish(sync->syncNow());
    EXPECT_EQ(sync->state(), SyncState::signedOut) << "no client, no run";
    EXPECT_TRUE(server.requests().isEmpty());

    signIn();
    auto first = track(sync->syncNow());
    // The state has to change inside syncNow() itself; the event loop has not turned yet at this
    // point.
    EXPECT_EQ(sync->state(), SyncState::syncing) << "before syncNow returns";
    EXPECT_EQ(sync->label(), "Syncing...");
    ASSERT_TRUE(spinUntil([&] { return first->done; }));
    EXPECT_EQ(sync->state(), SyncState::idle);
    EXPECT_EQ(sync->label(), "Up to date - 09:30") << "07:30 UTC on the company's clock";
    EXPECT_EQ(sync->lastUpdatedText(), "last updated 09:30");

    repo->patch("duty", "d1", {{"status", "open"}});
    repo->patch("duty", "d2", {{"status", "open"}});
    EXPECT_EQ(sync->label(), "2 change(s) waiting");

    // With the one known server closed the run ends offline. Both changes stay in the store, and
    // the label keeps the time of the last run that succeeded.
    server.close();
    finish(sync->syncNow());
    EXPECT_EQ(sync->state(), SyncState::offline);
    EXPECT_EQ(sync->label(), "Offline - 2 change(s) saved on this device, last updated 09:30");
    // A day later the bare time would read as today's, so the label puts the date in front: 01/05
    // 09:30.
    clock.advance(24 * 3600 * 1000);
    EXPECT_EQ(sync->label(), "Offline - 2 change(s) saved on this device, last updated 01/05 09:30");

    // This server can be reached but refuses the synchronisation. That makes the state error
    // rather than offline, and the label takes its text from the answer's "error" field.
    StubServer other([](const StubRequest& r) {
        if (r.path() == "/api/sync") return StubReply::json(409, R"({"error":"The data set is being restored"})");
        return StubReply::json(200, "{}");
    });
    session->addServer(other.address());
    finish(sync->syncNow());
    EXPECT_EQ(sync->state(), SyncState::error);
    EXPECT_EQ(sync->label(), "Sync problem: The data set is being restored");
    // Neither the offline run nor the refused one may drop a change: d1 and d2 both still wait.
    EXPECT_EQ(repo->pendingCount(), 2);
}

TEST_F(SyncServiceTest, OfflineWithNothingWaitingAndTheServerNote)
{
    signIn();
    // The backup answers as the first server does, so the run can complete there; the label then
    // adds which server it went through.
    StubServer backup([this](const StubRequest& r) { return answer(r); });
    session->addServer(backup.address());
    server.close();
    finish(sync->syncNow());
    EXPECT_EQ(sync->state(), SyncState::idle) << "the backup server took over";
    EXPECT_EQ(sync->label(), "Up to date - 09:30 - via " + QUrl(backup.address()).authority());

    backup.close();
    finish(sync->syncNow());
    // With no change waiting, the offline label gives neither a count nor a last update, unlike
    // the one with two changes above.
    EXPECT_EQ(sync->label(), "Offline - working on local data");
    EXPECT_TRUE(sync->errorText().startsWith("No server can be reached (tried ")) << qPrintable(sync->errorText());
}

TEST_F(SyncServiceTest, ACallDuringARunAsksForOneMoreRunAndWaitsForIt)
{
    signIn();
    syncReply = StubReply::held();
    auto first = track(sync->syncNow());
    // The first post must have reached the server before the further calls are made, so that they
    // surely fall within a run.
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 1; }));
    auto second = track(sync->syncNow());
    auto third = track(sync->syncNow());
    // Gives a second call that wrongly finished with the first run's post still open the chance to
    // show it.
    pump();
    EXPECT_FALSE(second->done);

    // Cleared before the held post is answered; otherwise the follow-up run would be held as well,
    // and second and third would not finish.
    syncReply.reset();
    // Leaves out "records" and "more"; the run must take that as nothing to apply and no further
    // page.
    server.answerHeld(StubReply::json(200, R"({"acked":[],"seq":1,"now":1714548600000})"));
    ASSERT_TRUE(spinUntil([&] { return first->done; }));
    ASSERT_TRUE(spinUntil([&] { return second->done && third->done; }));
    EXPECT_EQ(requestsTo("/api/sync"), 2) << "two calls during a run make one more run";
    EXPECT_EQ(sync->state(), SyncState::idle);
    EXPECT_FALSE(sync->isRunning());
}

TEST_F(SyncServiceTest, AnUnreadableAnswerChangesNothing)
{
    signIn();
    // A completed run first, so that there is a sequence number for the garbled answers to leave
    // alone.
    finish(sync->syncNow());
    const std::int64_t seqBefore = repo->lastServerSeq().value_or(-1);
    repo->patch("duty", "d1", {{"status", "open"}});

    // Each answer acknowledges d1 and spoils something else: a record with nothing but an id,
    // records as an object instead of an array, a sequence number that is text. An acknowledgement
    // applied before the rest was read would take d1 out of the outbox.
    const QByteArray garbled[] = {
        R"({"acked":["d1"],"records":[{"id":"x"}],"seq":99})",
        R"({"acked":["d1"],"records":{"id":"x"},"seq":99})",
        R"({"acked":["d1"],"seq":"many"})",
    };
    for (const QByteArray& body : garbled) {
        SCOPED_TRACE(body.toStdString());
        syncReply = StubReply::json(200, body);
        finish(sync->syncNow());
        EXPECT_EQ(sync->label(), "Sync problem: The server's answer could not be read");
        EXPECT_TRUE(repo->hasPending("d1"));
        EXPECT_EQ(repo->get("x"), nullptr);
        // Had 99 been stored from the first two bodies, the next run would ask for what follows 99
        // and miss the records before it.
        EXPECT_EQ(repo->lastServerSeq().value_or(-1), seqBefore);
    }
    // The change was kept, so an ordinary answer now acknowledges it.
    syncReply.reset();
    finish(sync->syncNow());
    EXPECT_FALSE(repo->hasPending("d1"));
}

TEST_F(SyncServiceTest, UploadsQueuedBlobsBeforeThePatches)
{
    signIn();
    const QString blob = repo->addBlob("photo bytes", "image/jpeg");
    // The patch refers to the blob by its id, so the bytes have to be on the server before the
    // patch arrives there.
    repo->patch("photo", "p1", FieldChanges{}.set("blob", blob));
    finish(sync->syncNow());
    // Keeps just blob and synchronisation requests, in order of arrival; the sign-in and other
    // calls would only disturb the comparison.
    QList<QByteArray> order;
    for (const StubRequest& r : server.requests())
        if (r.path().startsWith("/api/blobs/") || r.path() == "/api/sync") order << r.method + " " + r.path();
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order[0], "PUT /api/blobs/" + blob.toLatin1());
    EXPECT_EQ(order[1], "POST /api/sync");
    const StubRequest* put = nullptr;
    for (const StubRequest& r : server.requests())
        if (r.method == "PUT") put = &r;
    EXPECT_EQ(put->body, "photo bytes");
    EXPECT_EQ(put->headers.value("content-type"), "image/jpeg");
    EXPECT_EQ(repo->pendingCount(), 0);
    EXPECT_EQ(sync->lastRun().blobsUploaded, 1);
}

TEST_F(SyncServiceTest, TimersRunTheSynchronisationAndTheServerCheck)
{
    signIn();
    sync->start();
    // Starting sets off a run and a server check; both must be over before the clock moves, or
    // they would be counted in the first step below.
    ASSERT_TRUE(spinUntil([&] { return !sync->isRunning() && requestsTo("/api/info") == 1; }));
    EXPECT_EQ(requestsTo("/api/sync"), 1) << "a first run at start";
    EXPECT_EQ(sync->app().at("latestVersion").as_string(), "1.0.1");

    // Returns how many synchronisation posts an advance of the clock caused. It waits for a run in
    // progress and then pumps the loop, so that a post already on its way is counted in this step
    // and not the next.
    const auto runsAfter = [&](std::int64_t millis) {
        const int before = requestsTo("/api/sync");
        clock.advance(millis);
        spinUntil([&] { return !sync->isRunning(); });
        pump();
        return requestsTo("/api/sync") - before;
    };

    repo->patch("duty", "d1", {{"status", "open"}});
    // The steps add up: 599 ms brings nothing, and the one millisecond after it reaches 600.
    EXPECT_EQ(runsAfter(599), 0);
    EXPECT_EQ(runsAfter(1), 1) << "600 ms after a local change";
    sync->kick();
    sync->kick();
    EXPECT_EQ(runsAfter(99), 0);
    EXPECT_EQ(runsAfter(1), 1) << "100 ms after a request, once";
    // 600 + 100 ms have passed since start, so 19 299 more makes 19 999 and the next millisecond
    // 20 000. The period therefore counts from start; the two runs in between do not push it back.
    EXPECT_EQ(runsAfter(20'000 - 700 - 1), 0);
    EXPECT_EQ(runsAfter(1), 1) << "every 20 s";
    sync->connectivityChanged();
    EXPECT_EQ(runsAfter(100), 1);
    sync->resumed();
    EXPECT_EQ(runsAfter(100), 1);

    const int checks = requestsTo("/api/info");
    // The clock stands at 20 000 + 100 + 100 = 20 200 ms, so this step lands on 120 000 exactly.
    clock.advance(120'000 - 20'200);
    spinUntil([&] { return requestsTo("/api/info") == checks + 1; });
    EXPECT_EQ(requestsTo("/api/info"), checks + 1) << "the server check every 120 s";

    // Lets the runs set off by the long step finish, so that none of their posts is counted after
    // stop().
    ASSERT_TRUE(spinUntil([&] { return !sync->isRunning(); }));
    pump();
    sync->stop();
    // Sixty seconds would hold three of the 20 s periods.
    EXPECT_EQ(runsAfter(60'000), 0);
}

TEST_F(SyncServiceTest, TheServerCheckLearnsTheGroupAndTheLimits)
{
    signIn();
    info = R"({"servers":["http://127.0.0.1:1","http://127.0.0.1:2"],"limits":{"maxSyncRecords":2},"app":{}})";
    finish(sync->checkServer());
    // The server signed in to stays first; the group it names is added behind it.
    EXPECT_EQ(session->serverPool()->urls(),
              (QStringList{server.address(), "http://127.0.0.1:1", "http://127.0.0.1:2"}));

    for (int i = 0; i < 5; ++i) repo->patch("duty", QStringLiteral("d%1").arg(i), {{"n", i}});
    finish(sync->syncNow());
    // Five records at two a post go up as 2 + 2 + 1; posted below is the sum over the three
    // rounds.
    EXPECT_EQ(requestsTo("/api/sync"), 3) << "the outbox goes up in posts of at most two records";
    EXPECT_EQ(sync->lastRun().posted, 5);
    EXPECT_EQ(repo->pendingCount(), 0);
}

TEST(SyncServicePollNow, IsTheStoresCorrectedClock)
{
    auto dir = makeTestDir();
    Repo repo(RepoOptions{.path = dir->filePath("brenvalda_ops.db"), .wall = [] { return qint64(1'000'000); }});
    repo.setClockOffset(500);
    EXPECT_EQ(pollNow(repo), QDateTime::fromMSecsSinceEpoch(1'000'500, QTimeZone::utc()));
    // Two QDateTime values compare equal when they mean the same instant, whatever their zone, so
    // UTC needs a check of its own.
    EXPECT_EQ(pollNow(repo).offsetFromUtc(), 0);
}

// The device meets a server of another data set, and the disk fails right when the sequence
// reset would be written: what a crash there leaves must still make the device start over.
TEST_F(SyncServiceTest, ANewDataSetAndItsSequenceResetLandTogether)
{
    signIn();
    repo->setMeta("dataId", "set-a");
    repo->setLastServerSeq(1000);
    // The old set's name and cursor must be on the disk before the failure is set up, as they are
    // what a crash falls back to.
    ASSERT_TRUE(repo->flush());

    // The other data set numbers 3000 records; a cursor of 1000 there would skip the first 1000.
    static constexpr int kRecords = 3000;
    server.setHandler([this](const StubRequest& r) {
        if (r.path() != "/api/sync") return answer(r);
        std::int64_t after = JsonText::parse(r.body).as_object().at("seq").to_number<std::int64_t>();
        // A cursor beyond the set's end is served from the beginning, but 1000 is not beyond 3000:
        // asked with it, the server sends 1001 to 3000 and set-b-1 is missing. The device itself
        // has to notice the new dataId and ask again from 0.
        if (after > kRecords) after = 0;
        JsonArray records;
        for (std::int64_t n = after + 1; n <= kRecords; ++n) {
            records.push_back(JsonObject{{"id", "set-b-" + std::to_string(n)},
                                         {"type", "note"},
                                         {"seq", n},
                                         {"fields", JsonObject{{"n", JsonObject{{"v", n}, {"t", "00000lvmtqo00-00000-test"}}}}}});
        }
        JsonObject out{{"acked", JsonArray{}}, {"records", std::move(records)}, {"seq", kRecords},
                       {"now", clock.nowMillis()}, {"more", false}, {"dataId", "set-b"}};
        return StubReply::json(200, JsonText::serialize(out));
    });

    const QString path = dir->filePath("brenvalda_ops.db");
    {
        Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadWrite);
        // Refuses updates of the row 'seq' alone. Other rows of meta, dataId among them, could
        // still be written, which is how the new name would end up beside the old cursor if the
        // two were stored separately.
        db.exec("CREATE TRIGGER failSeq BEFORE UPDATE ON meta WHEN NEW.key = 'seq' "
                "BEGIN SELECT RAISE(ABORT, 'the disk is gone'); END");
    }
    finish(sync->syncNow());
    ASSERT_NE(repo->get("set-b-1"), nullptr) << "applied in memory";
    // The program dies: what could not be written is lost.
    sync.reset();
    session.reset();
    repo.reset();
    {
        // The block closes this connection before the store opens the file again.
        Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadWrite);
        db.exec("DROP TRIGGER failSeq");
    }

    repo = std::make_unique<Repo>(RepoOptions{.path = path, .wall = [this] { return clock.nowMillis(); }});
    // Either outcome recovers: with set-a still stored the next answer shows the change of set
    // again, and with a cursor of 0 everything is fetched. Only set-b beside 1000 would lose
    // records without a sign.
    EXPECT_TRUE(repo->metaText("dataId") == "set-a" || repo->lastServerSeq().value_or(-1) == 0)
        << "a new data set is never stored beside the old set's cursor";
    session = std::make_unique<Session>(*repo, SessionOptions{.secrets = &secrets, .network = network, .clock = &clock});
    // The secrets outlived the old session, so the new one picks up the sign-in without a
    // password.
    finish(session->restore());
    sync = std::make_unique<SyncService>(*repo, *session, clock);
    finish(sync->syncNow());
    EXPECT_EQ(repo->metaText("dataId"), "set-b");
    EXPECT_EQ(repo->lastServerSeq(), kRecords);
    EXPECT_EQ(repo->ofType("note").size(), kRecords);
    EXPECT_NE(repo->get("set-b-1"), nullptr);
}

// Records new to the device go to the file as they came, each its own fields (work done for an
// answer's records in runs, off the interface thread); a reopened store reads them back the same.
TEST_F(SyncServiceTest, RecordsTakenAsTheyCameReadTheSameFromTheFileAgain)
{
    signIn();
    static constexpr int kRecords = 1300; // runs of work of several sizes
    // The stamps lie ahead of the device's clock, so taking them in has to move the store's own
    // stamps forward.
    const std::int64_t base = clock.nowMillis() + 1000;
    server.setHandler([this, base](const StubRequest& r) {
        if (r.path() != "/api/sync") return answer(r);
        JsonArray records;
        for (int n = 0; n < kRecords; ++n) {
            // Time, counter and node vary with n, so values swapped between neighbouring records
            // show up. Record 10 gets base + 70, counter 1 and srv2.
            const std::string stamp = Hlc{base + n * 7, n % 3, QStringLiteral("srv%1").arg(n % 4)}.pack().toStdString();
            JsonObject fields{{"n", JsonObject{{"v", n}, {"t", stamp}, {"b", "u-" + std::to_string(n % 5)}}},
                              {"name", JsonObject{{"v", "Record " + std::to_string(n)}, {"t", stamp}}}};
            // Gives every second record a third field, so neighbours differ in which fields they
            // have as well as in their values.
            if (n % 2) fields["odd"] = JsonObject{{"v", JsonArray{n, "x"}}, {"t", stamp}};
            records.push_back(JsonObject{{"id", "r-" + std::to_string(n)}, {"type", "note"}, {"seq", n + 1}, {"f", std::move(fields)}});
        }
        JsonObject out{{"acked", JsonArray{}}, {"records", std::move(records)}, {"seq", kRecords},
                       {"now", clock.nowMillis()}, {"more", false}};
        return StubReply::json(200, JsonText::serialize(out));
    });
    finish(sync->syncNow());
    ASSERT_EQ(repo->ofType("note").size(), static_cast<std::size_t>(kRecords));
    // The clock took the latest stamp of them all, seconds ahead of this device's.
    repo->patch(QStringLiteral("memo"), QStringLiteral("m-1"), {{QStringLiteral("name"), Json("x")}});
    // The last record, 1299, has the latest stamp: base + 9093 ms, counter 0, srv3. That is 10 093
    // ms ahead of the clock, yet a local change made now must sort after it, or it would lose to
    // older values.
    const FieldStamp latest(Hlc{base + (kRecords - 1) * 7, (kRecords - 1) % 3, QStringLiteral("srv%1").arg((kRecords - 1) % 4)}.pack());
    EXPECT_LT(latest, repo->get(QStringLiteral("m-1"))->field(QStringLiteral("name"))->t);
    // What follows reads from the file, so everything must be written before the store is dropped.
    ASSERT_TRUE(repo->flush());
    sync.reset();
    session.reset();
    repo.reset();

    repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath("brenvalda_ops.db"), .wall = [this] { return clock.nowMillis(); }});
    for (int n = 0; n < kRecords; ++n) {
        const SyncRecord* record = repo->get(QStringLiteral("r-%1").arg(n));
        ASSERT_NE(record, nullptr) << n;
        const FieldValue* number = record->field(QStringLiteral("n"));
        const FieldValue* name = record->field(QStringLiteral("name"));
        ASSERT_TRUE(number && name) << n;
        EXPECT_EQ(number->v, Json(n)) << n;
        EXPECT_EQ(name->v, Json("Record " + std::to_string(n))) << n;
        EXPECT_EQ(number->t, FieldStamp(Hlc{base + n * 7, n % 3, QStringLiteral("srv%1").arg(n % 4)}.pack())) << n;
        EXPECT_EQ(number->b, FieldAuthor(QStringLiteral("u-%1").arg(n % 5))) << n;
        // The field must be there for odd n and absent for even n; one record's fields must not
        // carry over to the next.
        EXPECT_EQ(record->field(QStringLiteral("odd")) != nullptr, n % 2 == 1) << n;
    }
}

// Another connection holds the database's write lock, so the writer cannot store the new
// change: the round starts and the interface keeps turning; the change goes out once written.
TEST_F(SyncServiceTest, ARoundStartsWhileTheWriterIsHeldBusy)
{
    signIn();
    finish(sync->syncNow());
    const int before = requestsTo("/api/sync");

    Sqlite::Database holder = Sqlite::Database::open(dir->filePath("brenvalda_ops.db"), Sqlite::Database::OpenMode::ReadWrite);
    // Writes what is still waiting before the lock is taken, so that d1 is the change the writer
    // gets stuck on.
    repo->flush();
    // Lets the holder wait up to five seconds for its own lock if the store is just writing,
    // instead of failing at once.
    holder.exec("PRAGMA busy_timeout = 5000");
    // IMMEDIATE takes the write lock right away; a plain BEGIN would leave it free until the first
    // write.
    holder.exec("BEGIN IMMEDIATE");
    repo->patch("duty", "d1", {{"status", "open"}});

    // Measures real time; the test's own clock stands still and could not show a blocked loop.
    QElapsedTimer started;
    started.start();
    auto run = track(sync->syncNow());
    bool turned = false;
    qint64 turnedAfter = -1;
    SyncState stateThen = SyncState::idle;
    // Fires on the same event loop the service runs on, so it can be on time only if syncNow()
    // returned and nothing blocks the loop.
    QTimer::singleShot(20, [&] {
        turned = true;
        turnedAfter = started.elapsed();
        stateThen = sync->state();
    });
    ASSERT_TRUE(spinUntil([&] { return turned; }));
    // The writer waits seconds for the lock; a blocked interface would only turn after that.
    EXPECT_LT(turnedAfter, 2000);
    EXPECT_EQ(stateThen, SyncState::syncing);
    EXPECT_FALSE(run->done);
    EXPECT_EQ(requestsTo("/api/sync"), before) << "nothing leaves before it is on the disk";

    // Releases the lock: the writer can store d1, and the waiting round can post it.
    holder.exec("COMMIT");
    ASSERT_TRUE(spinUntil([&] { return run->done; }, 20000));
    ASSERT_GT(requestsTo("/api/sync"), before);
    // Ends up holding the body of the last synchronisation post.
    QByteArray posted;
    for (const StubRequest& r : server.requests())
        if (r.path() == "/api/sync") posted = r.body;
    EXPECT_TRUE(posted.contains("\"d1\"")) << posted.toStdString();
    EXPECT_EQ(repo->pendingCount(), 0);
}
