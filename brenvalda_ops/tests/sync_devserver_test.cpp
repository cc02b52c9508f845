// The client against the stand-in company server over loopback.
#include "devserver_support.h"
#include "services/long_poll.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace ServiceTest;

namespace {

// A null record gives an empty object, so the size check in the test fails before a member is
// looked up.
JsonObject valuesOf(const SyncRecord* record)
{
    return record ? record->values() : JsonObject{};
}

// Keeps the order of the records given, as the tests compare the order within a key as well as the
// ids.
QStringList recordIds(const QList<const SyncRecord*>& records)
{
    QStringList out;
    for (const SyncRecord* r : records) out << r->id;
    return out;
}

// Notes by tag, counting the records it read on the interface thread.
std::atomic<int> tagReadsOnTheInterfaceThread = 0;
// May run on a thread other than the interface thread, hence the atomic counter. Tags that are not
// text are passed over: an array of "a" and 3 gives the single key "a".
void tagKeys(const SyncRecord& record, std::vector<std::string>& keys)
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++tagReadsOnTheInterfaceThread;
    for (const Json& tag : record.list("tags"))
        if (const auto* text = tag.if_string()) keys.emplace_back(text->data(), text->size());
}
const RecordIndexSpec& notesByTag()
{
    // Names "tags" as the field that tagKeys reads. The static object lasts until the program
    // ends, so the reference returned here and the pointers taken to it stay valid.
    static const RecordIndexSpec spec("note", {"tags"}, tagKeys);
    return spec;
}
// The same, not saying what it reads: it files the records it is given on the interface thread.
const RecordIndexSpec& notesByAnyTag()
{
    // Finds the same keys as tagKeys but does not count, so the counter speaks for notesByTag
    // alone.
    static const RecordIndexSpec spec("note", [](const SyncRecord& record, std::vector<std::string>& keys) {
        for (const Json& tag : record.list("tags"))
            if (const auto* text = tag.if_string()) keys.emplace_back(text->data(), text->size());
    });
    return spec;
}

} // namespace

