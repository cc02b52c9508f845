// Pressure centres on the map: the grid request, the reading of the reply, highs and lows on
// the grid with the 1016 hPa threshold and the 9-degree suppression, the "Updated" text, the
// 30-minute reuse after a success, and the whole road through the server's forecast stand-in.
#include "devserver_support.h"
#include "ui/map/pressure_centres.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// A flat 1013 hPa grid with the given nodes (row, column) set.
QList<std::optional<double>> pressureGrid(std::initializer_list<std::tuple<int, int, double>> nodes)
{
    // 15 rows of latitude by 27 columns of longitude, 405 values stored row by row. Node (5, 5) is
    // index 27 * 5 + 5 = 140 and lies at latitude 28 + 3 * 5 = 43 and longitude -30 + 3 * 5 = -15.
    QList<std::optional<double>> values(15 * 27, 1013.0);
    for (const auto& [i, j, v] : nodes) values[27 * i + j] = v;
    return values;
}

} // namespace

// Longitude runs fastest: entries 0 to 26 go from -30 to 48 in steps of 3 degrees, and entry 27
// starts the next row at latitude 31. Reading and searching the reply count on this order, so a
// change here would move every centre.
TEST(MapPressure, RequestIsTheGridLatitudeMajor)
{
    PressureCentres centres;
    centres.setService(QUrl(QStringLiteral("https://forecast.test")));
    const QUrl url = centres.request();
    EXPECT_EQ(url.path(), QStringLiteral("/v1/forecast"));
    const QUrlQuery query(url);
    const QStringList lats = query.queryItemValue(QStringLiteral("latitude")).split(QLatin1Char(','));
    const QStringList lons = query.queryItemValue(QStringLiteral("longitude")).split(QLatin1Char(','));
    ASSERT_EQ(lats.size(), 405);
    ASSERT_EQ(lons.size(), 405);
    EXPECT_EQ(lats[0], QStringLiteral("28.0"));
    EXPECT_EQ(lons[0], QStringLiteral("-30.0"));
    EXPECT_EQ(lons[26], QStringLiteral("48.0"));
    EXPECT_EQ(lats[27], QStringLiteral("31.0"));
    EXPECT_EQ(lons[27], QStringLiteral("-30.0"));
    EXPECT_EQ(lats[404], QStringLiteral("70.0"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("current")), QStringLiteral("pressure_msl"));
}

TEST(MapPressure, ParseReadsEachLocation)
{
    // A missing value, a text and a bare number each leave an empty slot and are not dropped,
    // since a value's place in the list is what gives its position. Only a body that is not JSON
    // at all throws.
    const auto values = PressureCentres::parse(R"([{"current":{"pressure_msl":1020.5}},{"current":{}},{"current":{"pressure_msl":"x"}},7])");
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0], 1020.5);
    EXPECT_FALSE(values[1]);
    EXPECT_FALSE(values[2]);
    EXPECT_FALSE(values[3]);
    const auto single = PressureCentres::parse(R"({"current":{"pressure_msl":1000}})");
    EXPECT_EQ(single.size(), 1) << "a single object is a list of one";
    EXPECT_TRUE(PressureCentres::find(single).isEmpty());
    EXPECT_THROW(PressureCentres::parse("not json"), std::runtime_error);
}

