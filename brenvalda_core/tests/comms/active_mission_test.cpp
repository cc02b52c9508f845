/*
 * Checks which missions count as active for a duty and in what order. Each test fills a small
 * store with mission messages whose ages count back from a fixed noon, then compares the ids found
 * for duty d1. The second test also patches stored messages between lookups, so the answers must
 * follow the store.
 */
#include "comms/mission_of_duty.h"
#include "flight/flight_log.h"
#include "model/duty.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

namespace {

struct ActiveMissionFixture : DutyFixture {
    const QDateTime now{QDate(2024, 5, 3), QTime(12, 0), Qt::UTC};
    ActiveMissionFixture()
    {
        duty("d1", "a1", "2024-05-03", "day", {{"baseId", "b1"}});
        duty("d2", "a2", "2024-05-03", "day", {{"baseId", "b1"}});
    }
    // Puts a mission sent hoursAgo hours before now. kind and at overwrite what more holds, while
    // a mission given in more stands, which lets a test store a malformed one.
    void mission(const char* id, int hoursAgo, JsonObject more = {}, const char* baseId = "b1")
    {
        more["kind"] = "mission";
        more["at"] = toJson(FlightTime::isoUtc(now.addSecs(-3600LL * hoursAgo)));
        if (!more.contains("mission")) more["mission"] = JsonObject{{"baseId", baseId}, {"objective", id}};
        put("chatMessage", id, more);
    }
    QStringList active(const QStringList& excluded = {})
    {
        QStringList out;
        for (const ChatMessage& m : ActiveMission::activeMissionsFor(store, dutyView("d1"), excluded, now)) out << m.id();
        return out;
    }
};

JsonObject takenFor(const char* dutyId) { return JsonObject{{"userId", "u1"}, {"dutyId", dutyId}}; }

} // namespace

TEST(ActiveMission, TakenForTheDutyThenWaitingAtItsBase)
{
    ActiveMissionFixture f;
    // The age limits differ: a mission taken for the duty still counts at 60 hours but not at 80,
    // one waiting at the base counts at 2 hours but not at 30.
    f.mission("taken60h", 60, {{"takenBy", takenFor("d1")}});
    f.mission("takenOld", 80, {{"takenBy", takenFor("d1")}});
    f.mission("waiting", 2);
    f.mission("waiting30h", 30);
    f.mission("otherBase", 1, {}, "b2");
    f.mission("otherDuty", 1, {{"takenBy", takenFor("d2")}});
    f.mission("unreadable", 1, {{"mission", "garbage"}});
    f.mission("closed", 1, {{"closedAt", "2024-05-03T11:30:00Z"}});
    // A message sent for the duty, before anyone took it, is the duty's already.
    f.mission("sentForDuty", 3, {{"dutyId", "d1"}});
    // The duty's own missions come first, newest to oldest (3, then 60 hours); the waiting one
    // follows although it is the newest at 2 hours.
    EXPECT_EQ(f.active(), (QStringList{"sentForDuty", "taken60h", "waiting"}));
    EXPECT_EQ(ActiveMission::activeMissionFor(f.store, f.dutyView("d1"), {}, f.now)->id(), QStringLiteral("sentForDuty"));
    EXPECT_EQ(f.active({"sentForDuty", "waiting"}), (QStringList{"taken60h"}));
    EXPECT_TRUE(ActiveMission::activeMissionsFor(f.store, std::nullopt, {}, f.now).isEmpty());
    EXPECT_FALSE(ActiveMission::activeMissionFor(f.store, std::nullopt, {}, f.now));
}

TEST(ActiveMission, DeclinedMissionsDropOutUntilTheRefusalIsWithdrawn)
{
    ActiveMissionFixture f;
    // Refusals are kept per duty: declined.d1 takes away even a mission taken for d1, while one
    // with only declined.d2 stays active for d1.
    f.mission("taken", 5, {{"takenBy", takenFor("d1")}, {"declined.d1", JsonObject{{"userId", "u1"}}}});
    f.mission("waiting", 2, {{"declined.d1", JsonObject{{"userId", "u1"}}}});
    f.mission("declinedByOther", 2, {{"declined.d2", JsonObject{{"userId", "u2"}}}});
    EXPECT_EQ(f.active(), (QStringList{"declinedByOther"}));
    f.store.patch("chatMessage", "waiting", {{"declined.d1", nullptr}});
    f.store.patch("chatMessage", "taken", {{"declined.d1", nullptr}});
    EXPECT_EQ(f.active(), (QStringList{"taken", "waiting", "declinedByOther"}));

    // The mission a duty flies ignores declines.
    f.store.patch("chatMessage", "taken", {{"declined.d1", JsonObject{{"userId", "u1"}}}});
    EXPECT_EQ(MissionOfDuty::currentMissionOf(f.store, "d1", f.now)->id(), QStringLiteral("taken"));
}
