#include "roster/roster_planner.h"

#include "support/rights_fixture.h"

#include <gtest/gtest.h>

namespace {

// The automatic roster's draft is the people managers', not of everyone who edits the roster.
TEST(RosterDraftRules, ThePeopleManagersReviewTheDraft)
{
    RightsFixture f;
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        bool review;
    } cases[] = {
        {"nobody signed in", std::nullopt, false},
        {"secretary", f.person("u-o", {"secretary"}), true},
        {"pilot given managePeople", f.person("u-pm", {"pilot"}, {"fn.managePeople"}), true},
        {"pilot given manageBases", f.person("u-pb", {"pilot"}, {"fn.manageBases"}), false},
        {"pilot", f.person("u-p", {"pilot"}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(RosterDraftRules::canReview(c.viewer), c.review) << c.name;
}

} // namespace
