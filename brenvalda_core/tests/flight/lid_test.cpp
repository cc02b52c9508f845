#include "support/flight_plan_fixture.h"
#include "flight/lid.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <gtest/gtest.h>

namespace {

// Base b1 opens a series at 101; duties d1 and d2 of its activity a1 fly on 1 May 2024, duty d3
// of another base without a series on the same day.
struct LidFixture : FlightPlanFixture {
    LidFixture()
    {
        put("base", "b1", {{"name", "Bari"}, {"lidStart", 101}});
        put("activity", "a1", {{"name", "HEMS"}, {"baseId", "b1"}});
        put("base", "b2", {{"name", "Elsewhere"}});
        put("activity", "a2", {{"name", "Line"}, {"baseId", "b2"}});
        duty("d1", "2024-05-01", {}, {{"activityId", "a1"}, {"shift", "day"}});
        duty("d2", "2024-05-01", {}, {{"activityId", "a1"}, {"shift", "night"}});
        duty("d3", "2024-05-01", {}, {{"activityId", "a2"}});
        flight("f1", "d1", "2024-05-01T06:00:00.000Z");
        flight("f2", "d2", "2024-05-01T18:00:00.000Z");
        flight("f3", "d3", "2024-05-01T06:00:00.000Z");
    }
    void legWithLid(const char* id, const char* flightId, const char* dutyId, const char* lid)
    {
        leg(id, flightId, dutyId, ++index, {"", "", "", ""}, {{"lid", lid}});
    }
    Leg legOf(const char* id) { return *Lookups::leg(store, QString::fromLatin1(id)); }
    Duty dutyOf(const char* id) { return *Lookups::duty(store, QString::fromLatin1(id)); }
    int index = 0;
};

const QDateTime may1Noon(QDate(2024, 5, 1), QTime(12, 0), localZone());

} // namespace

TEST(LidNumbersTest, NextNumberOfTheSeries)
{
    LidFixture f;
    EXPECT_EQ(LidNumbers::next(f.store, f.dutyOf("d1"), 8, may1Noon), (NextLid{"2024-05-01", "101"}));
    f.legWithLid("L1", "f1", "d1", "101");
    f.legWithLid("L2", "f2", "d2", " 102 ");
    f.legWithLid("L3", "f1", "d1", "A1");
    EXPECT_EQ(LidNumbers::next(f.store, f.dutyOf("d1"), 8, may1Noon), (NextLid{"2024-05-01", "103"}))
        << "both duties of the activity count; A1 is no number";
    f.legWithLid("L4", "f2", "d2", "105");
    EXPECT_EQ(LidNumbers::next(f.store, f.dutyOf("d1"), 8, may1Noon)->lid, "106") << "gaps are not filled";
    EXPECT_EQ(LidNumbers::next(f.store, f.dutyOf("d3"), 8, may1Noon), std::nullopt) << "no series";

    // At 01:00 the night duty of yesterday is the current duty: its new legs number on today.
    const QDateTime may2Night(QDate(2024, 5, 2), QTime(1, 0), localZone());
    EXPECT_EQ(LidNumbers::dayFor(f.dutyOf("d2"), 8, may2Night), "2024-05-02");
    EXPECT_EQ(LidNumbers::next(f.store, f.dutyOf("d2"), 8, may2Night), (NextLid{"2024-05-02", "101"}));
    EXPECT_EQ(LidNumbers::dayFor(f.dutyOf("d2"), 8, may1Noon.addDays(3)), "2024-05-01");
}

