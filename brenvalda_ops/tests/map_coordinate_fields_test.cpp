// The coordinate panel as a person uses it: a point typed into each block in its own notation
// comes back as the same point, out-of-range numbers follow the blocks' limits, and text that
// makes no position is refused with the panel's message.
#include "ui/map/coordinate_fields.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Drives the coordinate panel with key strokes and button clicks, and calls CoordinateEntry
// directly where only its number limits matter. The harness keeps the last point given, the name
// of its notation and a count of calls, so a refused click shows as an error text with the count
// unchanged. coordSplit turns a decimal value into the parts typed into the degree blocks, while
// the sign goes in through the hemisphere buttons. The last point stays until it is reset, so a
// test that uses several blocks clears it between them.
struct CoordPanel : UiTest::ScreenHarness {
    std::optional<GeoPoint> got;
    QString format;
    int calls = 0;
    // The callback writes to the three members above. They are declared first and so are already
    // initialised when the panel is built.
    CoordinateFields* panel = show(new CoordinateFields([this](const GeoPoint& p, const QString& f) {
                                       got = p;
                                       format = f;
                                       ++calls;
                                   }),
                                   520, 520);

    // Keys name a block and a part, as in "dms.latd". Typing replaces what the field held: "x"
    // typed over "1230" in the last test leaves the field empty.
    void type(const char* key, const QString& text) { UiTest::typeKeys(panel->field(QString::fromLatin1(key)), text); }
};

// Degrees, minutes and seconds of a magnitude, the seconds with enough digits to keep the point.
struct CoordSplit {
    // The sign is dropped here, so the caller has to pick N, S, E or W from the original value.
    int degrees;
    int minutes;
    double seconds;
    // The whole minutes and the seconds together as one number: 30.5 stands for 30 minutes 30
    // seconds.
    double decimalMinutes;
};

// For 46.1234567 the degrees are 46, the decimal minutes 7.407402, the whole minutes 7 and the
// seconds 24.44412.
CoordSplit coordSplit(double value)
{
    // A hair added before each floor, so 41.9 splits as 41 54 0 and not 41 53 59.99999.
    const double a = std::abs(value);
    const int d = int(std::floor(a + 1e-12));
    // The hair can lift the floor just above the value: 40.9999999999999 gives 41 degrees and a
    // tiny negative rest. Cutting it at zero keeps a minus sign out of the typed minutes.
    const double m = std::max(0.0, (a - d) * 60);
    const int wholeMinutes = int(std::floor(m + 1e-9));
    return {d, wholeMinutes, std::max(0.0, (m - wholeMinutes) * 60), m};
}

} // namespace

