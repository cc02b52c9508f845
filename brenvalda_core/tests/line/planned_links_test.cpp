/*
 * Checks how the legs a crew flies are tied to the planned blocks of the duty's day, which come
 * from taskings and line flights. The fixture stores one duty with one flight plan, and each test
 * adds taskings, flights and legs to it. PlannedLinks answers with FieldChanges for the duty; the
 * tests apply them and fetch the duty again before the next call, because links, marks and
 * decisions are all kept as fields of the duty. The later tests follow crew decisions to the
 * office's list of cancellations and linked legs to the line sectors they fly.
 */
#include "line/planned_links.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

const QString linkDay = QStringLiteral("2026-06-01");

// One duty of helicopter h1 with a flight plan whose legs are added in order.
struct PlannedLinksFixture : LineFixture {
    PlannedLinksFixture()
    {
        // The duty needs the helicopter: taskings and line flights are matched to it by helicopter
        // as well as by day.
        duty("duty:1", "act", linkDay, "day", {{"helicopterId", "h1"}});
        put("form", "form:ofp", {{"formType", "ofp"}, {"dutyId", "duty:1"}, {"createdAt", "2026-06-01T05:00:00.000Z"}});
    }

    const SyncRecord& leg(const QString& id, int index, JsonObject more = {})
    {
        // Set after the caller's fields, so these win if more holds the same keys.
        more["flightId"] = "form:ofp";
        more["dutyId"] = "duty:1";
        more["index"] = index;
        return put("leg", id, more);
    }

    // A tasking of h1 planned for that local time.
    const SyncRecord& tasking(const QString& id, int hour, JsonArray points, JsonObject more = {})
    {
        more["helicopterId"] = "h1";
        more["plannedAt"] = lineUtc(2026, 6, 1, hour, 0);
        more["sentAt"] = lineUtc(2026, 5, 31, 18, 0);
        more["points"] = std::move(points);
        return put("tasking", id, more);
    }

    // Asks for the view again on each call, so that changes applied in between are seen.
    Duty theDuty() const { return dutyView("duty:1"); }
    void applyToDuty(const FieldChanges& changes) { store.patch("duty", "duty:1", changes); }

    QStringList blockIds()
    {
        QStringList out;
        for (const PlannedBlock& b : PlannedLinks::blocks(store, theDuty())) out.append(b.id);
        return out;
    }

    PlannedBlock block(const QString& id)
    {
        // The blocks are built anew for each lookup, so a block fetched before a change to the
        // store should not be used after it.
        for (const PlannedBlock& b : PlannedLinks::blocks(store, theDuty()))
            if (b.id == id) return b;
        // ADD_FAILURE records the failure and goes on, which a function with a return value needs:
        // the fatal GoogleTest macros only work where nothing is returned. The test then continues
        // with an empty block.
        ADD_FAILURE() << "no block " << id.toStdString();
        return {};
    }
};

JsonObject linkPoint(const char* name, double lat, double lon) { return JsonObject{{"lat", lat}, {"lon", lon}, {"name", name}}; }

} // namespace

TEST(PlannedLinkBlocks, LineFlightsGiveABlockPerSectorAndReplaceTheTaskingThatCarriesThem)
{
    PlannedLinksFixture fx;
    fx.tasking("tasking:a", 7, JsonArray{linkPoint("Base", 46.5, 11.3), linkPoint("Hut", 46.8, 11.6)});
    fx.tasking("tasking:b", 16, JsonArray{linkPoint("Base", 46.5, 11.3)});
    // Three stops make two sectors, numbered from 0, and each gets its own block with the sector
    // after the "#".
    const JsonObject threeStops{{"name", "Loop"}, {"stops", JsonArray{"valdora", "pralto", "fenice"}}};
    // p1 names no stops and flies both sectors, p2 leaves at stop 1 and p3 boards there. That
    // makes two booked on each sector although there are three passengers.
    fx.flight("lineFlight:two", {{"departAt", lineUtc(2026, 6, 1, 9, 0)}, {"helicopterId", "h1"}, {"status", "open"},
                                 {"route", "type-1"}, {"routeType", threeStops},
                                 {"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"kg", 80}}, JsonObject{{"s", "p2"}, {"kg", 80}, {"to", 1}},
                                                           JsonObject{{"s", "p3"}, {"kg", 80}, {"from", 1}}}}});
    // This flight carries tasking:b, so the two share one block. It keeps the tasking's id and
    // holds both records, and no block lineFlight:one appears in the list.
    fx.flight("lineFlight:one", {{"departAt", lineUtc(2026, 6, 1, 12, 0)}, {"helicopterId", "h1"}, {"status", "closed"},
                                 {"taskingId", "tasking:b"}});
    // The next three give no block: a draft, a cancelled flight and one of another helicopter.
    fx.flight("lineFlight:draft", {{"departAt", lineUtc(2026, 6, 1, 13, 0)}, {"helicopterId", "h1"}, {"status", "draft"}});
    fx.flight("lineFlight:cancelled", {{"departAt", lineUtc(2026, 6, 1, 14, 0)}, {"helicopterId", "h1"}, {"status", "cancelled"}});
    fx.flight("lineFlight:otherHeli", {{"departAt", lineUtc(2026, 6, 1, 9, 0)}, {"helicopterId", "h2"}, {"status", "open"}});

    EXPECT_EQ(fx.blockIds(), (QStringList{"tasking:a", "lineFlight:two#0", "lineFlight:two#1", "tasking:b"}));
    const PlannedBlock first = fx.block("lineFlight:two#0");
    EXPECT_EQ(first.title, "Valdora → Pralto");
    EXPECT_EQ(first.detail, "Line flight · flight 1 of 2 · 2 booked");
    EXPECT_EQ(fx.block("lineFlight:two#1").detail, "Line flight · flight 2 of 2 · 2 booked");
    // Without leg minutes the second sector's time is unknown; it stays beside its flight.
    EXPECT_FALSE(fx.block("lineFlight:two#1").time);
    const PlannedBlock carried = fx.block("tasking:b");
    ASSERT_TRUE(carried.lineFlight);
    EXPECT_EQ(carried.lineFlight->id(), "lineFlight:one");
    EXPECT_TRUE(carried.tasking);
    const PlannedBlock tasking = fx.block("tasking:a");
    EXPECT_EQ(tasking.from, "Base");
    EXPECT_EQ(tasking.to, "Hut");

    // A duty without helicopter has no blocks of taskings or flights.
    fx.duty("duty:none", "act", linkDay, "day");
    EXPECT_TRUE(PlannedLinks::blocks(fx.store, fx.dutyView("duty:none")).isEmpty());
}

