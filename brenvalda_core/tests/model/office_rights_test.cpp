#include "model/base.h"
#include "model/landing_site.h"
#include "model/procedures.h"

#include "support/rights_fixture.h"

#include <gtest/gtest.h>

namespace {

// The bases (and the roster) follow manageBases; landing sites and flight procedures follow
// managePeople. The office holds both; a pilot holds what is added, and loses what is taken.
TEST(OfficeRights, BasesLandingSitesAndProcedures)
{
    RightsFixture f;
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        bool bases, sites, procedures;
    } cases[] = {
        {"nobody signed in", std::nullopt, false, false, false},
        {"creator", f.person("u-c", {"creator"}), true, true, true},
        {"secretary", f.person("u-o", {"secretary"}), true, true, true},
        {"secretary without manageBases", f.person("u-o2", {"secretary"}, {}, {"fn.manageBases"}), false, true, true},
        {"pilot given manageBases", f.person("u-pb", {"pilot"}, {"fn.manageBases"}), true, false, false},
        {"pilot given managePeople", f.person("u-pm", {"pilot"}, {"fn.managePeople"}), false, true, true},
        {"operation centre", f.person("u-coc", {"coc"}), false, false, false},
        {"technician", f.person("u-t", {"technician"}), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BaseRules::canManage(c.viewer), c.bases) << c.name;
        EXPECT_EQ(LandingSiteRules::canManage(c.viewer), c.sites) << c.name;
        EXPECT_EQ(ProcedureRules::canEdit(c.viewer), c.procedures) << c.name;
    }
}

} // namespace
