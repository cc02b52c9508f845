// GET /api/positions from the recordings the devices synchronise.

#include "sync_device.h"

#include "flight/position_fusion.h"

using namespace DevServer::Testing;

TEST_F(ServerTest, FleetPositionsComeFromTheRunningRecordingsAndStayLiveForThreeMinutes)
{
    addUser("pia", "pia's password", {}, {"pilot"});
    const std::string token = signIn("pia", "pia's password");
    EXPECT_EQ(get("/api/positions").status, 401);

    Device device(*this, token, QStringLiteral("pia000001"));
    device.patch("helicopter", "h-1", {{"registration", "I-BREN"}});
    device.patch("helicopter", "h-2", {{"registration", "I-DONE"}});
    // A row at 07:30:00: 300 m high at 25.7 m/s (50 kt).
    device.patch("flightLog", "flightLog:a", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"},
                                              {"startedAt", "2024-05-01T07:29:00.000Z"},
                                              {"t.takeoff", "2024-05-01T07:29:30.000Z"},
                                              {"trk.0000", JsonArray{JsonArray{10, 46.0, 11.0, 200, 0}, JsonArray{60, 46.1, 11.1, 300, 25.7, 90}}}});
    device.patch("flightLog", "flightLog:b", {{"recordedBy", "u-pia"}, {"helicopterId", "h-2"},
                                              {"startedAt", "2024-05-01T07:00:00.000Z"},
                                              {"t.engineOff", "2024-05-01T07:20:00.000Z"},
                                              {"trk.0000", JsonArray{JsonArray{10, 46.0, 11.0, 200}}}});
    ASSERT_EQ(device.sync().status, 200);

    const Answer answer = get("/api/positions", token);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const FleetPositions positions = FleetPositions::fromJson(Json(answer.json));
    ASSERT_EQ(positions.fixes().size(), 1u) << "a shut-down flight gives no position";
    const AircraftFix* fix = positions.fixOf(QStringLiteral("I-BREN"));
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->at, QDateTime(QDate(2024, 5, 1), QTime(7, 30), Qt::UTC));
    EXPECT_EQ(fix->altitudeFt, 984);
    EXPECT_NEAR(fix->speedKt.value_or(0), 50, 0.1);
    EXPECT_FALSE(fix->onGround);
    EXPECT_TRUE(positions.isLive(QStringLiteral("I-BREN")));

    clock.advance(181'000);
    const FleetPositions later = FleetPositions::fromJson(Json(get("/api/positions", token).json));
    EXPECT_TRUE(later.fixOf(QStringLiteral("I-BREN")));
    EXPECT_FALSE(later.isLive(QStringLiteral("I-BREN")));
}