TEST(CoordinateFieldsTest, APointTypedInEveryNotationComesBackAsThatPoint)
{
    // The points cover both signs and the outer bounds. For -0.5 the degrees typed are 0, so in
    // the degree blocks only the S button can tell that it is south.
    const GeoPoint points[] = {{41.9, 12.5}, {-33.9, 18.4}, {46.1234567, -11.7654321}, {-0.5, -179.25}, {90, -180}};
    for (const GeoPoint& p : points) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(p.lat).arg(p.lon).toStdString());
        CoordPanel c;
        c.type("dd.lat", QString::number(p.lat, 'f', 10));
        // The latitude is typed with a decimal point and the longitude with a comma, so both
        // separators are covered by each point.
        c.type("dd.lon", QString::number(p.lon, 'f', 10).replace(u'.', u','));
        c.click(QStringLiteral("coord-go-dd"));
        ASSERT_TRUE(c.got);
        EXPECT_NEAR(c.got->lat, p.lat, 1e-9);
        EXPECT_NEAR(c.got->lon, p.lon, 1e-9);
        EXPECT_EQ(c.format, "decimal degrees");

        const CoordSplit lat = coordSplit(p.lat);
        const CoordSplit lon = coordSplit(p.lon);
        // Without the reset the point from the decimal block would still be there and would hide a
        // click that gave nothing.
        c.got.reset();
        c.type("dms.latd", QString::number(lat.degrees));
        c.type("dms.latm", QString::number(lat.minutes));
        // Eight decimals of a second are off by at most about 1.4e-12 degrees, well inside the
        // 1e-9 allowed below.
        c.type("dms.lats", QString::number(lat.seconds, 'f', 8));
        c.type("dms.lond", QString::number(lon.degrees));
        c.type("dms.lonm", QString::number(lon.minutes));
        c.type("dms.lons", QString::number(lon.seconds, 'f', 8));
        c.click(QStringLiteral("coord-dms.lat-") + (p.lat < 0 ? u'S' : u'N'));
        c.click(QStringLiteral("coord-dms.lon-") + (p.lon < 0 ? u'W' : u'E'));
        c.click(QStringLiteral("coord-go-dms"));
        ASSERT_TRUE(c.got);
        EXPECT_NEAR(c.got->lat, p.lat, 1e-9);
        EXPECT_NEAR(c.got->lon, p.lon, 1e-9);
        EXPECT_EQ(c.format, "degrees, minutes, seconds");

        c.got.reset();
        c.type("ddm.latd", QString::number(lat.degrees));
        c.type("ddm.latm", QString::number(lat.decimalMinutes, 'f', 9));
        c.type("ddm.lond", QString::number(lon.degrees));
        c.type("ddm.lonm", QString::number(lon.decimalMinutes, 'f', 9));
        c.click(QStringLiteral("coord-ddm.lat-") + (p.lat < 0 ? u'S' : u'N'));
        c.click(QStringLiteral("coord-ddm.lon-") + (p.lon < 0 ? u'W' : u'E'));
        c.click(QStringLiteral("coord-go-ddm"));
        ASSERT_TRUE(c.got);
        EXPECT_NEAR(c.got->lat, p.lat, 1e-9);
        EXPECT_NEAR(c.got->lon, p.lon, 1e-9);
        EXPECT_EQ(c.format, "degrees, decimal minutes");
        // One call for each of the three blocks, so no click reported its point twice.
        EXPECT_EQ(c.calls, 3);
        EXPECT_EQ(c.panel->errorText(), "");
    }
}

