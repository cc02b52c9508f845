/*
 * Checks the mass and balance definition itself: what JSON it accepts, what it writes back, and
 * the lookups made on it. tryParse gives nothing when the empty mass is missing or a nested value
 * has the wrong shape; otherwise gaps are filled with defaults, and toJson and fromJson must
 * return an equal definition. The later tests set fields directly and try fuel arm, envelope and
 * seat order at and beyond their ends. Last comes definitionOf, which completes a definition from
 * the configuration it belongs to.
 */
#include "support/qt_printers.h"
#include "mb/mb_definition.h"
#include "util/json.h"

#include <gtest/gtest.h>

namespace {

// The text must have an object at its root. Returning by value matters, as the parsed JSON is gone
// when the function ends.
JsonObject mbMap(std::string_view json) { return JsonText::parse(json).as_object(); }

} // namespace

TEST(MbDefinitionParse, TopLevelNumbersTakeTextButFallBackSilently)
{
    struct Case {
        const char* steps;
        int expected;
    };
    // The steps are pieces of JSON set into the text below, so the inner quotes make a JSON
    // string: "8" is read as 8, "8,5" gives the default of 5, and the bare number 7.9 is cut to 7.
    const Case cases[] = {{"\"8\"", 8}, {"\"8,5\"", 5}, {"7.9", 7}, {"null", 5}, {"true", 5}, {"\"x\"", 5}};
    for (const auto& c : cases) {
        const auto d = MbDefinition::tryParse(mbMap(std::string(R"({"emptyMass": 1000, "fuelSteps": )") + c.steps + "}"));
        ASSERT_TRUE(d) << c.steps;
        EXPECT_EQ(d->fuelSteps, c.expected) << c.steps;
    }
}

TEST(MbDefinitionParse, EmptyMassDecidesWhetherThereIsADefinition)
{
    EXPECT_FALSE(MbDefinition::tryParse({}));
    EXPECT_FALSE(MbDefinition::tryParse(mbMap(R"({"model": "AW169", "rows": []})")));
    // A null counts as missing, whatever other fields are there, while the 0 below is a value.
    EXPECT_FALSE(MbDefinition::tryParse(mbMap(R"({"emptyMass": null, "model": "AW169"})")));
    EXPECT_TRUE(MbDefinition::tryParse(mbMap(R"({"emptyMass": 0})")));
}

TEST(MbDefinitionParse, WrongShapesFailTheWholeDefinition)
{
    // Tolerance ends below the top level: a single wrong entry rejects everything, so no half-read
    // definition comes out. The first entry shows that model, although at the top level, must be
    // text too.
    const char* bad[] = {
        R"({"emptyMass": 1, "model": 5})",
        R"({"emptyMass": 1, "rows": {}})",
        R"({"emptyMass": 1, "rows": [{"label": "r", "arm": "3000"}]})",
        R"({"emptyMass": 1, "rows": [{"stations": [{"label": "x"}]}]})",
        R"({"emptyMass": 1, "rows": [{"stations": [{"id": "S1", "maxKg": "100"}]}]})",
        R"({"emptyMass": 1, "envelope": [[3000, 5000]]})",
        R"({"emptyMass": 1, "envelope": [[3000, 5000, "5400"]]})",
        R"({"emptyMass": 1, "standardMasses": {"male": "90"}})",
        R"({"emptyMass": 1, "notes": ["a", 2]})",
    };
    for (const char* json : bad) EXPECT_FALSE(MbDefinition::tryParse(mbMap(json))) << json;
}

TEST(MbDefinitionParse, StationDefaultsAndJsonForm)
{
    const auto d = MbDefinition::tryParse(mbMap(R"({"emptyMass": 1000, "emptyMoment": 3000000,
        "rows": [{"label": "row 1", "arm": 3500, "stations": [{"id": "S1", "kind": "bench", "bl": 0, "nearExit": false},
                                                               {"id": "M", "kind": "stretcher", "arm": 3600, "nearExit": true}]}],
        "standardMasses": {"male": 90, "pilot": 80}})"));
    ASSERT_TRUE(d);
    const MbStation& s1 = d->rows[0].stations[0];
    EXPECT_EQ(s1.label, "S1");
    EXPECT_EQ(s1.kind, MbStationKind::seat);
    // A station without an arm of its own stands at its row's arm; M has its own and keeps 3600.
    EXPECT_EQ(s1.armIn(d->rows[0]), 3500);
    EXPECT_EQ(d->rows[0].stations[1].armIn(d->rows[0]), 3600);
    // Derived from the two stored values: 3,000,000 / 1000.
    EXPECT_EQ(d->emptyArm(), 3000);
    EXPECT_EQ(d->standardMass("male"), 90);
    EXPECT_EQ(d->standardMass("crew"), 85);
    EXPECT_EQ(d->standardMass("pilot"), 80);

    const JsonObject json = d->toJson();
    EXPECT_FALSE(json.contains("source"));
    const JsonObject& station = json.at("rows").as_array()[0].as_object().at("stations").as_array()[0].as_object();
    // A bl of 0 and a nearExit of false are left out when writing, since reading gives the same
    // values for missing keys.
    EXPECT_FALSE(station.contains("bl"));
    EXPECT_FALSE(station.contains("nearExit"));
    // The unknown "bench" is not preserved; the seat it was read as is written.
    EXPECT_EQ(station.at("kind").as_string(), "seat");
    // Written in full, defaults included, and in a fixed order that does not depend on the input.
    EXPECT_EQ(JsonText::serialize(json.at("standardMasses")),
              R"({"crew":85,"male":90,"female":78,"child":35,"infant":0,"pilot":80})");
    // The JSON form reads back into the same definition, keys in their fixed order.
    EXPECT_EQ(MbDefinition::fromJson(json), d);
    QStringList keys;
    for (const auto& e : json) keys.append(toQString(std::string_view(e.key())));
    EXPECT_EQ(keys.mid(0, 4), (QStringList{"model", "configuration", "formRef", "emptyMass"}));
    EXPECT_EQ(keys.last(), "standardMasses");
}

