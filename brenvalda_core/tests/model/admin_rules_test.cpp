#include "model/admin_rules.h"

#include "support/rights_fixture.h"

#include <gtest/gtest.h>

namespace {

// The servers and the sample data are a creator's, whatever rights others are given; the
// activity log follows its right, so taking it from a software specialist closes it.
TEST(AdminRules, ServersActivityAndSampleData)
{
    RightsFixture f;
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        bool servers, activity, sample;
    } cases[] = {
        {"nobody signed in", std::nullopt, false, false, false},
        {"creator", f.person("u-c", {"creator"}), true, true, true},
        {"software specialist", f.person("u-s", {"softwareSpecialist"}), false, true, false},
        {"software specialist without the log", f.person("u-s2", {"softwareSpecialist"}, {}, {"fn.seeActivity"}), false, false, false},
        {"secretary", f.person("u-o", {"secretary"}), false, false, false},
        {"pilot given the log", f.person("u-p", {"pilot"}, {"fn.seeActivity"}), false, true, false},
        {"pilot given every office right", f.person("u-pm", {"pilot"}, {"fn.managePeople", "fn.manageBases"}), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AdminRules::canSeeServers(c.viewer), c.servers) << c.name;
        EXPECT_EQ(AdminRules::canSeeActivity(c.viewer), c.activity) << c.name;
        EXPECT_EQ(AdminRules::canMakeSampleData(c.viewer), c.sample) << c.name;
    }
}

} // namespace