TEST(MapPressure, CentresOnTheGrid)
{
    struct Case {
        const char* what;
        QList<std::optional<double>> values;
        QList<PressureCentre> centres;
    };
    // A clear peak with one of its eight neighbours emptied: without that value it cannot be known
    // to be the highest, so no centre is reported.
    QList<std::optional<double>> gap = pressureGrid({{5, 5, 1030}});
    gap[27 * 5 + 6] = std::nullopt;
    // A node equal to a neighbour is no centre, so neither the flat 1013 nor the raised rings
    // yield any. The lows need such a ring because 1013 around them would be lower still. Results
    // come strongest first, by distance from 1013: 995 is 18 away and precedes 1030, which is 17
    // away. Suppression works between centres of the same kind, with longitude shrunk by the
    // cosine of the latitude: 15 degrees make 7.3 at 61 but 12.9 at 31.
    const std::vector<Case> cases{
        {"a maximum of 1016.0 is no high", pressureGrid({{5, 5, 1016.0}}), {}},
        {"1016.1 is one", pressureGrid({{5, 5, 1016.1}}), {{true, {43, -15}, 1016.1}}},
        {"a minimum of 1015.9 is a low", pressureGrid({{5, 5, 1015.9}, {4, 4, 1016.5}, {4, 5, 1016.5}, {4, 6, 1016.5}, {5, 4, 1016.5},
                                                        {5, 6, 1016.5}, {6, 4, 1016.5}, {6, 5, 1016.5}, {6, 6, 1016.5}}),
         {{false, {43, -15}, 1015.9}}},
        {"a minimum of 1016.0 is none", pressureGrid({{5, 5, 1016.0}, {4, 4, 1017}, {4, 5, 1017}, {4, 6, 1017}, {5, 4, 1017},
                                                       {5, 6, 1017}, {6, 4, 1017}, {6, 5, 1017}, {6, 6, 1017}}),
         {}},
        {"the outer ring is never a centre", pressureGrid({{0, 5, 1040}, {14, 5, 1040}, {5, 0, 990}, {5, 26, 990}}), {}},
        {"a neighbour without a value", gap, {}},
        {"6 degrees apart on a meridian: the stronger stays", pressureGrid({{5, 5, 1030}, {7, 5, 1025}}), {{true, {43, -15}, 1030}}},
        {"exactly 9 degrees apart on a meridian: both stay", pressureGrid({{5, 5, 1030}, {8, 5, 1025}}),
         {{true, {43, -15}, 1030}, {true, {52, -15}, 1025}}},
        {"a high and a low side by side both stay", pressureGrid({{5, 5, 1030}, {5, 7, 995}}),
         {{false, {43, -9}, 995}, {true, {43, -15}, 1030}}},
        {"15 degrees of longitude at 61: 7.3 apart, one stays", pressureGrid({{11, 5, 1030}, {11, 10, 1025}}), {{true, {61, -15}, 1030}}},
        {"the same pair at 31: 12.9 apart, both stay", pressureGrid({{1, 5, 1030}, {1, 10, 1025}}),
         {{true, {31, -15}, 1030}, {true, {31, 0}, 1025}}},
        {"a grid of the wrong size", QList<std::optional<double>>(404, 1013.0), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(PressureCentres::find(c.values), c.centres) << c.what;
}

// Whole units, rounded down: 150 minutes are 2.5 hours and read as 2 h. The change from minutes to
// hours comes at exactly 60.
TEST(MapPressure, Ago)
{
    const QDateTime t = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00Z"), Qt::ISODate);
    EXPECT_EQ(PressureCentres::ago(t, t.addSecs(30)), QStringLiteral("just now"));
    EXPECT_EQ(PressureCentres::ago(t, t.addSecs(59 * 60)), QStringLiteral("59 min ago"));
    EXPECT_EQ(PressureCentres::ago(t, t.addSecs(60 * 60)), QStringLiteral("1 h ago"));
    EXPECT_EQ(PressureCentres::ago(t, t.addSecs(150 * 60)), QStringLiteral("2 h ago"));
}

TEST(MapPressure, ReusedForHalfAnHourAfterASuccessAndRetriedAfterAFailure)
{
    PressureCentres centres;
    int status = 500;
    // The status is captured by reference, so setting it to 200 later changes the next reply. The
    // body holds 404 + 1 = 405 valid locations even with status 500, so it is the status alone
    // that makes the first loads fail.
    centres.setClient([&](QUrl, int timeout) -> QCoro::Task<PressureCentres::Reply> {
        EXPECT_EQ(timeout, 20'000);
        QByteArray body = "[" + QByteArray("{\"current\":{\"pressure_msl\":1013}},").repeated(404) + "{\"current\":{\"pressure_msl\":1013}}]";
        co_return PressureCentres::Reply{status, body};
    });
    const QDateTime t = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00Z"), Qt::ISODate);
    finish(centres.refresh(t));
    EXPECT_FALSE(centres.loadedAt()) << "a failed load keeps no time";
    finish(centres.refresh(t.addSecs(1)));
    EXPECT_EQ(centres.loads(), 2) << "and the next refresh tries again";
    status = 200;
    finish(centres.refresh(t.addSecs(2)));
    EXPECT_EQ(centres.loadedAt(), t.addSecs(2));
    // Both sides of the limit, counted from the successful load at t + 2 s: one millisecond short
    // of 30 minutes still reuses the result, and exactly 30 minutes loads again.
    finish(centres.refresh(t.addSecs(2).addMSecs(30 * 60 * 1000 - 1)));
    EXPECT_EQ(centres.loads(), 3) << "reused within 30 minutes";
    finish(centres.refresh(t.addSecs(2 + 30 * 60)));
    EXPECT_EQ(centres.loads(), 4);
}

// Runs against the development server that the base fixture provides, so the request, the reply
// and the search are tested together.
class MapPressureDevServer : public DevServerTest {};

TEST_F(MapPressureDevServer, TheForecastStandInGivesAHighAndALow)
{
    PressureCentres centres;
    centres.setService(QUrl(server->address()));
    finish(centres.refresh(QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(centres.loadedAt());
    const QList<PressureCentre>& found = centres.centres();
    ASSERT_EQ(found.size(), 2);
    EXPECT_FALSE(found[0].high) << "the low is farther from 1013 hPa";
    // Both points are nodes of the grid: row 10, column 5 for the low and row 6, column 13 for the
    // high.
    EXPECT_EQ(found[0].point, (GeoPoint{58, -15}));
    EXPECT_LT(found[0].pressure, 1016);
    EXPECT_TRUE(found[1].high);
    EXPECT_EQ(found[1].point, (GeoPoint{46, 9}));
}
