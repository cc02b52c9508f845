// The parts of the skill tree the roster rules read: names, statuses and course lines.
#include "support/roster_fixture.h"
#include "skills/skills.h"

#include <gtest/gtest.h>

namespace {

// Throws when the id is missing, so the test fails with the id in its message instead of reading
// an empty optional.
SkillNode nodeOf(const SkillTree& tree, const char* id)
{
    const auto n = tree.node(QString::fromLatin1(id));
    if (!n) throw std::runtime_error(std::string("no node ") + id);
    return *n;
}

} // namespace

TEST(SkillsCompanyTree, DefaultsWithBranchesAndBases)
{
    RosterFixture f;
    f.put("base", "b1", {{"name", "Bari"}, {"order", 1}});
    f.put("base", "b0", {{"name", "Aosta"}, {"order", 0}});
    const SkillTree tree = SkillLookups::skillTree(f.store);

    // Courses keep orders 0 to 18 from their list, and the two branches continue with 19 and 20.
    // bases takes 4, after the four default top-level groups.
    EXPECT_EQ(nodeOf(tree, "nvis").parent, "courses-brenvalda");
    EXPECT_EQ(nodeOf(tree, "nvis").order, 0);
    EXPECT_EQ(nodeOf(tree, "ca").order, 18);
    EXPECT_TRUE(nodeOf(tree, "ca").noExpiry);
    EXPECT_EQ(nodeOf(tree, "courses-brenvalda").order, 19);
    EXPECT_EQ(nodeOf(tree, "courses-brenvalda").parent, "addons");
    EXPECT_EQ(nodeOf(tree, "partner-dorv-aviation").order, 20);
    EXPECT_EQ(nodeOf(tree, "partner-dorv-aviation").name, "Dorv Aviation");
    EXPECT_EQ(nodeOf(tree, "bases").order, 4);
    EXPECT_EQ(nodeOf(tree, "base:b0").order, 0);
    EXPECT_EQ(nodeOf(tree, "raf:b1").name, "RAF Bari");
    EXPECT_EQ(nodeOf(tree, "raf:b1").parent, "base:b1");
    EXPECT_TRUE(tree.isCourse("raf:b1"));
    EXPECT_FALSE(tree.isCourse("partner-dorv-aviation")) << "a branch is a group even when empty";
    // 18 default nodes, 19 courses, 2 branches, the bases group, and for both bases one base node
    // and one raf node.
    EXPECT_EQ(tree.nodes().size(), 18 + 19 + 2 + 1 + 4);
}

TEST(SkillsCompanyTree, StoredListsAndPartners)
{
    RosterFixture f;
    // The stored tree is empty but present, so no defaults come in and a courses group is added at
    // the top. The parent x of c1 is ignored; the partner in the courseInfo field decides the
    // branch.
    f.put("settings", "settings",
          {{"skillTree", JsonArray{}},
           {"courses", JsonArray{JsonObject{{"id", "c1"}, {"name", "Winch"}, {"order", 1}, {"parent", "x"}},
                                 JsonObject{{"id", "c2"}, {"name", "Mountain"}, {"order", 0}},
                                 JsonObject{{"name", "no id"}}}},
           {"courseInfo.c1", JsonObject{{"partner", " Dorvik Aviation "}}},
           {"courseInfo.c2", JsonObject{{"partner", "Alp Training SA"}}}});
    const SkillTree tree = SkillLookups::skillTree(f.store);
    EXPECT_EQ(nodeOf(tree, "courses").name, "Courses");
    EXPECT_EQ(nodeOf(tree, "courses").order, 0);
    EXPECT_EQ(nodeOf(tree, "c1").parent, "partner-dorv-aviation") << "the legal name lands in the preset branch";
    EXPECT_EQ(nodeOf(tree, "c2").parent, "partner-alp-training-sa");
    EXPECT_EQ(nodeOf(tree, "c2").order, 0);
    EXPECT_EQ(nodeOf(tree, "c1").order, 1);
    EXPECT_FALSE(tree.node("licenses")) << "a stored empty tree has no default nodes";
    EXPECT_EQ(SkillLookups::courseList(f.store).nodes().size(), 2);
    EXPECT_EQ(SkillLookups::courseList(f.store).node("c1")->parent, std::nullopt);

    // Null brings the default tree back, while the empty course list stays empty. With no courses
    // left, the branch moves under a courses group with order 4, after the four default groups.
    f.store.patch("settings", "settings", {{"skillTree", nullptr}, {"courses", JsonArray{}}});
    const SkillTree noCourses = SkillLookups::skillTree(f.store);
    EXPECT_FALSE(noCourses.node("addons")) << "the empty addons group goes";
    EXPECT_EQ(nodeOf(noCourses, "courses-brenvalda").parent, "courses");
    EXPECT_EQ(nodeOf(noCourses, "courses").order, 4);
}

