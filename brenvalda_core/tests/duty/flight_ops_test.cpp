/*
 * Checks the operations board and the fields written when a planned flight is cancelled. The board
 * fixture stores taskings, duties and a roster at fixed distances from one instant, and overview()
 * turns them into lines ordered by stage, given the set of helicopters now in the air. The second
 * test follows a cancellation from the weather brief to the stored note, then reads labels back
 * from stored taskings.
 */
#include "duty/flight_ops.h"
#include "flight/flight_log.h"
#include "support/flight_plan_fixture.h"
#include "model/ids.h"

#include <gtest/gtest.h>

namespace {

// Wednesday 1 May 2024, 12:00 local (10:00 UTC): the day shift runs.
const QDateTime now(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);

// Negative seconds lie in the past. Times hang on the fixed now, so the edges of the board's
// window do not move with the clock.
Json at(qint64 secondsFromNow) { return FlightTime::isoUtcJson(now.addSecs(secondsFromNow)); }

constexpr qint64 hour = 3600;

// Puts records on both sides of each limit the board applies. Taskings t1, t2, t3 and t4 carry no
// status and still count as open.
struct BoardFixture : FlightPlanFixture {
    BoardFixture()
    {
        put("helicopter", "h3", {{"registration", "I-CCCC"}, {"baseId", "b1"}});
        // h1: an active tasking and an open duty with a crew; h2 flying its tasking.
        const JsonArray route{JsonObject{{"lat", 41}, {"lon", 16}, {"name", "A"}}, JsonObject{{"lat", 42}, {"lon", 16}, {"name", "B"}}};
        put("tasking", "t1", {{"helicopterId", "h1"}, {"sentAt", at(-2 * hour)}, {"points", route}});
        duty("d1", "2024-05-01", {{CrewRole::commander, "anna"}, {CrewRole::doctor, "carla"}}, {{"helicopterId", "h1"}, {"shift", "day"}});
        // Stored like t1, with a sent time and no status. It becomes Flying because the test names
        // h2 among the flying helicopters, while t1 stays Tasked.
        put("tasking", "t2", {{"helicopterId", "h2"}, {"sentAt", at(-3 * hour)}});
        // Planned in 6 and in 8 days.
        put("tasking", "t3", {{"helicopterId", "h3"}, {"plannedAt", at(6 * 24 * hour)}, {"sentAt", at(-hour)}});
        put("tasking", "t4", {{"helicopterId", "h3"}, {"plannedAt", at(8 * 24 * hour)}});
        // Six days after 1 May is 7 May, and b1 is the base of h3, so this entry supplies the crew
        // of t3.
        put("roster", Ids::roster("a1", "2024-05-07", "day"),
            {{"activityId", "a1"}, {"baseId", "b1"}, {"date", "2024-05-07"}, {"p.bruno", true}, {"p.anna", true}});
        // Cancelled 24 h 59 min and 25 h ago; done two hours ago.
        put("tasking", "t5", {{"helicopterId", "h3"}, {"status", "cancelled"}, {"cancelledAt", at(-(25 * hour - 60))}});
        put("tasking", "t6", {{"helicopterId", "h3"}, {"status", "cancelled"}, {"cancelledAt", at(-25 * hour)}});
        put("tasking", "t7", {{"helicopterId", "h3"}, {"status", "done"}, {"plannedAt", at(-2 * hour)}});
        // Open duties without a tasking: one with a helicopter, one without.
        duty("d2", "2024-05-01", {{CrewRole::commander, "bruno"}}, {{"helicopterId", "h4"}, {"shift", "day"}});
        // Has no helicopter and therefore gets no line, unlike d2. The duty d1 gets no line of its
        // own either, as t1 carries it.
        duty("d3", "2024-05-01", {{CrewRole::commander, "dario"}}, {{"shift", "day"}});
    }
};

} // namespace

