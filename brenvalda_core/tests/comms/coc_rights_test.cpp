#include "comms/coc_person.h"
#include "comms/fallback.h"

#include "support/rights_fixture.h"

#include <gtest/gtest.h>

namespace {

// The steps are the people managers'; the operation centre runs the fallback, and so do the
// people managers.
TEST(FallbackRules, WhoEditsTheStepsAndWhoRunsTheFallback)
{
    RightsFixture f;
    struct Case {
        const char* name;
        Person person;
        bool edit, run;
    } cases[] = {
        {"operation centre", f.person("u-coc", {"coc"}), false, true},
        {"secretary", f.person("u-o", {"secretary"}), true, true},
        {"pilot given managePeople", f.person("u-pm", {"pilot"}, {"fn.managePeople"}), true, true},
        {"pilot", f.person("u-p", {"pilot"}), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FallbackRules::canEdit(c.person), c.edit) << c.name;
        EXPECT_EQ(FallbackRules::canRun(c.person), c.run) << c.name;
    }
}

// The operation-centre view opens for those who use it and for holders of its page right.
TEST(CocPerson, WhoOpensTheOperationCentreView)
{
    RightsFixture f;
    struct Case {
        const char* name;
        Person person;
        bool opens;
    } cases[] = {
        {"operation centre", f.person("u-coc", {"coc"}), true},
        {"secretary", f.person("u-o", {"secretary"}), true},
        {"pilot given the page", f.person("u-pc", {"pilot"}, {"page.coc"}), true},
        {"pilot given managePeople", f.person("u-pm", {"pilot"}, {"fn.managePeople"}), true},
        {"pilot", f.person("u-p", {"pilot"}), false},
        {"secretary without the page and managePeople", f.person("u-o2", {"secretary"}, {}, {"page.coc", "fn.managePeople"}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(CocPerson::canOpenCocView(c.person), c.opens) << c.name;
}

} // namespace
