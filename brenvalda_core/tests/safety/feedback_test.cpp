/*
 * Checks who may send and edit feedback reports and which reports each person gets to see. The
 * tests put raw records into an in-test store and wrap them in typed views, so they also pin how
 * missing or unknown values are read. The rules look at a person and a report, while the lookups
 * query the whole store for sorted lists and counts.
 */
#include "safety/feedback.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

TEST(FeedbackRulesTest, WhoMayReportAndEdit)
{
    EntityFixture f;
    // Having coc as the sole role blocks reporting; a second role lifts that, and neither an empty
    // list nor an unknown role blocks it.
    const std::pair<JsonArray, bool> reporters[] = {
        {{"coc", "pilot"}, true}, {{"coc"}, false}, {{}, true}, {{"nobody"}, true}};
    int n = 0;
    for (const auto& [roles, may] : reporters)
        EXPECT_EQ(FeedbackRules::canReport(Person(f.put("user", QString("u%1").arg(++n), {{"roles", roles}}))), may)
            << JsonText::serializeStd(roles);

    const Person author(f.put("user", "a", {}));
    const Person creator(f.put("user", "c", {{"roles", JsonArray{"creator"}}}));
    const FeedbackReport sent(f.put("feedback", "feedback:1", {{"authorId", "a"}, {"status", "odd"}}));
    const FeedbackReport seen(f.put("feedback", "feedback:2", {{"authorId", "a"}, {"status", "seen"}}));
    EXPECT_TRUE(FeedbackRules::canEdit(author, sent)) << "an unknown status reads as sent";
    EXPECT_FALSE(FeedbackRules::canEdit(author, seen));
    EXPECT_FALSE(FeedbackRules::canEdit(creator, sent));
    EXPECT_EQ(sent.kind(), FeedbackKind::bug);
    EXPECT_EQ(sent.title(), "Untitled");
}

TEST(FeedbackLookupsTest, OpenFirstThenNewestAndOnlyOwnForOthers)
{
    EntityFixture f;
    const Person author(f.put("user", "a", {}));
    const Person creator(f.put("user", "c", {{"roles", JsonArray{"creator"}}}));
    f.put("feedback", "feedback:done", {{"authorId", "a"}, {"status", "done"}, {"sentAt", "2024-05-01T08:00:00Z"}});
    f.put("feedback", "feedback:old", {{"authorId", "b"}, {"status", "planned"}, {"sentAt", "2024-04-01T08:00:00Z"}});
    f.put("feedback", "feedback:new", {{"authorId", "a"}, {"sentAt", "2024-04-20T08:00:00Z"}});
    f.put("feedback", "feedback:none", {{"authorId", "b"}, {"status", "sent"}});
    f.put("feedback", "feedback:gone", {{"authorId", "a"}, {"_deleted", true}});
    const auto ids = [](const QList<FeedbackReport>& list) {
        QStringList out;
        for (const FeedbackReport& r : list) out.append(r.id());
        return out;
    };
    // Done comes last although it was sent latest. Among the open ones 20 April precedes 1 April,
    // and the report without a sending time follows them.
    EXPECT_EQ(ids(FeedbackLookups::feedbackFor(f.store, creator, true)),
              (QStringList{"feedback:new", "feedback:old", "feedback:none", "feedback:done"}));
    EXPECT_EQ(ids(FeedbackLookups::feedbackFor(f.store, author, false)), (QStringList{"feedback:new", "feedback:done"}));
    // Asking for everybody's reports without the right to them gives an empty list, not the
    // person's own.
    EXPECT_TRUE(FeedbackLookups::feedbackFor(f.store, author, true).isEmpty());
    // Two count as new: the one marked sent and the one with no status. Planned and done do not.
    EXPECT_EQ(FeedbackLookups::newFeedback(f.store, creator), 2);
    EXPECT_EQ(FeedbackLookups::newFeedback(f.store, author), 0);
    EXPECT_FALSE(FeedbackLookups::feedback(f.store, "feedback:gone"));
}
