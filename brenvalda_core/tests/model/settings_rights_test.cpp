/*
 * Checks who may change the two groups of global settings, by running viewers with different roles
 * and overrides through both permission checks. The office keys accept a missing viewer and refuse
 * it; the creator keys need an actual person.
 */
#include "model/settings.h"

#include "support/rights_fixture.h"

#include <gtest/gtest.h>

namespace {

// The company's own settings follow managePeople, and the administrators keep them even with
// that right taken away; the "gs" keys are a creator's.
TEST(GlobalSettings, WhoChangesTheOfficeKeysAndTheCreatorKeys)
{
    RightsFixture f;
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        // The two answers are independent: a software specialist keeps `office` without the right
        // but never gains `creator`.
        bool office, creator;
    } cases[] = {
        {"nobody signed in", std::nullopt, false, false},
        {"creator", f.person("u-c", {"creator"}), true, true},
        {"software specialist without managePeople", f.person("u-s", {"softwareSpecialist"}, {}, {"fn.managePeople"}), true, false},
        {"secretary", f.person("u-o", {"secretary"}), true, false},
        {"secretary without managePeople", f.person("u-o2", {"secretary"}, {}, {"fn.managePeople"}), false, false},
        {"pilot given managePeople", f.person("u-pm", {"pilot"}, {"fn.managePeople"}), true, false},
        {"pilot given manageBases", f.person("u-pb", {"pilot"}, {"fn.manageBases"}), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobalSettings::canChangeOfficeKeys(c.viewer), c.office) << c.name;
        // The check for a viewer must come first, as dereferencing an empty optional is undefined.
        EXPECT_EQ(c.viewer && GlobalSettings::canChangeCreatorKeys(*c.viewer), c.creator) << c.name;
    }
    EXPECT_TRUE(GlobalSettings::isCreatorKey(QStringLiteral("gsSignatureMode")));
    EXPECT_FALSE(GlobalSettings::isCreatorKey(QStringLiteral("rosterRules")));
}

} // namespace
