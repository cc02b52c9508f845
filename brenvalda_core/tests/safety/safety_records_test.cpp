/*
 * Checks how stored safety entities are read back when fields are missing, blank or of the wrong
 * type, and how a risk index is built from a likelihood and a severity. The entity tests put raw
 * JSON in through EntityFixture and wrap the result in a record class, whose getters then supply
 * the default or derived value. Days are passed in as text, so no expectation here depends on the
 * clock.
 */
#include "safety/safety_records.h"
#include "support/entity_fixture.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(RiskMatrixTest, CodesAndTolerabilities)
{
    struct Case {
        Json likelihood;
        Json severity;
        std::optional<QString> code;
        // Compared only when a code is expected, so the rejected pairs can leave it at its
        // default.
        RiskTolerability tolerability = RiskTolerability::tolerable;
    };
    // A fractional likelihood is cut, not rounded: 3.9 with C gives 3C. The numbers 0 and 6, a
    // likelihood held as text, a lower-case letter and a null severity give no index at all.
    const Case cases[] = {
        {3, "C", "3C", RiskTolerability::tolerable},      {3.9, "C", "3C", RiskTolerability::tolerable},
        {5, "C", "5C", RiskTolerability::intolerable},    {3, "A", "3A", RiskTolerability::intolerable},
        {3, "E", "3E", RiskTolerability::acceptable},     {1, "A", "1A", RiskTolerability::tolerable},
        {1, "B", "1B", RiskTolerability::acceptable},     {5, "D", "5D", RiskTolerability::tolerable},
        {"3", "C", std::nullopt},                         {3, "c", std::nullopt},
        {0, "C", std::nullopt},                           {6, "C", std::nullopt},
        {3, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<RiskIndex> index = RiskIndex::of(c.likelihood, c.severity);
        const std::string what = JsonText::serializeStd(c.likelihood) + " " + JsonText::serializeStd(c.severity);
        ASSERT_EQ(index.has_value(), c.code.has_value()) << what;
        if (!index) continue;
        EXPECT_EQ(index->code(), *c.code) << what;
        EXPECT_EQ(index->tolerability(), c.tolerability) << what;
    }
    const RiskIndex a = *RiskIndex::of(4.0, "B");
    const RiskIndex b = *RiskIndex::of(4, "B");
    EXPECT_EQ(a, b);
    // QSet finds members by hash first, so equal indexes must also hash alike, or 4.0 and 4 could
    // end up as two members.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<RiskIndex>({a, b}).size(), 1);
}

TEST(SafetyRecordsTest, TitlesStatusesAndCategoriesDefault)
{
    EntityFixture f;
    // Each field is unusable in its own way: a title of spaces, a number as status, and a category
    // whose capital letter does not match.
    const Occurrence blank(f.put("occurrence", "occurrence:1", {{"title", "  "}, {"status", 2}, {"category", "Flight"}}));
    EXPECT_EQ(blank.title(), "Untitled report");
    EXPECT_EQ(blank.status(), OccurrenceStatus::open);
    EXPECT_EQ(SafetyEnums::label(blank.status()), "New");
    EXPECT_EQ(blank.category(), OccurrenceCategory::voluntary);
    EXPECT_EQ(Hazard(f.put("hazard", "hazard:1", {{"status", "gone"}})).status(), HazardStatus::open);
    EXPECT_EQ(Hazard(f.put("hazard", "hazard:2", {{"title", " Wires "}})).title(), "Wires");
    EXPECT_EQ(SmsAction(f.put("smsAction", "smsAction:1", {})).title(), "Untitled action");
    EXPECT_EQ(SmsEntry(f.put("smsEntry", "smsEntry:1", {{"title", ""}})).title(), "Untitled");
}

TEST(SafetyRecordsTest, CurrentRiskReviewAndOverdue)
{
    EntityFixture f;
    // A residual risk needs both halves. With only the likelihood 2 the hazard stays at its
    // initial 4B, while h3 below has 2 and D and so reports 2D.
    const Hazard halfResidual(f.put("hazard", "h1", {{"likelihood", 4}, {"severity", "B"}, {"residualLikelihood", 2}}));
    EXPECT_FALSE(halfResidual.residual());
    EXPECT_EQ(halfResidual.current()->code(), "4B");
    EXPECT_FALSE(Hazard(f.put("hazard", "h2", {})).current());
    EXPECT_EQ(Hazard(f.put("hazard", "h3", {{"likelihood", 4}, {"severity", "B"}, {"residualLikelihood", 2},
                                            {"residualSeverity", "D"}}))
                  .current()
                  ->code(),
              "2D");

    // A review falls due on its own date, whereas the action below is overdue only from the day
    // after its date.
    const Hazard review(f.put("hazard", "h4", {{"reviewDate", "2024-05-02"}}));
    EXPECT_FALSE(review.reviewDue("2024-05-01"));
    EXPECT_TRUE(review.reviewDue("2024-05-02"));
    EXPECT_FALSE(Hazard(f.put("hazard", "h5", {{"reviewDate", "2024-05-02"}, {"status", "closed"}})).reviewDue("2024-06-01"));
    EXPECT_FALSE(Hazard(f.put("hazard", "h6", {})).reviewDue("2024-06-01"));

    const SmsAction due(f.put("smsAction", "a1", {{"due", "2024-05-02"}, {"done", "true"}}));
    EXPECT_FALSE(due.overdue("2024-05-02"));
    EXPECT_TRUE(due.overdue("2024-05-03")) << "only the boolean true marks it done";
    EXPECT_FALSE(SmsAction(f.put("smsAction", "a2", {{"due", "2024-05-02"}, {"done", true}})).overdue("2024-05-03"));
    EXPECT_FALSE(SmsAction(f.put("smsAction", "a3", {})).overdue("2024-05-03"));
}

TEST(SafetyRecordsTest, FilesListKeepsOnlyMapsWithATextBlob)
{
    // Two of the five entries survive. The first has no name and is listed as "File"; the others
    // lack a blob, are not an object, or hold a number as blob.
    const Json files = JsonArray{JsonObject{{"blob", "b1"}}, JsonObject{{"name", "x"}}, "text", JsonObject{{"blob", 7}},
                                 JsonObject{{"blob", "b2"}, {"name", "a.pdf"}}};
    EXPECT_EQ(SmsFile::list(files), (QList<SmsFile>{{"b1", "File"}, {"b2", "a.pdf"}}));
    EXPECT_EQ(SmsFile::list(Json("b1")), QList<SmsFile>());
}
