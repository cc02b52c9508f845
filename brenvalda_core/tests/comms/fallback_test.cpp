/*
 * Checks the fallback lookups against records put into a DutyFixture's store: the checklist steps
 * with their draft flag, the crew of a base at a given moment, and the base's phone number. The
 * checklist test rewrites one record step by step, so each expectation depends on the writes
 * before it. The crew tests combine a duty's seats with the roster and then move the clock through
 * one day.
 */
#include "comms/fallback.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

TEST(FallbackChecklist, StoredStepsElseTheEightBuiltInOnesAndTheDraftFlag)
{
    DutyFixture f;
    // Nothing is stored yet, so this covers the missing record: built-in steps, marked as a draft.
    const FallbackChecklist none = FallbackLookups::fallbackChecklist(f.store);
    ASSERT_EQ(none.steps().size(), 8);
    EXPECT_EQ(none.steps().front().id, QStringLiteral("note"));
    EXPECT_EQ(none.steps().back().id, QStringLiteral("record"));
    EXPECT_TRUE(none.draft());

    // Entries that are no maps, without a text id or with a blank text are skipped.
    f.put("ocFallback", "ocFallback:checklist",
          {{"steps", JsonArray{JsonObject{{"id", "a1"}, {"text", "  Call the base  "}}, "junk", JsonObject{{"id", 7}, {"text", "x"}},
                               JsonObject{{"id", "b2"}, {"text", "   "}}, JsonObject{{"id", "c3"}, {"text", 112}},
                               JsonObject{{"id", "d4"}}}},
           {"draft", false}});
    const FallbackChecklist stored = FallbackLookups::fallbackChecklist(f.store);
    // Of six entries two survive: a1 with its blanks trimmed, and c3, whose number 112 is read as
    // text. A numeric id is not converted in the same way, so the entry with id 7 drops out.
    EXPECT_EQ(stored.steps(), (QList<FallbackStep>{{"a1", "Call the base"}, {"c3", "112"}}));
    EXPECT_FALSE(stored.draft());

    // Saved empty, the list reads as the built-in steps again; only exactly false is no draft.
    f.store.patch("ocFallback", "ocFallback:checklist", FallbackChecklist::fields({}, true));
    EXPECT_EQ(FallbackLookups::fallbackChecklist(f.store).steps().size(), 8);
    f.store.patch("ocFallback", "ocFallback:checklist", {{"draft", "no"}});
    EXPECT_TRUE(FallbackLookups::fallbackChecklist(f.store).draft());
}

TEST(FallbackCrew, TheCommanderFirstThenTheSeatsThenTheRosteredByName)
{
    DutyFixture f;
    f.put("base", "b1", {{"name", "Bari"}, {"phone", "  +39 080 1  "}});
    f.put("base", "b2", {{"name", "Lecce"}, {"phone", " "}});
    f.person("zed", {"nurse"}, {{"firstName", "Zed"}});
    f.person("cap", {"pilot"}, {{"firstName", "Yara"}});
    f.person("ann", {"pilot"}, {{"firstName", "Ann"}});
    f.person("bob", {"pilot"}, {{"firstName", "Bob"}});
    f.put("activity", "a1", {{"baseId", "b1"}});
    f.duty("d1", "a1", "2024-05-02", "day",
           {{"baseId", "b1"}, {"crew.nurse", seat("zed")}, {"crew.commander", seat("cap")}});
    // The names are listed as bob, ann, yet Ann must come out before Bob. Zed precedes both
    // because a seat on the duty outranks the roster.
    f.roster("a1", "2024-05-02", "day", {"bob", "ann"}, {{"baseId", "b1"}});
    const QDateTime now = localTime(2024, 5, 2, 10);
    EXPECT_EQ(FallbackLookups::fallbackCrew(f.store, "b1", now), (QStringList{"cap", "zed", "ann", "bob"}));
    EXPECT_EQ(FallbackLookups::basePhone(f.store, "b1"), QStringLiteral("+39 080 1"));
    // A phone of nothing but blanks counts as no phone, just like a base that does not exist.
    EXPECT_FALSE(FallbackLookups::basePhone(f.store, "b2"));
    EXPECT_FALSE(FallbackLookups::basePhone(f.store, "nowhere"));
}

// Only who is at the base at that hour: not yesterday's or tomorrow's roster, nor a shift over.
TEST(FallbackCrew, OnlyTheShiftsRunningAtThatHour)
{
    DutyFixture f;
    f.put("base", "b1", {{"name", "Bari"}});
    for (const char* id : {"day", "night", "yday", "tmrw", "gone"}) f.person(id, {"pilot"}, {{"firstName", id}});
    f.put("activity", "a1", {{"baseId", "b1"}});
    f.roster("a1", "2024-05-02", "day", {"day"}, {{"baseId", "b1"}});
    f.roster("a1", "2024-05-02", "night", {"night"}, {{"baseId", "b1"}});
    f.roster("a1", "2024-05-01", "night", {"yday"}, {{"baseId", "b1"}});
    f.roster("a1", "2024-05-03", "day", {"tmrw"}, {{"baseId", "b1"}});
    // This day shift ended the evening before, so it must be missing even at 3:00, when the night
    // shift of the same date is still running.
    f.roster("a1", "2024-05-01", "day", {"gone"}, {{"baseId", "b1"}});
    const struct {
        int hour;
        QStringList expected;
    } cases[] = {
        {3, {"yday"}},           // last night's shift only
        {7, {"day", "yday"}},    // the day shift has begun, the night one not yet handed over
        {13, {"day"}},
        {19, {"day", "night"}},
        {22, {"night"}},
    };
    // Hours 7 and 19 fall where two shifts overlap, so both crews are expected there, sorted by
    // name. At 3:00 the crew comes from the roster dated the day before.
    for (const auto& c : cases) {
        QStringList got = FallbackLookups::fallbackCrew(f.store, "b1", localTime(2024, 5, 2, c.hour));
        EXPECT_EQ(got, c.expected) << c.hour << ":00";
    }
}
