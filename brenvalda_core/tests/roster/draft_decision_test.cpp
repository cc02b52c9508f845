/*
 * Checks how RosterDrafts turns a list of proposed shifts into the counts, names and warning lines
 * of a decision, and how it picks out one person's share. Each test fills a store with people,
 * builds the entries by hand and passes both in, so the entries themselves are never stored. Rule
 * breaks are handed in ready made too: decision() filters, counts and words them, and no rule is
 * evaluated here. The store serves to look up names, which is why ids without a record appear in
 * several cases.
 */
#include "support/roster_fixture.h"
#include "roster/draft_decision.h"
#include "util/dates.h"

#include <gtest/gtest.h>

namespace {

// The shift is not set, so it stays at DraftEntry's default; the last test reads that default back
// as "day". The activity "a1" has a record only in that test, as the decision texts expected
// elsewhere do not name an activity.
DraftEntry proposal(const QString& date, const QStringList& people)
{
    DraftEntry e;
    e.activityId = QStringLiteral("a1");
    e.date = date;
    e.people = people;
    return e;
}

// The rule is left default constructed, so breaks differ by person, date and text alone, and a
// test that compares two of them compares those.
RuleBreak ruleBreak(const QString& personId, const QString& date, const QString& text = QStringLiteral("too many days"))
{
    return RuleBreak{RosterRule{}, personId, date, text};
}

// People p01 to pNN, named "Name NN" (p13 shares p12's name when asked).
struct DecisionFixture : RosterFixture {
    // Numbers are padded to two digits so that sorting by text gives the order of the numbers:
    // "Name 02" comes before "Name 10", while "Name 2" would come after it.
    explicit DecisionFixture(int people = 14, bool twins = false)
    {
        for (int i = 1; i <= people; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString last = twins && i == 13 ? QStringLiteral("12") : n;
            person(QStringLiteral("p") + n, QStringLiteral("Name"), last, {"pilot"});
        }
    }
    // Both ends are included, and the padding must match the constructor's or the ids would find
    // nobody. A from above to gives an empty list.
    static QStringList ids(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i) out << QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }
};

} // namespace

// Three counts that are easily mixed up: entries, distinct people and places. In the second case
// the entries hold 2 and 1 ids, so asked is 3, while p01 and p02 make 2 people.
TEST(DraftDecision, CountsShiftsPeopleAndPlacesAsked)
{
    struct Case {
        const char* name;
        QList<DraftEntry> entries;
        int asked;
        QString summary;
        QString names;
    };
    const Case cases[] = {
        {"one of each", {proposal("2024-06-01", {"p01"})}, 1, "1 proposed shift with 1 people.", "Name 01"},
        {"a person on two shifts is one person and two places",
         {proposal("2024-06-01", {"p02", "p01"}), proposal("2024-06-02", {"p01"})}, 3, "2 proposed shifts with 2 people.",
         "Name 01, Name 02"},
        {"unknown people count but have no name", {proposal("2024-06-01", {"gone", "p03"})}, 2, "1 proposed shift with 2 people.",
         "Name 03"},
        {"nobody known", {proposal("2024-06-01", {"gone"})}, 1, "1 proposed shift with 1 people.", ""},
        {"a shift with nobody", {proposal("2024-06-01", {})}, 0, "1 proposed shift with 0 people.", ""},
    };
    DecisionFixture f;
    for (const Case& c : cases) {
        // Without breaks both warning fields must stay empty, with no "0 rule warnings" text.
        const DraftDecision d = RosterDrafts::decision(f.store, c.entries, {});
        EXPECT_EQ(d.asked, c.asked) << c.name;
        EXPECT_EQ(d.summary, c.summary) << c.name;
        EXPECT_EQ(d.names, c.names) << c.name;
        EXPECT_TRUE(d.warnings.isEmpty() && d.warningLines.isEmpty()) << c.name;
    }
}

TEST(DraftDecision, NamesTwelveSortedAndCountsTheRest)
{
    DecisionFixture f;
    // Given out of order: the names come sorted.
    QStringList twelve = DecisionFixture::ids(1, 12);
    std::reverse(twelve.begin(), twelve.end());
    const QString all12 = QStringLiteral("Name 01, Name 02, Name 03, Name 04, Name 05, Name 06, Name 07, Name 08, Name 09, Name 10, "
                                         "Name 11, Name 12");
    // Twelve is the limit itself: all are named and no tail is added. The thirteenth person is the
    // first to be counted instead of named.
    EXPECT_EQ(RosterDrafts::decision(f.store, {proposal("2024-06-01", twelve)}, {}).names, all12);
    EXPECT_EQ(RosterDrafts::decision(f.store, {proposal("2024-06-01", DecisionFixture::ids(1, 13))}, {}).names,
              all12 + " and 1 more");
    EXPECT_EQ(RosterDrafts::decision(f.store, {proposal("2024-06-01", DecisionFixture::ids(1, 14))}, {}).names,
              all12 + " and 2 more");

    // Two people of one name are one name, and two people.
    DecisionFixture twins(13, true);
    // p12 and p13 are both "Name 12", so 13 ids give 12 distinct names. The limit therefore
    // applies after equal names are merged: no "and 1 more" appears, while the summary still
    // counts ids.
    const DraftDecision d = RosterDrafts::decision(twins.store, {proposal("2024-06-01", DecisionFixture::ids(1, 13))}, {});
    EXPECT_EQ(d.names, all12) << "13 people, 12 names";
    EXPECT_EQ(d.summary, "1 proposed shift with 13 people.");
}

