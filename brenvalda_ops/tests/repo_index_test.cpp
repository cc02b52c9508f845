// The store's indexes and change notices: every indexed answer is what filtering the type
// gives, through patches, received records, imports, resets and staging; and views stay
// readable after the store lets their records go.
#include "comms/comms.h"
#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "flight/fuel_uplift.h"
#include "flight/lid.h"
#include "line/booking.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "model/roster.h"
#include "personnel/paycheck.h"
#include "services/repo.h"
#include "services/repo_reads.h"
#include "repo_file_fixture.h"
#include "store_test_support.h"
#include "model/hlc.h"

#include <QCoreApplication>
#include <QDate>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds a comparison of indexed answers with plain filtering, and a maker of fields that look as if
// a server had stamped them. The comparison is meant to run after each change, so that a mistake
// in the upkeep of an index shows at the step that caused it.
class RepoIndexTest : public RepoFileTest {
protected:
    // Each query through the store's index against the same query filtering ofType().
    static void expectIndexesAgree(const Repo& repo, const std::string& step)
    {
        const auto& byDate = RecordIndexSpec::field("duty", "date");
        const auto& rosterDays = RecordIndexSpec::field("roster", "date");
        // The empty day asks for records without a date, such as a duty whose date was cleared.
        // However the spec files them, both sides have to agree on it.
        for (const QString day : {"2024-05-01", "2024-05-02", "2024-05-03", ""}) {
            // The qualified call goes past the store's own version to the one in RecordLookup,
            // which filters. Both sides get the same spec and key, so only the way of finding the
            // records differs. The ids are compared as lists, so their order counts too.
            EXPECT_EQ(ids(repo.indexed(byDate, day)), ids(repo.RecordLookup::indexed(byDate, day)))
                << step << ": duties of " << day.toStdString();
            EXPECT_EQ(ids(repo.indexed(rosterDays, day)), ids(repo.RecordLookup::indexed(rosterDays, day)))
                << step << ": rosters of " << day.toStdString();
        }
        // ISO dates sort as text in the order of the days, which is what lets a span of keys stand
        // for a span of days.
        EXPECT_EQ(ids(repo.indexedIn(byDate, "2024-05-01", "2024-05-02")),
                  ids(repo.RecordLookup::indexedIn(byDate, "2024-05-01", "2024-05-02")))
            << step << ": duties of two days";
        // Neither end of this span is the day of a roster in these steps: the bounds have to work
        // without being keys themselves.
        EXPECT_EQ(ids(repo.indexedIn(rosterDays, "2024-04-30", "2024-05-31")),
                  ids(repo.RecordLookup::indexedIn(rosterDays, "2024-04-30", "2024-05-31")))
            << step << ": rosters of a month";
        for (const QString person : {"u-anna", "u-ben", "u-cleo"})
            EXPECT_EQ(ids(repo.indexed(Duty::byPerson(), person)), ids(repo.RecordLookup::indexed(Duty::byPerson(), person)))
                << step << ": duties of " << person.toStdString();
        // Rosters by activity counted by their day: staged types among the changes.
        static const RecordIndexSpec rostersInTime(
            "roster", [](const SyncRecord& r, std::vector<std::string>& keys) { keys.push_back(r.str("activityId").value_or("").toStdString()); },
            [](const SyncRecord& r) { return QDate::fromString(r.str("date").value_or(""), Qt::ISODate).toJulianDay(); });
        // Julian days rise by one for each calendar day, so may1 + 1 is 2 May and may1 + 40 is 10
        // June. The ranges below try one day, two days, a long stretch without 1 May, and day 0,
        // which lies far before the rosters here.
        const qint64 may1 = QDate(2024, 5, 1).toJulianDay();
        // The key function files a roster without an activity under the empty key, so the empty
        // activity counts r3, r9 and others that were given only a date.
        for (const QString activity : {"a1", ""})
            for (const auto& [from, to] : std::vector<std::pair<qint64, qint64>>{{may1, may1}, {may1, may1 + 1}, {may1 + 1, may1 + 40}, {0, 0}})
                EXPECT_EQ(repo.indexedCount(rostersInTime, activity, from, to), repo.RecordLookup::indexedCount(rostersInTime, activity, from, to))
                    << step << ": rosters of " << activity.toStdString() << " counted from day " << from - may1;
    }

