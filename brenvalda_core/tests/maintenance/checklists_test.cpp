/*
 * Checks how checklists are read from loosely formed stored JSON, and how they are then looked up,
 * ordered and shown by role. Parsing tests feed damaged entries next to good ones and expect the
 * bad parts to be dropped or replaced by defaults while the rest survives. Serialization is
 * compared as exact text, which also pins which fields are left out. Lookup and rights tests write
 * records to the fixture's store first and then query it.
 */
#include "model/checklists.h"
#include "model/helicopter.h"
#include "model/person.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Lets a test spell out stored JSON literally, including entries of the wrong type.
Json checklistsTestJson(const char* text) { return JsonText::parse(std::string_view(text)); }

// Stores the record and wraps it in one step, so the returned checklist is also visible to lookups
// on the same store.
struct ChecklistsFixture : EntityFixture {
    Checklist checklist(const char* id, const JsonObject& fields) { return Checklist(put("checklist", id, fields)); }
};

} // namespace

TEST(ChecklistIds, CleanIdAcceptsOnlyShortAsciiIds)
{
    const QString longest(64, u'a');
    // Outer spaces are trimmed, but an inner space, a non-ASCII letter or a 65th character rejects
    // the id. The number 12 is not turned into text, and an id of blanks only is rejected.
    struct Case {
        Json value;
        std::optional<QString> id;
    } cases[] = {
        {toJson(" s1 "), QStringLiteral("s1")},
        {toJson(longest), longest},
        {toJson(longest + u'a'), std::nullopt},
        {toJson("a b"), std::nullopt},
        {toJson(QStringLiteral("caf\u00e9")), std::nullopt},
        {Json(12), std::nullopt},
        {toJson("   "), std::nullopt},
        {toJson("x_y-Z9"), QStringLiteral("x_y-Z9")},
    };
    for (const Case& c : cases) EXPECT_EQ(Checklists::cleanId(c.value), c.id) << JsonText::serializeStd(c.value);
}

TEST(ChecklistIds, PartIdsDifferWithinOneMicrosecondAndTheCounterWraps)
{
    QSet<QString> suffixes;
    QString first;
    // 1296 is 36 * 36, the number of two-character endings that 36 symbols allow. That many calls
    // in a row must give distinct endings, and the next call must repeat the first one. The first
    // ending is remembered and not assumed, so the test does not depend on where the counter
    // stood. No other call for a part id may come in between.
    for (int i = 0; i < 1296; ++i) {
        const QString id = Checklists::newPartId();
        // A generated id has to pass the same check that is applied to stored ids, or the part
        // would be lost on reading.
        ASSERT_TRUE(Checklists::cleanId(toJson(id))) << id.toStdString();
        if (i == 0) first = id.right(2);
        suffixes.insert(id.right(2));
    }
    EXPECT_EQ(suffixes.size(), 1296);
    EXPECT_EQ(Checklists::newPartId().right(2), first);
    // Only the "checklist:" prefix is removed; an id with another prefix comes back whole.
    EXPECT_EQ(Checklists::keyPart("checklist:abc"), "abc");
    EXPECT_EQ(Checklists::keyPart("other:abc"), "other:abc");
}