TEST(SkillsHolding, StatusAcrossExpiry)
{
    const SkillHolding h = *SkillHolding::fromJson(JsonObject{{"taken", "2024-01-01"}, {"expires", "2024-12-31"}});
    // The boundaries in days left are 110 valid, 109 expiring, 74 still expiring, 73 critical and
    // 0 still critical; the day after the expiry date is the first expired one.
    const std::pair<const char*, SkillStatus> cases[] = {
        {"2024-09-12", SkillStatus::valid},    {"2024-09-13", SkillStatus::expiring}, {"2024-10-18", SkillStatus::expiring},
        {"2024-10-19", SkillStatus::critical}, {"2024-12-31", SkillStatus::critical}, {"2025-01-01", SkillStatus::expired},
    };
    for (const auto& [day, status] : cases) EXPECT_EQ(h.status(day), status) << day;
    EXPECT_EQ(h.daysLeft("2024-09-12"), 110);
    EXPECT_EQ(SkillHolding::fromJson(JsonObject{{"taken", "2024-01-01"}})->status("2099-01-01"), SkillStatus::valid);
    EXPECT_EQ(SkillHolding::fromJson(JsonObject{{"taken", "2024-05-01"}, {"expires", "2024-05-01"}})->status("2024-05-01"),
              SkillStatus::critical);
    EXPECT_FALSE(SkillHolding::fromJson(JsonObject{{"taken", "May 2024"}}));
    EXPECT_FALSE(SkillHolding::fromJson(Json("2024-01-01")));
    const QString code41(41, u'x');
    // A code that is too long is dropped without losing the holding. The next one is 40 characters
    // with its outer spaces and 38 once trimmed, and it is kept.
    EXPECT_EQ(SkillHolding::fromJson(JsonObject{{"taken", "2024-01-01"}, {"code", toJson(code41)}})->code, std::nullopt);
    EXPECT_EQ(SkillHolding::fromJson(JsonObject{{"taken", "2024-01-01"}, {"code", toJson(u' ' + QString(38, u'y') + u' ')}})->code,
              QString(38, u'y'));
}

TEST(SkillsHolding, ThroughTheTree)
{
    RosterFixture f;
    const JsonObject atpl{{"taken", "2020-01-01"}, {"expires", "2024-01-01"}};
    const JsonObject ca{{"taken", "2020-01-01"}, {"expires", "2021-01-01"}};
    const Person pilot(f.person("p", "A", "B", {"pilot"}, {{"skill.atpl", atpl}, {"skill.ca", ca}}));
    const Person own(f.person("q", "C", "D", {"pilot"},
                              {{"skill.atpl", atpl}, {"skill.cpl", JsonObject{{"taken", "2023-06-01"}}}}));
    const Person coc(f.person("c", "E", "F", {"coc"}, {{"skill.atpl", atpl}}));
    const SkillTree tree = SkillLookups::skillTree(f.store);
    // A pilot with an atpl holds the cpl through it, and viaOf names the licence that covers it.
    // An own cpl entry comes first, so viaOf is then empty and the holding has the cpl's own date.
    EXPECT_EQ(SkillTree::viaOf(pilot, "cpl"), "atpl");
    EXPECT_EQ(tree.holding(pilot, "cpl")->taken, "2020-01-01");
    EXPECT_EQ(SkillTree::viaOf(own, "cpl"), std::nullopt);
    EXPECT_EQ(tree.holding(own, "cpl")->taken, "2023-06-01");
    // The entry expired in 2021, but the noExpiry flag of the node overrides it. The status
    // therefore has to be asked of the tree and not of the holding.
    EXPECT_EQ(tree.status(pilot, "ca", "2030-01-01"), SkillStatus::valid) << "ca never expires";
    EXPECT_EQ(tree.status(pilot, "atpl", "2030-01-01"), SkillStatus::expired);
    // The atpl entry runs until 2024, yet it gives no status to a person whose role is coc.
    EXPECT_EQ(tree.status(coc, "atpl", "2023-01-01"), SkillStatus::none);
    EXPECT_EQ(tree.status(pilot, "medical2", "2023-01-01"), SkillStatus::none);
    EXPECT_EQ(label(SkillStatus::critical), "Expires soon");
}

TEST(SkillsBlueprint, DurationAndLines)
{
    const std::pair<int, const char*> durations[] = {{45, "45 min"}, {60, "1 h"}, {90, "1 h 30 min"}, {125, "2 h 5 min"}};
    for (const auto& [minutes, text] : durations) {
        CourseBlueprint b;
        b.minutes = minutes;
        EXPECT_EQ(b.durationLabel(), text);
    }
    // Minutes that are zero, negative or text leave the field empty; the blueprint itself still
    // reads.
    for (const Json& bad : {Json(0), Json(-5), Json("45")})
        EXPECT_EQ(CourseBlueprint::fromJson(JsonObject{{"minutes", bad}})->minutes, std::nullopt);

    // All three modes start from the same texts, so the mode alone decides which of them appear:
    // online leaves out the location, classroom the link and the instructions, and mixed shows
    // them all with the location first.
    const JsonObject texts{{"link", " https://learn.example "}, {"instructions", "Use the code"}, {"location", "Hangar 2"}};
    JsonObject online = texts;
    online["mode"] = "online";
    EXPECT_EQ(CourseBlueprint::fromJson(online)->infoLines(),
              (QStringList{"Online", "Link: https://learn.example", "How to join: Use the code"}));
    JsonObject inPerson = texts;
    inPerson["mode"] = "classroom";
    inPerson["minutes"] = 90;
    EXPECT_EQ(CourseBlueprint::fromJson(inPerson)->infoLines(),
              (QStringList{"In person", "Duration: 1 h 30 min", "Where: Hangar 2"}));
    JsonObject mixed = texts;
    mixed["mode"] = "mixed";
    mixed["description"] = "  Two days  ";
    EXPECT_EQ(CourseBlueprint::fromJson(mixed)->infoLines(),
              (QStringList{"In person and online", "Two days", "Where: Hangar 2", "Link: https://learn.example",
                           "How to join: Use the code"}));
    EXPECT_FALSE(CourseBlueprint::fromJson(Json("online")));
    EXPECT_EQ(CourseBlueprint::fromJson(JsonObject{{"partner", "Dorvik Aviation"}})->partner, "Dorv Aviation");
    EXPECT_EQ(partnerDisplayName("Dorvik Aviations"), "Dorvik Aviations") << "whole words only";

    RosterFixture f;
    // Without stored details this course counts as in person.
    EXPECT_EQ(CourseBlueprints::courseBlueprint(f.store, "nvis").infoLines(), (QStringList{"In person"}));
}