TEST(PlannedLinkPicking, PlaceFirstThenTheNearestTime)
{
    PlannedLinksFixture fx;
    // All three taskings start at Base, so the start alone can't tell them apart; the destination
    // or the time has to.
    fx.tasking("tasking:7", 7, JsonArray{linkPoint("Base", 46.5, 11.3), linkPoint("Hut", 46.8, 11.6)});
    fx.tasking("tasking:10", 10, JsonArray{linkPoint("Base", 46.5, 11.3), linkPoint("Lake", 46.7, 11.5)});
    fx.tasking("tasking:any", 9, JsonArray{linkPoint("Base", 46.5, 11.3), linkPoint("Field", 46.6, 11.4)}, {{"anyTime", true}});
    const QList<PlannedBlock> blocks = PlannedLinks::blocks(fx.store, fx.theDuty());
    // Places are compared without regard to capitals and outer spaces. After that the nearest time
    // decides: 07:50 is 50 minutes from tasking:7 and 130 from tasking:10, and 09:45 is 15 minutes
    // from tasking:10. "9.50" is not read as a time here, so that leg has nothing to go on and
    // gets the first block.
    struct Case {
        const char* name;
        JsonObject leg;
        const char* block;
    } cases[] = {
        {"the destination in other letters", {{"from", "elsewhere"}, {"to", "  lake "}}, "tasking:10"},
        {"nearest in time, four digits", {{"takeoff", "0750"}}, "tasking:7"},
        {"nearest in time, one-digit hour", {{"takeoff", "9:50"}}, "tasking:10"},
        {"block-off when there is no take-off", {{"blockOff", "10:20"}}, "tasking:10"},
        {"a point between hour and minutes gives no time", {{"takeoff", "9.50"}}, "tasking:7"},
        {"all start at the base: time decides", {{"from", " base "}, {"takeoff", "09:45"}}, "tasking:10"},
    };
    int index = 0;
    // The blocks were fetched before the loop, so the legs added here can't change what the later
    // cases choose from.
    for (const Case& c : cases) {
        const Leg leg(fx.leg(QStringLiteral("leg:%1").arg(index), index, c.leg));
        ++index;
        EXPECT_EQ(PlannedLinks::pick(blocks, fx.theDuty(), leg).id, c.block) << c.name;
    }
    // With no leg to compare, the first block is offered.
    EXPECT_EQ(PlannedLinks::pick(blocks, fx.theDuty(), std::nullopt).id, "tasking:7");
}