TEST_F(DevServerTest, APatchMadeOfflineWaitsAndIsAcknowledgedOnceTheServerIsBack)
{
    auto data = makeTestDir();
    server = makeServer(data->path().toStdString());
    // A pilot: whoever does crew work starts a duty.
    auto a = personDevice("anna", {{"roles", JsonArray{"pilot"}}});
    a->sync.start();
    // Both conditions are needed: an idle state by itself does not say that no run is under way.
    ASSERT_TRUE(spinUntil([&] { return a->sync.state() == SyncState::idle && !a->sync.isRunning(); }));

    // Stopped before the patch, so that no run can deliver it while the server is still up.
    server->stop();
    a->repo.patch("duty", "d1", {{"status", "open"}, {"note", "made offline"}});
    // Looked at before the clock moves, as the timer is used up once it has fired.
    EXPECT_EQ(clock.pendingDelays().front(), 600) << "the run follows 600 ms after the change";
    advance(600);
    // The test clock decides when the run starts, but the failed connection is reported through
    // the event loop, so the test has to spin until the state changes.
    ASSERT_TRUE(spinUntil([&] { return a->sync.state() == SyncState::offline; }));
    EXPECT_EQ(a->sync.label(), "Offline - 1 change(s) saved on this device, last updated 09:30");
    EXPECT_TRUE(a->repo.hasPending("d1"));
    EXPECT_EQ(a->repo.get("d1")->str("note"), "made offline") << "local data stay as they were";

    server->restart();
    // 600 ms of the 20 s have gone by already, which leaves 19'400 ms.
    advance(20'000 - 600); // the next periodic run
    ASSERT_TRUE(spinUntil([&] { return a->sync.state() == SyncState::idle && !a->sync.isRunning(); }));
    EXPECT_FALSE(a->repo.hasPending("d1"));
    EXPECT_EQ(a->sync.lastRun().posted, 1);
    EXPECT_EQ(a->sync.lastRun().acked, 1);
    const std::optional<DevServer::StoredRecord> stored = server->record("d1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fields.at("note").at("v").as_string(), "made offline");
    // Kept to show that the next run changes nothing on the server: a patch applied again would
    // move the sequence on.
    const std::int64_t seq = stored->seq;

    a->syncOnce();
    EXPECT_EQ(a->sync.lastRun().posted, 0) << "an acknowledged patch is not sent again";
    EXPECT_EQ(server->record("d1")->seq, seq);
    EXPECT_EQ(a->sync.label(), "Up to date - 09:30");
}

// A type every signed-in user may write: the merge, not the rights, is under test.
TEST_F(DevServerTest, TwoDevicesEditingOneRecordConvergeFieldByField)
{
    auto a = signedInDevice("anna");
    auto b = signedInDevice("ben");

    a->repo.patch("note", "r1", {{"note", "from A"}, {"shared", "A"}});
    a->syncOnce();
    b->syncOnce();
    ASSERT_NE(b->repo.get("r1"), nullptr);

    advance(1000);
    // Ben writes "shared" a second before Anna's second write but synchronises after her, so the
    // older value reaches the server last. A merge that went by arrival would keep "B, earlier".
    b->repo.patch("note", "r1", {{"crew", "from B"}, {"shared", "B, earlier"}});
    advance(1000);
    a->repo.patch("note", "r1", {{"extra", "from A again"}, {"shared", "A, later"}});

    // Three runs are needed: the first posts Anna's fields, the second posts Ben's and brings him
    // hers, the third brings Anna what Ben posted after her first run.
    a->syncOnce();
    b->syncOnce();
    a->syncOnce();

    // One field each device wrote alone, Anna's later one, and the contested field with the later
    // write. The sizes are compared first, as the loop looks up expected members and would not
    // notice an extra one.
    const JsonObject expected{{"note", "from A"}, {"shared", "A, later"}, {"crew", "from B"}, {"extra", "from A again"}};
    for (const Device* d : {a.get(), b.get()}) {
        const JsonObject values = valuesOf(d->repo.get("r1"));
        EXPECT_EQ(values.size(), expected.size());
        for (const auto& member : expected) EXPECT_EQ(values.at(member.key()), member.value()) << member.key();
        EXPECT_FALSE(d->repo.hasPending("r1"));
    }
    EXPECT_EQ(a->repo.get("r1")->field("crew")->b, "u-ben") << "the author comes along with the field";
    EXPECT_EQ(b->repo.get("r1")->field("shared")->t, a->repo.get("r1")->field("shared")->t);
}

// Answers cut into rounds of three, then one record sent in part: what the device wrote to its
// file opens as the records it held live, values, stamps, sequences and field order alike.
TEST_F(DevServerTest, RecordsReceivedInRoundsAndInPartOpenAgainAsTheyWereHeld)
{
    // At three to an answer, the eight notes need at least three rounds: 3, 3 and 2. That is why
    // the run below must report 3 or more.
    server = makeServer({}, DevServer::ServerOptions{.maxSyncAnswer = 3});
    QStringList ids;
    for (int i = 0; i < 8; ++i) {
        const std::string id = "n" + std::to_string(i);
        ids << QString::fromStdString(id);
        // Values that are easily changed on the way to a file and back: an array of text and a
        // number, a fraction, a line break, quotes, accented letters and null.
        store(id, "note",
              JsonObject{{"name", "Note " + std::to_string(i)},
                         {"tags", JsonArray{"a", i}},
                         {"weight", 80.5 + i},
                         {"text", "two\nlines, \"quoted\", \u00e9t\u00e9"},
                         {"empty", nullptr}});
    }
    auto a = signedInDevice("anna");
    a->syncOnce();
    ASSERT_EQ(a->sync.state(), SyncState::idle) << a->sync.label().toStdString();
    EXPECT_GE(a->sync.lastRun().rounds, 3);
    for (const QString& id : ids) ASSERT_NE(a->repo.get(id), nullptr) << id.toStdString();
    EXPECT_EQ(a->repo.get("n3")->str("text"), QStringLiteral("two\nlines, \"quoted\", \u00e9t\u00e9"));

    // Taken before the rename. The store below carries "name" alone, so a device that replaced the
    // record instead of merging would drop from five fields to one.
    const std::size_t fieldsBefore = a->repo.get("n2")->fields().size();
    store("n2", "note", JsonObject{{"name", "Renamed"}});
    a->syncOnce();
    EXPECT_EQ(a->sync.lastRun().received, 1);
    EXPECT_EQ(a->repo.get("n2")->str("name"), "Renamed");
    EXPECT_EQ(a->repo.get("n2")->fields().size(), fieldsBefore) << "a record sent in part keeps the fields it did not carry";

    std::vector<SyncRecord> held;
    // Copies, as the pointers from get() belong to a repo that is about to be closed.
    for (const QString& id : ids) held.push_back(a->repo.get(id)->copy());
    const QString file = a->repo.path();
    closeDevice(a);
    Repo reopened(RepoOptions{.path = file});
    for (const SyncRecord& record : held) {
        const SyncRecord* stored = reopened.get(record.id);
        ASSERT_NE(stored, nullptr) << record.id.toStdString();
        // Compares the whole record with what was held in memory, n2 with its renamed field
        // included.
        EXPECT_EQ(*stored, record) << record.id.toStdString();
    }
}

// Records that arrive in a synchronisation are filed under the indexes a screen has built as
// they would be one by one, those of the indexes that name their fields while the answer is
// decoded, off the interface thread.
TEST_F(DevServerTest, ReceivedRecordsAreFiledUnderTheIndexesAlreadyBuilt)
{
    server = makeServer({}, DevServer::ServerOptions{.maxSyncAnswer = 3});
    for (int i = 0; i < 8; ++i)
        store("n" + std::to_string(i), "note", JsonObject{{"tags", i % 2 ? JsonArray{"odd", "all"} : JsonArray{"all"}}});
    auto a = signedInDevice("anna");
    // Asking for a key builds the index while the device has no notes yet. Asked for the first
    // time after the run, the indexes would be built from the finished records and the filing of
    // arriving ones would go untested.
    EXPECT_TRUE(a->repo.indexed(notesByTag(), "all").isEmpty());
    EXPECT_TRUE(a->repo.indexed(notesByAnyTag(), "all").isEmpty());
    // The qualified call runs RecordLookup's own version of indexed instead of an override in the
    // repo, and gives the ids and the order to compare with. "even" has no notes at first, so a
    // key without records is compared too.
    const auto agrees = [&](const char* when) {
        for (const RecordIndexSpec* spec : {&notesByTag(), &notesByAnyTag()})
            for (const QString& key : {QStringLiteral("all"), QStringLiteral("odd"), QStringLiteral("even")})
                EXPECT_EQ(recordIds(a->repo.indexed(*spec, key)), recordIds(a->repo.RecordLookup::indexed(*spec, key)))
                    << when << ", " << key.toStdString();
    };
    // The counter is shared by the whole program and the lookups above may have moved it, so
    // counting starts here.
    tagReadsOnTheInterfaceThread = 0;
    a->syncOnce();
    ASSERT_EQ(a->sync.state(), SyncState::idle) << a->sync.label().toStdString();
    EXPECT_GE(a->sync.lastRun().rounds, 3);
    EXPECT_EQ(recordIds(a->repo.indexed(notesByTag(), "odd")), (QStringList{"n1", "n3", "n5", "n7"}));
    agrees("after the first synchronisation");
    // Comes after the lookups as well as the run: neither may have called tagKeys on the interface
    // thread.
    EXPECT_EQ(tagReadsOnTheInterfaceThread, 0);

    // A record that changes is filed again where it is; a new one behind the others.
    store("n2", "note", JsonObject{{"tags", JsonArray{"even"}}});
    store("n8", "note", JsonObject{{"tags", JsonArray{"even", "all"}}});
    a->syncOnce();
    // n2 had "all" as its one tag and now has "even" instead, so it must leave one key as it
    // enters the other. The comparison below covers both keys.
    EXPECT_EQ(recordIds(a->repo.indexed(notesByTag(), "even")), (QStringList{"n2", "n8"}));
    agrees("after a change");
}

TEST_F(DevServerTest, ARefusedTokenSetsTheExpiredFlagAndKeepsTheChanges)
{
    auto a = personDevice("anna", {{"roles", JsonArray{"pilot"}}});

    // The session ends elsewhere (signed out from another device).
    auto other = ApiClient::create({.baseUrl = server->address(), .token = a->session.token(), .network = network, .clock = &clock});
    // A client of its own signs the token out. The device's session is not told and finds out when
    // its next request is refused.
    ASSERT_NO_THROW(finish(other->postJson("/api/logout", JsonObject{}))->get());

    a->repo.patch("duty", "d1", {{"status", "open"}});
    a->syncOnce();
    EXPECT_TRUE(a->session.isExpired());
    // A refused token is an error and not offline: the server did answer, and waiting for the
    // network would not help.
    EXPECT_EQ(a->sync.state(), SyncState::error);
    EXPECT_EQ(a->sync.label(), "Sync problem: Session expired, please sign in again");
    EXPECT_TRUE(a->repo.hasPending("d1"));
    // The sign-in has expired, but the data on the device still belong to Anna, and so does the
    // waiting change.
    EXPECT_EQ(a->repo.userId(), "u-anna");

    a->syncOnce();
    EXPECT_EQ(a->sync.label(), "Signed out") << "no more runs with a refused token";

    a->signIn(server->address(), "anna", "anna-password");
    EXPECT_FALSE(a->session.isExpired());
    a->syncOnce();
    // The patch was made before the token was refused. It needs no second edit, just a run under a
    // valid sign-in.
    EXPECT_FALSE(a->repo.hasPending("d1")) << "the kept change goes up after signing in again";
    EXPECT_TRUE(server->record("d1"));
}

// One device, two people: what Anna left unsent goes up only under Anna's own sign-in, and the
// server never sees it under Ben's (it would refuse it for its authors).
TEST_F(DevServerTest, AChangeMadeUnderAnotherSignInWaitsForItAndIsNeverSentUnderThisOne)
{
    server->addUser("ben", "ben-password");
    auto d = signedInDevice("anna");
    // Neither note is synchronised before the sign-out, so both of Anna's changes are still
    // waiting when Ben signs in.
    d->repo.patch("note", "note:anna", {{"text", "Anna's"}});
    d->repo.patch("note", "note:shared", {{"anna", "from Anna"}});
    ASSERT_TRUE(finish(d->session.logout())->done);

    d->signIn(server->address(), "ben", "ben-password");
    advance(1000);
    // The same record with another field: what waits has to be told apart by who wrote the field,
    // not by record.
    d->repo.patch("note", "note:shared", {{"ben", "from Ben"}});
    d->repo.patch("note", "note:ben", {{"text", "Ben's"}});
    d->syncOnce();
    // Ben's field of note:shared and his note:ben. Anna's two changes are passed over, not posted
    // and refused.
    EXPECT_EQ(d->sync.lastRun().posted, 2);
    EXPECT_TRUE(d->repo.refusedPatches().empty()) << "nothing of Anna's was posted, so nothing was refused";
    EXPECT_FALSE(server->record("note:anna"));
    const std::optional<DevServer::StoredRecord> shared = server->record("note:shared");
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->fields.contains("ben"));
    EXPECT_FALSE(shared->fields.contains("anna"));
    EXPECT_TRUE(d->repo.hasPending("note:anna"));
    // hasPending answers for the record whoever is signed in: Ben's part has been sent, Anna's has
    // not.
    EXPECT_TRUE(d->repo.hasPending("note:shared")) << "Anna's field of a record Ben also changed";
    EXPECT_FALSE(d->repo.hasPending("note:ben"));
    EXPECT_EQ(d->repo.get("note:shared")->str("anna"), "from Anna") << "kept on the device";
    EXPECT_EQ(d->sync.label(), "Up to date - 09:30 - 2 change(s) made under another sign-in, kept until it signs in again");

    d->repo.patch("note", "note:ben", {{"more", "again"}});
    // The two counts stay apart: Ben's new change is waiting for the next run, Anna's two for her
    // sign-in.
    EXPECT_EQ(d->sync.label(), "1 change(s) waiting - 2 change(s) made under another sign-in, kept until it signs in again");
    d->syncOnce();
    EXPECT_EQ(d->sync.lastRun().posted, 1) << "Ben's own change only";
    d->syncOnce();
    EXPECT_EQ(d->sync.lastRun().posted, 0) << "still not sent under Ben's sign-in";

    ASSERT_TRUE(finish(d->session.logout())->done);
    d->signIn(server->address(), "anna", "anna-password");
    d->syncOnce();
    EXPECT_EQ(d->sync.lastRun().posted, 2);
    EXPECT_EQ(d->repo.pendingCount(), 0);
    EXPECT_TRUE(d->repo.refusedPatches().empty());
    // The author is the person who made the change, although Ben was signed in on this device in
    // between.
    EXPECT_EQ(server->record("note:anna")->fields.at("text").at("b").as_string(), "u-anna");
    EXPECT_EQ(server->record("note:shared")->fields.at("anna").at("b").as_string(), "u-anna");
    EXPECT_EQ(server->record("note:shared")->fields.at("ben").at("b").as_string(), "u-ben");
    EXPECT_EQ(d->sync.label(), "Up to date - 09:30");
}

TEST_F(DevServerTest, FailsOverToTheSecondServerOfTheGroup)
{
    auto data = makeTestDir();
    server = makeServer(data->path().toStdString());
    // Both servers work on one data directory, which makes them a group: the second knows Anna's
    // sign-in and the record the first one stored.
    auto secondServer = makeServer(data->path().toStdString());
    DevServerHarness& second = *secondServer;
    auto a = signedInDevice("anna");
    a->session.addServer(second.address());
    a->repo.patch("note", "d1", {{"status", "open"}});
    a->syncOnce();
    // No "via" in the label while the server of the sign-in answers.
    EXPECT_EQ(a->sync.label(), "Up to date - 09:30");

    server->stop();
    a->repo.patch("note", "d1", {{"status", "closed"}});
    a->syncOnce();
    // The run that finds the first server gone goes on to the second and completes; no further run
    // is needed to deliver the change.
    EXPECT_EQ(a->sync.state(), SyncState::idle) << a->sync.label().toStdString();
    EXPECT_EQ(a->session.client()->baseUrl(), second.address());
    EXPECT_EQ(a->sync.label(), "Up to date - 09:30 - via " + QUrl(second.address()).authority());
    EXPECT_EQ(second.record("d1")->fields.at("status").at("v").as_string(), "closed");
    EXPECT_EQ(a->session.serverPool()->serverReachable(), true);

    second.stop();
    a->syncOnce();
    // The last change has been delivered, so unlike an offline label with unsent work this one
    // counts none.
    EXPECT_EQ(a->sync.label(), "Offline - working on local data");
    EXPECT_EQ(a->session.serverPool()->serverReachable(), false);
}

TEST_F(DevServerTest, BlobsTravelToOtherDevices)
{
    auto a = signedInDevice("anna");
    auto b = signedInDevice("ben");

    const QByteArray bytes(100'000, 'x');
    const QString id = a->repo.addBlob(bytes, "image/jpeg");
    // The note carries just the id; the bytes travel apart from it, and both have to be gone from
    // the waiting changes after one run.
    a->repo.patch("note", "p1", FieldChanges{}.set("blob", id));
    a->syncOnce();
    EXPECT_EQ(a->sync.lastRun().blobsUploaded, 1);
    EXPECT_EQ(a->repo.pendingCount(), 0);

    b->syncOnce();
    ASSERT_EQ(b->repo.get("p1")->str("blob"), id);
    // The bytes are delivered later through the event loop, so finish waits for them before get()
    // is called.
    auto fetched = finish(b->repo.blob(id));
    EXPECT_EQ(fetched->get(), bytes) << "downloaded through the session's client";
}

TEST_F(DevServerTest, SignsInWithALinkFromTheServer)
{
    const QString user = server->addUser("anna", "pw-anna-1");
    auto a = device();
    const QString link = QString::fromStdString(server->server().signInLink(user.toStdString()));
    // Checks that the link is found among command line arguments. The sign-in below is given the
    // link itself, not the parsed result.
    const std::optional<SignInLink> parsed = Session::signInLinkIn({"--signin=" + link});
    ASSERT_TRUE(parsed);
    auto done = finish(a->session.signInWithLink(link));
    ASSERT_NO_THROW(done->get());
    EXPECT_TRUE(a->session.signedInByCode());
    EXPECT_EQ(a->repo.userId(), user);
    a->syncOnce();
    EXPECT_EQ(a->sync.state(), SyncState::idle);

    // A new device, so the failure can come only from the used link and not from a sign-in already
    // there. The temporary device lives until the end of this statement, after finish has
    // returned.
    auto again = finish(device()->session.signInWithLink(link));
    EXPECT_THROW(again->get(), ApiException) << "a link works once";
}

TEST_F(DevServerTest, TheLongPollWakesOnChatChangesAndPausesAfterFailures)
{
    auto a = signedInDevice("anna");
    auto b = signedInDevice("ben");
    // Brings the device up to date first. Its poll then asks for what comes after the newest
    // sequence it has, and the server has nothing to answer.
    a->syncOnce();

    Session& session = a->session;
    Repo& repo = a->repo;
    LongPoll poll(
        clock,
        [&session, &repo]() {
            // Client and sequence are read anew for each poll, so a poll after a synchronisation
            // asks from the new position. A device that has not synchronised yet asks from 0.
            return session.client()->longPoll("/api/comms/wait",
                                              {{"after", QString::number(repo.lastServerSeq().value_or(0))}});
        },
        [&session] { return session.isSignedIn() && !session.isExpired(); });
    int changes = 0;
    QObject::connect(&poll, &LongPoll::answered, [&](const JsonObject& answer) {
        if (answer.at("changed").as_bool()) {
            ++changes;
            a->sync.kick();
        }
    });
    poll.start();
    // One waiter means that the server is holding the poll. Checked earlier, a count of 0 changes
    // would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return server->server().comms().room().waiters() == 1; }));
    pump();
    EXPECT_EQ(changes, 0) << "with nothing new the poll waits instead of answering at once";

    const QString anna = *a->session.userId();
    const QString ben = *b->session.userId();
    // The chat id is made of both user ids, here "dm:u-anna|u-ben", and the message reaches the
    // server with Ben's run below.
    b->repo.patch("chatMessage", "m1", {{"chatId", toJson("dm:" + anna + "|" + ben)}, {"from", toJson(ben)}, {"text", "Hello"}});
    b->syncOnce();
    // Until the device has synchronised, each poll answers at once that chat changed.
    ASSERT_TRUE(spinUntil([&] { return changes >= 1; }));
    // The answer only kicks the sync; the test clock has to move on for the run to start.
    advance(100);
    ASSERT_TRUE(spinUntil([&] { return a->repo.get("m1") != nullptr; }));
    EXPECT_EQ(a->repo.get("m1")->str("text"), "Hello");

    // The server goes away: the poll retries with growing pauses. (A request the server dropped
    // as it stopped ends with the client's own 35 s limit of a long-poll attempt.)
    ASSERT_TRUE(spinUntil([&] { return server->server().comms().room().waiters() == 1; }));
    // The poll is held by the server at this moment, so stopping hits a request under way and not
    // a pause between two.
    server->stop();
    pump();
    clock.advance(ApiClient::longPollAttemptMillis);
    // A request of the device's own sync may still wait out its time limit: look for the pause.
    const auto pausePending = [&](std::int64_t millis) { return std::ranges::count(clock.pendingDelays(), millis) == 1; };
    ASSERT_TRUE(spinUntil([&] { return poll.failures() == 1; }));
    EXPECT_TRUE(pausePending(2'000));
    // Ends the first pause. The server is still gone, so the second attempt fails as well and the
    // pause grows from 2'000 to 4'000 ms.
    clock.advance(2'000);
    ASSERT_TRUE(spinUntil([&] { return poll.failures() == 2; }));
    EXPECT_TRUE(pausePending(4'000));
    // changes is declared after poll and so destroyed before it; the poll is stopped while the
    // counter it reports to still exists.
    poll.stop();
}

TEST(LongPollPauses, GrowByTwoSecondsAFailureUpToHalfAMinute)
{
    // The pause is 2'000 ms times the failures, at most 30'000: 14 gives 28'000, 15 just reaches
    // the limit and 16 stays there. A million failures would come to 2'000'000'000 ms without it.
    const std::pair<int, std::int64_t> cases[] = {{0, 0},       {1, 2'000},   {2, 4'000},   {3, 6'000},   {5, 10'000},
                                                  {14, 28'000}, {15, 30'000}, {16, 30'000}, {40, 30'000}, {1'000'000, 30'000}};
    for (const auto& [failures, pause] : cases) EXPECT_EQ(LongPoll::pauseAfter(failures), pause) << failures;
}

TEST_F(DevServerTest, ARecordAndABlobTheServerRefusesAreKeptAsideAndEverythingElseGoesOn)
{
    // Smaller limits than the device has heard of: it only learns them from "/api/info".
    server = makeServer({}, {.maxBlobBytes = 8192, .maxRecordBytes = 4096});
    auto a = signedInDevice("anna");
    auto b = signedInDevice("ben");

    a->repo.patch("note", "b-1", {{"name", "North"}});
    // 6000 characters are over the record limit of 4096 bytes, and the blob of 10'000 bytes below
    // is over its limit of 8192. The two small notes on either side must get through.
    a->repo.patch("note", "b-big", {{"name", "Big"}, {"notes", toJson(QString(6000, 'x'))}});
    a->repo.patch("note", "b-2", {{"name", "South"}});
    const QString blobId = a->repo.addBlob(QByteArray(10'000, 'y'), "image/jpeg");
    a->syncOnce();

    EXPECT_EQ(a->sync.state(), SyncState::idle) << a->sync.label().toStdString();
    EXPECT_EQ(a->repo.pendingCount(), 0) << "nothing refused is posted again";
    ASSERT_EQ(a->repo.refusedPatches().size(), 2u);
    // The blob stands first in the list although it was added after the notes. The checks by
    // index, here and after reopening, rely on that order.
    const RefusedPatch& blob = a->repo.refusedPatches()[0];
    EXPECT_EQ(blob.record.id, blobId);
    EXPECT_EQ(blob.record.type, "blob");
    const RefusedPatch& record = a->repo.refusedPatches()[1];
    EXPECT_EQ(record.record.id, "b-big");
    // The record is refused as a whole: the short "name" is kept aside together with the "notes"
    // that made it too large.
    EXPECT_EQ(record.record.fields().size(), 2u);
    EXPECT_EQ(record.reason, "the record is too large (at most 4096 bytes)");
    EXPECT_EQ(a->repo.get("b-big")->str("name"), "Big") << "the local value stays for the user";
    EXPECT_EQ(a->sync.label(), "Up to date - 09:30 - 2 change(s) refused by the server");
    EXPECT_TRUE(server->record("b-1"));
    EXPECT_TRUE(server->record("b-2"));
    EXPECT_FALSE(server->record("b-big"));

    // Both devices go on: the other receives the good records and its own writes come back.
    b->syncOnce();
    EXPECT_EQ(b->repo.get("b-2")->str("name"), "South");
    EXPECT_EQ(b->repo.get("b-big"), nullptr);
    b->repo.patch("note", "b-1", {{"name", "North base"}});
    b->syncOnce();
    a->syncOnce();
    EXPECT_EQ(a->repo.get("b-1")->str("name"), "North base");
    EXPECT_EQ(a->sync.lastRun().posted, 0);

    // The refusals survive a restart of the program.
    const QString path = a->repo.path();
    // The references blob and record point into this device's repo and must not be used from here
    // on.
    closeDevice(a);
    Repo reopened(RepoOptions{.path = path});
    ASSERT_EQ(reopened.refusedPatches().size(), 2u);
    EXPECT_EQ(reopened.refusedPatches()[1].record.field("notes")->v, toJson(QString(6000, 'x')));
    EXPECT_EQ(reopened.pendingCount(), 0);

    // Once the limits are known, the device refuses such a change itself.
    finish(b->sync.checkServer());
    ASSERT_EQ(b->repo.limits().maxRecordBytes, 4096u);
    // Refused on the device before anything is stored, so the caller hears of it at once and no
    // change is left waiting, as the last check shows.
    EXPECT_THROW(b->repo.patch("base", "b-3", {{"notes", toJson(QString(6000, 'x'))}}), InvalidPatch);
    EXPECT_THROW(b->repo.addBlob(QByteArray(10'000, 'y'), "image/jpeg"), InvalidPatch);
    EXPECT_FALSE(b->repo.hasPending("b-3"));
}

// A post stays within the server's body limit as it is posted, each patch with its id,
// however many changes wait; the rest go in the next posts.
TEST_F(DevServerTest, APostStaysWithinTheServersBodyLimitWithItsPatchIds)
{
    server = makeServer({}, {.maxJsonBytes = 8192});
    auto a = signedInDevice("anna");
    // Has to come before the first run: a device that does not know the limit cannot cut its posts
    // to fit.
    finish(a->sync.checkServer()); // reads the server's limits
    // In a single post of 8192 bytes, 150 patches would have about 54 bytes each, ids included.
    for (int i = 0; i < 150; ++i) a->repo.patch("note", QStringLiteral("n%1").arg(i), {{"t", i}});
    // Ends as soon as nothing waits. The limit of 12 runs makes a post that is refused again and
    // again fail the test instead of hanging it.
    for (int run = 0; run < 12 && a->repo.pendingCount() > 0; ++run) a->syncOnce();
    EXPECT_EQ(a->repo.pendingCount(), 0) << a->sync.label().toStdString();
    // The last patch made, so the end of the queue was sent too and not just its first posts.
    EXPECT_TRUE(server->record("n149"));
}
