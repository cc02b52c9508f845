/*
 * Checks the engine power check record: who may change one, when it passes, which helicopter model
 * fails at a zero margin, and how a helicopter's list is sorted. Fields are built as JSON, put
 * into the store of an EntityFixture, and the stored record is wrapped in a PowerCheck, so the
 * verdicts are read from stored data as they would be elsewhere. A verdict has three values: true,
 * false, or nullopt when the numbers do not allow a judgement. The engine's verdict takes
 * failOnEqual as an argument, while the verdict on the whole check reads it from the record.
 */
#include "maintenance/power_check.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds the fields of engine n. The keys come from PowerCheck::key, so the tests do not depend on
// how a key is spelled. A value passed as Json() still creates its key, holding null, and that is
// how the cases below express a number that was not recorded.
JsonObject powerTestEngine(int n, Json itt, Json maxItt, Json ng, Json maxNg)
{
    JsonObject out;
    out[PowerCheck::key(n, "itt").toStdString()] = std::move(itt);
    out[PowerCheck::key(n, "maxItt").toStdString()] = std::move(maxItt);
    out[PowerCheck::key(n, "ng").toStdString()] = std::move(ng);
    out[PowerCheck::key(n, "maxNg").toStdString()] = std::move(maxNg);
    return out;
}

// Takes a by value, so the caller's object stays as it was and can be merged again. Where both
// objects have a key, the value from b wins.
JsonObject powerTestMerged(JsonObject a, const JsonObject& b)
{
    for (const auto& kv : b) a[kv.key()] = kv.value();
    return a;
}

} // namespace

