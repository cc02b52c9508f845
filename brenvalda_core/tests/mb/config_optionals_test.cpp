/*
 * Covers the optional equipment groups of a helicopter configuration and the reading of a mass and
 * balance definition from JSON. Groups are recognised by keywords in a configuration's name, put
 * in a fixed table order and joined into a key; that key is what a helicopter type's list of valid
 * combinations is compared by. The definition tests show two levels of tolerance: loose numbers at
 * the top level fall back to defaults, while a wrong shape inside the nested data rejects the
 * whole definition.
 */
#include "support/entity_fixture.h"
#include "mb/config_optionals.h"
#include "mb/mb_definition.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

TEST(ConfigOptionalsOf, KeywordsMatchAnywhereInTableOrder)
{
    struct Case {
        const char* name;
        // The groups come in table order, not in the order of the words: "Night medical
        // verricello" gives HEMS, Hoist, NVG. One name can also yield two groups, as "PASSENGER
        // SEATS" does.
        QStringList groups;
    };
    const Case cases[] = {
        {"hems configuration + hoist", {"HEMS", "Hoist"}},
        {"HEMS + HOIST NVG", {"HEMS", "Hoist", "NVG"}},
        {"PASSENGER SEATS", {"Passengers", "Extra seat"}},
        {"Night medical verricello", {"HEMS", "Hoist", "NVG"}},
        {"Galleggianti e zattere", {"Floats", "Life rafts"}},
        {"bearpaw / bear paw / ems", {"HEMS", "Bear paws"}},
        {"Basic config", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ConfigOptionals::of(c.name), c.groups) << c.name;
    EXPECT_EQ(ConfigOptionals::all().size(), 13);
    EXPECT_EQ(ConfigOptionals::all().last(), "Stretcher");
}

TEST(ConfigOptionalsKey, OrderOfTheGroupsNeverChangesTheKey)
{
    EXPECT_EQ(ConfigOptionals::key({"NVG", "HEMS"}), "HEMS|NVG");
    // A group that is not in the table is dropped from the key without an error.
    EXPECT_EQ(ConfigOptionals::key({"HEMS", "NVG", "Jet pack"}), "HEMS|NVG");
    EXPECT_EQ(ConfigOptionals::key({}), "");
    EXPECT_EQ(ConfigOptionals::fromKey("HEMS|Hoist"), (QStringList{"HEMS", "Hoist"}));
    EXPECT_TRUE(ConfigOptionals::fromKey("").isEmpty());

    // Groups are read from the names. "Linea" stands for Passengers, so it is not a plain
    // configuration, while "Plain" and "Plain two" have no groups.
    const QList<HeliConfig> configs{{"a", "Linea", {}, false}, {"b", "Plain", {}, false}, {"c", "HEMS hoist", {}, false},
                                    {"d", "Plain two", {}, false}};
    EXPECT_EQ(ConfigOptionals::configFor(configs, {"Hoist", "HEMS"})->id, "c");
    // Both b and d have no groups; the first in the list wins.
    EXPECT_EQ(ConfigOptionals::configFor(configs, {})->id, "b");
    // The groups must match exactly, so a request that no configuration answers gives no result.
    EXPECT_FALSE(ConfigOptionals::configFor(configs, {"NVG"}));
    // The union of the groups found in the names, again in table order: Passengers comes before
    // Hoist although HEMS and Hoist share one configuration.
    EXPECT_EQ(ConfigOptionals::offered(configs), (QStringList{"HEMS", "Passengers", "Hoist"}));
}

TEST(HeliTypeCombosValid, StoredListElseTheConfigurations)
{
    EntityFixture f;
    // No validCombos is stored here, so the list is derived from the names of the configurations.
    f.put("heliType", "t1", {{"name", "AW169"},
                             {"configs", JsonArray{JsonObject{{"id", "a"}, {"name", "HEMS"}},
                                                   JsonObject{{"id", "b"}, {"name", "HEMS hoist"}}}}});
    f.put("heliType", "t2", {{"name", "AW139"}, {"validCombos", JsonArray{}}});
    // The number 3 is no key; such an entry does not spoil the rest of the list.
    f.put("heliType", "t3", {{"name", "AW109"}, {"validCombos", JsonArray{"HEMS|NVG", 3, ""}}});
    const auto t1 = *Lookups::heliType(f.store, QString("t1"));
    EXPECT_EQ(HeliTypeCombos::validCombos(t1), (QStringList{"HEMS", "HEMS|Hoist"}));
    EXPECT_TRUE(HeliTypeCombos::isValidCombo(t1, {"Hoist", "HEMS"}));
    // Both configurations of t1 have groups, so the derived list has no entry for a helicopter
    // without options.
    EXPECT_FALSE(HeliTypeCombos::isValidCombo(t1, {}));
    // An empty stored list allows nothing, not even the empty combination.
    EXPECT_FALSE(HeliTypeCombos::isValidCombo(*Lookups::heliType(f.store, QString("t2")), {}));
    // Also on a type with configurations: the stored empty list is the type's word, not a gap.
    f.put("heliType", "t4", {{"name", "H145"}, {"validCombos", JsonArray{}},
                             {"configs", JsonArray{JsonObject{{"id", "a"}, {"name", "HEMS"}}}}});
    const auto t4 = *Lookups::heliType(f.store, QString("t4"));
    EXPECT_TRUE(HeliTypeCombos::validCombos(t4).isEmpty());
    EXPECT_FALSE(HeliTypeCombos::isValidCombo(t4, {"HEMS"}));
    const auto t3 = *Lookups::heliType(f.store, QString("t3"));
    EXPECT_TRUE(HeliTypeCombos::isValidCombo(t3, {"NVG", "HEMS"}));
    EXPECT_TRUE(HeliTypeCombos::isValidCombo(t3, {}));
}

TEST(MbDefinitionParse, ReadsStationsAndFallsBackOnLooseNumbers)
{
    const Json stored = JsonText::parse(std::string_view(R"({
        "emptyMass": 3100, "pilotArm": "3400", "fuelSteps": "8,5", "fuelStepMinutes": 7.9,
        "baggageFrontArm": 5000,
        "rows": [{"label": "Row 1", "arm": 4200, "stations": [
            {"id": "s1", "bl": -400, "nearExit": true},
            {"id": "s2", "label": "Right", "kind": "bench", "nearExit": "yes"},
            {"id": "st", "kind": "stretcher", "arm": 4300, "maxKg": 150, "preference": 2.7}]}],
        "standardMasses": {"male": 90, "pilot": 88}
    })"));
    const auto d = MbDefinition::tryParse(stored.as_object());
    ASSERT_TRUE(d);
    // At the top level a number may be text, so "3400" is read. "8,5" is not accepted as a count
    // of steps and gives the default of 5, and 7.9 is cut to 7, not rounded.
    EXPECT_EQ(d->pilotArm, 3400);
    EXPECT_EQ(d->fuelSteps, 5);
    EXPECT_EQ(d->fuelStepMinutes, 7);
    // The rear hold does not take over the front hold's 5000; a missing arm is 0 and a missing
    // baggage limit is 9999.
    EXPECT_EQ(d->baggageRearArm, 0);
    EXPECT_EQ(d->baggageMaxKg, 9999);
    const auto st = d->stations();
    ASSERT_EQ(st.size(), 3);
    // A station without a label shows its id.
    EXPECT_EQ(st[0].label, "s1");
    EXPECT_EQ(st[0].bl, -400);
    EXPECT_TRUE(st[0].nearExit);
    // An unknown kind such as "bench" becomes a seat, and nearExit is true only for a boolean, so
    // "yes" counts as false.
    EXPECT_EQ(st[1].kind, MbStationKind::seat);
    EXPECT_FALSE(st[1].nearExit);
    EXPECT_EQ(st[2].kind, MbStationKind::stretcher);
    EXPECT_EQ(st[2].arm, 4300);
    EXPECT_EQ(st[2].preference, 2);
    EXPECT_EQ(d->standardMass("male"), 90);
    EXPECT_EQ(d->standardMass("crew"), 85);
    EXPECT_EQ(d->standardMass("pilot"), 88);
    // Stored masses are laid over a set of six defaults: male and pilot are replaced, crew keeps
    // its 85.
    EXPECT_EQ(d->standardMasses.size(), 6);
}

TEST(MbDefinitionParse, WrongShapesGiveNoDefinition)
{
    // Inside rows, stations, the envelope and the standard masses, text is not accepted as a
    // number. An arm of "4200" in a row fails here, although a pilotArm of "3400" is read. An
    // envelope point needs three numbers.
    const char* cases[] = {
        R"({})",
        R"({"emptyMass": null, "pilotArm": 1})",
        R"({"emptyMass": 1, "model": 5})",
        R"({"emptyMass": 1, "rows": {}})",
        R"({"emptyMass": 1, "rows": [{"arm": "4200"}]})",
        R"({"emptyMass": 1, "rows": [{"stations": [{"label": "no id"}]}]})",
        R"({"emptyMass": 1, "rows": [{"stations": [{"id": "a", "bl": "1"}]}]})",
        R"({"emptyMass": 1, "envelope": [[2000, 3000]]})",
        R"({"emptyMass": 1, "standardMasses": {"male": "90"}})",
    };
    for (const char* c : cases) EXPECT_FALSE(MbDefinition::tryParse(JsonText::parse(std::string_view(c)).as_object())) << c;
    // Zero is a valid empty mass; what rules a definition out is a missing or null one.
    EXPECT_TRUE(MbDefinition::tryParse(JsonText::parse(std::string_view(R"({"emptyMass": 0})")).as_object()));
}