    // Makes a field stamped the given milliseconds away from the fixture's clock. An offset of 10
    // beats a field written at now, and one of -10'000 is ten seconds older and loses to it;
    // merging goes by the stamp, not by the order of arrival.
    FieldValue remoteField(Json v, qint64 offset) const { return FieldValue{std::move(v), Hlc{now + offset, 0, "server"}.pack(), {}}; }
};

} // namespace

// The steps run in order on one store and build on each other: d5 exists because the sync step
// received it, and r1 sits on 2 May because a staged patch was committed. Moving or dropping a
// step changes what the later ones test, and also the list of ids expected at the end.
TEST_F(RepoIndexTest, IndexedAnswersFollowEveryKindOfChange)
{
    auto repo = open();
    const auto seat = [](const char* user) { return JsonObject{{"userId", user}}; };
    repo->patch("duty", "d1", {{"date", "2024-05-01"}, {"crew.commander", seat("u-anna")}});
    repo->patch("duty", "d2", {{"date", "2024-05-01"}, {"crew.tcm", seat("u-ben")}});
    repo->patch("duty", "d3", {{"date", "2024-05-02"}});
    repo->patch("roster", "r1", {{"date", "2024-05-01"}, {"activityId", "a1"}});
    repo->patch("roster", "r2", {{"date", "2024-05-02"}, {"activityId", "a1"}});
    // Built before the changes below, so these test the upkeep, not a fresh build.
    expectIndexesAgree(*repo, "built");

    // The closures hold the store by reference and run in the loop below, before the store is
    // closed for the reopening. The names go into the failure messages.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"new records by patch", [&] { repo->patch("duty", "d4", {{"date", "2024-05-03"}, {"crew.pilot", seat("u-cleo")}}); }},
        {"a date moved by patch", [&] { repo->patch("duty", "d1", {{"date", "2024-05-02"}}); }},
        {"a seat changed hands", [&] { repo->patch("duty", "d2", {{"crew.tcm", seat("u-anna")}}); }},
        {"a field cleared", [&] { repo->patch("duty", "d3", {{"date", nullptr}}); }},
        {"deleted records stay in", [&] { repo->remove("duty", "d4"); }},
        {"received records", [&] {
             SyncRecord moved("d2", "duty", 7);
             // d2 was written at now for 1 May, so this later stamp moves it to 3 May. Its seat is
             // not part of the received record.
             moved.setField("date", remoteField("2024-05-03", 10));
             SyncRecord fresh("d5", "duty", 8);
             fresh.setField("date", remoteField("2024-05-01", 10));
             // This person sits outside the crew fields and has spaces around the id. The check
             // for u-ben shows whether the index files such a duty as filtering finds it.
             fresh.setField("other.x", remoteField(JsonObject{{"userId", " u-ben "}}, 10));
             SyncApplication answer;
             answer.records = {moved, fresh};
             answer.seq = 8;
             repo->applySync(std::move(answer));
         }},
        {"an older received write loses", [&] {
             SyncRecord old("d5", "duty", 9);
             // The date d5 holds was stamped now + 10, so this older one loses and the duty stays
             // on 1 May. An index that took the key from the received record, not from the merged
             // one, would file it under 2 May.
             old.setField("date", remoteField("2024-05-02", -10'000));
             repo->mergeRemote({old});
         }},
        {"imported records", [&] {
             // A duty and a roster arrive in one call, so the indexes of two types have to follow
             // the same import.
             SyncRecord imported("d6", "duty");
             imported.setField("date", remoteField("2024-05-02", 20));
             SyncRecord roster("r3", "roster");
             roster.setField("date", remoteField("2024-05-01", 20));
             repo->importRecords({imported, roster});
         }},
        {"reset away", [&] { repo->resetRecords({SyncRecord("d1", "")}); }},
        {"reset to another type", [&] {
             // d6 was imported as a duty. Its id has to leave the duty indexes and enter the
             // roster ones, although the store held a record under that id all along.
             SyncRecord retyped("d6", "roster", 12);
             retyped.setField("date", remoteField("2024-05-02", 30));
             repo->resetRecords({retyped});
         }},
        {"reset in place", [&] {
             // The id and the type stay and the content is exchanged: the d5 before this had a
             // person in other.x, and the replacement brings nothing but a date.
             SyncRecord replaced("d5", "duty", 13);
             replaced.setField("date", remoteField("2024-05-03", 30));
             repo->resetRecords({replaced});
         }},
        {"staged changes", [&] {
             // Staging stays on when this step ends, so the comparison in the loop reads the
             // staged state: r1 moved to 2 May, r9 new on 1 May, and r2 changed in a field that no
             // date index files by. The next step commits it.
             repo->startStaging();
             repo->patch("roster", "r1", {{"date", "2024-05-02"}});
             repo->patch("roster", "r9", {{"date", "2024-05-01"}});
             repo->patch("roster", "r2", {{"note", "kept on its day"}});
         }},
        {"staging committed", [&] { repo->commitStaged(); }},
        {"staging discarded", [&] {
             repo->startStaging();
             repo->patch("roster", "r2", {{"date", "2024-05-03"}});
             repo->patch("roster", "r10", {{"date", "2024-05-02"}});
             // The comparison in the loop comes after the discard, so the staged state needs one
             // of its own here. By then r2 has to be back on 2 May and r10 gone.
             expectIndexesAgree(*repo, "while staged again");
             repo->discardStaged();
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        expectIndexesAgree(*repo, name);
    }
    // The comparisons would also pass if both sides were wrong in the same way, so this names the
    // ids outright: r1 came by the committed staging, r2 was there from the start, and d6 was a
    // duty before the reset.
    EXPECT_EQ(ids(repo->indexed(RecordIndexSpec::field("roster", "date"), "2024-05-02")), (QStringList{"r1", "r2", "d6"}));

    // A store opened again builds the same answers from the file.
    repo.reset();
    repo = open();
    expectIndexesAgree(*repo, "reopened");
}

// The indexes of the lookups, each through the changes of the field it files by: every answer,
// for one key and for several at once, is what filtering the type gives.
TEST_F(RepoIndexTest, LookupIndexesFollowTheFieldsTheyFileBy)
{
    // One index under test. The spec is held by reference, so a row needs one that outlives the
    // table.
    struct Case {
        const char* name;
        const RecordIndexSpec& spec;
        const char* field;
        // Three values of the field, and the keys they file under (and one that none does).
        std::vector<Json> values;
        QStringList keys;
        // Further fields written with each local patch, for an index that does not depend on one
        // field alone: the LID case sets dutyId to d1 and also asks for the key duty:d1.
        JsonObject beside = {};
    };
    // The keys often differ from the values. The uplift times show it: 23:30 at +02:00 on 1 May is
    // 21:30 UTC, and 00:30 at +02:00 on 2 May is 22:30 UTC on 1 May, so the three values share the
    // key 2024-05-01 and nothing files under 2024-04-30. Values such as "odd", the number 7 and
    // "no time" fall outside the usual form; an index must treat them as filtering does.
    const Case cases[] = {
        {"taskings by status", Tasking::byStatus(), "status", {"done", "cancelled", "odd"}, {"active", "done", "cancelled"}},
        {"paychecks by status", Paycheck::byStatus(), "status", {"sent", "accepted", "odd"}, {"draft", "sent", "accepted"}},
        {"messages by kind", ChatMessage::byKind(), "kind", {"mission", "call", "odd"}, {"text", "mission", "call"}},
        {"messages by recipient", ChatMessage::byRecipient(), "recipients",
         {JsonArray{"u1", "u2"}, JsonArray{"u2"}, JsonArray{"u3", 7}}, {"u1", "u2", "u3", "7"}},
        {"messages by person of a direct chat", ChatMessage::byDirectPerson(), "chatId",
         {"dm:u1|u2", "dm:u2|u3", "base:b1"}, {"u1", "u2", "u3", "b1"}},
        {"messages by chat", ChatMessage::byChat(), "chatId", {"base:b1", "dm:u1|u2", "base:b2"}, {"base:b1", "dm:u1|u2", "base:b2", ""}},
        {"legs by where their LID day comes from", LidNumbers::legsByDaySource(), "lidDay",
         {"2024-05-01", "2024-05-02", "2024-05-01"}, {"day:2024-05-01", "day:2024-05-02", "duty:d1"}, {{"dutyId", "d1"}}},
        {"legs by recorded flight", LandingSiteLookups::legsByRecording(), "flightLogId",
         {"flightLog:1", "", "flightLog:2"}, {"log:flightLog:1", "log:", "log:flightLog:2", "self:leg-r1", "self:leg-r2", "self:leg-r3"}},
        {"uplifts by UTC day", Lookups::fuelUpliftsByUtcDay(), "at",
         {"2024-05-01T23:30:00+02:00", "2024-05-01T23:30:00Z", "2024-05-02T00:30:00+02:00"}, {"2024-04-30", "2024-05-01"}},
        {"line flights by UTC day of departure", LineFlight::byDepartureDay(), "departAt",
         {"2024-05-01T23:30:00+02:00", "2024-05-02T10:00:00Z", "no time"}, {"2024-05-01", "2024-05-02"}},
        {"rosters by date, staged", RecordIndexSpec::field("roster", "date"), "date",
         {"2024-05-01", "2024-05-02", "2024-05-03"}, {"2024-05-01", "2024-05-02", "2024-05-03", ""}},
    };
    // The store closes at the end of each turn but its file stays, so a case can meet records that
    // an earlier one left. Comparing two answers holds whatever is already there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto repo = open();
        const QString type = c.spec.type();
        const auto expectAgree = [&](const char* step) {
            for (const QString& key : c.keys)
                EXPECT_EQ(ids(repo->indexed(c.spec, key)), ids(repo->RecordLookup::indexed(c.spec, key)))
                    << step << ": " << key.toStdString();
            // A message to u1 and u2 is filed under two of the keys asked for. As the lists are
            // compared whole, an id given twice on one side alone would show here.
            EXPECT_EQ(ids(repo->indexedAny(c.spec, c.keys)), ids(repo->RecordLookup::indexedAny(c.spec, c.keys))) << step;
            // Takes the second and third key, or just the second where a case has two, so that
            // records of the keys left out would be noticed if they slipped in.
            EXPECT_EQ(ids(repo->indexedAny(c.spec, c.keys.mid(1, 2))), ids(repo->RecordLookup::indexedAny(c.spec, c.keys.mid(1, 2))))
                << step;
        };
        // Ids of their own: every case uses the same store file.
        const auto idOf = [&](const char* n) { return type + u'-' + QLatin1String(n); };
        const auto set = [&](const char* n, const Json& value) {
            const QString id = idOf(n);
            FieldChanges changes{{c.field, value}};
            // The keys of a JsonObject are UTF-8 text with a length, so they are converted with
            // their size.
            for (const auto& m : c.beside) changes.set(QString::fromUtf8(m.key().data(), qsizetype(m.key().size())), m.value());
            repo->patch(type, id, changes);
        };
        set("r1", c.values[0]);
        set("r2", c.values[1]);
        set("r3", c.values[0]);
        expectAgree("built");
        // Two empty answers agree as well; this makes sure that the case files something.
        EXPECT_FALSE(repo->indexedAny(c.spec, c.keys).isEmpty());

        set("r1", c.values[1]);
        // r1 went from the first value to the second, so an entry left behind under the old key
        // would show here.
        expectAgree("the field patched");
        set("r2", nullptr);
        expectAgree("the field cleared");
        // Removing marks the record as deleted and keeps it in the store, so the index has to go
        // on treating it as filtering does.
        repo->remove(type, idOf("r3"));
        expectAgree("removed");
        // r1 is merged into a record the store holds, while r4 is added as a new one: the two ways
        // in which a received record reaches an index.
        SyncRecord received(idOf("r1"), type, 7);
        received.setField(c.field, remoteField(c.values[2], 10));
        SyncRecord fresh(idOf("r4"), type, 8);
        fresh.setField(c.field, remoteField(c.values[0], 10));
        SyncApplication answer;
        answer.records = {received, fresh};
        answer.seq = 8;
        repo->applySync(std::move(answer));
        expectAgree("received by sync");
        repo->resetRecords({SyncRecord(idOf("r4"), "")});
        expectAgree("reset away");
        // Patches of other types are written to the live records even while staging is on, so this
        // part would test nothing new for them.
        if (Repo::stagedTypeSet().contains(type)) {
            repo->startStaging();
            set("r2", c.values[2]);
            set("r5", c.values[1]);
            // r2 had its field cleared in the live store and has the third value in its staged
            // copy; r5 exists in the staging alone. Both have to be answered from the staged
            // state, and the discard has to undo both.
            expectAgree("staged");
            repo->discardStaged();
            expectAgree("staging discarded");
        }
    }
}

// The typed list has to follow the staging as the plain queries do: a roster that moved away is
// missing, a new one is there, and the discard brings back the live answer.
TEST_F(RepoIndexTest, TypedListsReadTheIndexesWhileStaging)
{
    auto repo = open();
    repo->patch("roster", "roster:a1:2024-05-01:day", {{"date", "2024-05-01"}, {"activityId", "a1"}, {"shift", "day"}});
    repo->patch("roster", "roster:a2:2024-05-01:day", {{"date", "2024-05-01"}, {"activityId", "a2"}, {"shift", "day"}});
    EXPECT_EQ(Lookups::rostersOn(*repo, "2024-05-01").size(), 2);

    repo->startStaging();
    // The id goes on naming 1 May while the date says 2 May. The list goes by the field, so a1
    // drops out of the day.
    repo->patch("roster", "roster:a1:2024-05-01:day", {{"date", "2024-05-02"}});
    repo->patch("roster", "roster:a3:2024-05-01:day", {{"date", "2024-05-01"}, {"activityId", "a3"}});
    QStringList staged;
    for (const Roster& r : Lookups::rostersOn(*repo, "2024-05-01")) staged << r.activityId();
    EXPECT_EQ(staged, (QStringList{"a2", "a3"}));
    repo->discardStaged();
    QStringList live;
    for (const Roster& r : Lookups::rostersOn(*repo, "2024-05-01")) live << r.activityId();
    EXPECT_EQ(live, (QStringList{"a1", "a2"}));
}

TEST_F(RepoIndexTest, ChangeNoticeSaysWhichRecordsAndTypesChanged)
{
    auto repo = open();
    std::vector<RecordChanges> notices;
    // The signal has no arguments, so the slot asks the store for the changes during the delivery.
    // It stores a copy, which later notices cannot alter.
    QObject::connect(repo.get(), &Repo::changed, [&] { notices.push_back(repo->changes()); });
    // Notices come from the event loop, not from within the call that made the change; without
    // this pass nothing would have been delivered yet.
    const auto settle = [] { QCoreApplication::processEvents(); };

    repo->patch("duty", "d1", {{"date", "2024-05-01"}});
    repo->patch("leg", "l1", {{"flightId", "f1"}});
    settle();
    // Two patches before one pass of the event loop share a notice, which names both records and
    // both types.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].ids, (QSet<QString>{"d1", "l1"}));
    EXPECT_EQ(notices[0].types, (QSet<QString>{"duty", "leg"}));
    EXPECT_FALSE(notices[0].touches("roster"));

    SyncRecord remote("p1", "user", 3);
    remote.setField("lastName", remoteField("Rossi", 5));
    repo->mergeRemote({remote});
    settle();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].ids, QSet<QString>{"p1"});

    // l1 is a leg until this reset makes it a trip. The notice has to name the old type as well as
    // the new one, or readers of legs would not hear that it left. d1 goes away, and is reported
    // under the type it had.
    SyncRecord retyped("l1", "trip", 4);
    retyped.setField("a", remoteField(1, 6));
    repo->resetRecords({SyncRecord("d1", ""), retyped});
    settle();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].ids, (QSet<QString>{"d1", "l1"}));
    EXPECT_EQ(notices[2].types, (QSet<QString>{"duty", "leg", "trip"}));

    // Staging on or off touches every staged type, whatever was staged.
    repo->startStaging();
    settle();
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_TRUE(notices[3].touchesAny({"roster", "teamRoster", "rosterEvent", "dayStatus"}));
    // Nothing is staged yet, so there is no record to name; the types alone tell a reader to look
    // again.
    EXPECT_TRUE(notices[3].ids.isEmpty());
    repo->patch("roster", "r1", {{"date", "2024-05-01"}});
    settle();
    ASSERT_EQ(notices.size(), 5u);
    EXPECT_EQ(notices[4].ids, QSet<QString>{"r1"});
    repo->commitStaged();
    settle();
    ASSERT_EQ(notices.size(), 6u);
    EXPECT_TRUE(notices[5].touchesRecord("r1"));
    // No dayStatus was staged, but ending the staging changes where the whole type is read from.
    EXPECT_TRUE(notices[5].touches("dayStatus"));

    // A change beside the records gives a notice without records.
    repo->setUser(QStringLiteral("u-anna"));
    settle();
    ASSERT_EQ(notices.size(), 7u);
    EXPECT_TRUE(notices[6].empty());
}

