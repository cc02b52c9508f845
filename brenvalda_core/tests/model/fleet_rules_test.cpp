/*
 * Checks which viewers FleetRules lets change the fleet and its more restricted fields. User
 * records are built in memory from roles and, for one of them, an added right, then wrapped as
 * Person. Each table row pairs a viewer with the expected answers of four permission checks, and a
 * loop compares them under the row's name. The closing lines test how a preset field is told by
 * its key.
 */
#include "model/fleet_rules.h"
#include "model/sync_record.h"

#include <gtest/gtest.h>

namespace {

SyncRecord fleetPerson(const char* id, std::initializer_list<const char*> roles, std::initializer_list<const char*> add = {})
{
    SyncRecord p(QString::fromLatin1(id), "user");
    JsonArray list;
    for (const char* role : roles) list.emplace_back(role);
    p.setField("roles", FieldValue{std::move(list), "s", std::nullopt});
    // With no added rights the field is left out altogether, not written as an empty list, so only
    // the roles can decide the answers.
    if (add.size() > 0) {
        JsonArray rights;
        for (const char* right : add) rights.emplace_back(right);
        p.setField("accessAdd", FieldValue{std::move(rights), "s", std::nullopt});
    }
    return p;
}

// The fleet is the administrators'; the kits and combinations the creator's; the flight-plan
// preset also the people managers' (the office holds managePeople); the Category A choices
// the administrators'.
TEST(FleetRules, WhoChangesTheFleetItsCreatorFieldsAndThePreset)
{
    const SyncRecord creator = fleetPerson("u-c", {"creator"});
    const SyncRecord specialist = fleetPerson("u-s", {"softwareSpecialist"});
    const SyncRecord office = fleetPerson("u-o", {"secretary"});
    const SyncRecord pilot = fleetPerson("u-p", {"pilot"});
    // The same role as the pilot above plus one added right: the preset answer turns from false to
    // true, while the other three stay false.
    const SyncRecord pilotManager = fleetPerson("u-pm", {"pilot"}, {"fn.managePeople"});
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        bool change, creatorFields, preset, catA;
    } cases[] = {
        {"nobody signed in", std::nullopt, false, false, false, false},
        {"creator", Person(creator), true, true, true, true},
        {"software specialist", Person(specialist), true, false, true, true},
        {"office", Person(office), false, false, true, false},
        {"pilot", Person(pilot), false, false, false, false},
        {"pilot with managePeople", Person(pilotManager), false, false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FleetRules::canChange(c.viewer), c.change) << c.name;
        EXPECT_EQ(FleetRules::canChangeCreatorFields(c.viewer), c.creatorFields) << c.name;
        EXPECT_EQ(FleetRules::canEditFplPreset(c.viewer), c.preset) << c.name;
        EXPECT_EQ(FleetRules::canChooseCatA(c.viewer), c.catA) << c.name;
    }
    EXPECT_TRUE(FleetRules::isFplPresetField(u"fpl.speed"));
    // The dot counts: fpl.speed is a preset field, fplSpeed is not, though both begin with the
    // same letters.
    EXPECT_FALSE(FleetRules::isFplPresetField(u"fplSpeed"));
    EXPECT_FALSE(FleetRules::isFplPresetField(u"registration"));
}

} // namespace
