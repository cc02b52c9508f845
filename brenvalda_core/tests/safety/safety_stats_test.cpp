/*
 * Checks the figures, charts and CSV export that SmsStats computes from lists of reports, hazards
 * and actions. Each test fills the fixture through its helpers, which store an entity and also
 * append its wrapper to a list, and then passes those lists to the statistics. Functions that
 * resolve ids, such as byBase and csv, take the store as well, so bases, helicopters and users are
 * put there directly.
 */
#include "util/dates.h"
#include "safety/safety_stats.h"
#include "util/dates.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

struct SafetyStatsFixture : EntityFixture {
    QList<Occurrence> reports;
    QList<Hazard> hazards;
    QList<SmsAction> actions;
    // Shared by all three helpers, so the numbers in the ids run on across kinds: a report
    // followed by a hazard gives occurrence:1 and hazard:2.
    int n = 0;

    void report(JsonObject fields) { reports.append(Occurrence(put("occurrence", QString("occurrence:%1").arg(++n), fields))); }
    void hazard(JsonObject fields) { hazards.append(Hazard(put("hazard", QString("hazard:%1").arg(++n), fields))); }
    void action(JsonObject fields) { actions.append(SmsAction(put("smsAction", QString("smsAction:%1").arg(++n), fields))); }
};

// Turns bars into text such as "Open=1", so that one comparison covers labels, values and order,
// and a failure prints readably.
QStringList barTexts(const QList<SmsBar>& bars)
{
    QStringList out;
    for (const SmsBar& b : bars) out.append(b.label + "=" + QString::number(b.value));
    return out;
}

} // namespace

TEST(SafetyStatsTest, MonthsAndLabels)
{
    // The twelve months end with the month of the given day, so March 2024 reaches back to April
    // 2023. A day that cannot be read is replaced by the current local date.
    const QStringList keys = SmsStats::months("2024-03-15");
    ASSERT_EQ(keys.size(), 12);
    EXPECT_EQ(keys.front(), "2023-04");
    EXPECT_EQ(keys.back(), "2024-03");
    EXPECT_EQ(SmsStats::months("soon").back(), isoDate(localNow().date()).left(7));
    // A label needs a real month: 2024-13 and a bare year come back unchanged, while a full date
    // is labelled by its month.
    const std::pair<const char*, const char*> labels[] = {
        {"2023-12", "Dec 2023"}, {"2024-13", "2024-13"}, {"2024", "2024"}, {"2024-03-01", "Mar 2024"}};
    for (const auto& [key, label] : labels) EXPECT_EQ(SmsStats::monthLabel(key), label);
}

TEST(SafetyStatsTest, KeyFigures)
{
    SafetyStatsFixture f;
    f.report({{"date", "2025-01-01"}});
    f.report({{"date", ""}});
    f.report({{"date", "2024-03-01"}, {"status", "closed"}, {"closedAt", "2024-03-02"}});
    f.report({{"date", "2024-03-01"}, {"reportedAt", "2024-03-01T22:30:00Z"}, {"status", "closed"}, {"closedAt", "2024-03-03"}});
    f.report({{"date", "2024-03-05"}, {"status", "closed"}, {"closedAt", "2024-03-01"}});
    // Closed but without a closing date, so it adds no time to the average.
    f.report({{"date", "2022-01-01"}, {"status", "closed"}});
    f.hazard({{"likelihood", 5}, {"severity", "A"}});
    f.hazard({{"likelihood", 5}, {"severity", "A"}, {"status", "closed"}});
    // Counted by its residual risk 1E, not by the initial 5A. With the closed hazard skipped too,
    // one intolerable hazard is left.
    f.hazard({{"likelihood", 5}, {"severity", "A"}, {"residualLikelihood", 1}, {"residualSeverity", "E"}});
    f.action({{"due", "2024-03-14"}});
    // Due on the day of the figures, which is still in time; this is the action under "Open"
    // below.
    f.action({{"due", "2024-03-15"}});
    f.action({{"due", "2024-03-01"}, {"done", true}});
    const QList<SmsKpi> kpis = SmsStats::kpis(f.reports, f.hazards, f.actions, "2024-03-15");
    EXPECT_EQ(kpis, (QList<SmsKpi>{{"Reports, last 12 months", "4", false},
                                   {"Reports not closed", "2", false},
                                   {"Average days to close", "1", false},
                                   {"Overdue actions", "1", true},
                                   {"Intolerable hazards", "1", true}}))
        << "closing times 1, 2 and 0 (closed before its date) average 1";
    EXPECT_EQ(barTexts(SmsStats::actionsByStatus(f.actions, "2024-03-15")),
              (QStringList{"Open=1", "Overdue=1", "Done=1"}));
    // With no closed report there is nothing to divide by, so the average is shown as a dash and
    // not as 0.
    EXPECT_EQ(SmsStats::kpis({}, {}, {}, "2024-03-15")[2].value, "-");
}