TEST(CoordinateFieldsTest, EachBlockReadsItsNumbersWithinItsLimits)
{
    using B = CoordinateEntry::Block;
    // A key left out of the texts stands for an empty field. South and west choose the hemisphere
    // of the degree blocks; the decimal rows leave both false and take the sign from the number,
    // so -33.9 is south.
    const struct {
        const char* name;
        B block;
        QHash<QString, QString> texts;
        bool south;
        bool west;
        std::optional<GeoPoint> expected;
    } cases[] = {
        {"decimal commas", B::decimal, {{"dd.lat", " 41,9 "}, {"dd.lon", "12,5"}}, false, false, GeoPoint{41.9, 12.5}},
        {"decimal south", B::decimal, {{"dd.lat", "-33.9"}, {"dd.lon", "18.4"}}, false, false, GeoPoint{-33.9, 18.4}},
        {"decimal latitude 91", B::decimal, {{"dd.lat", "91"}, {"dd.lon", "0"}}, false, false, std::nullopt},
        {"decimal bounds", B::decimal, {{"dd.lat", "90"}, {"dd.lon", "-180"}}, false, false, GeoPoint{90, -180}},
        {"decimal one empty", B::decimal, {{"dd.lat", "45"}}, false, false, std::nullopt},
        {"dms", B::dms, {{"dms.latd", "41"}, {"dms.latm", "54"}, {"dms.lats", "0"}, {"dms.lond", "12"}, {"dms.lonm", "30"}},
         false, false, GeoPoint{41.9, 12.5}},
        {"dms south west", B::dms, {{"dms.latd", "41"}, {"dms.latm", "54"}, {"dms.lond", "12"}, {"dms.lonm", "30"}}, true, true,
         GeoPoint{-41.9, -12.5}},
        {"dms no latitude degrees", B::dms, {{"dms.latm", "54"}, {"dms.lond", "12"}}, false, false, std::nullopt},
        {"dms minutes 75 count as 0", B::dms, {{"dms.latd", "41"}, {"dms.latm", "75"}, {"dms.lond", "12"}}, false, false,
         GeoPoint{41.0, 12.0}},
        {"dms 90 30 is past the pole", B::dms, {{"dms.latd", "90"}, {"dms.latm", "30"}, {"dms.lond", "12"}}, false, false,
         std::nullopt},
        {"dms negative degrees", B::dms, {{"dms.latd", "-41"}, {"dms.lond", "12"}}, false, false, std::nullopt},
        {"dms negative minutes count as 0", B::dms, {{"dms.latd", "41"}, {"dms.latm", "-30"}, {"dms.lond", "12"}}, false, false,
         GeoPoint{41.0, 12.0}},
        {"dms longitude 181", B::dms, {{"dms.latd", "41"}, {"dms.lond", "181"}}, false, false, std::nullopt},
        {"ddm", B::ddm, {{"ddm.latd", "46"}, {"ddm.latm", "30,5"}, {"ddm.lond", "11"}, {"ddm.lonm", "15"}}, false, true,
         GeoPoint{46 + 30.5 / 60, -11.25}},
        {"ddm minutes 60 count as 0", B::ddm, {{"ddm.latd", "46"}, {"ddm.latm", "60"}, {"ddm.lond", "11"}}, false, false,
         GeoPoint{46, 11}},
        {"ddm no longitude degrees", B::ddm, {{"ddm.latd", "46"}}, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoordinateEntry e;
        e.texts = c.texts;
        // The two degree blocks hold separate hemisphere flags. Both are set, so a row works
        // whichever block it reads.
        e.dmsNorth = e.ddmNorth = !c.south;
        e.dmsEast = e.ddmEast = !c.west;
        const std::optional<GeoPoint> got = e.point(c.block);
        // Stops the test on a mismatch, because the lines below read both values. A row that
        // expects a refusal ends at the continue.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->lat, c.expected->lat, 1e-12);
        EXPECT_NEAR(got->lon, c.expected->lon, 1e-12);
    }
}

TEST(CoordinateFieldsTest, TextThatIsNoPositionIsRefusedUntilAPositionIsGiven)
{
    // One panel serves the whole test, and the 41 typed first is still needed by the accepted
    // click at the end.
    CoordPanel c;
    // Letters and symbols never reach a field, typed or pasted.
    c.type("dms.latd", QStringLiteral("4a1°"));
    EXPECT_EQ(c.panel->field("dms.latd")->text(), "41");
    QApplication::clipboard()->setText(QStringLiteral("N 12° 30' E"));
    c.panel->field("dms.lond")->setFocus();
    c.panel->field("dms.lond")->paste();
    // Only the digits of the pasted text remain and they run together, so 12° 30' becomes 1230.
    EXPECT_EQ(c.panel->field("dms.lond")->text(), "1230");
    c.type("dms.lond", QStringLiteral("x"));
    EXPECT_EQ(c.panel->field("dms.lond")->text(), "");

    // The latitude degrees are there but the longitude degrees are empty, and empty degrees make
    // no position, unlike empty minutes or seconds.
    c.click(QStringLiteral("coord-go-dms"));
    EXPECT_EQ(c.panel->errorText(), "These coordinates do not make a position. Check the numbers.");
    EXPECT_EQ(c.calls, 0);
    c.type("dd.lat", QStringLiteral("91"));
    c.type("dd.lon", QStringLiteral("12"));
    c.click(QStringLiteral("coord-go-dd"));
    EXPECT_EQ(c.panel->errorText(), "These coordinates do not make a position. Check the numbers.");
    EXPECT_EQ(c.calls, 0);

    // The message stays until a block gives a position.
    c.type("dms.lond", QStringLiteral("12"));
    // The decimal block still holds 91, yet the click succeeds, since only the clicked block is
    // read. Its empty minutes and seconds count as 0, which gives exactly 41 and 12.
    c.click(QStringLiteral("coord-go-dms"));
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.panel->errorText(), "");
    ASSERT_TRUE(c.got);
    EXPECT_DOUBLE_EQ(c.got->lat, 41);
    EXPECT_DOUBLE_EQ(c.got->lon, 12);
}
