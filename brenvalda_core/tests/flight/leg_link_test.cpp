/*
 * Checks the two ways a leg takes over values: from a linked recording (LegLink) and from the leg
 * that follows it (LegMerge). LegLink derives times and fuel from the flight log, and syncPatch
 * keeps only those that differ from the leg and are not listed in its ovr array as typed. LegMerge
 * suggests joining two legs after a short stop and gives the first one the end of the second. The
 * results are field changes, which the tests apply with store.patch where they need the stored
 * leg.
 */
#include "support/flight_plan_fixture.h"
#include "flight/leg_link.h"
#include "flight/leg_merge.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

// A recording of I-ABCD on 1 May 2024 (local times 10:00 engine on, 10:05 take-off, 10:40
// landing, 10:45 engine off) with 1000 kg at the start; the type burns 120 kg/h on the ground
// and 360 kg/h in flight: 1000, 990, 780 and 770 kg at the four events.
struct LinkFixture : FlightPlanFixture {
    LinkFixture()
    {
        // Five minutes on the ground at 120 kg/h burn 10 kg, 35 minutes in flight at 360 kg/h burn
        // 210 kg, and the last five minutes burn 10 kg again: 1000 - 230 = 770.
        put("heliType", "t1", {{"name", "Test type"}, {"burnGround", 120}, {"burnFlight", 360}});
        put("helicopter", "h1", {{"registration", "I-ABCD"}, {"typeId", "t1"}});
        put("flightLog", "flightLog:r1",
            {{"helicopterId", "h1"}, {"fuelStart", 1000}, {"t.engineOn", "2024-05-01T08:00:00.000Z"},
             {"t.takeoff", "2024-05-01T08:05:00.000Z"}, {"t.landing", "2024-05-01T08:40:00.000Z"},
             {"t.engineOff", "2024-05-01T08:45:00.000Z"}});
    }
    Leg leg(const QString& id, const JsonObject& fields)
    {
        put("leg", id, fields);
        return *Lookups::leg(store, id);
    }
};

// The order of the changes is kept, so comparing with a list checks the order as well as the keys.
QStringList keysOf(const FieldChanges& changes)
{
    QStringList keys;
    for (const auto& [k, v] : changes) keys.append(k);
    return keys;
}

} // namespace

TEST(LegLinkTest, LinkedValuesFlowInExceptTypedOnes)
{
    LinkFixture f;
    const FieldChanges linked = LegLink::values(f.store, f.leg("L0", {{"flightLogId", "flightLog:r1"}}));
    // The recording has no block times, so engine on and engine off supply blockOff and blockOn.
    EXPECT_EQ(keysOf(linked), (QStringList{"blockOff", "takeoff", "landing", "blockOn", "fob", "fobEnd"}));
    EXPECT_EQ(*linked.find(u"landing"), Json("10:40"));
    EXPECT_EQ(*linked.find(u"fob"), Json(1000));
    EXPECT_EQ(*linked.find(u"fobEnd"), Json(770));

    // The landing of 10:39 differs from the recorded 10:40 and survives only because ovr lists it.
    const Leg leg = f.leg("L1", {{"flightLogId", "flightLog:r1"}, {"blockOff", "10:00"}, {"landing", "10:39"},
                                 {"fob", 1000.0}, {"ovr", JsonArray{"landing"}}});
    const auto patch = LegLink::syncPatch(f.store, leg);
    ASSERT_TRUE(patch);
    EXPECT_EQ(keysOf(*patch), (QStringList{"takeoff", "blockOn", "fobEnd"}))
        << "the typed landing stays, 1000.0 equals 1000, the block-off time is the same";

    const FieldChanges relinked = LegLink::relink(f.store, leg, "landing");
    // "landing" was the only entry, so ovr becomes null and not an empty array, and the recorded
    // time comes back.
    EXPECT_EQ(*relinked.find(u"ovr"), Json());
    EXPECT_EQ(*relinked.find(u"landing"), Json("10:40"));
    EXPECT_EQ(keysOf(LegLink::relink(f.store, leg, "from")), QStringList{"ovr"}) << "no value for it: only unlisted";
    EXPECT_EQ(*LegLink::override(leg, "takeoff").find(u"ovr"), (Json(JsonArray{"landing", "takeoff"})));
    // A field already listed is not added a second time.
    EXPECT_EQ(*LegLink::override(leg, "landing").find(u"ovr"), (Json(JsonArray{"landing"})));

    // Once applied, the patch has to leave nothing over; otherwise each further sync would write
    // the leg again.
    f.store.patch("leg", "L1", *patch);
    EXPECT_FALSE(LegLink::syncPatch(f.store, *Lookups::leg(f.store, QStringLiteral("L1")))) << "in step now";
    EXPECT_FALSE(LegLink::syncPatch(f.store, f.leg("L2", {{"landing", "10:00"}}))) << "not linked";
    // A link to a flight that is not in the store gives no values and does not fail.
    EXPECT_TRUE(LegLink::values(f.store, f.leg("L3", {{"flightLogId", "flightLog:gone"}})).empty());

    const FieldChanges all = LegLink::linkAll(f.store, *LandingSiteLookups::flightLog(f.store, QStringLiteral("flightLog:r1")));
    EXPECT_EQ(*all.find(u"flightLogId"), Json("flightLog:r1"));
    // Linking the whole leg also clears the list of typed fields, so the recording supplies all
    // the values it has.
    EXPECT_EQ(*all.find(u"ovr"), Json());
    f.store.patch("leg", "L4", all);
    EXPECT_FALSE(LegLink::syncPatch(f.store, *Lookups::leg(f.store, QStringLiteral("L4"))))
        << "a leg linked wholly leaves nothing for the first screen that shows it to write";
}