TEST(SafetyStatsTest, RiskFiguresSkipClosedHazards)
{
    SafetyStatsFixture f;
    f.report({{"likelihood", 3}, {"severity", "C"}});
    f.report({{"likelihood", 5}, {"severity", "A"}});
    f.report({});
    f.hazard({{"likelihood", 3}, {"severity", "C"}});
    f.hazard({{"likelihood", 1}, {"severity", "E"}, {"status", "closed"}});
    f.hazard({});
    // Reports and hazards are added together: 3C occurs once in each, giving Tolerable=2. The
    // closed 1E hazard is left out, which is why Acceptable stays 0, yet that bar is still listed.
    EXPECT_EQ(barTexts(SmsStats::byTolerability(f.reports, f.hazards)),
              (QStringList{"Intolerable=1", "Tolerable=2", "Acceptable=0", "Not assessed=2"}));
    EXPECT_EQ(SmsStats::matrix(f.reports, f.hazards), (QList<std::pair<QString, int>>{{"3C", 2}, {"5A", 1}}));
    // The part from index 2 holds just the hazard without a risk, and an unassessed hazard fills
    // no matrix cell.
    EXPECT_TRUE(SmsStats::matrix({}, f.hazards.mid(2)).isEmpty());
}

TEST(SafetyStatsTest, CostsAndBases)
{
    SafetyStatsFixture f;
    f.put("base", "b1", {{"name", "North"}});
    f.put("base", "b2", {{"name", "Old"}, {"active", false}});
    f.put("base", "b3", {{"name", "Gone"}, {"_deleted", true}});
    // A decimal comma is accepted, so this cost is 12.5; the text "abc" in the next report adds
    // nothing to the same category.
    f.report({{"category", "flight"}, {"cost", "12,5"}, {"baseId", "b1"}});
    f.report({{"category", "flight"}, {"cost", "abc"}, {"baseId", "b2"}});
    f.report({{"category", "ground"}, {"cost", 3}, {"baseId", "b3"}});
    f.report({{"baseId", "nowhere"}});
    f.report({});
    const QList<SmsBar> cost = SmsStats::costByCategory(f.reports);
    ASSERT_GT(cost.size(), 3);
    EXPECT_EQ(cost[2].value, 12.5);
    EXPECT_EQ(cost[3].value, 3);
    // The two under "No base" are the report with an unknown base id and the one with no base id.
    EXPECT_EQ(barTexts(SmsStats::byBase(f.store, f.reports)), (QStringList{"No base=2", "North=1"}))
        << "reports of an inactive or removed base count under no bar";
}

TEST(SafetyStatsTest, TrendMarks)
{
    SafetyStatsFixture f;
    // The dates sit on and beside both marks. 2023-12-02 equals the older mark and counts in
    // neither period, and 2024-06-01 lies after the given day and is left out too.
    for (const char* date : {"2024-05-31", "2024-03-03", "2024-03-02", "2023-12-03", "2023-12-02", "2024-06-01"})
        f.report({{"category", "camo"}, {"date", date}});
    const QList<SmsTrendRow> rows = SmsStats::trend(f.reports, "2024-05-31");
    ASSERT_EQ(rows.size(), 7);
    // 90 whole days back from a summer midnight land on the winter evening before: the mark
    // is 1 March, so 2 March is recent; the 180-day mark is 2 December.
    EXPECT_EQ(rows[0].recent, 3);
    EXPECT_EQ(rows[0].before, 1);
    EXPECT_EQ(rows[1], (SmsTrendRow{"Fatigue", 0, 0}));
}

TEST(SafetyStatsTest, CsvExportQuotesEscapesAndDefusesFormulas)
{
    SafetyStatsFixture f;
    EXPECT_EQ(SmsStats::csv(f.store, {}),
              "\"Date\";\"Time\";\"Category\";\"Title\";\"Base\";\"Helicopter\";\"Place\";\"Status\";\"Risk\";"
              "\"Tolerability\";\"Cost EUR\";\"Reported by\";\"Description\"\r\n");
    f.put("base", "b1", {{"name", "North"}});
    f.put("helicopter", "h1", {{"registration", "I-ABCD"}});
    f.put("user", "u1", {{"firstName", "Ann"}, {"lastName", "Lee"}});
    f.report({{"date", "2024-03-01"}, {"time", "14:30"}, {"category", "flight"}, {"title", "=HYPERLINK(\"x\")"},
              {"baseId", "b1"}, {"helicopterId", "h1"}, {"place", "@here"}, {"likelihood", 4}, {"severity", "B"},
              {"cost", 12.0}, {"reportedBy", "u1"}, {"description", "line one\r\nsaid \"stop\""}});
    f.report({{"title", "+1"}, {"place", "-2"}, {"cost", 7}});
    // Splitting at line ends works because the break inside the description was turned into a
    // space. The fourth part is the empty text after the last row's line end.
    const QStringList lines = SmsStats::csv(f.store, f.reports).split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    // Text starting with = or @ gets an apostrophe in front, and inner quotes are doubled. The
    // cost keeps its number type: 12.0 is written with its decimal, the integer 7 in the next row
    // without one.
    EXPECT_EQ(lines[1], "\"2024-03-01\";\"14:30\";\"Flight\";\"'=HYPERLINK(\"\"x\"\")\";\"North\";\"I-ABCD\";\"'@here\";"
                        "\"New\";\"4B\";\"Intolerable\";\"12.0\";\"Ann Lee\";\"line one said \"\"stop\"\"\"");
    EXPECT_EQ(lines[2], "\"\";\"\";\"Voluntary\";\"'+1\";\"\";\"\";\"'-2\";\"New\";\"\";\"\";\"7\";\"\";\"\"");
    EXPECT_EQ(lines[3], "");
}
