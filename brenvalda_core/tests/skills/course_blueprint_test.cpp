/*
 * Checks how a course's description is read from settings JSON, shown as text lines, cut down by
 * the editor, stored again and deleted. Reading is lenient: a bad field falls back to its default
 * and the rest is kept. Texts keep their blanks when read and lose them when shown or stored. The
 * mode decides which of the place, link and joining instructions apply.
 */
#include "support/skills_fixture.h"

#include <gtest/gtest.h>

namespace {

// Sets just the mode and duration; no minutes means that the duration is unknown.
CourseBlueprint blueprint(CourseMode mode, std::optional<int> minutes = std::nullopt)
{
    CourseBlueprint b;
    b.mode = mode;
    b.minutes = minutes;
    return b;
}

} // namespace

TEST(CourseBlueprintDefaults, EmptyAndParsedValues)
{
    const CourseBlueprint empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.mode, CourseMode::inPerson);
    EXPECT_EQ(empty.infoLines(), QStringList{"In person"});
    EXPECT_EQ(empty.durationLabel(), "");
    // The mode is written even for an empty description, so the stored form is never an empty map.
    EXPECT_EQ(JsonText::serialize(empty.toJson()), R"({"mode":"inPerson"})");
    EXPECT_FALSE(blueprint(CourseMode::online).isEmpty()) << "a mode alone is a description";

    struct Case {
        const char* what;
        Json json;
        // No value is expected only where the JSON isn't a map; any map gives a description.
        std::optional<CourseBlueprint> expected;
    };
    CourseBlueprint dorv;
    dorv.partner = "Dorv Aviation";
    CourseBlueprint texts = blueprint(CourseMode::selfPaced, 90);
    // The blanks are deliberate: reading has to keep the text exactly as stored.
    texts.description = " How ";
    texts.link = "https://x";
    // Minutes are cut to a whole number and then have to be at least 1: 90.9 gives 90, while 0.5
    // becomes 0 and counts as not set. The partner, unlike the other texts, is trimmed and mapped
    // to its display name while being read.
    const Case cases[] = {
        {"not a map", JsonArray{}, std::nullopt},
        {"empty map", JsonObject{}, CourseBlueprint{}},
        {"unknown mode", JsonObject{{"mode", "remote"}}, CourseBlueprint{}},
        {"mode not text", JsonObject{{"mode", 1}}, CourseBlueprint{}},
        {"minutes 0", JsonObject{{"minutes", 0}}, CourseBlueprint{}},
        {"minutes negative", JsonObject{{"minutes", -30}}, CourseBlueprint{}},
        {"minutes as text", JsonObject{{"minutes", "45"}}, CourseBlueprint{}},
        {"minutes below one", JsonObject{{"minutes", 0.5}}, CourseBlueprint{}},
        {"minutes truncated", JsonObject{{"mode", "selfPaced"}, {"minutes", 90.9}, {"description", " How "}, {"link", "https://x"}},
         texts},
        {"partner read as its display name", JsonObject{{"partner", "  Dorvik Aviation "}}, dorv},
        {"texts of other kinds", JsonObject{{"description", 5}, {"location", true}}, CourseBlueprint{}},
    };
    for (const Case& c : cases) EXPECT_EQ(CourseBlueprint::fromJson(c.json), c.expected) << c.what;

    // Each mode has to survive the way to its key and back, or stored courses would change their
    // mode.
    for (CourseMode m : allCourseModes) EXPECT_EQ(parseCourseMode(toJson(key(m))), m);
}

