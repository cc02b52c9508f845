// The roster board is its editors': shifts, team rosters, events, labels and activities by
// those who manage the bases, the draft by people managers; the travel desk marks stays and
// travelling days, the line planners feed a line activity's roster.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesRosterTest {

TEST(DevServerRosterWriteRules, TheRosterBoardIsItsEditorsAndTheDesksAndPlannersKeepTheirShare)
{
    RuleStore store;
    store.person("pia", {"pilot"});
    store.person("bea", {"pilot"}, {{"accessAdd", JsonArray{"fn.manageBases"}}});
    store.person("desk", {"pilot"}, {{"travelDesk", true}});
    store.person("cora", {"creator"});
    store.person("olga", {"secretary"});
    // Plans the line, edits no roster.
    store.person("lino", {"pilot"}, {{"accessAdd", JsonArray{"fn.managePeople"}}, {"accessRemove", JsonArray{"fn.manageBases"}}});
    // The planner's two rows point here through "activityId". The "operation" field marks this
    // activity as line work, the only kind the planner is shown feeding.
    store.put("activity", "a-line", {{"baseId", "b-1"}, {"name", "Line"}, {"operation", "line"}});
    // Pia is already off on 2 May and has no state on 3 May. The desk's same write, "travelling",
    // is therefore accepted for the 3rd and refused for the 2nd, where it would replace a state
    // set by the roster's editors.
    store.put("dayStatus", "dayStatus:2024-05-02", {{"date", "2024-05-02"}, {"p.u-pia", "off"}});
    // Shared by the roster, team roster, event and label rows; day states have a text of their
    // own, so a row also shows which rule refused it.
    const char* edit = "only people who may edit the roster may change it";
    const char* day = "only people who may edit the roster may change day states";
    // The last two rows send the same feed, and the second adds "p.u-pia": that one key refuses
    // the whole write, so the right to feed "lineTrips" cannot carry people onto the roster. The
    // folder row refuses the value, not the actor, since bea may change activities. On a day, "s."
    // plus a person's id holds the stay and "p." plus the id the state.
    expectWriteCases(store, {
        {"a pilot rosters herself", "pia", "roster", "roster:a-1:2024-05-01:day", {{"p.u-pia", true}}, edit},
        {"a base manager rosters her", "bea", "roster", "roster:a-1:2024-05-01:day", {{"p.u-pia", true}}, ""},
        {"a pilot edits a team roster", "pia", "teamRoster", "teamRoster:crew:t1:2024-05-01", {{"p.u-pia", true}}, edit},
        {"a pilot adds an event", "pia", "rosterEvent", "rosterEvent:m:2024-05-01", {{"kind", "meeting"}}, edit},
        {"a pilot labels a day", "pia", "rosterLabel", "rosterLabel:x", {{"text", "Briefing"}}, edit},
        {"a pilot writes the draft", "pia", "rosterDraft", "rosterDraft:current", {{"p.u-pia", true}}, "only people managers may change the roster draft"},
        {"a pilot sets herself off", "pia", "dayStatus", "dayStatus:2024-05-03", {{"date", "2024-05-03"}, {"p.u-pia", "off"}}, day},
        {"the desk sets a stay", "desk", "dayStatus", "dayStatus:2024-05-03", {{"date", "2024-05-03"}, {"s.u-pia", "hotel:1"}}, ""},
        {"the desk marks her travelling", "desk", "dayStatus", "dayStatus:2024-05-03", {{"p.u-pia", "travelling"}}, ""},
        {"the desk turns her day off into travelling", "desk", "dayStatus", "dayStatus:2024-05-02", {{"p.u-pia", "travelling"}}, day},
        {"a pilot adds an activity", "pia", "activity", "activity:new", {{"name", "Mine"}}, "only those who manage the bases may change activities"},
        {"a base manager's folder that climbs", "bea", "activity", "a-line", {{"folder", "../x"}}, "a folder name may not hold \"/\", \"\\\" or \"..\""},
        {"a planner feeds a line roster", "lino", "roster", "roster:a-line:2024-05-01:day",
         {{"activityId", "a-line"}, {"date", "2024-05-01"}, {"lineTrips", JsonArray{}}}, ""},
        {"a planner rosters people with the feed", "lino", "roster", "roster:a-line:2024-05-01:day",
         {{"activityId", "a-line"}, {"date", "2024-05-01"}, {"lineTrips", JsonArray{}}, {"p.u-pia", true}}, edit},
    });
}

} // namespace WriteRulesRosterTest
} // namespace DevServer::Testing
