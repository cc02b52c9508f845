// The crews of a base kept in a lookup's memo are the ones the rule works out afresh, at every
// hour of the days around a night shift and a change of the clocks, and after writes.

#include "comms/comms_rules.h"
#include "model/rule_memo.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

namespace {

// The fixture's records, offering a memo that its writes drop as the server's lookup does.
class MemoLookup final : public RecordLookup, public KeepsRuleAnswers
{
public:
    explicit MemoLookup(MemoryLookup& records) : records_(records) {}
    const SyncRecord* get(const QString& id) const override { return records_.get(id); }
    QList<const SyncRecord*> ofType(const QString& type) const override { return records_.ofType(type); }
    QList<const SyncRecord*> indexed(const RecordIndexSpec& spec, const QString& key) const override
    {
        return records_.indexed(spec, key);
    }
    QList<const SyncRecord*> indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const override
    {
        return records_.indexedIn(spec, from, to);
    }
    void patch(const QString& type, const QString& id, const FieldChanges& changes) override
    {
        memo_.written(type);
        records_.patch(type, id, changes);
    }
    bool hasPending(const QString&) const override { return false; }
    RuleMemo& ruleMemo() const override { return memo_; }

private:
    MemoryLookup& records_;
    mutable RuleMemo memo_;
};

// Three bases: b1 with a day and a night duty (the night one running past midnight) and a
// day roster, b2 with a night roster the day before, a finished and an extra duty, b3 with
// rosters on the day the clocks go forward and the day after.
struct CrewMemoFixture : DutyFixture {
    MemoLookup memo{store};

    CrewMemoFixture()
    {
        for (const char* id : {"b1", "b2", "b3"}) put("base", id, {{"name", id}});
        for (const char* id : {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"}) person(id, {"pilot"});
        put("activity", "a1", {{"baseId", "b1"}});
        put("activity", "a2", {{"baseId", "b2"}});
        put("activity", "a3", {{"baseId", "b3"}});
        duty("d1-day", "a1", "2024-03-30", "day", {{"baseId", "b1"}, {"crew.commander", seat("p1")}});
        duty("d1-night", "a1", "2024-03-30", "night", {{"baseId", "b1"}, {"crew.commander", seat("p2")}, {"crew.tcm", seat("p1")}});
        duty("d2-done", "a2", "2024-03-30", "day", {{"baseId", "b2"}, {"crew.commander", seat("p3")}, {"finishedAt", "2024-03-30T15:00:00Z"}});
        duty("d2-extra", "a2", "2024-03-31", "day", {{"baseId", "b2"}, {"crew.commander", seat("p4")}, {"extraId", "x1"}});
        roster("a1", "2024-03-31", "day", {"p5", "p1"}, {{"baseId", "b1"}});
        roster("a2", "2024-03-29", "night", {"p6"}, {{"baseId", "b2"}});
        roster("a3", "2024-03-31", "day", {"p7"}, {{"baseId", "b3"}});
        roster("a3", "2024-04-01", "night", {"p8"}, {{"baseId", "b3"}});
    }

    // Every half hour from two days before to two days after the change of the clocks, at the
    // hour and a minute before the next, for each base and one that has none.
    void expectMemoAnswersAsPlain(const char* after)
    {
        const QDateTime from = localTime(2024, 3, 29, 0);
        for (QDateTime at = from; at < from.addDays(5); at = at.addSecs(1800))
            for (const QDateTime& moment : {at, at.addSecs(29 * 60)})
                for (const char* base : {"b1", "b2", "b3", "b9"}) {
                    const QStringList plain = CommsRules::baseCrew(base, store, moment);
                    EXPECT_EQ(CommsRules::baseCrew(base, memo, moment), plain)
                        << after << ": " << base << " at " << moment.toString(Qt::ISODate).toStdString();
                }
    }
};

} // namespace

TEST(BaseCrewMemoTest, KeptCrewsAreThePlainOnesBeforeAndAfterWrites)
{
    CrewMemoFixture f;
    f.expectMemoAnswersAsPlain("first reading");
    const qsizetype kept = f.memo.ruleMemo().size();
    EXPECT_GT(kept, 0) << "the rule kept nothing";
    EXPECT_LT(kept, 4 * 5 * 6) << "kept per moment instead of per day and shifts";

    const QDateTime nightOfB1 = localTime(2024, 3, 31, 1);
    const QDateTime dayOfB3 = localTime(2024, 3, 31, 11);
    ASSERT_TRUE(CommsRules::baseCrew("b1", f.memo, nightOfB1).contains("p2"));
    ASSERT_FALSE(CommsRules::baseCrew("b3", f.memo, dayOfB3).contains("p3"));

    const struct {
        const char* name;
        const char* type;
        QString id;
        JsonObject fields;
    } writes[] = {
        {"a duty's seat given to another", "duty", "d1-night", {{"crew.commander", seat("p3")}}},
        {"a person rostered", "roster", Ids::roster("a3", "2024-03-31", "day"), {{"p.p3", true}}},
        {"a duty finished", "duty", "d1-day", {{"finishedAt", "2024-03-30T16:00:00Z"}}},
        {"a roster of another base", "roster", Ids::roster("a1", "2024-04-02", "day"), {{"activityId", "a1"}, {"date", "2024-04-02"}, {"shift", "day"}, {"baseId", "b3"}, {"p.p6", true}}},
        {"a record no crew reads", "base", "b2", {{"name", "Lecce"}}},
    };
    for (const auto& w : writes) {
        f.memo.patch(w.type, w.id, FieldChanges::fromJson(w.fields));
        f.expectMemoAnswersAsPlain(w.name);
    }
    EXPECT_FALSE(CommsRules::baseCrew("b1", f.memo, nightOfB1).contains("p2")) << "a crew from before the write";
    EXPECT_TRUE(CommsRules::baseCrew("b3", f.memo, dayOfB3).contains("p3")) << "a crew from before the write";
}

TEST(BaseCrewMemoTest, AWriteDropsOnlyTheAnswersOfItsTypes)
{
    RuleMemo memo;
    memo.keep("crew", {"duty", "roster"}, {"p1"});
    memo.keep("other", {"base"}, {"b1"});
    memo.written("roster");
    EXPECT_EQ(memo.find("crew"), nullptr);
    ASSERT_NE(memo.find("other"), nullptr);
    memo.keep("crew", {"duty", "roster"}, {"p2"});
    memo.keep("crew", {"duty", "roster"}, {"p3"});
    EXPECT_EQ(*memo.find("crew"), QStringList{"p3"});
    memo.written("duty");
    EXPECT_EQ(memo.find("crew"), nullptr);
    EXPECT_EQ(memo.size(), 1);
}