// A reader that read through indexes hears of the records filed, before or after, under the
// keys it read (a change in place too), and not of those of the type under other keys.
TEST_F(RepoIndexTest, AReadThroughAnIndexIsConcernedByItsKeysAlone)
{
    auto repo = open();
    const auto& byDate = RecordIndexSpec::field("duty", "date");
    static const RecordIndexSpec rostersByActivity("roster", {"activityId"}, [](const SyncRecord& r, std::vector<std::string>& keys) {
        keys.push_back(r.str("activityId").value_or("").toStdString());
    });
    repo->patch("duty", "d1", {{"date", "2024-05-01"}});
    repo->patch("duty", "d2", {{"date", "2024-05-03"}});
    // Delivers the notice of these two patches now. Left waiting, it would be merged with that of
    // the first step, and d1 on 1 May would make that step concern the reader.
    QCoreApplication::processEvents();
    RecordInterest interest;
    {
        // Notes what is read from the store during its lifetime. The interest is copied out before
        // it ends, and the checks below use that copy.
        RepoReads reads(repo.get());
        repo->indexed(byDate, "2024-05-01");
        // June holds no duty at this point. A read that found nothing still counts, since a duty
        // that moves into the span later would change its answer.
        repo->indexedIn(byDate, "2024-06-01", "2024-06-30");
        repo->indexedCount(rostersByActivity, "a1", 0, 10);
        interest = reads.reads();
    }
    // The set of types is for those read as a whole. A duty read by key is left out of it, yet
    // reads() still says that duties were read.
    EXPECT_FALSE(interest.types.contains("duty")) << "read through an index only";
    EXPECT_TRUE(interest.reads("duty"));
    int notices = 0;
    QObject::connect(repo.get(), &Repo::changed, [&] { ++notices; });
    const auto remote = [&](const char* type, const char* id, const char* key, const char* value, qint64 offset) {
        SyncRecord record(id, type, 3);
        record.setField(key, remoteField(value, offset));
        repo->mergeRemote({record});
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool concerns;
    };
    // The steps share one store, and d4 wanders through the interest: it appears on 1 May, leaves
    // for 9 May, which concerns the reader because the old key was read, goes on to 10 May, which
    // does not, and enters the June span on the 15th. Once staging is on, even a roster of
    // activity a2 concerns the reader, though r1 with the same activity did not before.
    const Step steps[] = {
        {"a new duty of another day", [&] { repo->patch("duty", "d3", {{"date", "2024-05-02"}}); }, false},
        {"a new duty of the day", [&] { repo->patch("duty", "d4", {{"date", "2024-05-01"}}); }, true},
        {"a duty of the day changed in place", [&] { repo->patch("duty", "d1", {{"note", "late"}}); }, true},
        {"a duty of another day changed in place", [&] { repo->patch("duty", "d2", {{"note", "late"}}); }, false},
        {"a duty moved off the day", [&] { repo->patch("duty", "d4", {{"date", "2024-05-09"}}); }, true},
        {"a duty moved between other days", [&] { repo->patch("duty", "d4", {{"date", "2024-05-10"}}); }, false},
        {"a duty moved into the span", [&] { repo->patch("duty", "d4", {{"date", "2024-06-15"}}); }, true},
        {"a duty received for another day", [&] { remote("duty", "d5", "date", "2024-05-04", 5); }, false},
        {"a duty received for the day", [&] { remote("duty", "d6", "date", "2024-05-01", 6); }, true},
        {"a duty of the day retyped away", [&] { repo->resetRecords({SyncRecord("d6", "")}); }, true},
        {"a roster of another activity", [&] { repo->patch("roster", "r1", {{"activityId", "a2"}}); }, false},
        {"a roster of the activity", [&] { repo->patch("roster", "r2", {{"activityId", "a1"}}); }, true},
        {"staging begins", [&] { repo->startStaging(); }, true},
        {"a staged roster of another activity", [&] { repo->patch("roster", "r3", {{"activityId", "a2"}}); }, true},
        {"staging ends", [&] { repo->commitStaged(); }, true},
        {"a change beside the records", [&] { repo->setUser(QStringLiteral("u-anna")); }, true},
    };
    for (const Step& step : steps) {
        const int before = notices;
        step.change();
        QCoreApplication::processEvents();
        // With no notice, or with two, the changes read below might not be those of this step, so
        // the test stops here.
        ASSERT_EQ(notices, before + 1) << step.what;
        EXPECT_EQ(interest.concerns(repo->changes()), step.concerns) << step.what;
    }
}

