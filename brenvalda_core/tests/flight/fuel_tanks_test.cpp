/*
 * Checks how the level of a fuel tank is worked out from stored records: the latest reading is the
 * base, later deliveries are added and later uplifts from that tank are taken off. The resulting
 * level also gives the share of the capacity and the low warning. The lookups further sort a
 * base's tanks and find the tank of an uplift that names none. The fixture's helpers work the
 * level out when called, so the records have to be put first.
 */
#include "support/entity_fixture.h"
#include "flight/fuel_tanks.h"

#include <gtest/gtest.h>

namespace {

// "aux" and "Main" share a base and the order 1, so the name decides between them; "aux" comes
// first only when case is ignored.
struct TankFixture : EntityFixture {
    TankFixture()
    {
        put("fuelTank", "t1", {{"name", "Main"}, {"baseId", "b1"}, {"capacity", 20000}, {"order", 1}});
        put("fuelTank", "t0", {{"name", "aux"}, {"baseId", "b1"}, {"order", 1}, {"fuelType", " Avgas "}});
        put("fuelTank", "t2", {{"name", "Other base"}, {"baseId", "b2"}});
    }
    // The lookup is dereferenced without a check, so the id has to be in the store.
    FuelTank tank(const char* id) { return *FuelTankLookups::fuelTank(store, QString::fromLatin1(id)); }
    TankLevel level(const char* id) { return FuelTankLookups::tankLevel(store, tank(id)); }
};

} // namespace

TEST(FuelTanksTest, LevelFromTheLatestReadingDeliveriesAndUplifts)
{
    TankFixture f;
    f.put("tankLog", "r0", {{"tankId", "t1"}, {"kind", "reading"}, {"liters", 9000}, {"at", "2024-05-01T06:00:00Z"}});
    // The latest reading, 5000 L, and thus the base of the level. It has no kind and still counts
    // as a reading.
    f.put("tankLog", "r1", {{"tankId", "t1"}, {"liters", 5000}, {"at", "2024-05-02T06:00:00Z"}});
    f.put("tankLog", "same", {{"tankId", "t1"}, {"kind", "delivery"}, {"liters", 700}, {"at", "2024-05-02T06:00:00Z"}});
    f.put("tankLog", "d1", {{"tankId", "t1"}, {"kind", "delivery"}, {"liters", 10000}, {"at", "2024-05-02T08:00:00Z"}});
    f.put("fuel", "u1", {{"tankId", "t1"}, {"liters", 400}, {"at", "2024-05-02T09:00:00Z"}});
    // No tank named: the first tank of its base by order and name is "aux", not this one.
    f.put("fuel", "u2", {{"baseId", "b1"}, {"liters", 300}, {"at", "2024-05-02T09:30:00Z"}});
    // 800 kg at a density of 0.8 are 1000 L.
    f.put("fuel", "u3", {{"tankId", "t1"}, {"kg", 800}, {"density", 0.8}, {"at", "2024-05-02T10:00:00Z"}});
    // With a density of 0 the mass cannot be turned into litres, so this uplift adds nothing to
    // drawn.
    f.put("fuel", "u4", {{"tankId", "t1"}, {"kg", 800}, {"density", 0}, {"at", "2024-05-02T11:00:00Z"}});
    // Taken before the reading of r1, which already reflects it.
    f.put("fuel", "u5", {{"tankId", "t1"}, {"liters", 50}, {"at", "2024-05-01T09:00:00Z"}});

    const TankLevel level = f.level("t1");
    ASSERT_TRUE(level.liters);
    EXPECT_EQ(*level.liters, 5000 + 10000 - 400 - 1000);
    EXPECT_EQ(level.delivered, 10000) << "a delivery at the reading's own time is not counted";
    EXPECT_EQ(level.drawn, 1400);
    EXPECT_TRUE(level.estimated());
    ASSERT_TRUE(level.at);
    // The level's time is that of the last record counted, u3 at 10:00. The later u4 has no usable
    // litres and does not move it.
    EXPECT_EQ(level.at->toUTC(), QDateTime(QDate(2024, 5, 2), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(level.reading->id(), "r1");
    EXPECT_DOUBLE_EQ(*level.fraction(), 13600.0 / 20000);

    EXPECT_EQ(f.level("t0").liters, std::nullopt) << "no reading, no level";
    const auto aux = FuelTankLookups::upliftTank(f.store, FuelUplift(*f.store.get("u2")));
    ASSERT_TRUE(aux);
    EXPECT_EQ(aux->id(), "t0");
}

TEST(FuelTanksTest, LowLevelsAndTankLists)
{
    TankFixture f;
    struct Case {
        JsonObject tank;
        double liters;
        bool hasFraction;
        bool low;
    };
    // 4000 of 20000 L is 20%: low against the default of 25%, not against 15%. Without a usable
    // capacity there is no share and no warning, while a level below zero still has a share and is
    // low.
    const Case cases[] = {
        {{{"capacity", 20000}}, 4000, true, true},
        {{{"capacity", 20000}, {"lowPercent", 15}}, 4000, true, false},
        {{{"capacity", 0}}, 4000, false, false},
        {{}, 4000, false, false},
        {{{"capacity", 1000}}, -50, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("x%1").arg(++n);
        f.put("fuelTank", id, c.tank);
        f.put("tankLog", id + "-r", {{"tankId", toJson(id)}, {"liters", c.liters}, {"at", "2024-05-02T06:00:00Z"}});
        const TankLevel level = FuelTankLookups::tankLevel(f.store, *FuelTankLookups::fuelTank(f.store, id));
        EXPECT_EQ(level.fraction().has_value(), c.hasFraction) << n;
        EXPECT_EQ(level.low(), c.low) << n;
        EXPECT_FALSE(level.estimated());
    }
    // Blanks around the stored fuel type are cut, and a tank without one reports "Jet A-1".
    EXPECT_EQ(f.tank("t0").fuelType(), "Avgas");
    EXPECT_EQ(f.tank("t1").fuelType(), "Jet A-1");
    EXPECT_EQ(f.tank("t2").lowPercent(), 25);
    QStringList names;
    for (const FuelTank& t : FuelTankLookups::fuelTanks(f.store, QStringLiteral("b1"))) names.append(t.name());
    EXPECT_EQ(names, (QStringList{"aux", "Main"}));
    // Without a base the list covers all tanks, also those that name no base: three from the
    // fixture and five from the loop.
    EXPECT_EQ(FuelTankLookups::fuelTanks(f.store).size(), 8);
}