TEST(PlannedLinkLinking, AutomaticLinkingGivesEachOpenBlockOneLegInFlightOrder)
{
    PlannedLinksFixture fx;
    fx.tasking("tasking:7", 7, JsonArray{linkPoint("Base", 46.5, 11.3), linkPoint("Hut", 46.8, 11.6)});
    fx.tasking("tasking:10", 10, JsonArray{linkPoint("Base", 46.5, 11.3), linkPoint("Lake", 46.7, 11.5)});
    // Five legs compete for two blocks. leg:notimes comes first but gives neither place nor time,
    // so it is passed over instead of taking a block by default. leg:a gets tasking:10 by its
    // destination, leg:b gets tasking:7 by its time, and nothing is left for leg:c.
    fx.leg("leg:notimes", 0);
    fx.leg("leg:free", 1, {{"to", "Hut"}});
    fx.leg("leg:a", 2, {{"to", "Lake"}});
    fx.leg("leg:b", 3, {{"takeoff", "07:10"}});
    fx.leg("leg:c", 4, {{"takeoff", "11:00"}});
    // Moving a leg to no block marks it as free on purpose. Without that mark leg:free would match
    // tasking:7 by its destination, Hut, and come before leg:b.
    fx.applyToDuty(PlannedLinks::move(fx.store, fx.theDuty(), "leg:free", std::nullopt));
    EXPECT_TRUE(PlannedLinks::isFree(fx.theDuty(), "leg:free"));

    const auto changes = PlannedLinks::autoLink(fx.store, fx.theDuty());
    ASSERT_TRUE(changes);
    EXPECT_EQ(JsonText::serialize(*changes->find(u"planlink.tasking:10")), R"(["leg:a"])");
    EXPECT_EQ(JsonText::serialize(*changes->find(u"planlink.tasking:7")), R"(["leg:b"])");
    // The size shows that the legs left over cause no writes of their own.
    EXPECT_EQ(changes->size(), 2u);
    fx.applyToDuty(*changes);
    // Once the changes are stored there is nothing more to link, so repeating the call gives no
    // value and not an empty set of changes.
    EXPECT_FALSE(PlannedLinks::autoLink(fx.store, fx.theDuty()));
    EXPECT_FALSE(PlannedLinks::linkLeg(fx.store, fx.theDuty(), "leg:c"));
    EXPECT_EQ(PlannedLinks::plannedFor(fx.store, Leg(*fx.store.get("leg:b")))->id, "tasking:7");
}

TEST(PlannedLinkLinking, ALegLinkedToAFlightNotYetInTheStoreStaysLinkedToIt)
{
    // A device whose synchronisation has brought the duty and its legs but not yet the line flight
    // another device linked a leg to, nor a tasking of the day.
    PlannedLinksFixture fx;
    fx.tasking("tasking:7", 7, JsonArray{linkPoint("Valdora", 46.5, 11.3), linkPoint("Hut", 46.8, 11.6)});
    fx.leg("leg:sector", 0, {{"from", "Valdora"}, {"takeoff", "07:05"}});
    fx.leg("leg:taken-out", 1, {{"from", "Valdora"}, {"takeoff", "07:10"}});
    fx.leg("leg:on-tasking", 2, {{"from", "Valdora"}, {"takeoff", "07:20"}});
    // A planOut entry overrides a planlink entry for the same block: leg:taken-out is in both
    // lists and counts as not linked, while leg:sector stays linked.
    fx.applyToDuty(FieldChanges{{"planlink.lineFlight:later#0", JsonArray{"leg:sector", "leg:taken-out"}},
                                {"planOut.lineFlight:later#0", JsonArray{"leg:taken-out"}},
                                {"planlink.tasking:later", JsonArray{"leg:on-tasking"}}});

    // A link to a block that the store doesn't know still counts. If it were ignored, the leg
    // would be given tasking:7 and be tied to two blocks once the flight arrived.
    EXPECT_FALSE(PlannedLinks::linkLeg(fx.store, fx.theDuty(), "leg:sector"));
    EXPECT_FALSE(PlannedLinks::linkLeg(fx.store, fx.theDuty(), "leg:on-tasking"));
    const auto changes = PlannedLinks::autoLink(fx.store, fx.theDuty());
    ASSERT_TRUE(changes) << "a leg taken out of the unknown flight is free to be linked";
    EXPECT_EQ(JsonText::serialize(*changes->find(u"planlink.tasking:7")), R"(["leg:taken-out"])");
    EXPECT_EQ(changes->size(), 1u);

    // The flight comes: the leg flies its sector.
    const JsonObject threeStops{{"name", "Loop"}, {"stops", JsonArray{"valdora", "pralto", "fenice"}}};
    fx.flight("lineFlight:later", {{"departAt", lineUtc(2026, 6, 1, 7, 0)}, {"helicopterId", "h1"}, {"status", "open"},
                                   {"route", "type-1"}, {"routeType", threeStops}});
    // Nothing on the duty had to change for this: the link was stored under the block's id, sector
    // included, and now finds its block.
    EXPECT_EQ(PlannedLinks::plannedFor(fx.store, Leg(*fx.store.get("leg:sector")))->id, "lineFlight:later#0");

    // A flight the store holds as cancelled gives no block: its leg may be linked anew.
    fx.flight("lineFlight:later", {{"departAt", lineUtc(2026, 6, 1, 7, 0)}, {"helicopterId", "h1"}, {"status", "cancelled"},
                                   {"route", "type-1"}, {"routeType", threeStops}});
    const auto again = PlannedLinks::linkLeg(fx.store, fx.theDuty(), "leg:sector");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->find(u"planlink.tasking:7"));
}