// Under AddressSanitizer a view read after its record was freed stops the test.
TEST_F(RepoIndexTest, ViewsStayReadableAfterTheStoreLetsTheirRecordsGo)
{
    auto repo = open();
    repo->patch("duty", "d1", {{"date", "2024-05-01"}, {"activityId", "a1"}});
    repo->patch("roster", "r1", {{"date", "2024-05-01"}, {"activityId", "a1"}});
    const std::optional<Duty> duty = Lookups::duty(*repo, QStringLiteral("d1"));
    ASSERT_TRUE(duty);

    repo->resetRecords({SyncRecord("d1", "")});
    // The store no longer has the record, while the view taken before still reads its fields: a
    // view has to keep its record readable by itself.
    EXPECT_EQ(repo->get("d1"), nullptr);
    EXPECT_EQ(duty->activityId(), "a1");
    EXPECT_EQ(duty->date(), "2024-05-01");

    const auto stagedRoster = [&] {
        const QList<Roster> rosters = Lookups::rostersOn(*repo, "2024-05-01");
        EXPECT_EQ(rosters.size(), 1);
        // The fallback is built before value() looks at the list, so r1 must exist in the store
        // even when the list is not empty.
        return rosters.value(0, Roster(*repo->get("r1")));
    };
    repo->startStaging();
    repo->patch("roster", "r1", {{"note", "staged"}});
    // This view is on the staged copy, not on the live record that the commit merges it into. Both
    // have to read "staged" afterwards.
    const Roster committed = stagedRoster();
    repo->commitStaged();
    EXPECT_EQ(committed.record().str("note"), "staged");
    EXPECT_EQ(repo->get("r1")->str("note"), "staged");

    repo->startStaging();
    repo->patch("roster", "r1", {{"note", "thrown away"}});
    // The store drops this copy without merging it, so the view goes on reading a text that the
    // store's own r1 never takes on.
    const Roster discarded = stagedRoster();
    repo->discardStaged();
    EXPECT_EQ(discarded.record().str("note"), "thrown away");
    EXPECT_EQ(repo->get("r1")->str("note"), "staged");

    repo->startStaging();
    repo->patch("roster", "r1", {{"note", "restarted"}});
    const Roster restarted = stagedRoster();
    // Starting again is the third way for a staged copy to go, after commit and discard, and the
    // view has to outlast it too.
    repo->startStaging();
    EXPECT_EQ(restarted.activityId(), "a1");
}