TEST(LegLinkTest, NoEngineOffFuelLeavesTheTypedEndFuel)
{
    LinkFixture f;
    f.put("flightLog", "flightLog:r2",
          {{"helicopterId", "h1"}, {"fuelStart", 800}, {"t.engineOn", "2024-05-02T08:00:00.000Z"},
           {"t.takeoff", "2024-05-02T08:05:00.000Z"}});
    const Leg leg = f.leg("L1", {{"flightLogId", "flightLog:r2"}, {"fobEnd", 500}});
    const auto patch = LegLink::syncPatch(f.store, leg);
    ASSERT_TRUE(patch);
    // The flight has no engine-off, so its end fuel cannot be worked out. The key has to be
    // absent: a null in the patch would wipe the typed 500.
    EXPECT_FALSE(patch->contains(u"fobEnd"));
    EXPECT_TRUE(patch->contains(u"fob"));
}

TEST(LegMergeTest, SuggestedForAShortStopWithTheSamePeople)
{
    struct Case {
        const char* landing;
        const char* takeoff;
        int secondAdults;
        bool suggested;
    };
    // A stop of three minutes is short enough, four is not. 23:59 to 00:01 counts as two minutes
    // across midnight, while 10:40 to 10:39 would be nearly a whole day. A different number of
    // adults or a missing take-off also rules the merge out.
    const Case cases[] = {
        {"10:40", "10:43", 2, true}, {"10:40", "10:44", 2, false}, {"23:59", "00:01", 2, true},
        {"10:40", "10:40", 2, true}, {"10:40", "10:39", 2, false}, {"10:40", "10:41", 3, false},
        {"10:40", "", 2, false},
    };
    for (const Case& c : cases) {
        // A new store for each case, so legs a and b hold only the fields of that case.
        FlightPlanFixture f;
        f.put("leg", "a", {{"landing", c.landing}, {"paxA", 2}});
        f.put("leg", "b", {{"takeoff", c.takeoff}, {"paxA", c.secondAdults}});
        EXPECT_EQ(LegMerge::suggest(*Lookups::leg(f.store, QStringLiteral("a")), *Lookups::leg(f.store, QStringLiteral("b"))),
                  c.suggested)
            << c.landing << " " << c.takeoff << " " << c.secondAdults;
    }
}

TEST(LegMergeTest, TheFirstLegTakesTheEndOfTheSecond)
{
    FlightPlanFixture f;
    f.put("leg", "a", {{"to", "X"}, {"landing", "10:40"}, {"landings", 2}, {"merged", JsonArray{"old"}}});
    f.put("leg", "b", {{"to", "Y"}, {"landing", "11:20"}, {"blockOn", "11:25"}, {"night", true}});
    f.put("leg", "c", {{"night", false}});
    const Leg a = *Lookups::leg(f.store, QStringLiteral("a"));
    const FieldChanges changes = LegMerge::values(a, *Lookups::leg(f.store, QStringLiteral("b")));
    EXPECT_EQ(keysOf(changes), (QStringList{"to", "landing", "blockOn", "landings", "night", "merged"}));
    EXPECT_EQ(*changes.find(u"to"), Json("Y"));
    // The second leg names no landings, so the count of the first stays at 2.
    EXPECT_EQ(*changes.find(u"landings"), Json(2));
    // The id of the second leg goes after those merged earlier, which are kept.
    EXPECT_EQ(*changes.find(u"merged"), (Json(JsonArray{"old", "b"})));

    // Leg c has no landing or block-on time, so these keys are left out and the first leg's 10:40
    // is not cleared. Its night of false is not written either. The destination is written even
    // when c has none, so the old "X" does not remain.
    const FieldChanges byDay = LegMerge::values(a, *Lookups::leg(f.store, QStringLiteral("c")));
    EXPECT_EQ(keysOf(byDay), (QStringList{"to", "landings", "merged"}));
    EXPECT_EQ(*byDay.find(u"to"), Json(""));
}
