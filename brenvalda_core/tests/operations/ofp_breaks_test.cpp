/*
 * Fills a store with one duty, its legs and its line flights, then checks which planned blocks
 * come out and after which legs a break falls. PlannedLinks and OfpBreaks both work from the
 * planlink entries on the duty, whose keys name a tasking, a sector of a line flight or a mission
 * message. Tests go on by putting more fields on the same ids and rely on the earlier fields
 * staying, so the order of puts and checks matters.
 */
#include "operations/ofp_breaks.h"
#include "support/flight_plan_fixture.h"
#include "model/lookups.h"
#include "line/planned_links.h"

#include <gtest/gtest.h>

namespace {

// Duty d1 of helicopter h1 on 1 May 2024 with legs L1..L5 in one OFP flight; a three-sector line
// flight lf1 (a route of four stops) and a one-sector line flight lf2 carried by tasking t1.
struct BreakFixture : FlightPlanFixture {
    BreakFixture()
    {
        duty("d1", "2024-05-01", {}, {{"helicopterId", "h1"}});
        flight("f1", "d1", "2024-05-01T05:00:00.000Z");
        // The index gives the legs their order in the duty, which later decides what the last leg
        // of a block is.
        for (int i = 1; i <= 5; ++i) leg(QStringLiteral("L%1").arg(i), "f1", "d1", i, {"", "", "", ""});
        // The blank stop does not count: the stops a, b, c, d make the three sectors that the
        // block test expects.
        put("lineFlight", "lf1",
            {{"departAt", "2024-05-01T07:00:00.000Z"}, {"helicopterId", "h1"}, {"status", "open"}, {"route", "custom"},
             {"routeType", JsonObject{{"name", "Islands"}, {"stops", JsonArray{"a", "b", "", "c", "d"}}}}});
    }
    QStringList ids(const QList<Leg>& legs)
    {
        QStringList out;
        for (const Leg& l : legs) out.append(l.id());
        return out;
    }
    // Reads the duty from the store at each call, so a check sees the puts made just before it.
    Duty duty1() { return *Lookups::duty(store, QStringLiteral("d1")); }
    QStringList after() { return ids(OfpBreaks::after(store, duty1())); }
};

} // namespace

TEST(PlannedLinksTest, LineSectorsAndTaskingBlocks)
{
    BreakFixture f;
    // L9 is no leg of this duty, so legsOf has to leave it out.
    f.put("tasking", "t1", {{"helicopterId", "h1"}, {"plannedAt", "2024-05-01T06:00:00.000Z"}, {"legIds", JsonArray{"L1", "L9"}}});
    f.put("tasking", "t2", {{"helicopterId", "h1"}, {"plannedAt", "2024-05-01T12:00:00.000Z"}});
    f.put("lineFlight", "lf2",
          {{"departAt", "2024-05-01T06:30:00.000Z"}, {"helicopterId", "h1"}, {"status", "closed"}, {"taskingId", "t1"}});
    f.put("lineFlight", "lf3", {{"departAt", "2024-05-01T08:00:00.000Z"}, {"helicopterId", "h1"}, {"status", "draft"}});
    f.put("duty", "d1", {{"planlink.t1", JsonArray{"L3"}}, {"planOut.t1", JsonArray{"L3x"}}});
    QStringList blocks;
    // The sector field counts from 0, so block lf1#0 is written as 1of3.
    for (const PlannedBlock& b : PlannedLinks::blocks(f.store, f.duty1()))
        blocks.append(b.id + (b.lineFlight ? "/" + QString::number(b.sector + 1) + "of" + QString::number(b.sectors) : QString()));
    EXPECT_EQ(blocks, (QStringList{"t1/1of1", "lf1#0/1of3", "lf1#1/2of3", "lf1#2/3of3", "t2"}))
        << "the one-sector flight takes its tasking's place; a draft flight gives no block";
    const PlannedBlock carried = PlannedLinks::blocks(f.store, f.duty1()).front();
    EXPECT_EQ(PlannedLinks::legsOf(f.store, f.duty1(), carried), (QStringList{"L1", "L3"}))
        << "the tasking's legs and the linked ones, the duty's own only";
}

TEST(OfpBreaksTest, AfterTheLastSectorOfALineFlightOnceLanded)
{
    BreakFixture f;
    // L3 is linked before L2 but comes later in the duty, so the break belongs after L3.
    f.put("duty", "d1", {{"planlink.lf1#0", JsonArray{"L1"}}, {"planlink.lf1#2", JsonArray{"L3", "L2"}}});
    EXPECT_TRUE(f.after().isEmpty()) << "the last sector's last leg has not landed";
    // The blanks around the time must not keep the leg from counting as landed.
    f.put("leg", "L3", {{"landing", " 10:40 "}});
    EXPECT_EQ(f.after(), QStringList{"L3"});
    // L3 stays landed here, so only the removed link can empty the result.
    f.put("duty", "d1", {{"planlink.lf1#2", nullptr}});
    EXPECT_TRUE(f.after().isEmpty()) << "a last sector without legs gives no break";
}

TEST(OfpBreaksTest, AfterTheLastLegOfAClosedMission)
{
    BreakFixture f;
    f.put("chatMessage", "msg1", {{"kind", "mission"}, {"mission", JsonObject{{"baseId", "b1"}}}});
    // Closed but marked as deleted, so its leg L5 must give no break.
    f.put("chatMessage", "msg2", {{"kind", "mission"}, {"mission", JsonObject{{"baseId", "b1"}}}, {"closedAt", "2024-05-01T11:00:00Z"}, {"_deleted", true}});
    // The 7 in the list is no leg id and must be passed over without spoiling the entry.
    f.put("duty", "d1",
          {{"planlink.msg1", JsonArray{"L4", "L2", 7}}, {"planlink.msg2", JsonArray{"L5"}}, {"planlink.plan:x", JsonArray{"L5"}},
           {"planlink.gone", JsonArray{"L5"}}});
    f.put("leg", "L2", {{"landing", "09:00"}});
    EXPECT_TRUE(f.after().isEmpty()) << "an open mission gives no break even when its legs landed";

    f.put("chatMessage", "msg1", {{"closedAt", "2024-05-01T11:00:00Z"}});
    EXPECT_EQ(f.after(), QStringList{"L4"}) << "its last leg in the duty's order, landed or not";
    EXPECT_TRUE(OfpBreaks::endsSection(f.store, f.duty1(), *Lookups::leg(f.store, QStringLiteral("L4"))));
    EXPECT_EQ(f.ids(OfpBreaks::due(f.store, f.duty1())), QStringList{"L4"});

    // The flag is keyed by leg id and takes the leg out of due, so a break is not applied twice.
    f.put("duty", "d1", {{"autoBreak.L4", true}});
    EXPECT_TRUE(OfpBreaks::due(f.store, f.duty1()).isEmpty());
    EXPECT_EQ(f.after(), QStringList{"L4"}) << "an applied break still ends its section";
}
