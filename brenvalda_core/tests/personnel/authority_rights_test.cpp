#include "personnel/authority.h"

#include "support/rights_fixture.h"

#include <gtest/gtest.h>

namespace {

// The templates and the states of requests are the office's: managePeople, as given or taken.
TEST(AuthorityRules, TheOfficeManagesRequests)
{
    RightsFixture f;
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        bool manage;
    } cases[] = {
        {"nobody signed in", std::nullopt, false},
        {"secretary", f.person("u-o", {"secretary"}), true},
        {"secretary without managePeople", f.person("u-o2", {"secretary"}, {}, {"fn.managePeople"}), false},
        {"pilot given managePeople", f.person("u-pm", {"pilot"}, {"fn.managePeople"}), true},
        {"pilot", f.person("u-p", {"pilot"}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(AuthorityRules::canManage(c.viewer), c.manage) << c.name;
}

} // namespace
