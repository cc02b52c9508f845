// The journeys' demo company: seeded once for every shard by the setup test of the journeys
// (BRENVALDA_JOURNEY_SEED set); elsewhere it shows that the company is there with its users.
#include "journey_harness.h"

TEST(JourneyCompany, IsSeeded)
{
    const QString shared = qEnvironmentVariable("BRENVALDA_JOURNEY_COMPANY");
    if (qEnvironmentVariableIsSet("BRENVALDA_JOURNEY_SEED") && !shared.isEmpty())
        EXPECT_FALSE(Journey::seedCompanyInto(shared).empty());
    else
        EXPECT_FALSE(Journey::seededCompany().users.empty());
}