TEST(PlannedLinkLinking, MovingALegOfATaskingAwayAndBack)
{
    PlannedLinksFixture fx;
    // The tasking itself names leg:a, so the leg belongs to it without any planlink on the duty.
    fx.tasking("tasking:7", 7, JsonArray{linkPoint("Base", 46.5, 11.3)}, {{"legIds", JsonArray{"leg:a"}}});
    fx.tasking("tasking:10", 10, JsonArray{linkPoint("Base", 46.5, 11.3)});
    fx.leg("leg:a", 0, {{"to", "Hut"}});
    EXPECT_EQ(PlannedLinks::legsOf(fx.store, fx.theDuty(), fx.block("tasking:7")), QStringList{"leg:a"});

    const FieldChanges away = PlannedLinks::move(fx.store, fx.theDuty(), "leg:a", fx.block("tasking:10"));
    // The link comes from the tasking's own record, so dropping a planlink would not be enough to
    // take the leg out; the duty has to note it in planOut.
    EXPECT_EQ(JsonText::serialize(*away.find(u"planOut.tasking:7")), R"(["leg:a"])");
    EXPECT_EQ(JsonText::serialize(*away.find(u"planlink.tasking:10")), R"(["leg:a"])");
    // Written as null so that an earlier free mark is cleared along with the move. The colon of
    // the leg id is replaced in this key.
    EXPECT_TRUE(away.find(u"planFree.leg_a")->is_null());
    fx.applyToDuty(away);
    EXPECT_TRUE(PlannedLinks::legsOf(fx.store, fx.theDuty(), fx.block("tasking:7")).isEmpty());

    const FieldChanges back = PlannedLinks::move(fx.store, fx.theDuty(), "leg:a", fx.block("tasking:7"));
    // A list that loses its last leg is set to null, not to an empty array.
    EXPECT_TRUE(back.find(u"planOut.tasking:7")->is_null());
    EXPECT_TRUE(back.find(u"planlink.tasking:10")->is_null());
    EXPECT_EQ(JsonText::serialize(*back.find(u"planlink.tasking:7")), R"(["leg:a"])");
    // The colon and the slash are replaced, while the hyphen and the underscore stay.
    EXPECT_EQ(PlannedLinks::safeLegKey("leg:a/b-c_d"), "leg_a_b-c_d");
}

TEST(PlannedLinkBoarding, BoardingOnAPlannedFlightMovesToTheLegsThatFlewIt)
{
    PlannedLinksFixture fx;
    // Two legs flew this block, which makes the first and the last of them different below.
    fx.tasking("tasking:7", 7, JsonArray{linkPoint("Base", 46.5, 11.3)}, {{"legIds", JsonArray{"leg:a", "leg:b"}}});
    fx.tasking("tasking:10", 10, JsonArray{linkPoint("Base", 46.5, 11.3)});
    fx.tasking("tasking:dropped", 18, JsonArray{linkPoint("Base", 46.5, 11.3)}, {{"legIds", JsonArray{"leg:dropped"}}});
    // A deleted line flight whose tasking still lists a leg. It must add nothing to the changes.
    fx.flight("lineFlight:removed", {{"departAt", lineUtc(2026, 6, 1, 18, 0)}, {"helicopterId", "h1"}, {"status", "open"},
                                     {"taskingId", "tasking:dropped"}, {"_deleted", true}});
    fx.leg("leg:a", 0);
    fx.leg("leg:b", 1);
    // Boarding noted before the flight refers to the block as "plan:" plus its id. s1 and s2 are
    // on a block that has legs by now; s3 is on tasking:10, which has none, so it stays as it is
    // and just two changes come back.
    fx.applyToDuty(FieldChanges{
        {"board.s1", JsonObject{{"kind", "embark"}, {"legId", "plan:tasking:7"}, {"members", JsonArray{"other.1"}}, {"at", "1"}}},
        {"board.s2", JsonObject{{"kind", "disembark"}, {"legId", "plan:tasking:7"}, {"members", JsonArray{"other.1"}}, {"at", "2"}}},
        {"board.s3", JsonObject{{"kind", "embark"}, {"legId", "plan:tasking:10"}, {"members", JsonArray{"other.2"}}, {"at", "3"}}}});
    const auto changes = PlannedLinks::carryOver(fx.store, fx.theDuty());
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->size(), 2u);
    // Embarking goes to the first leg that flew the block and disembarking to the last, so the
    // same member is aboard from leg:a to leg:b.
    EXPECT_EQ(changes->find(u"board.s1")->as_object().at("legId"), Json("leg:a"));
    EXPECT_EQ(changes->find(u"board.s2")->as_object().at("legId"), Json("leg:b"));
}

TEST(PlannedLinkOverdue, AnOpenBlockIsOverdueThreeHoursAfterItsTimeOrOnceALaterOneFlew)
{
    PlannedLinksFixture fx;
    fx.tasking("tasking:8", 8, JsonArray{linkPoint("Base", 46.5, 11.3)});
    fx.tasking("tasking:any", 9, JsonArray{linkPoint("Base", 46.5, 11.3)}, {{"anyTime", true}});
    fx.tasking("tasking:12", 12, JsonArray{linkPoint("Base", 46.5, 11.3)});
    // The time is passed in, in the local zone of the plan, so the result doesn't depend on when
    // the test runs.
    const auto overdueAt = [&](int hour, int minute) {
        QStringList out;
        for (const PlannedBlock& b :
             PlannedLinks::unlinked(fx.store, fx.theDuty(), {.now = QDateTime(QDate(2026, 6, 1), QTime(hour, minute), localZone())}))
            out.append(b.id);
        return out;
    };
    // Exactly three hours after 08:00 the block is not overdue yet; one minute more makes it so.
    // tasking:any has no fixed time and does not become overdue by the clock.
    EXPECT_EQ(overdueAt(11, 0), QStringList());
    EXPECT_EQ(overdueAt(11, 1), QStringList{"tasking:8"});
    fx.leg("leg:a", 0);
    // A leg on the 12:00 block means the day has moved past the earlier ones. Both are overdue
    // even at 08:00, including the one for any time.
    fx.applyToDuty(FieldChanges{{"planlink.tasking:12", JsonArray{"leg:a"}}});
    EXPECT_EQ(overdueAt(8, 0), (QStringList{"tasking:8", "tasking:any"}));
    // A null planlink opens the 12:00 block again. With the duty finished, all open blocks are
    // overdue whatever the hour.
    fx.applyToDuty(FieldChanges{{"planlink.tasking:12", Json()}, {"finishedAt", "2026-06-01T18:00:00.000Z"}});
    EXPECT_EQ(overdueAt(8, 0), (QStringList{"tasking:8", "tasking:any", "tasking:12"}));
}

