#include "medical/medical_rules.h"

#include "support/rights_fixture.h"

#include <gtest/gtest.h>

namespace {

// Archived and signed sheets stay open to the people managers alone; anyone but a secretary
// signs (the crew of the duty, by canAccess).
TEST(MedicalRules, ArchivedSignedAndSigning)
{
    RightsFixture f;
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        bool archived, signedSheet, sign;
    } cases[] = {
        {"nobody signed in", std::nullopt, false, false, true},
        {"doctor", f.person("u-d", {"doctor"}), false, false, true},
        {"secretary", f.person("u-o", {"secretary"}), true, true, false},
        {"secretary without managePeople", f.person("u-o2", {"secretary"}, {}, {"fn.managePeople"}), false, false, false},
        {"doctor given managePeople", f.person("u-dm", {"doctor"}, {"fn.managePeople"}), true, true, true},
        {"creator", f.person("u-c", {"creator"}), true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MedicalRules::canOpenArchived(c.viewer), c.archived) << c.name;
        EXPECT_EQ(MedicalRules::canChangeSigned(c.viewer), c.signedSheet) << c.name;
        EXPECT_EQ(MedicalRules::canSign(c.viewer), c.sign) << c.name;
    }
}

} // namespace
