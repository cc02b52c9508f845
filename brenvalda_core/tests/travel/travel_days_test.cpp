/*
 * Checks how saving or removing a trip marks its traveller's days as travelling and takes the
 * marks back later. Every change runs through one loop: copy the stored trip, change it, let
 * travelDayChanges compare the two, then write its result to the dayStatus records and to the
 * trip's painted list. That list holds the days the trip has claimed, so a later save depends on
 * what the earlier one stored.
 */
#include "support/entity_fixture.h"
#include "model/ids.h"
#include "travel/travel_days.h"

#include <gtest/gtest.h>

namespace {

// Saves trips the way the travel screens do: copy the stored trip, patch it, compute the
// day changes from the copy and the stored trip, and write them back.
struct DaysFixture : EntityFixture {
    // Holds the day changes of the latest apply only; an empty map means that no day record had to
    // be written.
    QMap<QString, FieldChanges> lastDays;

    // The copy has to be taken before put patches the record, or the old dates and traveller would
    // be lost to the comparison. An id not yet stored gives no copy and so counts as a new trip.
    void save(const QString& id, const JsonObject& fields)
    {
        const SyncRecord* stored = store.get(id);
        const std::optional<SyncRecord> copy = stored ? std::optional(stored->copy()) : std::nullopt;
        put("trip", id, fields);
        apply(copy, Trip(*store.get(id)));
    }
    // The id must name a stored trip, as the record is copied at once. With no trip afterwards,
    // the days it had claimed are given back.
    void removeTrip(const QString& id)
    {
        const SyncRecord copy = store.get(id)->copy();
        store.remove("trip", id);
        apply(copy, std::nullopt);
    }
    void apply(const std::optional<SyncRecord>& before, const std::optional<Trip>& after)
    {
        const auto changes = TravelLookups::travelDayChanges(store, before ? std::optional(Trip(*before)) : std::nullopt, after);
        lastDays = changes.days;
        for (auto it = changes.days.begin(); it != changes.days.end(); ++it) store.patch("dayStatus", Ids::dayStatus(it.key()), *it);
        // The new claims are stored on the trip for the next save to start from. A removed trip
        // has nowhere to keep them, and an unchanged list is not written again.
        if (after && after->painted() != changes.painted) store.patch("trip", after->id(), {{"painted", toJson(changes.painted)}});
    }
    // A missing day record and a cleared field both read as "-", so the tests need not tell them
    // apart.
    QString state(const char* day, const char* person)
    {
        const SyncRecord* rec = store.get(Ids::dayStatus(day));
        return rec ? rec->str(QStringLiteral("p.") + person).value_or(QStringLiteral("-")) : QStringLiteral("-");
    }
    QStringList painted(const char* id) { return Trip(*store.get(id)).painted(); }
};

const JsonObject march{{"userId", "r"}, {"date", "2025-03-01"}, {"endDate", "2025-03-03"}, {"status", "accepted"}};

TEST(TravelDayChangesTest, PaintsFreeDaysOnlyAndLeavesOtherStates)
{
    DaysFixture f;
    // Both states are there before the trip is saved. The trip may overwrite neither, and may not
    // claim the 3rd although its state is already the wanted one.
    f.put("dayStatus", "dayStatus:2025-03-02", {{"date", "2025-03-02"}, {"p.r", "off"}});
    f.put("dayStatus", "dayStatus:2025-03-03", {{"date", "2025-03-03"}, {"p.r", "travelling"}});
    f.save("trip:1", march);
    EXPECT_EQ(f.painted("trip:1"), QStringList({"2025-03-01"}));
    EXPECT_EQ(f.state("2025-03-01", "r"), "travelling");
    EXPECT_EQ(f.state("2025-03-02", "r"), "off");
    EXPECT_EQ(f.lastDays.keys(), QStringList({"2025-03-01"}));
    // The patch carries the date as well, since it may be creating the day record.
    EXPECT_EQ(*f.lastDays.first().find(u"date"), Json("2025-03-01"));

    // Saving again changes nothing and keeps the day painted.
    f.save("trip:1", {{"notes", "again"}});
    EXPECT_TRUE(f.lastDays.isEmpty());
    EXPECT_EQ(f.painted("trip:1"), QStringList({"2025-03-01"}));

    // The day set travelling by hand was never claimed: removing the trip leaves it.
    f.removeTrip("trip:1");
    EXPECT_EQ(f.state("2025-03-01", "r"), "-");
    EXPECT_EQ(f.state("2025-03-03", "r"), "travelling");
    EXPECT_EQ(f.state("2025-03-02", "r"), "off");
}

TEST(TravelDayChangesTest, StatesThatStopCountingClearTheirDays)
{
    struct Case {
        const char* name;
        JsonObject change;
        QStringList travellingAfter;
    };
    // A trip without a status still counts when it has a booking, as "booked" shows; denied and
    // proposed trips do not. In "moved" the trip goes from the 1st to 3rd to the 3rd and 4th: two
    // days are cleared, the 3rd stays and the 4th is new.
    const Case cases[] = {
        {"denied", {{"status", "denied"}}, {}},
        {"proposed again", {{"status", "proposed"}}, {}},
        {"booked", {{"status", nullptr}, {"bookings", JsonArray{JsonObject{{"means", "train"}}}}}, {"2025-03-01", "2025-03-02", "2025-03-03"}},
        {"shortened", {{"endDate", "2025-03-02"}}, {"2025-03-01", "2025-03-02"}},
        {"moved", {{"date", "2025-03-03"}, {"endDate", "2025-03-04"}}, {"2025-03-03", "2025-03-04"}},
        {"date removed", {{"date", nullptr}}, {}},
    };
    for (const Case& c : cases) {
        // A new store per case, so that no state is left over from the case before.
        DaysFixture f;
        f.save("trip:1", march);
        f.save("trip:1", c.change);
        QStringList travelling;
        for (const char* day : {"2025-03-01", "2025-03-02", "2025-03-03", "2025-03-04"})
            if (f.state(day, "r") == "travelling") travelling.append(day);
        EXPECT_EQ(travelling, c.travellingAfter) << c.name;
        EXPECT_EQ(f.painted("trip:1"), c.travellingAfter) << c.name;
    }
}

TEST(TravelDayChangesTest, AnotherTripOfTheSamePersonKeepsTheDay)
{
    DaysFixture f;
    f.save("trip:1", march);
    f.save("trip:2", {{"userId", "r"}, {"date", "2025-03-03"}, {"endDate", "2025-03-05"}});
    // trip:2 also covers the 3rd, but trip:1 has marked it already, so trip:2 claims only the two
    // days after it.
    EXPECT_EQ(f.painted("trip:2"), QStringList({"2025-03-04", "2025-03-05"}));
    f.removeTrip("trip:1");
    EXPECT_EQ(f.state("2025-03-01", "r"), "-");
    EXPECT_EQ(f.state("2025-03-03", "r"), "travelling") << "trip:2 covers it";
    // The 3rd is missing from the changes altogether. Clearing it and marking it again would have
    // been an extra write.
    EXPECT_EQ(f.lastDays.keys(), QStringList({"2025-03-01", "2025-03-02"}));
}

TEST(TravelDayChangesTest, ChangingTheTravellerMovesTheDaysInOneChange)
{
    DaysFixture f;
    f.save("trip:1", march);
    f.save("trip:1", {{"userId", "p"}});
    ASSERT_EQ(f.lastDays.size(), 3);
    // One patch per day marks the new traveller and clears the old one, so there is no moment with
    // both or neither marked.
    const FieldChanges& day = f.lastDays.value("2025-03-02");
    ASSERT_TRUE(day.find(u"p.p") && day.find(u"p.r"));
    EXPECT_EQ(*day.find(u"p.p"), Json("travelling"));
    EXPECT_TRUE(day.find(u"p.r")->is_null());
    EXPECT_EQ(f.state("2025-03-02", "r"), "-");
    EXPECT_EQ(f.painted("trip:1"), QStringList({"2025-03-01", "2025-03-02", "2025-03-03"}));
}

TEST(TravelDayChangesTest, NothingForATripWithoutTravellerOrDays)
{
    DaysFixture f;
    // Neither an old nor a new trip is valid input and gives an empty result.
    const auto none = TravelLookups::travelDayChanges(f.store, std::nullopt, std::nullopt);
    EXPECT_TRUE(none.days.isEmpty() && none.painted.isEmpty());
    f.save("trip:nobody", {{"date", "2025-03-01"}});
    EXPECT_TRUE(f.lastDays.isEmpty()) << "no person to mark";
    // The deleted record still holds "travelling". If it were read, the day would look taken and
    // the trip would not claim it.
    f.put("dayStatus", "dayStatus:2025-03-09", {{"p.r", "travelling"}, {"_deleted", true}});
    f.save("trip:deleted-day", {{"userId", "r"}, {"date", "2025-03-09"}});
    EXPECT_EQ(f.painted("trip:deleted-day"), QStringList({"2025-03-09"})) << "a deleted day record counts as no state";
}

} // namespace
