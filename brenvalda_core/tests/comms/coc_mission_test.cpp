/*
 * Checks how the sheet of an operation centre's mission is read from JSON, cleaned, written back
 * and turned into display texts, along with its map marks, positions and mission types. Reading is
 * strict about the base and about coordinates, but otherwise drops or shortens bad parts and keeps
 * the rest. A sheet that was built in code has to survive toJson and fromJson unchanged.
 */
#include "comms/coc_mission.h"
#include "model/landing_site.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

// Adds a base id when the fields have none, because a sheet without one is not read at all and the
// tests dereference the result directly.
std::optional<CocMission> sheet(JsonObject fields)
{
    if (!fields.contains("baseId")) fields["baseId"] = "b1";
    return CocMission::fromJson(fields);
}

JsonArray repeated(const Json& entry, int n)
{
    JsonArray list;
    for (int i = 0; i < n; ++i) list.push_back(entry);
    return list;
}

} // namespace

TEST(CocMissionTest, BaseIdMustBeAText)
{
    EXPECT_FALSE(CocMission::fromJson(JsonObject{{"baseId", 7}}));
    EXPECT_FALSE(CocMission::fromJson(JsonObject{{"type", "Cardiac"}}));
    EXPECT_FALSE(CocMission::fromJson(Json("b1")));
    // The base id is kept exactly as written, blanks included, unlike the trimmed texts tested
    // below.
    EXPECT_EQ(CocMission::fromJson(JsonObject{{"baseId", " b1 "}})->baseId, " b1 ");
}

TEST(CocMissionTest, TextsAreTrimmedCutAndDefaulted)
{
    // A type that is blank after trimming becomes "Mission". Types are cut to 80 characters and
    // notes to 2000, and a number given as reference is taken over as text.
    EXPECT_EQ(sheet({{"type", "   "}})->type, "Mission");
    EXPECT_EQ(sheet({{"type", std::string(100, 'x')}})->type, QString(80, 'x'));
    EXPECT_EQ(sheet({{"reference", 12}})->reference, "12");
    EXPECT_EQ(sheet({{"notes", std::string(2100, 'n')}})->notes.size(), 2000);
}

TEST(CocMissionTest, PriorityAndPatientsOnlyExactValues)
{
    // No trimming and no case folding here: anything but the exact word reads as no priority, and
    // then the label is empty and there is no colour.
    const std::pair<Json, QString> priorities[] = {{"red", "red"}, {"Red", ""}, {" red", ""}, {1, ""}};
    for (const auto& [value, expected] : priorities) EXPECT_EQ(sheet({{"priority", value}})->priority, expected);
    EXPECT_EQ(sheet({{"priority", "Red"}})->priorityLabel(), "");
    EXPECT_EQ(sheet({{"priority", "Red"}})->priorityColor(), std::nullopt);
    EXPECT_EQ(sheet({{"priority", "yellow"}})->priorityColor(), 0xFFF9A825u);

    // Fractions are cut off, so 2.7 gives 2. Values outside 0 to 99 are dropped and not clamped,
    // and a number written as text does not count.
    const std::pair<Json, std::optional<int>> patients[] = {{2.7, 2}, {99, 99}, {0, 0}, {100, std::nullopt},
                                                            {-1, std::nullopt}, {"3", std::nullopt}};
    for (const auto& [value, expected] : patients)
        EXPECT_EQ(sheet({{"patients", value}})->patients, expected) << JsonText::serializeStd(value);
}

TEST(CocMissionTest, ListLimitsCountTheEntriesLookedAt)
{
    // Only the first ten entries are looked at. The blank third one uses up a place, so 9 remain;
    // a limit on kept entries would give 10. Equal entries are not merged.
    JsonArray places = repeated(JsonObject{{"label", "P"}}, 12);
    places[2] = JsonObject{{"label", "  "}};
    EXPECT_EQ(sheet({{"morePlaces", places}})->morePlaces.size(), 9);
    const Json mark = JsonObject{{"kind", "note"}, {"lat", 1}, {"lon", 1}};
    EXPECT_EQ(sheet({{"marks", repeated(mark, 61)}})->marks.size(), 60);
    EXPECT_EQ(sheet({{"moreHospitals", JsonArray{"  ", "A"}}})->moreHospitals, QStringList{"A"});
    // A contact needs a name or a phone number. The entry with neither is dropped, the one with
    // only a number stays with an empty name.
    EXPECT_EQ(sheet({{"contactList", JsonArray{JsonObject{{"name", "  "}}, JsonObject{{"phone", "112"}}}}})->contactList,
              (QList<MissionContact>{{"", "112"}}));
}