// The office corrects any check; anyone else only a check recorded in their own name.
TEST(PowerCheckTest, WhoChangesACheck)
{
    EntityFixture f;
    const Person office(f.put("user", "u-office", {{"roles", JsonArray{"secretary"}}}));
    const Person pilot(f.put("user", "u-pilot", {{"roles", JsonArray{"pilot"}}}));
    struct Case {
        const char* name;
        // A reference, so the Person objects must be declared before the table and outlive it.
        const Person& person;
        QString recordedBy;
        bool may;
    } cases[] = {
        {"the office, another's check", office, "u-pilot", true},
        {"the office, a check naming nobody", office, "", true},
        {"the pilot, own check", pilot, "u-pilot", true},
        {"the pilot, another's check", pilot, "u-other", false},
        {"the pilot, a check naming nobody", pilot, "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PowerCheckRules::canEdit(c.person, c.recordedBy), c.may) << c.name;
}

TEST(PowerCheckTest, EngineVerdictAgainstTheMargins)
{
    struct Case {
        const char* name;
        JsonObject fields;
        bool failOnEqual;
        // Nullopt means the engine cannot be judged, which is different from a failure.
        std::optional<bool> passed;
    } cases[] = {
        {"zero NG margin without failOnEqual", powerTestEngine(1, Json(700), Json(750), Json(97.5), Json(97.5)), false, true},
        {"zero NG margin with failOnEqual", powerTestEngine(1, Json(700), Json(750), Json(97.5), Json(97.5)), true, false},
        {"zero ITT margin with failOnEqual", powerTestEngine(1, Json(750), Json(750), Json(90), Json(97.5)), true, false},
        {"ITT over the limit", powerTestEngine(1, Json(751), Json(750), Json(90), Json(97.5)), false, false},
        {"decimal comma", powerTestEngine(1, Json(700), Json(750), toJson("97,4"), Json(97.5)), true, true},
        {"ITT no number", powerTestEngine(1, toJson("hot"), Json(750), Json(90), Json(97.5)), false, std::nullopt},
        {"NG missing", powerTestEngine(1, Json(700), Json(750), Json(), Json(97.5)), false, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new store for each case, because the cases reuse the same record id.
        EntityFixture f;
        const PowerCheck check(f.put(PowerCheck::recordType, "powerCheck:x", c.fields));
        EXPECT_EQ(check.engine(1).passed(c.failOnEqual), c.passed) << c.name;
    }
    EntityFixture f;
    const PowerCheck check(f.put(PowerCheck::recordType, "powerCheck:x", powerTestEngine(1, Json(700), Json(750), toJson("97,4"), Json(97.5))));
    // The number was stored as text with a decimal comma and still reads as 97.4.
    EXPECT_DOUBLE_EQ(*check.engine(1)["ng"], 97.4);
    // 97.5 - 97.4 is not exactly 0.1 in binary, hence the tolerance; the ITT margin, 750 - 700 =
    // 50, is exact and can be compared directly.
    EXPECT_NEAR(*check.engine(1).ngMargin(), 0.1, 1e-9);
    EXPECT_EQ(*check.engine(1).ittMargin(), 50);
    // The record has fields for engine 1 alone, so asking for engine 2 gives an empty reading and
    // not an error.
    EXPECT_TRUE(check.engine(2).isEmpty());
}

TEST(PowerCheckTest, CheckVerdictNeedsBothEngines)
{
    const auto good = [](int n) { return powerTestEngine(n, Json(700), Json(750), Json(90), Json(97)); };
    // ITT is 50 over its limit, which fails the engine although its NG margin of 7 is fine. In
    // good the ITT margin is +50; in half the NG is null, so that engine has no verdict.
    const auto bad = [](int n) { return powerTestEngine(n, Json(800), Json(750), Json(90), Json(97)); };
    const auto half = [](int n) { return powerTestEngine(n, Json(700), Json(750), Json(), Json(97)); };
    struct Case {
        const char* name;
        JsonObject fields;
        // One failed engine settles the check even if the other is incomplete. Without a failure,
        // an incomplete engine keeps the verdict open, so true needs two passed engines.
        std::optional<bool> passed;
    } cases[] = {
        {"passed and incomplete", powerTestMerged(good(1), half(2)), std::nullopt},
        {"passed and failed", powerTestMerged(good(1), bad(2)), false},
        {"incomplete and failed", powerTestMerged(half(1), bad(2)), false},
        {"both passed", powerTestMerged(good(1), good(2)), true},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EntityFixture f;
        EXPECT_EQ(PowerCheck(f.put(PowerCheck::recordType, "powerCheck:x", c.fields)).passed(), c.passed) << c.name;
    }
    // failOnEqual holds only as the boolean true.
    EntityFixture f;
    // Engine 1 stands exactly at its ITT limit, 750 of 750, and engine 2 passes clearly, so the
    // verdict of the whole check turns on failOnEqual alone.
    const auto zero = powerTestMerged(powerTestEngine(1, Json(750), Json(750), Json(90), Json(97)), good(2));
    EXPECT_EQ(PowerCheck(f.put(PowerCheck::recordType, "powerCheck:a", powerTestMerged(zero, {{"failOnEqual", "true"}}))).passed(), true);
    EXPECT_EQ(PowerCheck(f.put(PowerCheck::recordType, "powerCheck:b", powerTestMerged(zero, {{"failOnEqual", true}}))).passed(), false);
}

TEST(PowerCheckTest, ZeroMarginFailsOnlyForTheOneModel)
{
    struct Case {
        const char* model;
        bool fails;
    } cases[] = {{"AW169", true}, {"aw169", true}, {"AW 169", true}, {"aw-169", true},
                 {"AW139", false}, {"AW169X", false}, {"", false}};
    // Case, spaces and hyphens do not matter, but the rest of the name must match in full:
    // "aw-169" counts as the AW169, "AW169X" does not.
    for (const Case& c : cases) EXPECT_EQ(PowerCheck::failsOnEqual(QString::fromLatin1(c.model)), c.fails) << c.model;
}

TEST(PowerCheckTest, ListIsNewestFirstWithUndatedChecksLast)
{
    EntityFixture f;
    f.put(PowerCheck::recordType, "powerCheck:none", {{"helicopterId", "h1"}});
    f.put(PowerCheck::recordType, "powerCheck:old", {{"helicopterId", "h1"}, {"at", "2024-01-01T10:00:00Z"}});
    // A date that cannot be parsed is treated like a missing one: the record stays in the list,
    // after the dated ones.
    f.put(PowerCheck::recordType, "powerCheck:bad", {{"helicopterId", "h1"}, {"at", "soon"}});
    f.put(PowerCheck::recordType, "powerCheck:new", {{"helicopterId", "h1"}, {"at", "2024-06-01T10:00:00Z"}});
    // The newest date for h1, so it would head the list if deleted records were not left out.
    f.put(PowerCheck::recordType, "powerCheck:gone", {{"helicopterId", "h1"}, {"at", "2024-07-01T10:00:00Z"}, {"_deleted", true}});
    f.put(PowerCheck::recordType, "powerCheck:other", {{"helicopterId", "h2"}, {"at", "2024-07-01T10:00:00Z"}});
    QStringList ids;
    for (const PowerCheck& c : PowerCheckLookups::powerChecks(f.store, "h1")) ids.append(c.id());
    // The two undated checks keep the order in which they were put, none before bad.
    EXPECT_EQ(ids, (QStringList{"powerCheck:new", "powerCheck:old", "powerCheck:none", "powerCheck:bad"}));
}