TEST(PlanDecisionValues, TheStoredFormOfADecision)
{
    const auto suspended = PlanStatus::fromJson(JsonText::parse(std::string_view(R"({"status":"suspended","reason":"weather"})")));
    ASSERT_TRUE(suspended);
    EXPECT_EQ(suspended->status, PlanDecision::suspended);
    EXPECT_EQ(suspended->reason, NoticeReason::weather);
    EXPECT_EQ(JsonText::serialize(suspended->toJson()), R"({"status":"suspended","reason":"weather"})");
    // A reason or a time that can't be read is dropped and the decision stays. An unknown status,
    // as in the case below, gives no decision at all.
    const auto unknownReason = PlanStatus::fromJson(JsonText::parse(std::string_view(R"({"status":"cancelled","reason":"rain","at":"x"})")));
    EXPECT_FALSE(unknownReason->reason);
    EXPECT_FALSE(unknownReason->at);
    EXPECT_FALSE(PlanStatus::fromJson(JsonText::parse(std::string_view(R"({"status":"later"})"))));

    // The note is trimmed and joined to the reason with a dot, and an empty part leaves no
    // separator. The stored form leaves out keys without a value, so a note of three spaces is
    // stored as no note.
    struct Case {
        std::optional<NoticeReason> reason;
        const char* note;
        const char* why;
        const char* stored;
    } cases[] = {
        {NoticeReason::operational, "  crew ill ", "Operational reasons · crew ill", R"({"status":"cancelled","reason":"operational","note":"crew ill"})"},
        {std::nullopt, "   ", "", R"({"status":"cancelled"})"},
        {std::nullopt, "note", "note", R"({"status":"cancelled","note":"note"})"},
        {NoticeReason::maintenance, "", "Technical / maintenance issue", R"({"status":"cancelled","reason":"maintenance"})"},
    };
    for (const Case& c : cases) {
        const PlanStatus s{PlanDecision::cancelled, c.reason, c.note, "", std::nullopt};
        EXPECT_EQ(s.why(), c.why) << c.note;
        EXPECT_EQ(JsonText::serialize(s.toJson()), c.stored) << c.note;
    }
    // phrase gives wording to be used inside a sentence, apart from the label that why shows.
    EXPECT_EQ(phrase(NoticeReason::weather), "adverse weather conditions");
}

TEST(PlanDecisionValues, TheOlderCancelledMarkCountsUnlessADecisionStands)
{
    PlannedLinksFixture fx;
    // t2 has both marks and the decision wins. t3 has a decision with an unknown status, which
    // counts as none, so the older mark still holds.
    fx.applyToDuty(FieldChanges{{"planCancelled.t1", true}, {"planCancelled.t2", true},
                                {"planStatus.t2", JsonObject{{"status", "suspended"}}},
                                {"planCancelled.t3", true}, {"planStatus.t3", JsonObject{{"status", "nope"}}}});
    EXPECT_EQ(PlannedLinks::statusOf(fx.theDuty(), "t1")->status, PlanDecision::cancelled);
    EXPECT_EQ(PlannedLinks::statusOf(fx.theDuty(), "t2")->status, PlanDecision::suspended);
    EXPECT_EQ(PlannedLinks::statusOf(fx.theDuty(), "t3")->status, PlanDecision::cancelled);
    EXPECT_FALSE(PlannedLinks::statusOf(fx.theDuty(), "t4"));
}