TEST(MbDefinitionFuelArm, InterpolatesAndHoldsAtTheEnds)
{
    MbDefinition d;
    d.fuelArm = 3300;
    // Stored in descending order, to show that the table need not be sorted. 200 lies halfway
    // between 0 and 400, hence 3450.
    d.fuelArmTable = {{400, 3500}, {0, 3400}};
    EXPECT_DOUBLE_EQ(d.fuelArmFor(200), 3450);
    // Beyond the table the nearest end value holds; nothing is extrapolated.
    EXPECT_DOUBLE_EQ(d.fuelArmFor(500), 3500);
    EXPECT_DOUBLE_EQ(d.fuelArmFor(-10), 3400);
    d.fuelArmTable = {{100, 3600}};
    // A table of one point is ignored, even at exactly its own quantity, and the fixed fuelArm
    // answers.
    EXPECT_DOUBLE_EQ(d.fuelArmFor(100), 3300);
}

TEST(MbDefinitionEnvelope, LimitsBetweenPointsAndNoneOutside)
{
    MbDefinition d;
    d.envelope = {{3000, 3100, 3500}, {2000, 3000, 3600}};
    // Halfway between the points: (3000 + 3100) / 2 and (3600 + 3500) / 2.
    EXPECT_EQ(d.limitsAt(2500), (MbLimits{3050, 3550}));
    EXPECT_EQ(d.limitsAt(3000), (MbLimits{3100, 3500}));
    // Unlike the fuel arm, limits are not held beyond the ends: outside the masses covered there
    // are none, and inLimits is false whatever the C.G.
    EXPECT_FALSE(d.limitsAt(1999));
    EXPECT_FALSE(d.limitsAt(3001));
    EXPECT_FALSE(d.inLimits(3001, 3300));
    // A C.G. exactly on the limit is still inside.
    EXPECT_TRUE(d.inLimits(2500, 3550));
    EXPECT_FALSE(d.inLimits(2500, 3550.1));
    // A vertical edge: the point stored first answers for its own mass.
    d.envelope = {{2000, 3000, 3600}, {2000, 3050, 3550}, {3000, 3100, 3500}};
    EXPECT_EQ(d.limitsAt(2000), (MbLimits{3000, 3600}));

    // An empty lateral envelope means no lateral limit, the opposite of the main envelope, where
    // an empty one allows nothing, as the last check here shows.
    EXPECT_TRUE(d.inLatLimits(2500, 999));
    d.latEnvelope = {{2000, -50, 50}, {3000, -40, 40}};
    EXPECT_TRUE(d.inLatLimits(2500, 45));
    EXPECT_FALSE(d.inLatLimits(2500, 46));
    EXPECT_FALSE(d.inLatLimits(3500, 0));
    EXPECT_FALSE(MbDefinition().inLimits(2500, 3300));
}

TEST(MbRowFillOrder, RenumbersListedSeatsFirst)
{
    const QList<MbRow> rows{
        {"row 1", 3800, {{.id = "S1", .preference = 2}, {.id = "S2"}, {.id = "M", .kind = MbStationKind::stretcher}}},
        {"row 2", 5000, {{.id = "S3", .preference = 1}, {.id = "S4"}, {.id = "E", .kind = MbStationKind::equipment}}},
    };
    QStringList order;
    for (const MbStation& s : MbRow::fillOrder(rows)) order.append(s.id);
    // Seats with a preference come first, lowest number first, then the others in row order.
    // Stretchers and equipment are not part of the order.
    EXPECT_EQ(order, (QStringList{"S3", "S1", "S2", "S4"}));

    // Listed seats get 1, 2 and so on; the unknown id uses up no number. The remaining seats
    // follow in their previous order, so S3 becomes 3 and S1 becomes 4.
    const QList<MbRow> renumbered = MbRow::withFillOrder(rows, {"S4", "nope", "S2"});
    ASSERT_GT(renumbered.size(), 1);
    EXPECT_EQ(renumbered[0].stations[0].preference, 4);
    EXPECT_EQ(renumbered[0].stations[1].preference, 2);
    EXPECT_EQ(renumbered[1].stations[0].preference, 3);
    EXPECT_EQ(renumbered[1].stations[1].preference, 1);
    // Stations that are not seats stay without a preference.
    EXPECT_FALSE(renumbered[0].stations[2].preference);
    EXPECT_FALSE(renumbered[1].stations[2].preference);
    EXPECT_EQ(renumbered[0].label, "row 1");
}

TEST(MbDefinitionOfConfig, NamesTheConfigurationAndModel)
{
    // The configuration's name replaces the stored "old", and the missing model is filled in from
    // the argument.
    const HeliConfig config{"c1", "HEMS hoist", mbMap(R"({"emptyMass": 3600, "configuration": "old"})"), false};
    const auto d = definitionOf(config, "AW169");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->configuration, "HEMS hoist");
    EXPECT_EQ(d->model, "AW169");
    const HeliConfig own{"c2", "", mbMap(R"({"emptyMass": 3600, "model": "H145", "configuration": "kept"})"), false};
    // A model stored in the definition goes before the argument.
    EXPECT_EQ(definitionOf(own, "AW169")->model, "H145");
    EXPECT_EQ(definitionOf(own, "AW169")->configuration, "kept");
    // Without an empty mass in the configuration's data there is no definition to complete.
    EXPECT_FALSE(definitionOf(HeliConfig{"c3", "x", {}, false}, "AW169"));
}
