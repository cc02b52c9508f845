// Travel: a traveller proposes their own trips until the company answers; places to stay are
// kept by those who manage travel.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesTravelTest {

TEST(DevServerTravelWriteRules, TripsAreProposedByTheTravellerAndAnsweredByTheDesk)
{
    RuleStore store;
    store.person("pia", {"pilot"});
    store.person("desk", {"pilot"}, {{"travelDesk", true}});
    store.put("trip", "trip:accepted", {{"userId", "u-pia"}, {"status", "accepted"}});
    store.put("trip", "trip:removed", {{"userId", "u-pia"}, {"status", "accepted"}, {"_deleted", true}});
    expectWriteCases(store, {
        {"her own proposal", "pia", "trip", "trip:1", {{"userId", "u-pia"}, {"status", "proposed"}}, ""},
        {"a proposal for another", "pia", "trip", "trip:2", {{"userId", "u-desk"}, {"status", "proposed"}}, "you may propose trips only for yourself"},
        {"her answered trip", "pia", "trip", "trip:accepted", {{"notes", "x"}},
         "the company has answered this trip: only those who manage travel may change it"},
        {"the desk answers", "desk", "trip", "trip:accepted", {{"allowance", 150}}, ""},
        // A removed record keeps its rule: bringing it back is a change of the answered trip.
        {"her answered trip, removed, brought back as a new proposal", "pia", "trip", "trip:removed",
         {{"_deleted", false}, {"status", "proposed"}, {"date", "2024-06-01"}},
         "the company has answered this trip: only those who manage travel may change it"},
        {"the desk brings it back", "desk", "trip", "trip:removed", {{"_deleted", false}}, ""},
        {"a pilot changes a hotel", "pia", "hotel", "hotel:1", {{"email", "me@example.com"}}, "only those who manage travel may change places to stay"},
    });
}

} // namespace WriteRulesTravelTest
} // namespace DevServer::Testing