TEST(PlanDecisionDeciding, TheLegsOfACancelledBlockPassOnToTheNextOpenBlocks)
{
    struct Case {
        const char* name;
        bool laterBlocks;
        bool relanded;
        PlanDecision decision;
    } cases[] = {
        {"cancelled, two open blocks later", true, false, PlanDecision::cancelled},
        {"suspended, two open blocks later", true, false, PlanDecision::suspended},
        {"cancelled with nothing later", false, false, PlanDecision::cancelled},
        {"cancelled after take-off", true, true, PlanDecision::cancelled},
    };
    for (const Case& c : cases) {
        PlannedLinksFixture fx;
        fx.tasking("tasking:7", 7, JsonArray{linkPoint("Base", 46.5, 11.3)});
        if (c.laterBlocks) {
            fx.tasking("tasking:9", 9, JsonArray{linkPoint("Base", 46.5, 11.3), linkPoint("Hut", 46.8, 11.6)});
            fx.tasking("tasking:11", 11, JsonArray{linkPoint("Base", 46.5, 11.3), linkPoint("Lake", 46.7, 11.5)});
        }
        // The destinations are crossed on purpose: leg:a, first in order, wants the 11:00 block
        // and leg:b the 9:00 one. The legs must therefore pass on by place and not simply in turn.
        fx.leg("leg:a", 0, {{"to", "Lake"}});
        fx.leg("leg:b", 1, {{"to", "Hut"}});
        // The older mark is set too, to show that a new decision clears it. Otherwise it would
        // come back into force as soon as the decision was taken away.
        fx.applyToDuty(FieldChanges{{"planlink.tasking:7", JsonArray{"leg:a", "leg:b"}}, {"planCancelled.tasking:7", true}});
        const PlanStatus status{c.decision, NoticeReason::weather, "", "Anna Berger", QDateTime::currentDateTimeUtc()};
        const FieldChanges changes = PlannedLinks::decide(fx.store, fx.theDuty(), fx.block("tasking:7"), status, c.relanded);
        EXPECT_EQ(changes.find(u"planStatus.tasking:7")->as_object().at("status"), toJson(key(c.decision))) << c.name;
        EXPECT_TRUE(changes.find(u"planCancelled.tasking:7")->is_null()) << c.name;
        fx.applyToDuty(changes);
        const auto legs = [&](const char* id) { return PlannedLinks::legsOf(fx.store, fx.theDuty(), fx.block(id)); };
        // After take-off the legs have really flown this block, so they stay with it even though
        // it is cancelled.
        if (c.relanded) {
            EXPECT_EQ(legs("tasking:7"), (QStringList{"leg:a", "leg:b"})) << c.name;
        } else if (c.laterBlocks) {
            EXPECT_TRUE(legs("tasking:7").isEmpty()) << c.name;
            EXPECT_EQ(legs("tasking:11"), QStringList{"leg:a"}) << c.name;
            EXPECT_EQ(legs("tasking:9"), QStringList{"leg:b"}) << c.name;
        } else {
            // With no later block to go to, the legs are marked free, which also keeps automatic
            // linking away from them.
            EXPECT_TRUE(legs("tasking:7").isEmpty()) << c.name;
            EXPECT_TRUE(PlannedLinks::isFree(fx.theDuty(), "leg:a")) << c.name;
            EXPECT_TRUE(PlannedLinks::isFree(fx.theDuty(), "leg:b")) << c.name;
        }
    }

    // Set back to be flown: the decision goes, the legs that moved stay where they are.
    PlannedLinksFixture fx;
    fx.tasking("tasking:7", 7, JsonArray{linkPoint("Base", 46.5, 11.3)});
    fx.applyToDuty(FieldChanges{{"planStatus.tasking:7", JsonObject{{"status", "cancelled"}}}});
    // The block is still found although it is cancelled: a decision marks a block and does not
    // take it off the list. Passing no status withdraws the decision.
    const FieldChanges flown = PlannedLinks::decide(fx.store, fx.theDuty(), fx.block("tasking:7"), std::nullopt, false);
    EXPECT_EQ(flown.size(), 2u);
    EXPECT_TRUE(flown.find(u"planStatus.tasking:7")->is_null());
}

