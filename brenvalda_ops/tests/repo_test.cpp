/*
 * Exercises the store on real files: local changes are stamped, merged in place and queued for the
 * server, and what the server or an import brings is merged by stamp. Many tests close a store and
 * open the same path again, because that shows what reached the file. The later ones change the
 * file by SQL between two openings, to plant unreadable rows or an older format. With the
 * fixture's clock, time stands still until a test moves it, and change notices wait for a pass of
 * the event loop.
 */
#include "services/repo.h"
#include "repo_file_fixture.h"
#include "store_test_support.h"
#include "sync/blob_id.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class RepoTest : public RepoFileTest {
protected:
    // Lets the event loop deliver a waiting change notice; a count taken before this call still
    // shows the old number.
    static void settle() { QCoreApplication::processEvents(); }
};

QStringList idsOf(const std::vector<SyncRecord>& records)
{
    QStringList out;
    for (const SyncRecord& r : records) out << r.id;
    return out;
}

FieldValue stamped(Json v, const QString& t, std::optional<QString> b = std::nullopt)
{
    return FieldValue{std::move(v), t, std::move(b)};
}

// The counter is 0 throughout, so two stamps of the same millisecond and node are equal, and one
// millisecond more sorts later. Tests that import name another node than the default.
QString stampAt(qint64 millis, const QString& node = QStringLiteral("server"))
{
    return Hlc{millis, 0, node}.pack();
}

} // namespace

TEST_F(RepoTest, PatchStampsMergesInPlaceAndQueuesForTheServer)
{
    auto repo = open();
    repo->setUser(QStringLiteral("u-anna"));
    int hooks = 0;
    repo->setChangeHook([&] { ++hooks; });

    repo->patch("duty", "d1", {{"status", "open"}, {"count", 3}});
    // Held through the whole test: patches and the removal have to change this very object, as
    // callers may keep the pointer.
    const SyncRecord* live = repo->get("d1");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->type, "duty");
    EXPECT_EQ(live->str(u"status"), "open");
    EXPECT_EQ(live->field(u"status")->b, "u-anna");
    EXPECT_EQ(Hlc::parse(live->field(u"status")->t).atMillis, now);
    EXPECT_EQ(Hlc::parse(live->field(u"status")->t).node, repo->nodeId());
    EXPECT_TRUE(repo->hasPending("d1"));
    // Two fields changed, but the count is of records.
    EXPECT_EQ(repo->pendingCount(), 1);
    EXPECT_EQ(hooks, 1);
    const auto revision = repo->revision();

    // The same object sees later patches; a null clears the field but keeps a stamp.
    repo->patch("duty", "d1", {{"status", nullptr}});
    EXPECT_EQ(repo->get("d1"), live);
    EXPECT_FALSE(live->has(u"status"));
    ASSERT_NE(live->field(u"status"), nullptr);
    // The wall clock has not moved between the two patches, and still the later one needs the
    // later stamp, or clearing the field would lose to its old value in a merge.
    EXPECT_GT(live->field(u"status")->t, live->field(u"count")->t);
    EXPECT_GT(repo->revision(), revision);

    // An empty change map does nothing at all.
    const auto before = repo->revision();
    repo->patch("duty", "d1", {});
    // For an id the store does not know, an empty patch must not create the record either.
    repo->patch("duty", "d2", {});
    EXPECT_EQ(repo->revision(), before);
    EXPECT_EQ(repo->get("d2"), nullptr);
    EXPECT_EQ(hooks, 2);

    repo->remove("duty", "d1");
    // Removing sets a mark and nothing more: the other fields stay and the record is still listed
    // under its type, so readers have to ask isDeleted() themselves.
    EXPECT_TRUE(live->isDeleted());
    EXPECT_EQ(live->flag(u"_deleted"), true);
    EXPECT_EQ(live->whole(u"count"), 3);
    EXPECT_EQ(repo->ofType("duty"), QList<const SyncRecord*>{live});

    const auto pending = repo->pendingPatches();
    ASSERT_EQ(pending.size(), 1u);
    // The patches were merged into one queued record with status, count and _deleted. The cleared
    // status is still among them, since the server has to learn of the clearing too.
    EXPECT_EQ(pending[0].fields().size(), 3u);
    EXPECT_EQ(pending[0].field(u"_deleted")->t, live->field(u"_deleted")->t);
    EXPECT_EQ(pending[0].field(u"_deleted")->v, Json(true));
}