TEST(ChecklistJson, SectionsReadLenientlyAndWriteOnlyWhatTheyHold)
{
    ChecklistsFixture f;
    // Six entries go in and three come out: the second "s1" is a duplicate, the numeric id is not
    // text and the last entry is not an object. Within "s1", the repeated "i1" and the item
    // without an id are dropped too, so the first entry with an id wins.
    const Checklist c = f.checklist("checklist:a", {{"name", "Start"}, {"sections", checklistsTestJson(R"([
        {"id": " s1 ", "title": " Before start ", "mode": "cr", "pages": [0, 2, 3.7, "4"],
         "items": [{"id": "i1", "text": " Fuel ", "flags": ["tcm", "first", "odd", 3, "first"], "role": "bad id"},
                   {"id": "i1", "text": "second copy"}, {"text": "no id"}]},
        {"id": "s1", "title": "duplicate"},
        {"id": "s2", "mode": "CR"},
        {"id": "s3", "mode": 4},
        {"id": 7, "title": "number id"},
        "not a map"])")}});
    const auto sections = c.sections();
    // Stops the test here when the count is wrong, because the indexing below would run past the
    // end.
    ASSERT_EQ(sections.size(), 3);
    const ChecklistSection& s1 = sections[0];
    EXPECT_EQ(s1.id, "s1");
    EXPECT_EQ(s1.title, "Before start");
    EXPECT_EQ(s1.mode, ChecklistMode::challengeResponse);
    // Page 0 and the text "4" are dropped, and 3.7 is cut to 3, not rounded to 4.
    EXPECT_EQ(s1.pages, (QList<int>{2, 3}));
    ASSERT_EQ(s1.items.size(), 1);
    EXPECT_EQ(s1.items[0].text, "Fuel");
    // Flags come back in a set order, not in stored order, without duplicates, unknown names or
    // values that are not text.
    EXPECT_EQ(s1.items[0].flags, (QStringList{"first", "tcm"}));
    // "bad id" contains a space and fails the id check; the item loses its role but is kept.
    EXPECT_FALSE(s1.items[0].role);
    EXPECT_EQ(JsonText::serializeStd(s1.items[0].toJson()), R"({"id":"i1","text":"Fuel","flags":["first","tcm"]})");
    // Mode names are case-sensitive, so "CR" falls back just as the number 4 does.
    EXPECT_EQ(sections[1].mode, ChecklistMode::doVerify);
    EXPECT_EQ(sections[2].mode, ChecklistMode::doVerify);
    // Title, mode and items are written even when empty, while the absent pages are left out.
    EXPECT_EQ(JsonText::serializeStd(sections[1].toJson()), R"({"id":"s2","title":"","mode":"do","items":[]})");
    EXPECT_EQ(c.section("s2")->id, "s2");
    EXPECT_FALSE(c.section("s9"));
}

TEST(ChecklistJson, CockpitAreasClampRoundAndDropBadBoxes)
{
    // A box is cut at the right edge: x 0.9 with w 0.5 leaves 1 - 0.9, which rounding to four
    // decimals turns into exactly 0.1. A box that starts beyond the edge, one only 0.001 wide, a
    // coordinate given as text, a missing side and a plain array all yield nothing.
    struct Case {
        const char* json;
        std::optional<JsonObject> written;
    } cases[] = {
        {R"({"x": 0.9, "y": 0.1, "w": 0.5, "h": 0.2})", JsonObject{{"x", 0.9}, {"y", 0.1}, {"w", 0.1}, {"h", 0.2}}},
        {R"({"x": 0.123456, "y": 0, "w": 0.2, "h": 0.2, "label": " Fuel "})", JsonObject{{"x", 0.1235}, {"y", 0.0}, {"w", 0.2}, {"h", 0.2}, {"label", "Fuel"}}},
        {R"({"x": -1, "y": 2, "w": 0.5, "h": 0.5})", std::nullopt},
        {R"({"x": 0.1, "y": 0.1, "w": 0.001, "h": 0.2})", std::nullopt},
        {R"({"x": "0.1", "y": 0.1, "w": 0.2, "h": 0.2})", std::nullopt},
        {R"({"x": 0.1, "y": 0.1, "w": 0.2})", std::nullopt},
        {R"([0.1, 0.1, 0.2, 0.2])", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto area = CockpitArea::fromJson(checklistsTestJson(c.json));
        ASSERT_EQ(area.has_value(), c.written.has_value()) << c.json;
        if (area) {
            EXPECT_EQ(Json(area->toJson()), Json(*c.written)) << c.json << " " << JsonText::serializeStd(area->toJson());
        }
    }
    JsonArray ten;
    // All ten boxes lie inside the picture, with x from 0 to 0.45, so the drop to eight comes from
    // the limit per item and not from a rejected box.
    for (int i = 0; i < 10; ++i) ten.emplace_back(JsonObject{{"x", 0.05 * i}, {"y", 0}, {"w", 0.01}, {"h", 0.01}});
    const auto item = ChecklistItem::fromJson(JsonObject{{"id", "i"}, {"areas", ten}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->areas.size(), 8);
    const auto a = *CockpitArea::fromJson(ten[1]);
    // Equal areas must hash equally, or hash-based containers would treat them as different.
    EXPECT_EQ(qHash(a), qHash(*CockpitArea::fromJson(ten[1])));
}

TEST(ChecklistJson, RolesFallBackToTheTwoPilotRoles)
{
    ChecklistsFixture f;
    // An empty list and a list without one usable role both give the default pair. A single usable
    // role replaces the defaults entirely, which is why "own" has no "pm". A blank name is
    // replaced by the id, and the first "tcm" wins over its duplicate.
    const Checklist none = f.checklist("checklist:a", {{"name", "A"}, {"roles", JsonArray{}}});
    const Checklist bad = f.checklist("checklist:b", {{"name", "B"}, {"roles", JsonArray{"x", JsonObject{{"id", "a b"}}}}});
    const Checklist own = f.checklist("checklist:c", {{"name", "C"},
                                                      {"roles", checklistsTestJson(R"([{"id": "tcm", "name": "  "},
                                                          {"id": "tcm", "name": "dup"}, {"id": "pf", "name": "Flying"}])")}});
    const QList<ChecklistRole> defaults{{"pf", "Pilot flying"}, {"pm", "Pilot monitoring"}};
    EXPECT_EQ(none.roles(), defaults);
    EXPECT_EQ(bad.roles(), defaults);
    EXPECT_EQ(own.roles(), (QList<ChecklistRole>{{"tcm", "tcm"}, {"pf", "Flying"}}));
    EXPECT_EQ(none.role("pm")->name, "Pilot monitoring");
    EXPECT_FALSE(own.role("pm"));
}

TEST(ChecklistEnums, ParseFallsBackAndAnyCrewNeverMatchesTheEmptyText)
{
    // An unknown mode, crew, audience or kind falls back to a default, whereas an unknown trigger
    // gives no value, so a misspelt trigger starts nothing. Matching is case-sensitive: "ABNORMAL"
    // is read as normal.
    EXPECT_EQ(parseChecklistMode(toJson("ref")), ChecklistMode::reference);
    EXPECT_EQ(parseChecklistMode(Json()), ChecklistMode::doVerify);
    EXPECT_EQ(parseChecklistTrigger(toJson("fmsSetup")), ChecklistTrigger::fmsSetup);
    EXPECT_FALSE(parseChecklistTrigger(toJson("engine")));
    EXPECT_EQ(hint(ChecklistTrigger::engineStart), "Ticking starts the block time");
    EXPECT_EQ(parseChecklistCrew(toJson("")), ChecklistCrew::any);
    EXPECT_EQ(parseChecklistCrew(toJson("single")), ChecklistCrew::single);
    EXPECT_EQ(parseChecklistAudience(toJson("Examiner")), ChecklistAudience::crew);
    EXPECT_EQ(parseChecklistDiscipline(toJson("maintenance")), ChecklistDiscipline::maintenance);
    EXPECT_EQ(parseChecklistKind(toJson("ABNORMAL")), ChecklistKind::normal);
}

TEST(ChecklistLookupsTest, ListsSkipUnnamedAndPutTheHelicoptersOwnLast)
{
    ChecklistsFixture f;
    // The records differ in one respect each: own helicopter, another helicopter, equal order, no
    // name, empty name, deleted. A missing name keeps a checklist out of the lists, but an empty
    // one does not.
    f.put("helicopter", "heli-1", {{"typeId", "T"}});
    f.checklist("checklist:own", {{"name", "Own"}, {"order", -5}, {"typeId", "T"}, {"helicopterId", "heli-1"}});
    f.checklist("checklist:b", {{"name", "beta"}, {"order", 2}, {"typeId", "T"}});
    f.checklist("checklist:a", {{"name", "Alpha"}, {"order", 2}, {"typeId", "T"}, {"kind", "abnormal"}});
    f.checklist("checklist:other", {{"name", "Other heli"}, {"typeId", "T"}, {"helicopterId", "heli-2"}});
    f.checklist("checklist:noname", {{"typeId", "T"}});
    f.checklist("checklist:blank", {{"name", ""}, {"order", 9}, {"typeId", "T"}, {"discipline", "maintenance"}});
    f.checklist("checklist:gone", {{"name", "Gone"}, {"typeId", "T"}, {"_deleted", true}});
    const auto ids = [](const QList<Checklist>& list) {
        QStringList out;
        for (const Checklist& c : list) out.append(c.id());
        return out;
    };
    const Helicopter heli(*f.store.get("heli-1"), std::nullopt);
    // Sorted by order, then by name: -5, then "other" with no order ahead of the two with 2, where
    // Alpha precedes beta, and 9 last.
    EXPECT_EQ(ids(ChecklistLookups::checklists(f.store)),
              (QStringList{"checklist:own", "checklist:other", "checklist:a", "checklist:b", "checklist:blank"}));
    // The helicopter's own checklist comes last despite its order of -5, and the one for heli-2 is
    // left out.
    EXPECT_EQ(ids(ChecklistLookups::checklistsFor(f.store, heli)),
              (QStringList{"checklist:a", "checklist:b", "checklist:blank", "checklist:own"}));
    // The filter removes "a" for its abnormal kind and "blank" for its maintenance discipline.
    EXPECT_EQ(ids(ChecklistLookups::checklistsFor(f.store, heli, ChecklistKind::normal, ChecklistDiscipline::pilot)),
              (QStringList{"checklist:b", "checklist:own"}));
    // Checklists tied to a particular helicopter are not part of the type's list, even when the
    // type matches.
    EXPECT_EQ(ids(ChecklistLookups::checklistsOfType(f.store, "T")),
              (QStringList{"checklist:a", "checklist:b", "checklist:blank"}));
    // Lookup by id still finds a checklist without a name, but not a deleted one or a record of
    // another type.
    EXPECT_TRUE(ChecklistLookups::checklist(f.store, QStringLiteral("checklist:noname")));
    EXPECT_FALSE(ChecklistLookups::checklist(f.store, QStringLiteral("checklist:gone")));
    EXPECT_FALSE(ChecklistLookups::checklist(f.store, QStringLiteral("heli-1")));
}

TEST(ChecklistRights, DisciplinesFollowTheRolesAndShowWhoOnlyTurnsOffOnFalse)
{
    // A technician alone sees only maintenance; the added "tcm" role brings in the pilot
    // checklists. Pilot comes first in the result whatever the order of the roles.
    struct Case {
        const char* name;
        JsonArray roles;
        QList<ChecklistDiscipline> seen;
    } cases[] = {
        {"technician and tcm", {"technician", "tcm"}, {ChecklistDiscipline::pilot, ChecklistDiscipline::maintenance}},
        {"technician", {"technician"}, {ChecklistDiscipline::maintenance}},
        {"doctor", {"doctor"}, {ChecklistDiscipline::pilot}},
        {"secretary", {"secretary"}, {ChecklistDiscipline::pilot, ChecklistDiscipline::maintenance}},
    };
    ChecklistsFixture f;
    // The case name doubles as the user's record id, so names must stay unique or two cases would
    // share a record.
    for (const Case& c : cases)
        EXPECT_EQ(Checklists::disciplinesOf(Person(f.put("user", c.name, {{"roles", c.roles}}))), c.seen) << c.name;

    // With no settings record yet, names are shown. After that only the boolean false hides them;
    // the text "false" does not.
    EXPECT_TRUE(Checklists::showWho(f.store));
    for (auto [value, shown] : {std::pair{Json(true), true}, {toJson("false"), true}, {Json(false), false}}) {
        f.put("settings", "settings", {{"checklistsShowWho", value}});
        EXPECT_EQ(Checklists::showWho(f.store), shown) << JsonText::serializeStd(value);
    }
}

TEST(ChecklistJson, HoistIsFoundInTitlesOrLines)
{
    ChecklistsFixture f;
    // The title alone is enough, in any letter case and without a single line; the next checklist
    // has the word only in a line.
    const Checklist title = f.checklist("checklist:a", {{"name", "A"}, {"sections", checklistsTestJson(R"([{"id": "s", "title": "HOIST ops"}])")}});
    const Checklist line = f.checklist("checklist:b", {{"name", "B"}, {"sections", checklistsTestJson(R"([{"id": "s", "items": [{"id": "i", "text": "Hoist cable"}]}])")}});
    const Checklist none = f.checklist("checklist:c", {{"name", "C"}, {"sections", checklistsTestJson(R"([{"id": "s", "items": [{"id": "i", "text": "Fuel"}]}])")}});
    EXPECT_TRUE(Checklists::hasHoist(title));
    EXPECT_TRUE(Checklists::hasHoist(line));
    EXPECT_FALSE(Checklists::hasHoist(none));
}