TEST(LineDecisionGathering, SectorDecisionsOfAllDutiesForTheOffice)
{
    PlannedLinksFixture fx;
    // Set before the decisions are written, since authorId further down is expected to name this
    // author.
    fx.store.setAuthor(QStringLiteral("u-pilot"));
    const JsonObject threeStops{{"name", "Loop"}, {"stops", JsonArray{"valdora", "pralto", "fenice"}}};
    fx.flight("lineFlight:two", {{"departAt", lineUtc(2026, 6, 1, 9, 0)}, {"route", "type-1"}, {"routeType", threeStops},
                                 {"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"kg", 80}, {"from", 1}}}}});
    // The crew decides on the block tasking:b, and the taskingId is what leads from that decision
    // to this flight, as its sector 0.
    fx.flight("lineFlight:one", {{"departAt", lineUtc(2026, 6, 1, 12, 0)}, {"taskingId", "tasking:b"}});
    fx.flight("lineFlight:office", {{"departAt", lineUtc(2026, 6, 2, 12, 0)}, {"status", "cancelled"}});
    fx.flight("lineFlight:old", {{"departAt", lineUtc(2026, 5, 1, 12, 0)}, {"status", "cancelled"}});
    // A null reason or time leaves the key out, which gives the untimed decisions needed below.
    const auto decision = [](const char* status, const char* reason, const char* at) {
        JsonObject d{{"status", status}};
        if (reason) d["reason"] = reason;
        if (at) d["at"] = at;
        return d;
    };
    // Three stops leave sectors 0 and 1, so the decision on sector 2 has no sector to belong to
    // and is ignored. The leg linked to tasking:b is what marks its decision as made after
    // take-off.
    fx.applyToDuty(FieldChanges{{"planStatus.lineFlight:two#1", decision("cancelled", "weather", "2026-06-01T06:00:00.000Z")},
                                {"planStatus.lineFlight:two#2", decision("cancelled", nullptr, nullptr)},
                                {"planStatus.tasking:b", decision("suspended", nullptr, "2026-06-01T07:00:00.000Z")},
                                {"planlink.tasking:b", JsonArray{"leg:a"}}});
    fx.leg("leg:a", 0);
    // A second crew decided sector 1 later, and sector 0 without a time.
    fx.duty("duty:2", "act", linkDay, "day");
    // For sector 1 the later time wins, 06:30 over 06:00, so it counts as suspended. The untimed
    // mark on the whole flight does not displace a decision that has a time.
    fx.store.patch("duty", "duty:2", FieldChanges{{"planStatus.lineFlight:two#1", decision("suspended", "operational", "2026-06-01T06:30:00.000Z")},
                                                  {"planStatus.lineFlight:two#0", decision("cancelled", "maintenance", nullptr)},
                                                  {"planCancelled.lineFlight:two", true}});

    const QList<LineSectorDecision> decisions = LineDecisionLookups::lineDecisions(fx.store);
    QStringList seen;
    for (const LineSectorDecision& d : decisions)
        seen.append(d.flight.id() + u'#' + QString::number(d.sector) + u' ' + key(d.status.status) + (d.afterTakeoff ? " flown" : ""));
    // The order is by departure and then by sector, not by the duty or the time of the decision.
    EXPECT_EQ(seen, (QStringList{"lineFlight:two#0 cancelled", "lineFlight:two#1 suspended", "lineFlight:one#0 suspended flown"}));
    // Fatal, because the lines below read up to index 2.
    ASSERT_GT(decisions.size(), 2);
    EXPECT_EQ(decisions[1].route(), "Pralto → Fenice");
    // The one passenger boards at stop 1, so the cancellation of sector 0 doesn't concern anybody.
    EXPECT_EQ(decisions[1].passengers().size(), 1);
    EXPECT_EQ(decisions[0].passengers().size(), 0);
    EXPECT_EQ(decisions[2].route(), "");
    EXPECT_EQ(decisions[0].authorId, "u-pilot");

    // One entry per flight, from the given day on. The flight of 1 May falls out, while the one
    // the office cancelled itself is listed without any decision by a crew.
    const QList<LineCancellation> list = LineDecisionLookups::lineCancellations(fx.store, QDateTime(QDate(2026, 5, 25), QTime(0, 0), localZone()));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].flight.id(), "lineFlight:two");
    // One sector is cancelled and the other suspended, so the flight is neither wholly cancelled
    // nor merely suspended.
    EXPECT_FALSE(list[0].allCancelled());
    EXPECT_FALSE(list[0].onlySuspended());
    // Sector 0: the older mark of the whole flight, untimed like the decision before it, replaced it.
    EXPECT_EQ(list[0].reasonPhrase(), "operational reasons");
    EXPECT_TRUE(list[1].onlySuspended());
    EXPECT_EQ(list[2].flight.id(), "lineFlight:office");
    EXPECT_TRUE(list[2].allCancelled());
    EXPECT_FALSE(list[2].handled());
    // For a flight the office cancelled, the time the mail was sent is enough to count as handled.
    fx.store.patch("lineFlight", "lineFlight:office", FieldChanges{{"cancelMailSentAt", "2026-06-01T10:00:00.000Z"}});
    EXPECT_TRUE(LineDecisionLookups::lineCancellations(fx.store, QDateTime(QDate(2026, 5, 25), QTime(0, 0), localZone()))[2].handled());

    // Marked handled, the sector stays handled only while the same decision stands.
    EXPECT_FALSE(list[1].handled());
    // The mark is kept per sector together with the status it was set for. When the crew goes from
    // suspended to cancelled, the two no longer match and the entry is open again.
    fx.store.patch("lineFlight", "lineFlight:one", LineSectorDecision::handledFields("0", "suspended", "u-office"));
    EXPECT_TRUE(LineDecisionLookups::lineCancellations(fx.store, QDateTime(QDate(2026, 5, 25), QTime(0, 0), localZone()))[1].handled());
    fx.applyToDuty(FieldChanges{{"planStatus.tasking:b", decision("cancelled", nullptr, "2026-06-01T08:00:00.000Z")}});
    EXPECT_FALSE(LineDecisionLookups::lineCancellations(fx.store, QDateTime(QDate(2026, 5, 25), QTime(0, 0), localZone()))[1].handled());
    // "all" stands for the whole flight in place of a sector number, and the last argument takes
    // the mark back by writing null.
    EXPECT_TRUE(LineSectorDecision::handledFields("all", "cancelled", "u-office", true).find(u"decisionHandled.all")->is_null());
}

TEST(PlannedLinkLineLegs, ALegLinkedToALineSectorFliesThatSector)
{
    PlannedLinksFixture fx;
    const JsonObject threeStops{{"name", "Loop"}, {"stops", JsonArray{"valdora", "pralto", "fenice"}}};
    fx.flight("lineFlight:two", {{"departAt", lineUtc(2026, 6, 1, 9, 0)}, {"helicopterId", "h1"}, {"status", "open"},
                                 {"route", "type-1"}, {"routeType", threeStops}});
    // Without a list of stops this flight has a single block, lineFlight:one, for all its sectors.
    fx.flight("lineFlight:one", {{"departAt", lineUtc(2026, 6, 1, 12, 0)}, {"helicopterId", "h1"}, {"status", "open"}});
    fx.tasking("tasking:carried", 15, JsonArray{linkPoint("Base", 46.5, 11.3)}, {{"legIds", JsonArray{"leg:held", "leg:moved"}}});
    fx.flight("lineFlight:tasked", {{"departAt", lineUtc(2026, 6, 1, 15, 0)}, {"helicopterId", "h1"}, {"status", "open"},
                                    {"taskingId", "tasking:carried"}});
    // leg:out is named by this tasking, but planOut below takes it out, which lets its link to
    // lineFlight:one count.
    fx.tasking("tasking:bare", 17, JsonArray{linkPoint("Base", 46.5, 11.3)}, {{"legIds", JsonArray{"leg:tasked", "leg:out"}}});
    fx.tasking("tasking:dropped", 18, JsonArray{linkPoint("Base", 46.5, 11.3)}, {{"legIds", JsonArray{"leg:dropped"}}});
    // Deleted, so it no longer carries its tasking: leg:dropped is still held by that tasking but
    // flies no line sector.
    fx.flight("lineFlight:removed", {{"departAt", lineUtc(2026, 6, 1, 18, 0)}, {"helicopterId", "h1"}, {"status", "open"},
                                     {"taskingId", "tasking:dropped"}, {"_deleted", true}});
    fx.leg("leg:a", 0);
    fx.leg("leg:b", 1);
    fx.leg("leg:c", 2);
    fx.leg("leg:free", 3);
    fx.leg("leg:held", 4);
    fx.leg("leg:tasked", 5);
    fx.leg("leg:out", 6);
    fx.leg("leg:dropped", 7);
    // For a block that covers the whole flight, the place in this list gives the sector: leg:b is
    // 0, leg:c is 1 and leg:out is 2.
    fx.applyToDuty(FieldChanges{{"planlink.lineFlight:two#1", JsonArray{"leg:a"}},
                                {"planlink.lineFlight:one", JsonArray{"leg:b", "leg:c", "leg:out"}},
                                {"planOut.tasking:bare", JsonArray{"leg:out"}}});
    // Another duty of the day links its own leg to the same flight.
    fx.duty("duty:2", "act", linkDay, "day", {{"helicopterId", "h1"}, {"planlink.lineFlight:one", JsonArray{"leg:other"}}});
    fx.put("form", "form:2", {{"formType", "ofp"}, {"dutyId", "duty:2"}, {"createdAt", "2026-06-01T05:00:00.000Z"}});
    fx.put("leg", "leg:other", {{"flightId", "form:2"}, {"dutyId", "duty:2"}, {"index", 0}});
    // The same leg as a screen may hold it before it is stored: moved to the other duty.
    SyncRecord unsaved("leg:b", "leg");
    unsaved.setField(QStringLiteral("dutyId"), FieldValue(toJson(QStringLiteral("duty:2")), QStringLiteral("0000lsz3k2a1b-00000-k2f8d0a9qz")));

    const auto text = [](const std::optional<LineLeg>& l) { return l ? l->flight.id() + u'#' + QString::number(l->index) : QStringLiteral("none"); };
    // Made once, after all records and links are stored, and then asked for leg after leg. It has
    // to give the same answers as the lookup by leg id, including for a leg that belongs to
    // another duty.
    const LineLegLookups::DutyLineLegs ofTheDuty(fx.store, fx.theDuty());
    struct Case {
        const char* leg;
        const char* lineLeg;
        const char* why;
    };
    const Case cases[] = {
        {"leg:a", "lineFlight:two#1", "one block per sector: the block's sector"},
        {"leg:b", "lineFlight:one#0", ""},
        {"leg:c", "lineFlight:one#1", "a block for the whole flight: the leg's place among its legs"},
        {"leg:free", "none", "neither held nor linked"},
        {"leg:held", "lineFlight:tasked#0", "held by the tasking a line flight carries"},
        {"leg:tasked", "none", "held by a tasking no line flight carries"},
        {"leg:out", "lineFlight:one#2", "taken out of its tasking and linked by hand"},
        {"leg:dropped", "none", "held by a tasking whose line flight was removed"},
        {"leg:other", "lineFlight:one#0", "a leg of another duty, linked by that duty"},
    };
    for (const Case& c : cases) {
        const Leg leg(*fx.store.get(QString::fromLatin1(c.leg)));
        EXPECT_EQ(text(LineLegLookups::lineLeg(fx.store, leg.id())), c.lineLeg) << c.leg << ": " << c.why;
        EXPECT_EQ(text(ofTheDuty.of(leg)), c.lineLeg) << c.leg << " asked of the duty: " << c.why;
    }
    // The unsaved copy claims duty:2, where leg:b is not linked. Going by that field would give no
    // sector, so the stored record's duty has to decide.
    EXPECT_EQ(text(ofTheDuty.of(Leg(unsaved))), "lineFlight:one#0") << "looked up as the stored leg is";
}