TEST_F(RepoTest, ManyPatchesInOnePassGiveOneNotice)
{
    auto repo = open();
    QSignalSpy spy(repo.get(), &Repo::changed);
    // 500 changes over seven records, then a new user and a blob, all before the event loop runs.
    // The notice is one for the whole pass, not one for each record or each kind of change.
    for (int i = 0; i < 500; ++i) repo->patch("leg", QStringLiteral("leg-%1").arg(i % 7), {{"n", i}});
    repo->setUser(QStringLiteral("u-1"));
    repo->addBlob("bytes", "image/jpeg");
    EXPECT_EQ(spy.count(), 0); // never during the caller's own pass
    settle();
    EXPECT_EQ(spy.count(), 1);
    // A pass without a new change has to stay silent, so delivering a notice must also clear the
    // mark that asked for it.
    settle();
    EXPECT_EQ(spy.count(), 1);
    repo->patch("leg", "leg-1", {{"n", -1}});
    settle();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(RepoTest, EverythingSurvivesAReopenAndStampsNeverGoBack)
{
    QString lastStamp;
    QString node;
    {
        auto repo = open();
        node = repo->nodeId();
        repo->setUser(QStringLiteral("u-anna"));
        repo->patch("base", "b2", {{"name", "Two"}});
        repo->patch("base", "b1", {{"name", "One"}, {"tags", JsonArray{"a", "b"}}});
        repo->patch("duty", "d1", {{"baseId", "b1"}});
        repo->setMeta("ui.rosterTab", "week");
        lastStamp = repo->get("d1")->lastStamp();
    }
    now -= 3'600'000; // the wall clock went back an hour while the program was closed
    auto repo = open();
    EXPECT_NE(repo->nodeId(), node) << "every opening stamps under a node of its own";
    EXPECT_EQ(repo->userId(), "u-anna");
    // b2 was written first and stays first: the order is that of arrival, not of the ids.
    EXPECT_EQ(ids(repo->ofType("base")), (QStringList{"b2", "b1"}));
    EXPECT_EQ(repo->get("b1")->strings(u"tags"), (QStringList{"a", "b"}));
    EXPECT_EQ(repo->metaText("ui.rosterTab"), "week");
    EXPECT_EQ(repo->pendingCount(), 3);
    EXPECT_EQ(idsOf(repo->pendingPatches()), (QStringList{"b2", "b1", "d1"}));

    repo->patch("duty", "d1", {{"note", "x"}});
    // The clock reads an hour less than when the last stamp was made. The store has to continue
    // from what it saved; with the plain wall time the new note would be stamped before older
    // changes and could lose to them.
    EXPECT_GT(repo->get("d1")->field(u"note")->t, lastStamp);
}

// Values are stored with their type, and the readers convert where they can: the number also reads
// as digits, the list as JSON text, and the text "false" as a false. The text "terrain" is no
// truth value and gives nothing rather than a default. Reading in a second opening shows that the
// types come from the file.
TEST_F(RepoTest, MetaValuesAreTyped)
{
    {
        auto repo = open();
        repo->setMeta("ui.rosterClosed", true);
        repo->setMeta("travel.seen", std::int64_t{1714548600123});
        repo->setMeta("map.style", "terrain");
        repo->setMeta("extraServers", std::optional<Json>(JsonArray{"https://a"}));
        repo->setMeta("legacy.flag", "false");
        repo->setMeta("gone", "x");
        repo->removeMeta("gone");
        EXPECT_FALSE(repo->meta("gone"));
    }
    auto repo = open();
    EXPECT_EQ(repo->metaBool("ui.rosterClosed"), true);
    EXPECT_EQ(repo->metaInt("travel.seen"), 1714548600123);
    EXPECT_EQ(repo->metaText("travel.seen"), "1714548600123");
    EXPECT_EQ(repo->metaText("map.style"), "terrain");
    EXPECT_EQ(repo->metaBool("map.style"), std::nullopt);
    EXPECT_EQ(repo->metaText("extraServers"), R"(["https://a"])");
    EXPECT_EQ(repo->metaBool("legacy.flag"), false);
    EXPECT_FALSE(repo->meta("gone"));
    EXPECT_FALSE(repo->metaText("missing"));
}

TEST_F(RepoTest, AChangeThatCannotTravelIsRefusedBeforeItIsQueued)
{
    auto repo = open();
    repo->setLimits({.maxRecordBytes = 2048, .maxBlobBytes = 1000});
    // This record exists before the refusals, so that the last case can make a held record too
    // large instead of a new one.
    repo->patch("base", "b-1", {{"name", "North"}});
    const std::uint64_t revision = repo->revision();
    // Three ids fail, at 300 characters where 256 are allowed, when empty, and for a line break.
    // The last case passes the checks of its names and fails on size: 3000 characters do not fit
    // into a record of 2048 bytes.
    struct Case {
        QString type;
        QString id;
        QString key;
        Json value;
        const char* why;
    } cases[] = {
        {"base", QString(300, 'x'), "name", "x", "the id must be 1 to 256 characters"},
        {"base", "", "name", "x", "the id must be 1 to 256 characters"},
        {"base", "b-\n2", "name", "x", "the id must be 1 to 256 characters"},
        {"no type", "b-2", "name", "x", "the type must be a word"},
        {"", "b-2", "name", "x", "the type must be a word"},
        {"base", "b-2", "line\nbreak", "x", "a field key must be"},
        {"base", "b-1", "notes", toJson(QString(3000, 'x')), "the record is too large (at most 2048 bytes)"},
    };
    for (const Case& c : cases) {
        try {
            repo->patch(c.type, c.id, {{c.key, c.value}});
            // Reached when patch() takes the change; without it, a missing exception would go
            // unnoticed.
            ADD_FAILURE() << "taken: " << c.why;
        } catch (const InvalidPatch& e) {
            EXPECT_TRUE(e.message().startsWith("The change cannot be saved: ")) << e.what();
            EXPECT_TRUE(e.message().contains(c.why)) << e.what();
        }
    }
    // A refusal has to come before anything is touched. No revision, record, field or queued entry
    // may be left, and b-1 still waits with its name alone.
    EXPECT_EQ(repo->revision(), revision);
    EXPECT_EQ(repo->get("b-2"), nullptr);
    EXPECT_FALSE(repo->get("b-1")->field("notes"));
    ASSERT_EQ(repo->pendingPatches().size(), 1u);
    EXPECT_EQ(repo->pendingPatches()[0].fields().size(), 1u);

    EXPECT_THROW(repo->addBlob(QByteArray(1001, 'z'), "image/jpeg"), InvalidPatch);
    EXPECT_TRUE(repo->pendingBlobs().empty());
    // The limit itself is allowed: 1000 bytes pass where 1001 were refused.
    EXPECT_NO_THROW(repo->addBlob(QByteArray(1000, 'z'), "image/jpeg"));
}

TEST_F(RepoTest, EveryStampUsesTheServerCorrectedTime)
{
    auto repo = open();
    repo->setClockOffset(90'000);
    // wallMillis() adds the offset to the local time it is given, so now - 5'000 becomes now +
    // 85'000. inputAt() takes that as already corrected; adding the offset again would give now +
    // 175'000. This patch comes before the one at now + 90'000 because the clock does not go back
    // below a stamp it has issued.
    repo->inputAt(repo->wallMillis(now - 5'000), [&] { repo->patch("duty", "d2", {{"status", "open"}}); });
    EXPECT_EQ(Hlc::parse(repo->get("d2")->field("status")->t).atMillis, now + 85'000);
    repo->patch("duty", "d1", {{"status", "open"}});
    EXPECT_EQ(Hlc::parse(repo->get("d1")->field("status")->t).atMillis, now + 90'000);
    EXPECT_EQ(repo->wallMillis(), now + 90'000);

    // A far-future stamp received from elsewhere merges, but never drags the clock along.
    const QString future = Hlc{now + 365LL * 86'400'000, 0, "far"}.pack();
    repo->mergeRemote({[&] {
        SyncRecord r("d3", "duty");
        r.setField("status", stamped("closed", future));
        return r;
    }()});
    repo->patch("duty", "d4", {{"status", "open"}});
    // The corrected time is now + 90'000, so the bound leaves ten seconds above it. A clock that
    // had followed the received stamp would be a year ahead.
    EXPECT_LT(Hlc::parse(repo->get("d4")->field("status")->t).atMillis, now + 100'000);
}

TEST_F(RepoTest, InputAtStampsWithTheTypingTimeAndRestoresIt)
{
    auto repo = open();
    const qint64 typed = now + 60'000;
    repo->inputAt(typed, [&] { repo->patch("leg", "l1", {{"a", 1}}); });
    EXPECT_EQ(Hlc::parse(repo->get("l1")->field(u"a")->t).atMillis, typed);

    // The patch before the throw keeps the time it was given, and the exception reaches the
    // caller. The fixed time has to be lifted on this way out too.
    EXPECT_THROW(repo->inputAt(typed + 60'000,
                               [&] {
                                   repo->patch("leg", "l1", {{"b", 1}});
                                   throw std::runtime_error("typing failed");
                               }),
                 std::runtime_error);
    EXPECT_EQ(Hlc::parse(repo->get("l1")->field(u"b")->t).atMillis, typed + 60'000);
    // Outside again: the clock never goes below what it issued, but no fixed time applies.
    now = typed + 600'000;
    // If the fixed time of the failed input still applied, this field would be stamped typed +
    // 60'000 and not with the wall clock, which stands at typed + 600'000.
    repo->patch("leg", "l1", {{"c", 1}});
    EXPECT_EQ(Hlc::parse(repo->get("l1")->field(u"c")->t).atMillis, now);
}

TEST_F(RepoTest, StagingKeepsChangesApartUntilCommittedInStagingOrder)
{
    auto repo = open();
    repo->patch("roster", "r1", {{"who", "anna"}, {"shift", "day"}});
    repo->patch("roster", "r2", {{"who", "ben"}});
    // Empties the outbox, so that whatever is queued later comes from changes made after staging
    // began.
    repo->acknowledge(repo->pendingPatches());
    ASSERT_EQ(repo->pendingCount(), 0);
    // Kept to tell the live object from its staged copy: it must not change while staging is on,
    // and has to show the new shift after the commit.
    const SyncRecord* liveR1 = repo->get("r1");
    QSignalSpy spy(repo.get(), &Repo::changed);

    repo->startStaging();
    settle();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(repo->isStaging());

    repo->patch("roster", "r2", {{"who", "cleo"}});
    repo->patch("dayStatus", "ds1", {{"state", "off"}});
    repo->patch("roster", "r9", {{"who", "dan"}});
    repo->patch("roster", "r1", {{"shift", "night"}});
    // The second patch of r2 goes into the copy it already has, so r2 keeps its first place in the
    // staging order and is not counted again.
    repo->patch("roster", "r2", {{"who", "cleo2"}, {"note", "swap"}});
    repo->patch("duty", "d1", {{"x", 1}}); // not a staged type: written as usual

    // Staged reads: copies in place of live records, new ones after them.
    EXPECT_EQ(repo->get("r2")->str(u"who"), "cleo2");
    EXPECT_EQ(repo->get("r1")->str(u"shift"), "night");
    EXPECT_EQ(repo->get("r1")->str(u"who"), "anna");
    EXPECT_EQ(liveR1->str(u"shift"), "day");
    EXPECT_EQ(ids(repo->ofType("roster")), (QStringList{"r1", "r2", "r9"}));
    EXPECT_EQ(repo->ofType("roster")[0], repo->get("r1"));
    EXPECT_NE(repo->ofType("roster")[0], liveR1);
    EXPECT_EQ(ids(repo->ofType("dayStatus")), QStringList{"ds1"});

    // Five staged patches touch four records. The duty is not among them, as it was written
    // straight to the live store.
    EXPECT_EQ(repo->stagedCount(), 4);
    const auto changes = repo->stagedChanges();
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].after->id, "r2");
    // The earlier state is the live record as it stands, not the copy after its first staged
    // patch, so r2 shows ben and not cleo.
    EXPECT_EQ(changes[0].before->str(u"who"), "ben");
    EXPECT_EQ(changes[1].after->id, "ds1");
    // A record that exists in the staging alone has no earlier state; callers have to expect null
    // here.
    EXPECT_EQ(changes[1].before, nullptr);
    EXPECT_EQ(changes[3].after->id, "r1");
    EXPECT_EQ(changes[3].before, liveR1);

    // Nothing staged reached the outbox.
    EXPECT_EQ(idsOf(repo->pendingPatches()), QStringList{"d1"});
    EXPECT_FALSE(repo->hasPending("r2"));
    settle();
    // One notice came when staging began and one for the whole run of patches, staged or not.
    EXPECT_EQ(spy.count(), 2);

    const QString stagedStamp = repo->get("r2")->field(u"who")->t;
    repo->commitStaged();
    EXPECT_FALSE(repo->isStaging());
    // d1 was queued while staging was still on. The staged records follow in the order they were
    // first staged, not in the order they have in the live store.
    EXPECT_EQ(idsOf(repo->pendingPatches()), (QStringList{"d1", "r2", "ds1", "r9", "r1"}));
    // The commit merges into the live object and does not put the copy in its place, so a pointer
    // taken before staging stays good and sees the new shift.
    EXPECT_EQ(repo->get("r1"), liveR1);
    EXPECT_EQ(liveR1->str(u"shift"), "night");
    EXPECT_EQ(repo->get("r2")->str(u"who"), "cleo2");
    EXPECT_EQ(repo->get("r2")->str(u"note"), "swap");
    EXPECT_GT(repo->get("r2")->field(u"who")->t, stagedStamp); // stamped at commit
    EXPECT_EQ(repo->stagedCount(), 0);

    repo.reset();
    repo = open();
    EXPECT_EQ(repo->get("r9")->str(u"who"), "dan");
    EXPECT_EQ(repo->get("r1")->str(u"shift"), "night");
}

TEST_F(RepoTest, DiscardingStagedChangesLeavesTheLiveRecords)
{
    auto repo = open();
    repo->patch("roster", "r1", {{"who", "anna"}});
    // The live patch of r1 is already waiting, so the outbox has to show this same number after
    // the discard, neither more nor less.
    const int pending = repo->pendingCount();
    repo->startStaging();
    repo->patch("roster", "r1", {{"who", "ben"}});
    repo->patch("teamRoster", "t1", {{"team", "A"}});
    EXPECT_EQ(repo->get("r1")->str(u"who"), "ben");
    repo->discardStaged();
    EXPECT_FALSE(repo->isStaging());
    EXPECT_EQ(repo->get("r1")->str(u"who"), "anna");
    EXPECT_EQ(repo->get("t1"), nullptr);
    EXPECT_TRUE(repo->ofType("teamRoster").isEmpty());
    EXPECT_EQ(repo->stagedCount(), 0);
    EXPECT_EQ(repo->pendingCount(), pending);

    // A new start clears what an earlier one staged.
    repo->startStaging();
    repo->patch("roster", "r1", {{"who", "cleo"}});
    repo->startStaging();
    EXPECT_EQ(repo->get("r1")->str(u"who"), "anna");
    EXPECT_EQ(repo->stagedCount(), 0);
}

TEST_F(RepoTest, AcknowledgementDropsOnlyWhatWasPosted)
{
    auto repo = open();
    repo->patch("chatMessage", "m1", {{"text", "hello"}, {"to", "ops"}});
    repo->patch("chatMessage", "m2", {{"text", "second"}});
    // The outbox as a request would carry it. The acknowledgement below hands back these same
    // records, which is how the store can tell what was sent from what changed since.
    const auto posted = repo->pendingPatches();
    // Typed again while the request was under way.
    repo->patch("chatMessage", "m1", {{"text", "hello!"}});
    QSignalSpy spy(repo.get(), &Repo::changed);
    // The posted text of m1 has an older stamp than the queued one, so the text goes on waiting,
    // while its other field is unchanged and leaves the outbox. m2 leaves it whole. Dropping by id
    // alone would lose the text typed in between.
    repo->acknowledge(posted);
    settle();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(repo->hasPending("m1"));
    EXPECT_FALSE(repo->hasPending("m2"));
    const auto left = repo->pendingPatches();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].fields().size(), 1u);
    EXPECT_EQ(left[0].str(u"text"), "hello!");

    repo.reset();
    repo = open();
    EXPECT_EQ(repo->pendingCount(), 1);
    EXPECT_EQ(repo->pendingPatches()[0].str(u"text"), "hello!");
}

TEST_F(RepoTest, SyncAnswerMergesRestampsResetsAndStoresTheSequenceTogether)
{
    auto repo = open();
    repo->patch("duty", "d1", {{"status", "open"}, {"note", "mine"}});
    repo->patch("duty", "d2", {{"status", "x"}});
    repo->patch("leg", "gone", {{"a", 1}});
    repo->patch("leg", "moved", {{"a", 1}});
    // Taken before the note is changed again, so the answer below acknowledges "mine" while the
    // record already says "mine again".
    const auto posted = repo->pendingPatches();
    repo->patch("duty", "d1", {{"note", "mine again"}}); // after posting
    const SyncRecord* d1 = repo->get("d1");
    const SyncRecord* moved = repo->get("moved");

    SyncRecord remote("d1", "duty", 40);
    remote.setField("status", stamped("closed", stampAt(now + 5)));            // newer: wins
    remote.setField("note", stamped("theirs", stampAt(now - 5)));              // older: loses
    remote.setField("crew", stamped(JsonArray{"u-1"}, stampAt(now - 5), "u-2")); // new field
    SyncRecord fresh("d9", "duty", 41);
    fresh.setField("status", stamped("new", stampAt(now)));

    // The same value comes back under the server's stamp, which replaces the local one so that
    // both sides hold the same.
    SyncRecord restamp("d2", "duty");
    restamp.setField("status", stamped("x", stampAt(now + 1), std::nullopt));
    SyncRecord restampNote("d1", "duty");
    // This stamp is later than that of the note typed since, yet must not displace it: a restamp
    // belongs to the value that was posted, and the record no longer holds that one.
    restampNote.setField("note", stamped("mine", stampAt(now + 9)));            // patched since: kept local

    SyncRecord replacement("moved", "trip", 44);
    // The stamp is older than that of the local field, and it does not matter: a reset replaces
    // the record without comparing stamps, so the old field has to be gone afterwards.
    replacement.setField("b", stamped(2, stampAt(now - 100)));

    // The parts travel in one object and are applied in one call, so the sequence is not stored
    // without the records it stands for. Saved alone, it could make the next round skip changes
    // that never arrived.
    SyncApplication answer;
    answer.acknowledged = posted;
    answer.restamped = {restamp, restampNote};
    answer.records = {remote, fresh};
    answer.reset = {SyncRecord("gone", ""), replacement};
    answer.seq = 44;
    answer.clockOffset = 2500;
    repo->applySync(answer);

    EXPECT_EQ(repo->get("d1"), d1);
    EXPECT_EQ(d1->str(u"status"), "closed");
    EXPECT_EQ(d1->str(u"note"), "mine again");
    EXPECT_EQ(d1->strings(u"crew"), QStringList{"u-1"});
    EXPECT_EQ(d1->field(u"crew")->b, "u-2");
    EXPECT_EQ(d1->seq, 40);
    EXPECT_EQ(repo->get("d9")->seq, 41);
    EXPECT_EQ(repo->get("d2")->field(u"status")->t, stampAt(now + 1));
    EXPECT_EQ(repo->get("gone"), nullptr);
    EXPECT_TRUE(repo->ofType("leg").isEmpty());
    EXPECT_EQ(repo->get("moved"), moved); // replaced in place
    EXPECT_EQ(moved->type, "trip");
    EXPECT_FALSE(moved->has(u"a"));
    EXPECT_EQ(ids(repo->ofType("trip")), QStringList{"moved"});
    EXPECT_EQ(repo->lastServerSeq(), 44);
    EXPECT_EQ(repo->wallMillis(), now + 2500);
    // A time given by the caller gets the same offset as the clock: 1000 + 2500.
    EXPECT_EQ(repo->wallMillis(1000), 3500);
    // Only the note written after the posting is left; the rest was acknowledged.
    EXPECT_EQ(idsOf(repo->pendingPatches()), QStringList{"d1"});

    // Stamps seen from the server move the clock: the next local stamp sorts after them.
    repo->patch("duty", "d1", {{"status", "reopened"}});
    EXPECT_EQ(d1->str(u"status"), "reopened");

    repo.reset();
    repo = open();
    EXPECT_EQ(repo->lastServerSeq(), 44);
    EXPECT_EQ(repo->clockOffset(), 2500);
    EXPECT_EQ(repo->get("gone"), nullptr);
    EXPECT_EQ(repo->get("moved")->type, "trip");
    EXPECT_EQ(repo->get("d1")->str(u"note"), "mine again");
    // The sequence of a single record is kept in the file too, next to that of the whole answer.
    EXPECT_EQ(repo->get("d9")->seq, 41);
}

TEST_F(RepoTest, ImportMergesObservesStampsAndQueuesAllButLocalTypes)
{
    auto repo = open();
    repo->patch("logEntry", "e1", {{"from", "LSZH"}});
    repo->patch("helicopter", "h1", {{"reg", "HB-ZZZ"}});
    repo->acknowledge(repo->pendingPatches());

    const qint64 ahead = now + 86'400'000;
    // Within the lead a clock takes in; a day ahead (the clash below) it would not.
    const qint64 near = now + 5 * 60'000;
    // The first field is newer than the local one and wins. The second is older than the local
    // record, but there is no such field to compare it with, so it is taken as well.
    SyncRecord e1("e1", "logEntry");
    e1.setField("from", stamped("LSGG", stampAt(near, "other")));
    e1.setField("old", stamped("x", stampAt(now - 1000, "other")));
    SyncRecord doc("doc1", "document");
    doc.setField("name", stamped("Ops manual", stampAt(now, "other")));
    // h1 is held as a helicopter, and this record claims the id for a base. It has to be left out
    // although its stamp is a day later, since taking it would change what the id stands for.
    SyncRecord clash("h1", "base");
    clash.setField("reg", stamped("nope", stampAt(ahead, "other")));

    QSignalSpy spy(repo.get(), &Repo::changed);
    int hooks = 0;
    repo->setChangeHook([&] { ++hooks; });
    repo->importRecords({e1, doc, clash});
    settle();
    EXPECT_EQ(spy.count(), 1);
    // One call of the hook for the whole import, not one for each record.
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(repo->get("e1")->str(u"from"), "LSGG");
    EXPECT_EQ(repo->get("e1")->str(u"old"), "x");
    EXPECT_EQ(repo->get("doc1")->str(u"name"), "Ops manual");
    EXPECT_EQ(repo->get("h1")->str(u"reg"), "HB-ZZZ");
    EXPECT_EQ(repo->get("h1")->type, "helicopter");
    EXPECT_TRUE(repo->hasPending("e1"));
    // Imported and readable, but not queued, because a document is of a type that stays local. h1
    // is not queued for another reason: nothing of it was taken.
    EXPECT_FALSE(repo->hasPending("doc1"));
    EXPECT_FALSE(repo->hasPending("h1"));

    repo->patch("logEntry", "e1", {{"from", "LSZB"}});
    EXPECT_EQ(repo->get("e1")->str(u"from"), "LSZB");
    // The import brought a stamp five minutes ahead of the wall clock. The clock has to move past
    // it, or an edit made now would be older than the value it replaces and be lost in the next
    // merge.
    EXPECT_GT(repo->get("e1")->field(u"from")->t, stampAt(near, "other"));
}

// The clock takes a received record's stamps as a whole when it can, and still takes the
// ones within its lead when the record's latest is too far ahead.
TEST_F(RepoTest, ReceivedStampsMoveTheClockOnlyWithinItsLead)
{
    struct Case {
        const char* name;
        std::vector<qint64> offsets; // from now, one field each
        qint64 taken;                // the latest the clock must be past
        std::optional<qint64> refused;
    };
    // With everything within the lead, the clock passes the latest offset of five minutes. With
    // one field a day ahead, it still passes the four minutes of another field. With that field
    // alone nothing is taken in, so the new stamp is merely required to be past now - 1000 and to
    // stay below the day.
    const Case cases[] = {
        {"all within", {1000, 5 * 60'000, 2000}, 5 * 60'000, std::nullopt},
        {"latest a day ahead", {1000, 86'400'000, 4 * 60'000}, 4 * 60'000, 86'400'000},
        {"only one field, a day ahead", {86'400'000}, -1000, 86'400'000},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file for each case, because the clock is saved with the store and would carry the
        // stamps of one case into the next.
        path = dir->filePath(QStringLiteral("clock-%1.db").arg(n));
        auto repo = open();
        const QString id = QStringLiteral("r%1").arg(n++);
        SyncRecord remote(id, "duty", 10 + n);
        for (std::size_t i = 0; i < c.offsets.size(); ++i)
            remote.setField(QStringLiteral("f%1").arg(i), stamped(Json(int(i)), stampAt(now + c.offsets[i], "other")));
        SyncApplication answer;
        answer.records.push_back(remote);
        repo->applySync(std::move(answer));
        // The record has no such field yet, so its stamp shows where the clock stands after the
        // answer, with no merge in between.
        repo->patch("duty", id, {{"mine", 1}});
        const FieldStamp& mine = repo->get(id)->field(u"mine")->t;
        EXPECT_GT(mine, stampAt(now + c.taken, "other")) << c.name;
        if (c.refused) {
            EXPECT_LT(mine, stampAt(now + *c.refused, "other")) << c.name;
        }
    }
}

namespace {

// Stands in for the server: it answers from a map and notes the ids it was asked for, in order. A
// test can then tell which blobs were found, or turned away, without a download.
class FakeDownloader : public BlobDownloader {
public:
    QHash<QString, StoredBlob> server;
    QStringList asked;
    QCoro::Task<std::optional<StoredBlob>> downloadBlob(const QString& id) override
    {
        asked << id;
        const auto found = server.constFind(id);
        if (found == server.cend()) co_return std::nullopt;
        co_return *found;
    }
};

} // namespace

TEST_F(RepoTest, BlobsComeFromCacheStoreOrServer)
{
    const QByteArray photo("\xff\xd8 jpeg bytes", 13);
    QString id;
    {
        auto repo = open();
        int hooks = 0;
        repo->setChangeHook([&] { ++hooks; });
        id = repo->addBlob(photo, "image/jpeg");
        EXPECT_EQ(id, BlobId::of(photo));
        // The id comes from the bytes, so adding them again gives the same id and no second
        // upload. The change hook still runs for both calls.
        EXPECT_EQ(repo->addBlob(photo, "image/jpeg"), id);
        EXPECT_EQ(hooks, 2);
        EXPECT_EQ(repo->cachedBlob(id), photo);
        EXPECT_EQ(repo->pendingCount(), 1);
        ASSERT_EQ(repo->pendingBlobs().size(), 1u);
        EXPECT_EQ(repo->pendingBlobs()[0].contentType, "image/jpeg");
    }
    auto repo = open();
    FakeDownloader downloader;
    repo->setBlobDownloader(&downloader);
    // The memory cache starts empty with each opening. This call looks nowhere else, so it finds
    // nothing although the file has the bytes; blob() reads them and fills the cache.
    EXPECT_FALSE(repo->cachedBlob(id));
    auto fromStore = repo->blob(id);
    EXPECT_FALSE(fromStore.isReady()); // never within the caller's own pass
    EXPECT_EQ(UiTest::awaitTask(fromStore), photo);
    EXPECT_EQ(repo->cachedBlob(id), photo);
    // Takes the photo out of the upload queue; an upload does not mean that the bytes are dropped.
    repo->blobUploaded(id);
    EXPECT_EQ(repo->pendingCount(), 0);

    const QByteArray voice("voice message");
    const QString voiceId = BlobId::of(voice);
    downloader.server.insert(voiceId, StoredBlob{voice, "audio/mp4"});
    const QByteArray other("not what the id says");
    // An id made from other bytes than the server returns for it. The store has to compute the id
    // of what it received and give nothing when they differ.
    const QString forgedId = BlobId::of("something else");
    downloader.server.insert(forgedId, StoredBlob{other, "image/jpeg"});

    EXPECT_EQ(UiTest::awaitTask(repo->blob(voiceId)), voice);
    EXPECT_FALSE(UiTest::awaitTask(repo->blob(forgedId)));
    EXPECT_FALSE(UiTest::awaitTask(repo->blob(BlobId::of("missing"))));
    EXPECT_FALSE(UiTest::awaitTask(repo->blob(QString())));
    EXPECT_FALSE(UiTest::awaitTask(repo->blob(QStringLiteral("../../api/admin"))));
    // The photo came from the file, so its id is not here. The empty id and the one with a path in
    // it are missing too: a text that is not of the form of a blob id must not reach the
    // downloader, which might make an address of it.
    EXPECT_EQ(downloader.asked, (QStringList{voiceId, forgedId, BlobId::of("missing")}));
    EXPECT_EQ(repo->pendingCount(), 0); // downloads are kept, not queued for upload

    repo->setBlobDownloader(nullptr);
    repo.reset();
    repo = open();
    // No downloader is set now, so the bytes can come from the file alone: the voice message was
    // kept when it was downloaded, and the mismatched bytes were not.
    EXPECT_EQ(UiTest::awaitTask(repo->blob(voiceId)), voice);
    EXPECT_FALSE(UiTest::awaitTask(repo->blob(forgedId)));
}

TEST_F(RepoTest, TheMemoryCacheIsBounded)
{
    // Ten bytes of cache for two blobs of six each: both would need twelve, so adding the second
    // pushes out the first.
    auto repo = std::make_unique<Repo>(RepoOptions{.path = path, .wall = {}, .blobCacheBytes = 10});
    const QString a = repo->addBlob("123456", "text/plain");
    const QString b = repo->addBlob("abcdef", "text/plain");
    EXPECT_FALSE(repo->cachedBlob(a));
    EXPECT_EQ(repo->cachedBlob(b), "abcdef");
    EXPECT_EQ(UiTest::awaitTask(repo->blob(a)), "123456"); // still in the blob store
}

TEST_F(RepoTest, ResetWithAnEmptyTypeRemovesAndForgetsUnsentChanges)
{
    auto repo = open();
    repo->patch("leg", "l1", {{"a", 1}});
    repo->patch("leg", "l2", {{"a", 2}});
    // An empty type means that the record is to go. Its unsent change has to go with it, or the
    // outbox would send a patch for a record the server has just taken away.
    repo->resetRecords({SyncRecord("l1", "")});
    EXPECT_EQ(repo->get("l1"), nullptr);
    EXPECT_EQ(ids(repo->ofType("leg")), QStringList{"l2"});
    EXPECT_FALSE(repo->hasPending("l1"));
    EXPECT_EQ(repo->pendingCount(), 1);
    repo.reset();
    repo = open();
    EXPECT_EQ(repo->get("l1"), nullptr);
    // The count after a reopening shows that the queued change of l1 has left the file as well,
    // and that of l2 has not.
    EXPECT_EQ(repo->pendingCount(), 1);
}

TEST_F(RepoTest, MeIsTheSignedInUsersRecord)
{
    auto repo = open();
    EXPECT_EQ(repo->me(), nullptr);
    repo->setUser(QStringLiteral("u-anna"));
    EXPECT_EQ(repo->me(), nullptr); // the record has not arrived yet
    repo->patch("user", "u-anna", {{"name", "Anna"}});
    ASSERT_NE(repo->me(), nullptr);
    EXPECT_EQ(repo->me()->str(u"name"), "Anna");
    repo->setUser(std::nullopt);
    EXPECT_EQ(repo->me(), nullptr);
    EXPECT_FALSE(repo->userId());
    repo.reset();
    // Signing out is saved like signing in; otherwise the next opening would bring back u-anna.
    EXPECT_FALSE(open()->userId());
}

TEST_F(RepoTest, ADamagedFileIsReportedAndLeftAsItIs)
{
    {
        auto repo = open();
        for (int i = 0; i < 400; ++i) {
            repo->patch("leg", QStringLiteral("leg-%1").arg(i), {{"text", toJson(QString(200, QChar('a' + i % 26)))}});
        }
    }
    const QByteArray whole = fileBytes(path);
    // The damage below needs a file of many pages, so that half of it, or its middle, holds real
    // rows.
    ASSERT_GT(whole.size(), 32 * 1024);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray scrambled = whole;
    // Changes every seventh byte but spares the first 12288 bytes and the last 4096. The file
    // still begins as a database does, so the damage has to be found in its pages and not by its
    // header.
    for (qsizetype i = 4096 * 3; i < scrambled.size() - 4096; i += 7) scrambled[i] = char(scrambled[i] ^ 0x5a);
    const std::vector<Case> cases = {
        {"cut short", whole.left(whole.size() / 2)},
        {"pages overwritten", scrambled},
    };
    // Loaded on the opening thread, and on a thread of its own while the opening thread works.
    for (const bool beside : {false, true})
        for (const Case& c : cases) {
            // Written before each opening, so that no round depends on what an earlier one did to
            // the file.
            writeFileBytes(path, c.bytes);
            try {
                // The store is a temporary and closes at once; what counts is whether its
                // constructor throws.
                Repo(RepoOptions{.path = path, .whileLoading = beside ? std::function<void()>([] {}) : nullptr});
                ADD_FAILURE() << c.name << ": opened";
            } catch (const StoreError& e) {
                EXPECT_EQ(e.kind(), StoreError::Kind::Damaged) << c.name << ": " << e.what();
            }
            // A refused opening must not repair, shorten or replace the file: its bytes may be all
            // that is left of the data.
            EXPECT_EQ(fileBytes(path), c.bytes) << c.name;
        }
}

TEST_F(RepoTest, WorkGivenBesideTheLoadRunsOnTheOpeningThreadAndTheStoreOpensWhole)
{
    {
        auto repo = open();
        for (int i = 0; i < 300; ++i) repo->patch("leg", QStringLiteral("leg-%1").arg(i), {{"n", i}});
    }
    // Set inside the callback, to show that it ran on the thread that constructs the store and not
    // on the one that loads.
    QThread* ranOn = nullptr;
    int runs = 0;
    Repo repo(RepoOptions{.path = path, .whileLoading = [&] {
                              ranOn = QThread::currentThread();
                              ++runs;
                          }});
    // Beside the load only: not where one core would run both.
    if (QThread::idealThreadCount() > 1) {
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ranOn, QThread::currentThread());
    } else {
        EXPECT_EQ(runs, 0);
    }
    // The rows have to be complete by the time the constructor returns, whether or not the
    // callback had anything to do with it.
    ASSERT_EQ(repo.ofType("leg").size(), 300);
    ASSERT_NE(repo.get("leg-299"), nullptr);
    EXPECT_EQ(repo.get("leg-299")->whole(u"n"), 299);
    // The store is the opening thread's: a change is written and read back as usual.
    repo.patch("leg", "leg-0", {{"n", 7}});
    repo.flush();
    EXPECT_EQ(repo.get("leg-0")->whole(u"n"), 7);
}

namespace {

// Reads what was set aside for a row, on a read-only connection of its own. If there were several
// rows for the same source and id, the last one is returned and the count tells how many there
// were; with none, the bytes are empty.
QByteArray keptRow(const QString& path, const char* source, const QString& id, int* count = nullptr)
{
    Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
    Sqlite::Statement row = db.prepare("SELECT data FROM keptRows WHERE source = ?1 AND id = ?2");
    row.bindAll(source, id);
    QByteArray data;
    int n = 0;
    while (row.step()) {
        data = row.columnBlob(0);
        ++n;
    }
    if (count) *count = n;
    return data;
}

} // namespace

// One unreadable row is moved aside byte for byte and reported once; everything else opens,
// and later writes of the same id go to a fresh row without touching the kept bytes.
TEST_F(RepoTest, AnUnreadableRowIsSetAsideOnceAndTheRestOpens)
{
    // Describes one damaged row. recordLost says whether the record itself cannot be read then; an
    // unreadable outbox entry or field row leaves it in the store. packed binds the bytes as a
    // blob, the others go in as text.
    struct Case {
        const char* name;
        const char* sql;
        const char* source;
        QString id;
        QByteArray bytes;
        bool recordLost;
        bool packed = false;
    };
    const std::vector<Case> cases = {
        {"cut JSON in a middle batch", "UPDATE records SET data = ?1 WHERE id = ?2", "records", "l2500", "{\"id\":\"x\",\"f\":", true},
        {"first row not a record", "UPDATE records SET data = ?1 WHERE id = ?2", "records", "l0", "[1, 2]", true},
        {"packed fields cut short", "UPDATE records SET data = ?1 WHERE id = ?2", "records", "l3100",
         QByteArray("\x01\x00\x00\x05\x01", 5), true, true},
        // Readable, but not what the row's checksum was taken of.
        {"packed fields changed", "UPDATE records SET data = ?1 WHERE id = ?2", "records", "l3200",
         QByteArray("\x01\x00\x00\x00", 4), true, true},
        {"outbox entry", "UPDATE outbox SET data = ?1 WHERE id = ?2", "outbox", "l7", "{nope", false},
        {"field row", "UPDATE recordFields SET data = ?1 WHERE id = ?2", "recordFields", "l9", "\"bare\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the directory deletes that of the case before with its files. The path still
        // names the old one and has to follow.
        dir = makeTestDir();
        path = dir->filePath("brenvalda_ops.db");
        {
            auto repo = open();
            // Enough records for several batches to be decoding when one fails.
            for (int i = 0; i < 4000; ++i) repo->patch("leg", QStringLiteral("l%1").arg(i), {{"a", i}});
            // The acknowledgement comes first, so that the outbox then holds just what the next
            // two patches queue. l7 gives an outbox entry to damage, and l9 a field row beside its
            // record's row.
            repo->acknowledge(repo->pendingPatches());
            repo->patch("leg", "l7", {{"a", -7}});
            repo->patch("leg", "l9", {{"b", "field row"}});
            // A stored sequence, so that the checks can tell whether opening keeps it or drops it.
            repo->setMeta(QStringLiteral("seq"), std::int64_t{41});
        }
        {
            Sqlite::Database db = Sqlite::Database::open(path);
            Sqlite::Statement change = db.prepare(c.sql);
            if (c.packed) change.bindBlob(1, c.bytes).bind(2, c.id);
            else change.bindText(1, c.bytes).bind(2, c.id);
            change.run();
            // An UPDATE that matches no row is no error. Without this check the file could still
            // be whole and the case would test nothing.
            ASSERT_EQ(db.queryInt("SELECT changes()"), 1);
        }
        {
            auto repo = open();
            EXPECT_EQ(repo->keptAsideCount(), 1);
            EXPECT_TRUE(repo->keptAsideNotice().contains(c.id)) << repo->keptAsideNotice().toStdString();
            // One record of 4000 is missing when its own row was unreadable. The others have to be
            // there even if they were read in the same batch.
            EXPECT_EQ(repo->ofType("leg").size(), c.recordLost ? 3999 : 4000);
            EXPECT_EQ(repo->get(c.id) != nullptr, !c.recordLost);
            if (QLatin1String(c.source) == QLatin1String("recordFields")) {
                // The record keeps what its whole row holds, without the unreadable field.
                EXPECT_EQ(repo->get("l9")->field("b"), nullptr);
            }
            // l7 was patched after the acknowledgement, so it is waiting in every case but the one
            // that spoils its outbox entry.
            EXPECT_EQ(repo->hasPending("l7"), QLatin1String(c.source) != QLatin1String("outbox"));
            // Only a lost record makes the next round fetch everything again.
            EXPECT_EQ(repo->metaInt(QStringLiteral("seq")).has_value(), !c.recordLost);
            EXPECT_EQ(repo->get("l1")->field("a")->v, Json(1));
        }
        EXPECT_EQ(keptRow(path, c.source, c.id), c.bytes);
        {
            auto repo = open();
            EXPECT_EQ(repo->keptAsideCount(), 0) << "reported once";
            EXPECT_TRUE(repo->keptAsideNotice().isEmpty());
            // For a lost record this creates the id again in a row of its own; for the other cases
            // it patches the record that is still there.
            repo->patch("leg", c.id, {{"a", 99}});
        }
        auto repo = open();
        EXPECT_EQ(repo->keptAsideCount(), 0);
        EXPECT_EQ(repo->get(c.id)->field("a")->v, Json(99));
        int kept = 0;
        EXPECT_EQ(keptRow(path, c.source, c.id, &kept), c.bytes);
        // Neither the two further openings nor the new write under the same id may add a second
        // kept row or replace the first.
        EXPECT_EQ(kept, 1);
    }
}

// Rows are read in parts on several threads: whatever the gaps between their positions, the
// records come back in the order they first arrived, each with its own fields.
TEST_F(RepoTest, RecordsReadInPartsKeepTheirOrderAcrossGapsAndFarPositions)
{
    {
        auto repo = open();
        for (int i = 0; i < 5000; ++i)
            repo->patch("leg", QStringLiteral("l%1").arg(i), {{"a", i}, {"note", toJson(QStringLiteral("leg %1 with a longer note").arg(i))}});
        repo->acknowledge(repo->pendingPatches());
    }
    {
        Sqlite::Database db = Sqlite::Database::open(path);
        // A gap across part boundaries, and rows moved far after and before the rest.
        db.exec("DELETE FROM records WHERE pos BETWEEN 900 AND 3100");
        // A position far beyond the others, so that parts cut by position alone would be very
        // uneven; l5 now comes last.
        db.exec("UPDATE records SET pos = 900000000 WHERE id = 'l5'");
        // A negative position puts l4000 before the first record, so reading must not start from 0
        // or 1.
        db.exec("UPDATE records SET pos = -5 WHERE id = 'l4000'");
    }
    // The expected order comes from a plain sorted query made before the store opens the file, so
    // it does not depend on how the store divides its reading.
    QStringList expected;
    {
        Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
        Sqlite::Statement rows = db.prepare("SELECT id FROM records ORDER BY pos");
        while (rows.step()) expected << rows.columnText(0);
    }
    // Makes sure that both moves took effect, as the comparison would otherwise prove less than it
    // seems to.
    ASSERT_EQ(expected.front(), QStringLiteral("l4000"));
    ASSERT_EQ(expected.back(), QStringLiteral("l5"));
    auto repo = open();
    QStringList loaded;
    for (const SyncRecord* record : repo->ofType("leg")) {
        loaded << record->id;
        // The number in the id is the one the fields were made from, so a record with the fields
        // of another shows at once: l4000 has to hold 4000.
        const int n = record->id.mid(1).toInt();
        ASSERT_EQ(record->whole(u"a"), n) << record->id.toStdString();
        ASSERT_EQ(record->str(u"note"), QStringLiteral("leg %1 with a longer note").arg(n));
    }
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(repo->keptAsideCount(), 0);
}

namespace {

// The records and the outbox as the store holds them, field by field in order.
struct Snapshot {
    // Copies of the records, so a snapshot outlives its store and can be compared with one taken
    // after a reopening.
    std::vector<SyncRecord> records;
    std::vector<SyncRecord> outbox;
    // Compares both lists element by element, so a different order counts as a difference.
    bool operator==(const Snapshot&) const = default;
};

// An id that the store does not hold is passed over, which makes the list shorter: a record lost
// in between then shows as a difference, not as a null read.
Snapshot snapshotOf(Repo& repo, const QStringList& ids)
{
    Snapshot out;
    for (const QString& id : ids)
        if (const SyncRecord* record = repo.get(id)) out.records.push_back(record->copy());
    out.outbox = repo.pendingPatches();
    return out;
}

std::int64_t countRows(const QString& path, const char* sql)
{
    Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
    return db.queryInt(sql);
}

// Sees what has been written to the file, so the changes of an open store have to be flushed
// before they can show here. A missing row gives empty bytes.
QByteArray rowData(const QString& path, const QString& id)
{
    Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
    Sqlite::Statement row = db.prepare("SELECT data FROM records WHERE id = ?1");
    row.bind(1, id);
    return row.step() ? row.columnBlob(0) : QByteArray();
}

} // namespace

// Patches of stored records write their changed fields beside the record's row; a reopen
// reads the same records and outbox, in the same field order, whatever mix of whole rows and
// field rows the file holds.
TEST_F(RepoTest, PatchesWriteOnlyTheirFieldsAndReadBackTheSame)
{
    const QStringList ids{"d1", "d2", "log"};
    Snapshot before;
    QByteArray storedRow;
    {
        auto repo = open();
        repo->setUser(QStringLiteral("u-anna"));
        repo->patch("duty", "d1", {{"a", 1}, {"b", "x"}, {"c", JsonArray{1, 2}}});
        repo->patch("duty", "d2", {{"a", 1}});
        ASSERT_TRUE(repo->flush());
        // The row as first written, to be compared after the later patches, which must leave these
        // bytes alone.
        storedRow = rowData(path, "d1");
        ASSERT_FALSE(storedRow.isEmpty());
        now += 1000;
        repo->patch("duty", "d1", {{"b", "y"}, {"new", true}}); // an old key and a new one
        repo->patch("duty", "d1", {{"a", Json()}});              // cleared: keeps its place and stamp
        repo->patch("duty", "d2", {{"a", 2}});
        // Many new keys: the record is written whole again and its field rows go.
        for (int i = 0; i < 20; ++i) repo->patch("flightLog", "log", {{QStringLiteral("track.%1").arg(i), JsonArray{i}}});
        ASSERT_TRUE(repo->flush());
        before = snapshotOf(*repo, ids);
    }
    EXPECT_GT(countRows(path, "SELECT count(*) FROM recordFields WHERE id = 'd1'"), 0);
    EXPECT_GT(countRows(path, "SELECT count(*) FROM outboxFields WHERE id = 'd1'"), 0);
    // The log got its twenty keys one patch at a time. With no more than eight field rows left,
    // the store must have written it whole on the way; otherwise they would grow with each new key
    // and slow down the loading.
    EXPECT_LE(countRows(path, "SELECT count(*) FROM recordFields WHERE id = 'log'"), 8);
    EXPECT_EQ(rowData(path, "d1"), storedRow) << "the record's row was rewritten for a patch";

    auto reopened = open();
    const Snapshot after = snapshotOf(*reopened, ids);
    EXPECT_TRUE(after == before);
    const SyncRecord* d1 = reopened->get("d1");
    ASSERT_NE(d1, nullptr);
    QStringList keys;
    for (const auto& entry : d1->fields()) keys << entry.key;
    // The cleared a keeps its place and the added key comes last. Reading has to lay the field
    // rows over the whole row without reordering it, or the snapshots would differ.
    EXPECT_EQ(keys, (QStringList{"a", "b", "c", "new"}));
    EXPECT_FALSE(d1->has(u"a"));
    EXPECT_EQ(d1->str(u"b"), QStringLiteral("y"));

    // Acknowledged fields leave the outbox for good; the record keeps them.
    std::vector<SyncRecord> posted = reopened->pendingPatches();
    reopened->acknowledge(posted);
    // One change after the acknowledgement. The outbox must hold this field alone after the
    // reopening, and none of the acknowledged ones may return from rows left in the file.
    reopened->patch("duty", "d1", {{"b", "z"}});
    ASSERT_TRUE(reopened->flush());
    const Snapshot acknowledged = snapshotOf(*reopened, ids);
    reopened.reset();
    // The store opened here is a temporary: it closes at the end of this statement, before the
    // next block opens the same file.
    EXPECT_TRUE(snapshotOf(*open(), ids) == acknowledged);
    ASSERT_EQ(acknowledged.outbox.size(), 1u);
    EXPECT_EQ(acknowledged.outbox.front().fields().size(), 1u);

    // Records the server sends back only numbered (one with field rows beside its row) keep
    // their rows; their numbers are there after a reopen.
    Snapshot numbered;
    {
        auto repo = open();
        const QByteArray d1Row = rowData(path, "d1");
        const QByteArray d2Row = rowData(path, "d2");
        SyncApplication answer;
        std::int64_t seq = 70;
        for (const char* id : {"d1", "d2"}) {
            SyncRecord copy = repo->get(id)->copy();
            // The copies differ from the held records in nothing but the sequence, which becomes
            // 71 for d1 and 72 for d2. The merge changes no field, so there is no reason to write
            // the rows again.
            copy.seq = ++seq;
            answer.records.push_back(std::move(copy));
        }
        repo->applySync(std::move(answer));
        ASSERT_TRUE(repo->flush());
        EXPECT_EQ(repo->get("d1")->seq, 71);
        EXPECT_EQ(repo->get("d2")->seq, 72);
        EXPECT_EQ(rowData(path, "d1"), d1Row);
        EXPECT_EQ(rowData(path, "d2"), d2Row);
        numbered = snapshotOf(*repo, ids);
    }
    // The number has a column of its own beside the packed data, which is how it can change while
    // the data stays the same byte for byte.
    EXPECT_EQ(countRows(path, "SELECT seq FROM records WHERE id = 'd2'"), 72);
    auto again = open();
    EXPECT_TRUE(snapshotOf(*again, ids) == numbered);
    EXPECT_EQ(again->get("d1")->seq, 71);
}

// A file of the first format (whole rows only, as JSON) opens, reads as before and takes
// patches; its rows are written again in the packed form.
TEST_F(RepoTest, AFileOfTheFirstFormatIsMigratedOnOpen)
{
    {
        // Builds the old file by hand, since the store writes the newest format. There are no
        // tables for single fields here and the data is JSON text; user_version is what tells the
        // store which format it has before it.
        Sqlite::Database db = Sqlite::Database::open(path);
        db.exec(R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE records (pos INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, type TEXT NOT NULL,
  seq INTEGER NOT NULL DEFAULT 0, data TEXT NOT NULL);
CREATE TABLE outbox (pos INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, type TEXT NOT NULL, data TEXT NOT NULL);
CREATE TABLE blobQueue (pos INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, contentType TEXT NOT NULL);
CREATE TABLE blobs (id TEXT PRIMARY KEY NOT NULL, contentType TEXT NOT NULL, data BLOB NOT NULL);
INSERT INTO records (id, type, seq, data) VALUES ('d1', 'duty', 4,
  '{"id":"d1","type":"duty","seq":4,"f":{"a":{"v":1,"t":"00000lvmtqo00-00000-test"}}}');
INSERT INTO outbox (id, type, data) VALUES ('d1', 'duty',
  '{"id":"d1","type":"duty","f":{"a":{"v":1,"t":"00000lvmtqo00-00000-test"}}}');
PRAGMA application_id = 1112690512;
PRAGMA user_version = 1;
)sql");
    }
    {
        auto repo = open();
        ASSERT_NE(repo->get("d1"), nullptr);
        EXPECT_EQ(repo->get("d1")->whole(u"a"), 1);
        EXPECT_EQ(repo->get("d1")->seq, 4);
        // A patch right after the migration: it has to be merged with a record and with an outbox
        // entry that both came from the old rows.
        repo->patch("duty", "d1", {{"b", 2}});
    }
    EXPECT_EQ(countRows(path, "PRAGMA user_version"), StoreFile::kSchemaVersion);
    // The old rows are text and the packed ones blobs, so the column type shows that the row was
    // really written again and not just accepted.
    EXPECT_EQ(countRows(path, "SELECT count(*) FROM records WHERE typeof(data) = 'blob'"), 1);
    auto repo = open();
    EXPECT_EQ(repo->get("d1")->whole(u"a"), 1);
    EXPECT_EQ(repo->get("d1")->whole(u"b"), 2);
    ASSERT_EQ(repo->pendingPatches().size(), 1u);
    // One field was waiting in the old outbox and one came by the patch; a migration that dropped
    // the outbox would leave just the second.
    EXPECT_EQ(repo->pendingPatches().front().fields().size(), 2u);
}

// A file of the fourth format, whose packed rows write every list without its length, opens
// and reads them as they are, with their checksums.
TEST_F(RepoTest, AFileOfTheFourthFormatReadsItsRowsAsTheyAre)
{
    {
        // The store itself makes the file, with tables and identification as it needs them, and
        // the row and the version number are then put in by hand.
        auto repo = open();
        repo->patch("flightLog", "f0", {{"a", 1}});
        repo->acknowledge(repo->pendingPatches());
    }
    // Fields "trk.0000", 200 nulls in a list without its length, and "after", true.
    std::string row{1, 0, 0, 2, 8};
    row += "trk.0000";
    // Built from lists and counts because the row contains zero bytes, at which a C string would
    // end.
    row += std::string{0, 0, 7, char(0xc8), 1} + std::string(200, '\0');
    row += std::string{5} + "after" + std::string{0, 0, 2};
    {
        Sqlite::Database db = Sqlite::Database::open(path);
        // The checksum is taken of these same bytes. With a wrong one the row would be set aside
        // as changed, and the reading of the old lists would not be tested.
        db.prepare("INSERT INTO records (id, type, seq, data, sum) VALUES ('f1', 'flightLog', 3, ?1, ?2)")
            .bindBlob(1, QByteArray(row.data(), qsizetype(row.size())))
            .bind(2, StoreFile::sumOf(row))
            .run();
        db.exec("PRAGMA user_version = 4");
    }
    {
        auto repo = open();
        ASSERT_NE(repo->get("f1"), nullptr);
        EXPECT_EQ(repo->get("f1")->list(u"trk.0000").size(), 200u);
        // This field follows the list, so it reads correctly only if the list was read to its
        // exact end; a reader off by a byte would stumble here or set the row aside.
        EXPECT_TRUE(repo->get("f1")->flag(u"after"));
        EXPECT_EQ(repo->keptAsideCount(), 0);
    }
    EXPECT_EQ(countRows(path, "PRAGMA user_version"), StoreFile::kSchemaVersion);
}

// A file of the third format (packed rows without their checksum), also one without its saved
// clock, opens and reads as before, its stamps continue after every stored one, and its rows
// are written again with their checksums; a damaged one is still set aside.
TEST_F(RepoTest, AFileOfTheThirdFormatIsWrittenAgainWithChecksums)
{
    QString lastStamp;
    {
        auto repo = open();
        for (int i = 0; i < 3000; ++i) repo->patch("leg", QStringLiteral("l%1").arg(i), {{"a", i}});
        repo->acknowledge(repo->pendingPatches());
        // The latest stamp before the saved clock is removed. What the store issues after the next
        // opening is measured against it.
        lastStamp = repo->get("l2999")->lastStamp();
    }
    {
        Sqlite::Database db = Sqlite::Database::open(path);
        // Takes the file back to the third format: no checksum column, the old version number, and
        // no saved clock, so the latest stamp has to be found in the records.
        db.exec("ALTER TABLE records DROP COLUMN sum; PRAGMA user_version = 3; DELETE FROM meta WHERE key = 'clock'");
        db.prepare("UPDATE records SET data = ?1 WHERE id = 'l5'").bindBlob(1, QByteArray("\x01\x00\x00\x05\x01", 5)).run();
    }
    now -= 60'000; // the wall clock went back, within the lead the clock takes
    {
        auto repo = open();
        EXPECT_EQ(repo->keptAsideCount(), 1);
        EXPECT_EQ(repo->get("l5"), nullptr);
        // 3000 records less the damaged l5. A missing checksum alone must not be taken for damage,
        // or the other rows would go as well.
        EXPECT_EQ(repo->ofType("leg").size(), 2999);
        EXPECT_EQ(repo->get("l1234")->field(u"a")->v, Json(1234));
        // A new record: its row is packed, with its checksum.
        repo->patch("leg", "l3000", {{"b", 1}});
        // The wall clock is a minute behind the stored stamps, so a later stamp here shows that
        // they were looked through while the file was migrated.
        EXPECT_GT(repo->get("l3000")->field(u"b")->t, lastStamp);
        lastStamp = repo->get("l3000")->field(u"b")->t;
    }
    EXPECT_EQ(countRows(path, "PRAGMA user_version"), StoreFile::kSchemaVersion);
    // Counts the rows without a checksum, which covers the migrated ones as well as the new l3000.
    EXPECT_EQ(countRows(path, "SELECT count(*) FROM records WHERE sum IS NULL"), 0);
    // With every checksum in place, a file without its saved clock still finds every stamp.
    {
        Sqlite::Database db = Sqlite::Database::open(path);
        db.exec("DELETE FROM meta WHERE key = 'clock'");
    }
    // Another minute back, two in all. Now the rows have their checksums and need no rewriting, so
    // the stamps must be found without the pass that the migration made.
    now -= 60'000;
    auto repo = open();
    // The 2999 that were left and the new l3000. l5 stays away, as its row was moved out of the
    // table.
    EXPECT_EQ(repo->ofType("leg").size(), 3000);
    EXPECT_EQ(repo->get("l2999")->field(u"a")->v, Json(2999));
    repo->patch("leg", "l2", {{"b", 2}});
    EXPECT_GT(repo->get("l2")->field(u"b")->t, lastStamp);
}

// Two people on one device: each sign-in takes only its own fields from the outbox.
TEST_F(RepoTest, PendingPatchesOfOneAuthorLeaveTheOthersWaiting)
{
    auto repo = open();
    repo->setUser(QStringLiteral("u-anna"));
    repo->patch("note", "n1", {{"text", "Anna's"}});
    // This record gets a field from each of the two, so splitting the outbox by record would send
    // something of Anna's under Ben's sign-in.
    repo->patch("note", "shared", {{"anna", "A"}});
    repo->setUser(QStringLiteral("u-ben"));
    repo->patch("note", "n2", {{"text", "Ben's"}});
    repo->patch("note", "shared", {{"ben", "B"}});
    repo->patch("note", "n3", {{"text", "Ben's too"}});
    // Only what is on disk goes up.
    ASSERT_TRUE(repo->flush());

    // With a maximum of two, n1 is passed over because nothing in it is Ben's, and shared and n2
    // fill the answer. Counting n1 would return shared alone and hold up Ben's changes behind
    // Anna's.
    EXPECT_EQ(idsOf(repo->pendingPatches(2, QStringLiteral("u-ben"))), (QStringList{"shared", "n2"}))
        << "records without a field of Ben's do not count against the maximum";
    const auto bens = repo->pendingPatches(SIZE_MAX, QStringLiteral("u-ben"));
    ASSERT_EQ(bens.size(), 3u);
    EXPECT_EQ(bens[0].fields().size(), 1u);
    EXPECT_TRUE(bens[0].field(u"ben") && !bens[0].field(u"anna")) << "only Ben's field of the shared record";
    // Ben is signed in: n1 and shared contain changes of somebody else, and n1 contains nothing
    // but those, hence two and one.
    EXPECT_EQ(repo->otherSignInChanges().records, 2);
    EXPECT_EQ(repo->otherSignInChanges().onlyOthers, 1);

    repo->acknowledge(bens);
    // The acknowledgement takes Ben's field out of the shared entry and leaves the entry in its
    // place with Anna's.
    EXPECT_EQ(idsOf(repo->pendingPatches()), (QStringList{"n1", "shared"})) << "Anna's changes still wait";
    EXPECT_TRUE(repo->pendingPatches(SIZE_MAX, QStringLiteral("u-ben")).empty());
    // The shared entry has lost its field of Ben's, so both entries left are now wholly someone
    // else's.
    EXPECT_EQ(repo->otherSignInChanges().onlyOthers, 2);
    repo->setUser(std::nullopt);
    EXPECT_EQ(repo->otherSignInChanges().records, 2) << "while nobody is signed in every change is another sign-in's";
    repo->setUser(QStringLiteral("u-anna"));
    EXPECT_EQ(idsOf(repo->pendingPatches(SIZE_MAX, QStringLiteral("u-anna"))), (QStringList{"n1", "shared"}));
    // Back with Anna nothing belongs to another sign-in: the count depends on who is signed in
    // now, while the outbox itself has not changed.
    EXPECT_EQ(repo->otherSignInChanges().records, 0);
}