TEST(CourseBlueprintDefaults, DurationAndInformationLines)
{
    // A part that is zero is left out: 60 gives "1 h", 125 gives two hours and the remaining 5
    // minutes.
    const std::pair<int, const char*> durations[] = {{45, "45 min"}, {60, "1 h"}, {90, "1 h 30 min"}, {125, "2 h 5 min"}, {1, "1 min"}};
    for (const auto& [minutes, text] : durations) EXPECT_EQ(blueprint(CourseMode::inPerson, minutes).durationLabel(), text);

    struct Case {
        CourseMode mode;
        QStringList lines;
    };
    // Every field is filled in for each mode, so a missing line is due to the mode alone: the
    // place needs a part in person, the link and instructions a part online.
    const Case cases[] = {
        {CourseMode::inPerson, {"In person", "Duration: 1 h 30 min", "Basics", "Where: Hangar 2"}},
        {CourseMode::online, {"Online", "Duration: 1 h 30 min", "Basics", "Link: https://academy.example", "How to join: Use the code"}},
        {CourseMode::mixed,
         {"In person and online", "Duration: 1 h 30 min", "Basics", "Where: Hangar 2", "Link: https://academy.example",
          "How to join: Use the code"}},
        {CourseMode::selfPaced,
         {"Online, self-paced", "Duration: 1 h 30 min", "Basics", "Link: https://academy.example", "How to join: Use the code"}},
    };
    for (const Case& c : cases) {
        CourseBlueprint b = blueprint(c.mode, 90);
        b.description = "  Basics ";
        b.location = " Hangar 2";
        b.link = "https://academy.example ";
        b.instructions = "Use the code";
        EXPECT_EQ(b.infoLines(), c.lines) << key(c.mode).toStdString();
    }
    CourseBlueprint blank = blueprint(CourseMode::online);
    // Texts of blanks only count as missing and give no line, not even a label.
    blank.description = "   ";
    blank.link = " ";
    EXPECT_EQ(blank.infoLines(), QStringList{"Online"});
}

TEST(CourseBlueprintDefaults, StoredFormAndEditor)
{
    CourseBlueprint b = blueprint(CourseMode::online, 45);
    b.partner = " Alpine Training ";
    b.description = " Basics ";
    // Blank after trimming, so the key is missing from the stored form below.
    b.location = "  ";
    b.link = "https://academy.example";
    b.files = {SkillFile{"blob1", "Syllabus", true}};
    EXPECT_EQ(JsonText::serialize(b.toJson()),
              R"({"mode":"online","partner":"Alpine Training","description":"Basics","link":"https://academy.example",)"
              R"("minutes":45,"files":[{"blob":"blob1","name":"Syllabus","pdf":true}]})");

    b.location = "Hangar";
    b.instructions = "Code 4";
    // The editor's result is a copy. The link cleared for the in-person course is still in b when
    // the mode changes to mixed further down.
    const CourseBlueprint online = b.edited();
    EXPECT_EQ(online.partner, "");
    EXPECT_EQ(online.location, "") << "no location on an online course";
    EXPECT_EQ(online.instructions, "Code 4");
    b.mode = CourseMode::inPerson;
    const CourseBlueprint inPerson = b.edited();
    EXPECT_EQ(inPerson.location, "Hangar");
    EXPECT_EQ(inPerson.link, "");
    EXPECT_EQ(inPerson.instructions, "");
    b.mode = CourseMode::mixed;
    EXPECT_EQ(b.edited().location, "Hangar");
    EXPECT_EQ(b.edited().link, "https://academy.example");

    // Typed text is stricter than stored JSON: "1.5" is refused here and not cut to 1. Blanks
    // around the number are accepted.
    const std::pair<const char*, std::optional<int>> fields[] = {
        {"90", 90}, {" 5 ", 5}, {"0", std::nullopt}, {"-3", std::nullopt}, {"1.5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}};
    for (const auto& [text, minutes] : fields) EXPECT_EQ(CourseBlueprint::minutesFromField(text), minutes) << text;
}

TEST(CourseBlueprintDefaults, QueriesAndDeletion)
{
    SkillsFixture f;
    EXPECT_EQ(CourseBlueprints::courseBlueprint(f.store, "crm"), CourseBlueprint{}) << "no settings record";
    // The "sms" entry is a number, not a map. The query answers with the default description, just
    // as for a course without any entry.
    f.settings({{"courseInfo.crm", JsonObject{{"mode", "online"}, {"link", "https://x"}}}, {"courseInfo.sms", 4},
                {"courses", JsonArray{JsonObject{{"id", "crm"}, {"name", "CRM"}}, JsonObject{{"id", "sms"}, {"name", "SMS"}}}}});
    EXPECT_EQ(CourseBlueprints::courseBlueprint(f.store, "crm").mode, CourseMode::online);
    EXPECT_EQ(CourseBlueprints::courseBlueprint(f.store, "sms"), CourseBlueprint{});
    EXPECT_EQ(CourseBlueprint::key("crm"), "courseInfo.crm");

    // One patch takes the course out of the list and removes its description, so neither is left
    // without the other. It needs the current list to work out the remaining one.
    f.store.patch("settings", "settings", CourseBlueprints::deletion(SkillLookups::courseList(f.store), "crm"));
    EXPECT_EQ(nodeIds(SkillLookups::courseList(f.store)), QStringList{"sms"});
    EXPECT_FALSE(f.store.get("settings")->has("courseInfo.crm"));
}
