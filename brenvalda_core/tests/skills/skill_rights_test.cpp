/*
 * Runs four people through the rules for seeing skills and the rules for assigning courses in one
 * table, so both answers are compared for the same viewer. The rows vary the role and the
 * managePeople function separately, and the function decides the result in both directions. A
 * missing viewer is tried last.
 */
#include "skills/skill_rights.h"
#include "skills/skills.h"

#include "support/rights_fixture.h"

#include <gtest/gtest.h>

namespace {

// The office sees everybody's skills and assigns courses; a person sees only their own and
// assigns none, not even to themself.
TEST(SkillRights, WhoSeesEverybodysSkillsAndAssignsCourses)
{
    RightsFixture f;
    struct Case {
        const char* name;
        Person viewer;
        bool everyone, ownOnly, assign;
    } cases[] = {
        {"secretary", f.person("u-o", {"secretary"}), true, false, true},
        {"pilot given managePeople", f.person("u-pm", {"pilot"}, {"fn.managePeople"}), true, false, true},
        {"secretary without managePeople", f.person("u-o2", {"secretary"}, {}, {"fn.managePeople"}), false, true, false},
        {"pilot", f.person("u-p", {"pilot"}), false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkillsOfPerson::canSeeEveryonesSkills(c.viewer), c.everyone) << c.name;
        EXPECT_TRUE(SkillsOfPerson::canSeeSkillsOf(c.viewer, c.viewer.id())) << c.name;
        EXPECT_EQ(SkillsOfPerson::canSeeSkillsOf(c.viewer, QStringLiteral("u-other")), !c.ownOnly) << c.name;
        EXPECT_EQ(SkillRights::canAssignCourses(c.viewer), c.assign) << c.name;
        // An empty refusal means the assignment is allowed. The target here is the viewer's own
        // id.
        EXPECT_EQ(SkillRights::refusal(c.viewer, c.viewer.id(), QStringLiteral("courseTask.c1")).isEmpty(), c.assign) << c.name;
    }
    EXPECT_FALSE(SkillRights::canAssignCourses(std::nullopt));
}

} // namespace