TEST(FlightOpsTest, BoardLinesInBoardOrder)
{
    BoardFixture f;
    const QList<FlightOpsEntry> board = FlightOps::overview(f.store, {"h2"}, now);
    QStringList lines;
    for (const FlightOpsEntry& e : board) lines.append(label(e.stage) + " " + e.id());
    // h3 fills three lines: its planned t3, then t7 from two hours ago before t5 from nearly 25
    // hours ago.
    EXPECT_EQ(lines, (QStringList{"Flying t2", "Tasked t1", "On duty d2", "Planned t3", "Done t7", "Cancelled t5"}))
        << "one line per helicopter; 8 days ahead and 25 hours ago are off the board; newest first among the past";
    ASSERT_EQ(board.size(), 6);

    const FlightOpsEntry& tasked = board[1];
    // The duty is optional and is dereferenced next, so a missing one must end the test here.
    ASSERT_TRUE(tasked.duty);
    EXPECT_EQ(tasked.duty->id(), "d1");
    EXPECT_EQ(tasked.crew, (QStringList{"anna", "carla"}));
    EXPECT_EQ(tasked.route, "A → B");
    // This line comes from the duty d2 alone: its crew is the duty's, and there is no tasking to
    // give a time.
    EXPECT_EQ(board[2].crew, QStringList{"bruno"});
    EXPECT_FALSE(board[2].time);
    // Bruno comes before anna because the names follow the order of the roster's fields and are
    // not sorted.
    EXPECT_EQ(board[3].crew, (QStringList{"bruno", "anna"})) << "rostered at the helicopter's base that day";
    // t5 has just a cancelledAt. With no day of flight there is no roster to take a crew from.
    EXPECT_EQ(board[5].crew, QStringList{}) << "neither planned nor sent";
}

TEST(FlightOpsTest, CancellingAPlannedFlight)
{
    const WxBrief brief = *WxBrief::fromJson(JsonText::parse(std::string_view(R"({
        "verdict": "noGo", "checkedAt": "2024-05-01T08:00:00Z", "from": "2024-05-01T09:00:00Z", "to": "2024-05-01T11:00:00Z",
        "findings": [
            {"verdict": "marginal", "station": "LIBD", "source": "TAF", "text": "visibility 4000 m"},
            {"verdict": "noGo", "station": "LIBD", "source": "METAR", "text": "ceiling 300 ft"},
            {"verdict": "noGo", "station": "LIBP", "source": "METAR", "text": "thunderstorm"}]})")));
    // A note of blanks counts as none, so for the weather reason the note is written from the
    // findings. No-go findings come first in their given order, then the marginal one, although
    // the brief lists it first.
    const FieldChanges weather = FlightOpsTasking::cancelFields(CancelReason::weather, "  ", brief, now);
    QStringList keys;
    for (const auto& [k, v] : weather) keys.append(k);
    EXPECT_EQ(keys, (QStringList{"status", "cancelReason", "cancelNote", "cancelledAt", "cancelWx"}));
    EXPECT_EQ(textOf(*weather.find(u"cancelNote")),
              "No-go: LIBD METAR: ceiling 300 ft\nNo-go: LIBP METAR: thunderstorm\nMarginal: LIBD TAF: visibility 4000 m");
    EXPECT_EQ(*weather.find(u"cancelledAt"), Json("2024-05-01T10:00:00.000Z"));

    // The same brief with another reason leaves no trace: an empty note is left out altogether
    // instead of being stored empty.
    const FieldChanges maintenance = FlightOpsTasking::cancelFields(CancelReason::maintenance, "", brief, now);
    EXPECT_FALSE(maintenance.contains(u"cancelNote"));
    EXPECT_FALSE(maintenance.contains(u"cancelWx"));

    FlightPlanFixture f;
    f.put("tasking", "t1", {{"cancelReason", "weather"}, {"cancelNote", "fog"}, {"wx", JsonObject{{"from", 5}}}});
    f.put("tasking", "t2", {{"cancelReason", "hail"}, {"cancelNote", "fog"}});
    f.put("tasking", "t3", {{"cancelReason", "crew"}});
    f.put("tasking", "t4", {});
    const auto labelOf = [&f](const char* id) { return FlightOpsTasking::cancelLabel(Tasking(*f.store.get(id))); };
    // The label joins reason and note, and makes do with what it has: a reason alone gives "Crew",
    // a note beside an unknown reason gives "fog", and neither gives plain "Cancelled".
    EXPECT_EQ(labelOf("t1"), "Weather: fog");
    EXPECT_EQ(labelOf("t2"), "fog") << "an unknown reason: the note alone";
    EXPECT_EQ(labelOf("t3"), "Crew");
    EXPECT_EQ(labelOf("t4"), "Cancelled");
    EXPECT_EQ(FlightOpsTasking::wxBrief(Tasking(*f.store.get("t1"))), std::nullopt) << "a brief of the wrong shape reads as none";
    EXPECT_EQ(tryParseCancelReason(QStringLiteral("other")), CancelReason::other);
}
