// The fleet is the administrators' (kits and equipment combinations the creator's, flight-plan
// presets also people managers'); bases are set up by those who manage them.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesFleetTest {

// Stores five people, one helicopter and one base, then hands expectWriteCases a table of
// attempted writes, each with the refusal it must meet, if any. The people and records go in
// first, because the table refers to them by name and id. The same helicopter answers differently
// for its registration, its kits and its flight-plan preset, so the field written counts as much
// as the role of the writer.
TEST(DevServerFleetWriteRules, TheFleetIsTheAdministratorsAndBasesTheirManagers)
{
    RuleStore store;
    store.person("pia", {"pilot"});
    store.person("olga", {"secretary"});
    // A pilot like pia, apart from the added "fn.manageBases". Both rename b-1 in the table and
    // pia alone is refused, so the added access decides and not the role.
    store.person("bea", {"pilot"}, {{"accessAdd", JsonArray{"fn.manageBases"}}});
    store.person("sam", {"softwareSpecialist"});
    store.person("cora", {"creator"});
    // h-1 has to be stored for the preset cases: the office may write "fpl.speed" on it, while the
    // same write to h-9, which is not put here, would add a helicopter and meets the fleet rule.
    store.put("helicopter", "h-1", {{"registration", "I-BRVA"}});
    store.put("base", "b-1", {{"name", "North"}});
    // Managing bases has limits that the last rows pin down: bea may rename b-1, yet neither
    // remove it nor give it a building address that starts with "file:".
    expectWriteCases(store, {
        {"a pilot renames a helicopter", "pia", "helicopter", "h-1", {{"registration", "I-MINE"}}, "only administrators may change the fleet"},
        {"a software specialist fits kits", "sam", "helicopter", "h-1", {{"kits", JsonArray{"hoist"}}}, "only the creator may change \"kits\""},
        {"the creator fits kits", "cora", "helicopter", "h-1", {{"kits", JsonArray{"hoist"}}}, ""},
        {"the office keeps the flight-plan preset", "olga", "helicopter", "h-1", {{"fpl.speed", "N0140"}}, ""},
        {"a software specialist keeps the flight-plan preset", "sam", "helicopter", "h-1", {{"fpl.speed", "N0150"}}, ""},
        {"a pilot keeps the flight-plan preset", "pia", "helicopter", "h-1", {{"fpl.speed", "N0160"}}, "only administrators may change the fleet"},
        {"the office adds a helicopter by its preset", "olga", "helicopter", "h-9", {{"fpl.speed", "N0140"}}, "only administrators may change the fleet"},
        {"a software specialist sets equipment combinations", "sam", "heliType", "t-1", {{"validCombos", JsonArray{}}},
         "only the creator may change \"validCombos\""},
        {"a pilot adds a simulator", "pia", "simulator", "s-1", {{"name", "FFS"}}, "only administrators may change the fleet"},
        {"a pilot renames a base", "pia", "base", "b-1", {{"name", "Mine"}}, "only those who manage the bases may change \"name\""},
        {"a pilot adds a base", "pia", "base", "b-9", {{"name", "New base"}, {"order", 99}}, "only those who manage the bases may change \"name\""},
        {"a base manager renames it", "bea", "base", "b-1", {{"name", "North Valley"}}, ""},
        {"a base manager removes it", "bea", "base", "b-1", {{"_deleted", true}}, "only administrators may remove a base"},
        {"a building page on the disk", "bea", "base", "b-1", {{"buildingUrl", "file:///etc/passwd"}}, "the building address must be a web address"},
    });
}

} // namespace WriteRulesFleetTest
} // namespace DevServer::Testing
