// Line flights: the booking service's counters by nobody, the check-in desk's fields by the
// desk, the rest by the planners; terminals by base managers; preset routes by the crews.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesLineTest {

TEST(DevServerLineWriteRules, LineFlightsTerminalsAndRoutesKeepTheirWriters)
{
    RuleStore store;
    store.person("pia", {"pilot"});
    store.person("olga", {"secretary"});
    store.person("tom", {"pilot"}, {{"terminalStaff", true}});
    store.person("cora", {"creator"});
    store.person("oscar", {"other"});
    store.put("presetRoute", "presetRoute:line-short", {{"name", "Short line"}});
    store.put("presetRoute", "presetRoute:gone", {{"name", "Old line"}, {"_deleted", true}});
    const char* const notACrew = "only the crews and those who edit the roster may change preset routes";
    expectWriteCases(store, {
        {"a planner sets the booked seats", "cora", "lineFlight", "lineFlight:1", {{"bookedAdults", 9}}, "only the booking service may change \"bookedAdults\""},
        {"a pilot closes the check-in", "pia", "lineFlight", "lineFlight:1", {{"terminalClosedAt", "2024-05-01T08:00:00.000Z"}},
         "only the check-in desk may change \"terminalClosedAt\""},
        {"the desk closes it", "tom", "lineFlight", "lineFlight:1", {{"terminalClosedAt", "2024-05-01T08:00:00.000Z"}}, ""},
        {"the desk moves the flight", "tom", "lineFlight", "lineFlight:1", {{"departure", "09:00"}}, "only those who plan the line may change line flights"},
        {"a pilot edits a terminal", "pia", "terminal", "terminal:1", {{"name", "Mine"}}, "only those who manage the bases may change terminals"},
        {"a pilot saves a route", "pia", "presetRoute", "presetRoute:1", {{"name", "Valley"}}, ""},
        // The role "other" is no crew: no route of its own, none changed, removed or brought back.
        {"a person of role other saves a route", "oscar", "presetRoute", "presetRoute:2", {{"name", "Mine"}}, notACrew},
        {"a person of role other renames a route", "oscar", "presetRoute", "presetRoute:line-short", {{"name", "Mine"}}, notACrew},
        {"a person of role other removes a route", "oscar", "presetRoute", "presetRoute:line-short", {{"_deleted", true}}, notACrew},
        {"a person of role other brings a removed route back", "oscar", "presetRoute", "presetRoute:gone", {{"_deleted", false}}, notACrew},
        {"a pilot brings a removed route back", "pia", "presetRoute", "presetRoute:gone", {{"_deleted", false}}, ""},
    });
}

} // namespace WriteRulesLineTest
} // namespace DevServer::Testing
