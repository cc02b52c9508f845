/*
 * Tests the times of people on a shift, the helicopter changes within a shift, and the moves
 * between bases that follow from them. A move is not stored: it is worked out by putting a
 * helicopter's shifts in order of date and then day before night, and comparing the base of one
 * shift with that of the next. It is reported on the shift of arrival, so a range needs the last
 * shift before its start to know where a helicopter came from. The resulting moves can then be
 * grouped by shift.
 */
#include "line/line_swap.h"
#include "support/roster_fixture.h"
#include "roster/roster_moves.h"

#include <gtest/gtest.h>

TEST(RosterMovesTime, ParseLabelAndStore)
{
    struct Case {
        Json value;
        std::optional<RosterTime> parsed;
        const char* label;
    };
    // Each half is judged on its own. "7:30" lacks its leading zero and is dropped, so
    // "7:30-16:00" becomes "until 16:00"; in "24:00-12:60" both halves are out of range and no
    // time is left. The dash is required, and exactly one of them. An end before the start is
    // kept, since a night shift runs past midnight.
    const Case cases[] = {
        {"07:30-16:00", RosterTime{"07:30", "16:00"}, "07:30-16:00"},
        {"07:30-", RosterTime{"07:30", ""}, "from 07:30"},
        {"-16:00", RosterTime{"", "16:00"}, "until 16:00"},
        {"7:30-16:00", RosterTime{"", "16:00"}, "until 16:00"},
        {"22:00-06:00", RosterTime{"22:00", "06:00"}, "22:00-06:00"},
        {"23:59-00:00", RosterTime{"23:59", "00:00"}, "23:59-00:00"},
        {"24:00-12:60", std::nullopt, ""},
        {"34:00-", std::nullopt, ""},
        {"7:30-16", std::nullopt, ""},
        {"07:30-12:00-16:00", std::nullopt, ""},
        {"07:30", std::nullopt, ""},
        {"-", std::nullopt, ""},
        {730, std::nullopt, ""},
        {nullptr, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto t = RosterTime::parse(c.value);
        EXPECT_EQ(t, c.parsed) << boost::json::serialize(c.value);
        if (t) {
            EXPECT_EQ(t->label(), c.label) << boost::json::serialize(c.value);
        }
    }
    // The dash stays when one half is open, because parsing needs it to tell a start from an end.
    // With both halves empty there is nothing to store.
    EXPECT_EQ((RosterTime{"07:30", ""}.stored()), "07:30-");
    EXPECT_EQ((RosterTime{"", "16:00"}.stored()), "-16:00");
    EXPECT_EQ((RosterTime{"", ""}.stored()), std::nullopt);

    RosterFixture f;
    const Roster roster(f.shift("act", "2024-05-01", "night", {"a", "b"}, {{"t.a", "22:00-06:00"}, {"t.b", "x"}}));
    EXPECT_EQ(RosterPersonTimes::timeKey("a"), "t.a");
    EXPECT_EQ(RosterPersonTimes::timeOf(roster, "a"), (RosterTime{"22:00", "06:00"})) << "a night time across midnight";
    // Unreadable text reads the same as the missing entry of c, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(RosterPersonTimes::timeOf(roster, "b"), std::nullopt);
    EXPECT_EQ(RosterPersonTimes::timeOf(roster, "c"), std::nullopt);
}

TEST(RosterMovesHelicopterTimes, ChangesDuringAShift)
{
    RosterFixture f;
    const Roster roster(f.shift("act", "2024-05-01", "day", {},
                                {{"helicopterId", "H1"},
                                 {"heliAt", JsonObject{{"07:00", "H2"}, {"12:30", "H3"}, {"x", "H9"}, {"15:00", ""},
                                                       {"7:00", "H8"}, {"16:00", 5}}}}));
    // Four of the six entries are skipped: "x" and "7:00" are no valid times, "15:00" names no
    // helicopter and "16:00" holds a number.
    EXPECT_EQ(RosterHelicopterTimes::helicopterTimes(roster), (QList<HeliTime>{{"07:00", "H2"}, {"12:30", "H3"}}));
    // The answer carries the stamp of the field it was taken from. All changes sit in one field
    // and share its stamp, while the shift's own helicopter has another.
    const QString heliAtStamp = roster.record().field("heliAt")->t;
    const QString ownStamp = roster.record().field("helicopterId")->t;
    // One minute before the first change the shift's own helicopter still counts.
    EXPECT_EQ(RosterHelicopterTimes::helicopterAt(roster, "06:59"), (HeliAt{"H1", ownStamp}));
    // A change applies from its very minute.
    EXPECT_EQ(RosterHelicopterTimes::helicopterAt(roster, "12:30"), (HeliAt{"H3", heliAtStamp}));
    // The last valid change holds to the end; the empty entry at 15:00 does not take H3 away.
    EXPECT_EQ(RosterHelicopterTimes::helicopterAt(roster, "23:00"), (HeliAt{"H3", heliAtStamp}));

    const Roster bare(f.shift("act", "2024-05-02", "day", {}));
    // Without a helicopter there is no stamp either.
    EXPECT_EQ(RosterHelicopterTimes::helicopterAt(bare, "10:00"), (HeliAt{std::nullopt, std::nullopt}));
}

namespace {

// Writes a move as helicopter, shift key and bases, for example "H2 2024-04-28|day A>B", so that a
// failed comparison can be read directly.
QStringList movesText(const QList<HeliMove>& moves)
{
    QStringList out;
    for (const HeliMove& m : moves)
        out.append(m.heliId + u' ' + m.key() + u' ' + m.fromBaseId + u'>' + m.toBaseId);
    return out;
}

} // namespace

TEST(RosterMovesHeli, MovesAcrossShiftsAndRange)
{
    RosterFixture f;
    // H1: day at A, night of the same date at B.
    f.shift("a1", "2024-05-01", "day", {}, {{"baseId", "A"}, {"helicopterId", "H1"}});
    // Both shifts share a date, so the day alone could not order them; night after day makes this
    // a move from A to B.
    f.shift("b1", "2024-05-01", "night", {}, {{"baseId", "B"}, {"helicopterId", "H1"}});
    // H2: a week at A, then B; stored out of order.
    for (int d = 7; d >= 1; --d)
        f.shift("a1", QStringLiteral("2024-04-%1").arg(d + 20), "day", {}, {{"baseId", "A"}, {"helicopterId", "H2"}});
    // H2 was at A from 2024-04-21 to 2024-04-27, written last day first. The move falls on this
    // shift, and the next day at B adds none.
    f.shift("b1", "2024-04-28", "day", {}, {{"baseId", "B"}, {"helicopterId", "H2"}});
    f.shift("b1", "2024-04-29", "day", {}, {{"baseId", "B"}, {"helicopterId", "H2"}});
    // H3 flies at A from a change during the shift, then B.
    f.shift("a2", "2024-05-02", "day", {}, {{"baseId", "A"}, {"heliAt", JsonObject{{"10:00", "H3"}}}});
    // H3 appears at A only through a change within the shift, so those changes have to be followed
    // as well as the shift's own helicopter.
    f.shift("b2", "2024-05-03", "day", {}, {{"baseId", "B"}, {"helicopterId", "H3"}});
    // H4 flies the night at B and the next day at C: the move falls on the day after midnight.
    f.shift("b1", "2024-05-10", "night", {}, {{"baseId", "B"}, {"helicopterId", "H4"}});
    f.shift("c1", "2024-05-11", "day", {}, {{"baseId", "C"}, {"helicopterId", "H4"}});
    // Ignored: an extra roster, a roster without base, one without activity, a deleted one.
    f.put("roster", "roster:a1:2024-05-04:x-1",
          {{"activityId", "a1"}, {"date", "2024-05-04"}, {"baseId", "C"}, {"helicopterId", "H3"}, {"extra", true}});
    // H3 has been at B since 2024-05-03. If one of the ignored shifts at C counted, a move from B
    // to C would show up in the lists below.
    f.shift("a3", "2024-05-05", "day", {}, {{"helicopterId", "H3"}});
    f.put("roster", "roster::2024-05-06:day", {{"date", "2024-05-06"}, {"baseId", "C"}, {"helicopterId", "H3"}});
    f.shift("c1", "2024-05-07", "day", {}, {{"baseId", "C"}, {"helicopterId", "H3"}, {"_deleted", true}});

    EXPECT_EQ(movesText(HeliMoves::of(f.store, "2024-04-01", "2024-05-31")),
              (QStringList{"H2 2024-04-28|day A>B", "H1 2024-05-01|night A>B", "H3 2024-05-03|day A>B",
                           "H4 2024-05-11|day B>C"}));
    EXPECT_EQ(movesText(HeliMoves::of(f.store, "2024-04-28", "2024-04-28")), (QStringList{"H2 2024-04-28|day A>B"}))
        << "the move onto the first day of the range comes from a shift before it";
    EXPECT_TRUE(HeliMoves::of(f.store, "2024-04-27", "2024-04-27").isEmpty())
        << "no move on the day the helicopter leaves: the arrival lies after the range";
    EXPECT_EQ(movesText(HeliMoves::of(f.store, "2024-05-04", "2024-05-31")), (QStringList{"H4 2024-05-11|day B>C"}));
}

TEST(RosterMovesHeli, TheShiftBeforeTheRangeMayLieFarBack)
{
    RosterFixture f;
    // H1 was last at A two years before it shows up at B; H2 flies at C a day before the range
    // and twice inside it; H3 is new; H4 moves on the same shift as H1.
    f.shift("a1", "2022-03-10", "night", {}, {{"baseId", "A"}, {"helicopterId", "H1"}});
    // The base comes from the shift and not from its activity: a1 is entered at C here, one day
    // after A, so H1 arrives at B from C.
    f.shift("a1", "2022-03-11", "day", {}, {{"baseId", "C"}, {"helicopterId", "H1"}});
    f.shift("c1", "2024-05-01", "day", {}, {{"baseId", "B"}, {"helicopterId", "H1"}});
    f.shift("c1", "2024-04-30", "night", {}, {{"baseId", "C"}, {"helicopterId", "H2"}});
    // Same base as the night before, hence no move until D on the 3rd.
    f.shift("c1", "2024-05-01", "night", {}, {{"baseId", "C"}, {"helicopterId", "H2"}});
    f.shift("c2", "2024-05-03", "day", {}, {{"baseId", "D"}, {"helicopterId", "H2"}});
    // A first known shift has no earlier base to compare with, so it is no move.
    f.shift("c3", "2024-05-02", "day", {}, {{"baseId", "E"}, {"helicopterId", "H3"}});
    f.shift("c4", "2024-05-01", "day", {}, {{"baseId", "A"}, {"helicopterId", "H4"}});
    // Stored after the later shift, yet it comes first by date and gives H4 its starting base E.
    f.shift("c4", "2024-04-01", "day", {}, {{"baseId", "E"}, {"helicopterId", "H4"}});
    // Shifts after the range change nothing in it.
    f.shift("c5", "2024-06-01", "day", {}, {{"baseId", "F"}, {"helicopterId", "H1"}});

    EXPECT_EQ(movesText(HeliMoves::of(f.store, "2024-05-01", "2024-05-03")),
              (QStringList{"H1 2024-05-01|day C>B", "H4 2024-05-01|day E>A", "H2 2024-05-03|day C>D"}))
        << "moves of one shift by helicopter";
    // Whether a helicopter is new follows its shifts as they come and go.
    f.shift("c3", "2023-01-05", "day", {}, {{"baseId", "F"}, {"helicopterId", "H3"}});
    // The shift added after the first query gives H3 an earlier base, F. Anything remembered from
    // that query has to be renewed when a shift is stored, and again when it is deleted below.
    EXPECT_EQ(movesText(HeliMoves::of(f.store, "2024-05-01", "2024-05-03")),
              (QStringList{"H1 2024-05-01|day C>B", "H4 2024-05-01|day E>A", "H3 2024-05-02|day F>E", "H2 2024-05-03|day C>D"}));
    f.put("roster", Ids::roster("c3", "2023-01-05", "day"), {{"_deleted", true}});
    EXPECT_EQ(movesText(HeliMoves::of(f.store, "2024-05-01", "2024-05-03")),
              (QStringList{"H1 2024-05-01|day C>B", "H4 2024-05-01|day E>A", "H2 2024-05-03|day C>D"}));
    // Dates that are no calendar days still sort as text.
    f.put("roster", "roster:c6:odd", {{"activityId", "c6"}, {"date", "2024-04"}, {"baseId", "G"}, {"helicopterId", "H3"}});
    // As text "2024-04" sorts before "2024-05-02", so the odd record is H3's previous shift and
    // supplies base G.
    EXPECT_EQ(movesText(HeliMoves::of(f.store, "2024-05-02", "2024-05-02")), QStringList{"H3 2024-05-02|day G>E"});
    EXPECT_EQ(movesText(HeliMoves::of(f.store, "2024-04", "2024-05-02")),
              (QStringList{"H1 2024-05-01|day C>B", "H4 2024-05-01|day E>A", "H3 2024-05-02|day G>E"}))
        << "a range that starts on no calendar day looks back through every earlier text";
}

TEST(RosterMovesHeli, ByShift)
{
    const QList<HeliMove> moves{
        {"H1", "2024-05-01", Shift::night, "A", "B"},
        {"H2", "2024-05-02", Shift::day, "A", "C"},
        {"H3", "2024-05-01", Shift::night, "C", "A"},
    };
    const QList<ShiftMoves> grouped = HeliMoves::byShift(moves);
    ASSERT_EQ(grouped.size(), 2);
    EXPECT_EQ(grouped[0].key, "2024-05-01|night");
    // The first and third move share a shift and are joined although another lies between them, in
    // the order they were given.
    EXPECT_EQ(grouped[0].moves, (QList<HeliMove>{moves[0], moves[2]}));
    EXPECT_EQ(grouped[1].key, "2024-05-02|day");
    EXPECT_EQ(grouped[1].moves, (QList<HeliMove>{moves[1]}));
}