// A break is kept when its person and its date belong to the same entry. Matching the two
// separately would let the second break through, since p01 is proposed and 2024-06-02 is a
// proposed day, only not for p01.
TEST(DraftDecision, WarningsOfTheProposedPeopleOnTheirProposedDays)
{
    DecisionFixture f;
    const QList<DraftEntry> entries{proposal("2024-06-01", {"p01", "gone"}), proposal("2024-06-02", {"p02"})};
    const QList<RuleBreak> breaks{
        ruleBreak("p01", "2024-06-01", "7 days in a row"),
        ruleBreak("p01", "2024-06-02"), // a day p01 is not proposed on
        ruleBreak("p03", "2024-06-01"), // nobody proposed
        ruleBreak("p02", "2024-06-02", "no rest"),
        ruleBreak("gone", "2024-06-01", "unknown"),
    };
    const DraftDecision d = RosterDrafts::decision(f.store, entries, breaks);
    // The size is asserted because the next lines index the list. The kept breaks stay in the
    // order they were given: numbers 0, 3 and 4 of the input.
    ASSERT_EQ(d.breaks.size(), 3);
    EXPECT_EQ(d.breaks[0], breaks[0]);
    EXPECT_EQ(d.breaks[1], breaks[3]);
    EXPECT_EQ(d.breaks[2], breaks[4]);
    EXPECT_EQ(d.warnings, "3 rule warnings");
    // A person without a record keeps the warning but has an empty name, so the last line starts
    // with the bare comma.
    EXPECT_EQ(d.warningLines, (QStringList{"Name 01, " + formDate(QStringLiteral("2024-06-01")) + ": 7 days in a row",
                                           "Name 02, " + formDate(QStringLiteral("2024-06-02")) + ": no rest",
                                           ", " + formDate(QStringLiteral("2024-06-01")) + ": unknown"}));

    const DraftDecision one = RosterDrafts::decision(f.store, entries, {breaks[0]});
    EXPECT_EQ(one.warnings, "1 rule warning");
}

// At most five warnings are spelled out and one more line counts what is left. Nine breaks give 5
// lines plus "and 4 more", so 6 lines; six breaks also give 6, the last being "and 1 more" and not
// the sixth warning.
TEST(DraftDecision, ListsFiveWarningsAndCountsTheRest)
{
    DecisionFixture f;
    struct Case {
        int breaks;
        int lines;
        QString last;
    };
    for (const Case& c : {Case{5, 5, "Name 05, " + formDate(QStringLiteral("2024-06-01")) + ": too many days"},
                          Case{6, 6, "and 1 more"}, Case{9, 6, "and 4 more"}}) {
        QList<RuleBreak> breaks;
        // Each person gets one break on the day they are proposed for, so none is filtered out and
        // the total in the warnings text equals the number passed in.
        for (const QString& id : DecisionFixture::ids(1, c.breaks)) breaks << ruleBreak(id, "2024-06-01");
        const DraftDecision d = RosterDrafts::decision(f.store, {proposal("2024-06-01", DecisionFixture::ids(1, c.breaks))}, breaks);
        EXPECT_EQ(d.warnings, QStringLiteral("%1 rule warnings").arg(c.breaks));
        ASSERT_EQ(d.warningLines.size(), c.lines) << c.breaks;
        EXPECT_EQ(d.warningLines.last(), c.last) << c.breaks;
    }
}

TEST(DraftDecision, OnePersonsProposalsInDraftOrderWithTheirDaysAndShifts)
{
    DecisionFixture f;
    f.put("activity", "a1", {{"name", "HEMS"}});
    // p01 stands second here, so a person must be found anywhere in the list of people, not just
    // at its head.
    DraftEntry night = proposal("2024-06-02", {"p02", "p01"});
    night.shift = Shift::night;
    DraftEntry unknown = proposal("2024-06-04", {"p01"});
    // An activity without a record has an empty name, which leaves two spaces before "day" in the
    // expected text.
    unknown.activityId = QStringLiteral("gone");
    const QList<DraftEntry> entries{proposal("2024-06-01", {"p01"}), proposal("2024-06-03", {"p02"}), night, unknown};

    const PersonProposals mine = RosterDrafts::ofPerson(f.store, entries, "p01");
    // Of the four entries the one with p02 alone drops out, so index 1 is the night shift.
    ASSERT_EQ(mine.entries.size(), 3);
    EXPECT_EQ(mine.entries[1].date, "2024-06-02") << "in draft order, not by date";
    EXPECT_EQ(mine.text, "3 proposed shifts: " + formDate(QStringLiteral("2024-06-01")) + " HEMS day, " +
                             formDate(QStringLiteral("2024-06-02")) + " HEMS night, " + formDate(QStringLiteral("2024-06-04")) + "  day");
    EXPECT_TRUE(RosterDrafts::ofPerson(f.store, entries, "p05").entries.isEmpty());
}