TEST(LidNumbersTest, SeriesOfRosterActivityAndBase)
{
    LidFixture f;
    EXPECT_EQ(LidNumbers::counterOf(f.store, f.dutyOf("d1")), (LidCounter{"base:b1", 101}));
    f.put("activity", "a1", {{"lidStart", 7}});
    EXPECT_EQ(LidNumbers::counterOf(f.store, f.dutyOf("d1")), (LidCounter{"activity:a1", 7}));
    f.put("roster", Ids::roster("a1", "2024-05-01", "day"),
          {{"activityId", "a1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"lidStart", "50"}});
    EXPECT_EQ(LidNumbers::counterOf(f.store, f.dutyOf("d1")),
              (LidCounter{QStringLiteral("roster:") + Ids::roster("a1", "2024-05-01", "day"), 50}));
    EXPECT_EQ(LidNumbers::counterOf(f.store, f.dutyOf("d2")), (LidCounter{"activity:a1", 7}));
    f.put("duty", "d3", {{"activityId", "gone"}, {"baseId", "b1"}});
    EXPECT_EQ(LidNumbers::counterOf(f.store, f.dutyOf("d3")), (LidCounter{"base:b1", 101})) << "the duty's own base";
}

TEST(LidNumbersTest, RenumberingAfterDeleteAndMerge)
{
    struct Case {
        const char* name;
        bool merge;
        const char* first;
        const char* second;
        QMap<QString, QString> changes;
        const char* twin = nullptr; // a further leg L9 of d1 with this LID
    };
    // L1..L4 numbered 101..104 on d1 and d2, L5 "A1"; L6 104 on another day; L7 102 of duty d3
    // without a series.
    const Case cases[] = {
        {"delete 102", false, "L2", nullptr, {{"L3", "102"}, {"L4", "103"}}},
        {"delete 104", false, "L4", nullptr, {}},
        {"delete A1", false, "L5", nullptr, {}},
        {"delete in a duty without series", false, "L7", nullptr, {{"L8", "102"}}},
        {"merge 102 and 103", true, "L2", "L3", {{"L4", "103"}}},
        {"merge 101 and 102", true, "L1", "L2", {{"L3", "102"}, {"L4", "103"}}},
        {"merge 102 and 104", true, "L2", "L4", {}},
        // Only b = a + 1 renumbers: other pairs leave the legs above them alone.
        {"merge 101 and 103", true, "L1", "L3", {}},
        {"merge 103 and 102", true, "L3", "L2", {}},
        {"merge with a letter", true, "L5", "L2", {}},
        // A second leg of the same LID as the one that goes keeps its number.
        {"delete 102 beside a second 102", false, "L2", nullptr, {{"L3", "102"}, {"L4", "103"}}, "102"},
        {"merge 102 and 103 beside a second 103", true, "L2", "L3", {{"L4", "103"}}, "103"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LidFixture f;
        f.legWithLid("L1", "f1", "d1", "101");
        f.legWithLid("L2", "f2", "d2", "102");
        f.legWithLid("L3", "f1", "d1", "103");
        f.legWithLid("L4", "f2", "d2", "104");
        f.legWithLid("L5", "f1", "d1", "A1");
        f.legWithLid("L6", "f1", "d1", "104");
        f.put("leg", "L6", {{"lidDay", "2024-05-02"}});
        f.legWithLid("L7", "f3", "d3", "102");
        f.legWithLid("L8", "f3", "d3", "103");
        if (c.twin) f.legWithLid("L9", "f1", "d1", c.twin);
        const QMap<QString, QString> changes = c.merge ? LidNumbers::renumberAfterMerge(f.store, f.legOf(c.first), f.legOf(c.second))
                                                       : LidNumbers::renumberAfterDelete(f.store, f.legOf(c.first));
        EXPECT_EQ(changes, c.changes);
    }
}

TEST(LidNumbersTest, ConflictsCompareTheTrimmedText)
{
    LidFixture f;
    f.legWithLid("L1", "f1", "d1", "102");
    f.legWithLid("L2", "f2", "d2", " 102");
    f.legWithLid("L3", "f1", "d1", "0102");
    f.legWithLid("L4", "f3", "d3", "102");
    f.legWithLid("L5", "f1", "d1", "");
    QStringList ids;
    for (const Leg& leg : LidNumbers::conflicts(f.store, f.legOf("L1"))) ids.append(leg.id());
    EXPECT_EQ(ids, QStringList{"L2"}) << "\"0102\" is another text; d3 has no series and is not in this one";
    EXPECT_TRUE(LidNumbers::conflicts(f.store, f.legOf("L4")).isEmpty()) << "alone in its duty";
    EXPECT_TRUE(LidNumbers::conflicts(f.store, f.legOf("L5")).isEmpty());
}

TEST(LidNumbersTest, SeriesFollowsMovedDutiesAndLidDays)
{
    LidFixture f;
    f.legWithLid("L1", "f1", "d1", "101");
    f.legWithLid("L2", "f2", "d2", "102");
    const auto nextOn = [&](const char* dutyId) { return LidNumbers::next(f.store, f.dutyOf(dutyId), 8, may1Noon)->lid; };
    EXPECT_EQ(nextOn("d1"), "103");

    // Legs without a LID day go where their duty goes.
    f.store.patch("duty", "d2", {{"date", "2024-05-02"}});
    EXPECT_EQ(nextOn("d1"), "102");
    EXPECT_EQ(nextOn("d2"), "103") << "d2 counts its own leg on its new day";

    // A LID day of its own holds, also against the duty's date, until it is cleared.
    f.store.patch("leg", "L2", {{"lidDay", "2024-05-01"}});
    EXPECT_EQ(nextOn("d1"), "103");
    EXPECT_EQ(nextOn("d2"), "101");
    f.store.patch("leg", "L1", {{"lidDay", "2024-05-02"}});
    f.store.patch("leg", "L2", {{"lidDay", nullptr}});
    EXPECT_EQ(nextOn("d1"), "101");
    EXPECT_EQ(nextOn("d2"), "103");

    // A deleted duty takes its legs without a LID day out of the series; one with a LID day stays.
    f.store.patch("duty", "d1", {{"date", "2024-05-02"}});
    f.store.remove("duty", "d2");
    EXPECT_EQ(nextOn("d1"), "102") << "L1 (101) stays on its LID day; L2 went with its deleted duty";
}
