/*
 * Checks how an activity gets its category and how settings are kept per category. A stored key
 * wins if it parses exactly; otherwise the category is guessed from the activity's texts, and it
 * may stay unknown. The settings are read with a default per category, and a change is returned as
 * a new map built from the stored one. The last checks cover who may edit these settings.
 */
#include "duty/activity_category.h"
#include "support/entity_fixture.h"
#include "model/ids.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

TEST(ActivityCategoryGuess, NamesAndKeys)
{
    struct Case {
        const char* text;
        std::optional<ActivityCategory> guess;
    };
    // Matching ignores case and finds words inside a longer text. "Line and HEMS" holds words of
    // two categories, and hems wins although line comes first in the text.
    const Case cases[] = {
        {"HEMS Bari", ActivityCategory::hems},
        {"Offshore platform", ActivityCategory::offshore},
        {"hOfO shuttle", ActivityCategory::offshore},
        {"Passenger flights", ActivityCategory::line},
        {"Island line", ActivityCategory::line},
        {"Line and HEMS", ActivityCategory::hems},
        {"Training", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(guessActivityCategory(QString::fromLatin1(c.text)), c.guess) << c.text;

    // Parsing a key is stricter than guessing: "HEMS" is no key here, yet the same text would be
    // guessed as hems.
    EXPECT_EQ(tryParseActivityCategory(std::optional<QString>("hems")), ActivityCategory::hems);
    EXPECT_EQ(tryParseActivityCategory(std::optional<QString>("HEMS")), std::nullopt) << "keys are case-sensitive";
    EXPECT_EQ(tryParseActivityCategory(std::optional<QString>()), std::nullopt);
    EXPECT_EQ(label(ActivityCategory::offshore), "Offshore (HOFO) flights");
}

TEST(ActivityCategoryGuess, ActivityStoredCategoryElseGuess)
{
    EntityFixture f;
    // The name alone would give hems, so this shows that a valid stored category beats the guess.
    f.put("activity", "stored", {{"name", "HEMS"}, {"category", "line"}});
    // "Line" with a capital is no valid key, and "Rescue" is no hint in itself, so the answer has
    // to come from the operation.
    f.put("activity", "unknown", {{"name", "Rescue"}, {"operation", "hems"}, {"category", "Line"}});
    f.put("activity", "none", {{"name", "Ferry"}});
    EXPECT_EQ(Lookups::activity(f.store, QStringLiteral("stored"))->category(), ActivityCategory::line);
    EXPECT_EQ(Lookups::activity(f.store, QStringLiteral("unknown"))->category(), ActivityCategory::hems)
        << "a key that names no category: guessed from name and operation";
    EXPECT_EQ(Lookups::activity(f.store, QStringLiteral("none"))->category(), std::nullopt);
}

TEST(CategorySettingsValues, DefaultsStoredValuesAndChanges)
{
    EntityFixture f;
    const CategorySetting& showLid = CategorySettings::showLid();
    EXPECT_EQ(showLid.key, "showLid");
    // With nothing stored, the default depends on the category: true for line, false for the other
    // two.
    EXPECT_TRUE(CategorySettings::valueOf(f.store, ActivityCategory::line, showLid));
    EXPECT_FALSE(CategorySettings::valueOf(f.store, ActivityCategory::offshore, showLid));
    EXPECT_FALSE(CategorySettings::valueOf(f.store, ActivityCategory::hems, showLid));

    // The hems text, the unknown category and the line entry that is no map each test another kind
    // of bad data. The extra member x shows later that unknown members survive.
    f.put("settings", Ids::settings,
          {{"categorySettings", JsonObject{{"hems", JsonObject{{"showLid", "yes"}}},
                                           {"bogus", JsonObject{{"showLid", true}}},
                                           {"line", "not a map"},
                                           {"offshore", JsonObject{{"showLid", true}, {"x", 1}}}}}});
    EXPECT_FALSE(CategorySettings::valueOf(f.store, ActivityCategory::hems, showLid)) << "a text reads as the default";
    EXPECT_TRUE(CategorySettings::valueOf(f.store, ActivityCategory::offshore, showLid));

    // The wrong text under hems is carried over untouched, since only the map of the category
    // being changed is edited. The line entry was no map, so it is replaced by a fresh one.
    EXPECT_EQ(CategorySettings::withValue(f.store, ActivityCategory::line, showLid, false),
              (JsonObject{{"offshore", JsonObject{{"showLid", true}, {"x", 1}}},
                          {"hems", JsonObject{{"showLid", "yes"}}},
                          {"line", JsonObject{{"showLid", false}}}}))
        << "stored maps of known categories kept in category order; the rest dropped";
    QStringList order; // JsonObject's == ignores member order
    // The key is a view with a length, so data and size are passed together instead of relying on
    // a terminating zero.
    for (const auto& member : CategorySettings::withValue(f.store, ActivityCategory::line, showLid, false))
        order.append(QString::fromUtf8(member.key().data(), static_cast<qsizetype>(member.key().size())));
    EXPECT_EQ(order, (QStringList{"offshore", "hems", "line"}));
    // Changing one value keeps the other members of that category, here x.
    EXPECT_EQ(CategorySettings::withValue(f.store, ActivityCategory::offshore, showLid, false).at("offshore"),
              (JsonObject{{"showLid", false}, {"x", 1}}));

    f.put("user", "boss", {{"roles", JsonArray{"management"}}});
    f.put("user", "pilot", {{"roles", JsonArray{"pilot"}}});
    // A pilot has no such right by role; the added access fn.managePeople is what grants it.
    f.put("user", "granted", {{"roles", JsonArray{"pilot"}}, {"accessAdd", JsonArray{"fn.managePeople"}}});
    EXPECT_TRUE(canEditCategorySettings(Lookups::person(f.store, QStringLiteral("boss"))));
    EXPECT_FALSE(canEditCategorySettings(Lookups::person(f.store, QStringLiteral("pilot"))));
    EXPECT_TRUE(canEditCategorySettings(Lookups::person(f.store, QStringLiteral("granted"))));
    // With no person at all, the answer is no.
    EXPECT_FALSE(canEditCategorySettings(std::nullopt));
}