TEST(CocMissionTest, MarksAndPositionsValidateCoordinates)
{
    struct Case {
        JsonObject mark;
        bool kept;
    };
    // The limit of 90 degrees is itself allowed, coordinates must be numbers and not texts, and a
    // mark of an unknown kind is refused.
    const Case cases[] = {
        {{{"kind", "lz"}, {"lat", 90}, {"lon", 0}}, true},
        {{{"kind", "lz"}, {"lat", 90.0001}, {"lon", 0}}, false},
        {{{"kind", "lz"}, {"lat", "45"}, {"lon", 0}}, false},
        {{{"kind", "boat"}, {"lat", 1}, {"lon", 0}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(MapMark::fromJson(c.mark).has_value(), c.kept) << JsonText::serializeStd(c.mark);

    // An arrow's end needs both coordinates. With endLat alone the mark is kept, but the half end
    // point is discarded.
    const auto arrow = MapMark::fromJson(JsonObject{{"kind", "arrow"}, {"lat", 1}, {"lon", 2}, {"endLat", 3}});
    ASSERT_TRUE(arrow);
    EXPECT_FALSE(arrow->endLat || arrow->endLon);
    // A radius of 0 is treated as no radius, and the mark itself survives without it.
    EXPECT_FALSE(MapMark::fromJson(JsonObject{{"kind", "area"}, {"lat", 1}, {"lon", 2}, {"radiusM", 0}})->radiusM);
    EXPECT_EQ(MapMark::fromJson(JsonObject{{"kind", "area"}, {"lat", 1}, {"lon", 2}, {"radiusM", 50000}})->radiusM, 50000);
    EXPECT_EQ(MapMark::nameOf("vehicle"), "Ambulance or vehicle");
    // An unknown kind is returned as its own name, although fromJson would not accept a mark of
    // that kind.
    EXPECT_EQ(MapMark::nameOf("boat"), "boat");

    // An empty or numeric site id reads as none without costing the position. The label keeps its
    // blanks.
    for (const Json& site : {Json(""), Json(7)}) {
        const auto p = ChatPosition::fromJson(JsonObject{{"lat", 1}, {"lon", 2}, {"label", "  x "}, {"siteId", site}});
        ASSERT_TRUE(p);
        EXPECT_EQ(p->siteId, std::nullopt);
        EXPECT_EQ(p->label, "  x ");
    }
}

TEST(CocMissionTest, WrittenSheetReadsBackTheSameInKeyOrder)
{
    CocMission m;
    m.baseId = "b1";
    m.type = "Avalanche";
    m.position = ChatPosition{46.5, 11.25, "Slope", QString("site-1")};
    m.priority = "green";
    // Zero patients is a known count and has to be written, in contrast to an unset one.
    m.patients = 0;
    m.town = "Trento";
    // A stop may have a label and no position; the empty position must come back as empty too.
    m.morePlaces = {{"Hut", std::nullopt}};
    m.moreHospitals = {"S. Chiara"};
    m.contactList = {{"Guide", "+39 1"}};
    m.kind = "primary";
    // The arrow carries an end point and no radius, the area a radius and no end point, so both
    // optional parts are tested present and absent.
    m.marks = {{"k1", "arrow", 46, 11, "", 46.1, 11.1, std::nullopt}, {"k2", "area", 46, 11, "Zone", {}, {}, 300.0}};
    const JsonObject json = m.toJson();
    // The keys are collected in the order they were written. Fields left unset, such as notes and
    // reference, must not appear among them.
    QStringList keys;
    for (const auto& member : json) keys.append(toQString(std::string_view(member.key())));
    EXPECT_EQ(keys, (QStringList{"type", "baseId", "position", "priority", "patients", "town", "morePlaces",
                                 "moreHospitals", "contactList", "kind", "marks"}));
    EXPECT_EQ(CocMission::fromJson(json), m);
}

TEST(CocMissionTest, DerivedTexts)
{
    // The parts are joined in a fixed order and missing ones are skipped. One patient takes the
    // singular, and a count of 0 is still shown.
    EXPECT_EQ(sheet({{"type", "Cardiac"}, {"priority", "red"}, {"patients", 1}})->summary(), "Cardiac · Red · 1 patient");
    EXPECT_EQ(sheet({{"patients", 0}, {"place", "Field"}})->summary(), "Mission · 0 patients · Field");
    // The first stop has a position but no label, so it adds nothing to the text and only "Hut"
    // follows the default type.
    EXPECT_EQ(sheet({{"morePlaces", JsonArray{JsonObject{{"position", {{"lat", 1}, {"lon", 1}}}}, JsonObject{{"label", "Hut"}}}}})
                  ->summary(),
              "Mission · Hut");
    // Town and place merge into a single stop, "Bari, Port". Contacts come from three fields:
    // first contactList, then the single contact, then moreContacts, the latter two without a
    // phone number.
    const auto m = sheet({{"town", "Bari"}, {"place", "Port"}, {"contact", "Ada"}, {"moreContacts", JsonArray{"Bo"}},
                          {"contactList", JsonArray{JsonObject{{"name", "Cy"}, {"phone", "1"}}}}});
    EXPECT_EQ(m->places(), (QList<MissionStop>{{"Bari, Port", std::nullopt}}));
    EXPECT_EQ(m->allContacts(), (QList<MissionContact>{{"Cy", "1"}, {"Ada", ""}, {"Bo", ""}}));
}

TEST(MissionTypeTest, SettingsListOrBuiltIn)
{
    EntityFixture f;
    EXPECT_EQ(MissionType::of(nullptr).size(), 31);
    EXPECT_EQ(MissionType::of(nullptr).front(), (MissionType{"Trauma", "Road accident"}));
    // Neither entry is usable, one having no name and the other being no object, so the built-in
    // list applies as if nothing were set.
    const SyncRecord& none = f.put("settings", "settings", {{"cocMissionTypes", JsonArray{JsonObject{{"group", "G"}}, 3}}});
    EXPECT_EQ(MissionType::of(&none).size(), 31);
    // One usable entry replaces the built-in list completely. Its name is trimmed and the missing
    // group reads as empty.
    const SyncRecord& own = f.put("settings", "s2", {{"cocMissionTypes", JsonArray{JsonObject{{"name", " Lift "}}}}});
    EXPECT_EQ(MissionType::of(&own), (QList<MissionType>{{"", "Lift"}}));
}

TEST(ChatPositionTest, LandingSiteWithoutPointGivesNoPosition)
{
    EntityFixture f;
    // The site has a name but no coordinates, and a name alone is not enough to make a position.
    EXPECT_FALSE(ChatPosition::ofSite(LandingSite(f.put("landingSite", "ls1", {{"name", "Field"}}))));
}
