/*
 * Holds the coordinate writer and the parser to fixed examples and to each other. The first tests
 * pin exact texts and the choice of zone, the parse tests pin what is accepted or refused, and the
 * round trips feed written texts back into the parser. Points are compared in metres through
 * metresApart, with a tolerance that follows from how finely a notation is written. Wherever a
 * result may be empty, ASSERT_TRUE ends the test before it is dereferenced.
 */
#include "planning/geo_formats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Metres between two nearby points (equirectangular is plenty at these distances).
double metresApart(const GeoPoint& a, const GeoPoint& b)
{
    // A degree of latitude is taken as 111,320 m, and a degree of longitude shrinks with the
    // cosine of a's latitude. Longitudes are subtracted without wrapping, so 180 and -180 at
    // latitude 45 count as about 28,000 km apart. A point that comes back on the wrong side of the
    // antimeridian therefore fails.
    const double dy = (a.lat - b.lat) * 111320.0;
    const double dx = (a.lon - b.lon) * 111320.0 * std::cos(a.lat * M_PI / 180);
    return std::hypot(dx, dy);
}

const GeoPoint kMilan{45.464204, 9.189982};

} // namespace

TEST(GeoFormatsWrite, ExamplesOfEachNotation)
{
    EXPECT_EQ(GeoFormats::format(kMilan, GeoFormat::decimal), "45.464204, 9.189982");
    // Worked for the latitude: 0.464204 of a degree is 27.85224 minutes, which ddm writes as
    // 27.852, and 0.85224 of a minute is 51.1 seconds.
    EXPECT_EQ(GeoFormats::format(kMilan, GeoFormat::dms), QString::fromUtf8("45°27'51.1\"N 9°11'23.9\"E"));
    EXPECT_EQ(GeoFormats::format(kMilan, GeoFormat::ddm), QString::fromUtf8("N45°27.852' E009°11.399'"));
    EXPECT_EQ(GeoFormats::format(kMilan, GeoFormat::utm), "32T 514852 5034537");
    // The letters N and R stand in for the leading digits of the UTM text above: 514852 becomes N
    // with 14852, and 5034537 becomes R with 34537.
    EXPECT_EQ(GeoFormats::format(kMilan, GeoFormat::mgrs), "32T NR 14852 34537");
    // Just north of the equator the northing is padded to the six digits it is read with.
    EXPECT_EQ(GeoFormats::format({0.5, 9}, GeoFormat::utm), "32N 500000 055265");
    // Just the zone name and the first digits are pinned here; the metres are checked by the
    // Gauss-Boaga round trip below.
    EXPECT_TRUE(GeoFormats::format(kMilan, GeoFormat::gaussBoaga).startsWith("Fuso Ovest E 15"));

    const auto all = GeoFormats::all(kMilan);
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all[0].first, GeoFormat::decimal);
    EXPECT_EQ(all[5].first, GeoFormat::gaussBoaga);
    EXPECT_EQ(label(GeoFormat::ddm), "Degrees, decimal minutes (aviation)");
}

TEST(GeoFormatsWrite, RoundingCarriesIntoTheNextUnit)
{
    // The fraction is 3599.99964 seconds, which rounds to 3600.0. Without the carry the text would
    // read 45°59'60.0", a form the parser refuses.
    EXPECT_EQ(GeoFormats::format({45.9999999, 9}, GeoFormat::dms), QString::fromUtf8("46°00'00.0\"N 9°00'00.0\"E"));
    EXPECT_EQ(GeoFormats::format({45.99999999, 9}, GeoFormat::ddm), QString::fromUtf8("N46°00.000' E009°00.000'"));
    // Minus zero is not south or west.
    EXPECT_EQ(GeoFormats::format({-0.0, -0.0}, GeoFormat::ddm), QString::fromUtf8("N00°00.000' E000°00.000'"));
    EXPECT_EQ(GeoFormats::format({-33.5, -70.25}, GeoFormat::ddm), QString::fromUtf8("S33°30.000' W070°15.000'"));
}

TEST(GeoFormatsWrite, FixedTextsOutsideTheGrids)
{
    // The grid notations give a fixed sentence instead of an empty text outside their area, so a
    // caller can show the result as it is.
    EXPECT_EQ(GeoFormats::format({84.0001, 10}, GeoFormat::utm), "Outside UTM (polar)");
    EXPECT_EQ(GeoFormats::format({-80.5, 10}, GeoFormat::mgrs), "Outside MGRS (polar)");
    EXPECT_EQ(GeoFormats::format({34.9, 12}, GeoFormat::gaussBoaga), "Only for Italy");
    EXPECT_TRUE(GeoFormats::format({45, 12.5}, GeoFormat::gaussBoaga).startsWith("Fuso Est "));
}

TEST(GeoFormatsUtm, ZonesAndBands)
{
    struct Case {
        GeoPoint p;
        int zone;
        char band;
    };
    // The plain rule is floor((lon + 180) / 6) + 1, so longitude 10 gives 32. The cases sit on its
    // exceptions: longitude 5 at latitude 60 belongs to 32 instead of 31, and from latitude 72 up
    // to but not including 84 the zones around Svalbard are widened, so 83.99 gives 33 while 84.0
    // falls back to 32. Longitude 180 would give 61 and must stay in 60.
    const Case cases[] = {
        {{84.0, 10}, 32, 'X'}, {{83.99, 10}, 33, 'X'},  {{-80, 10}, 32, 'C'},   {{60, 5}, 32, 'V'},    {{78, 10}, 33, 'X'},
        {{45, 180}, 60, 'T'},   {{45, -180}, 1, 'T'},   {{73, 8.99}, 31, 'X'}, {{73, 35}, 37, 'X'},
        {{55.99, 5}, 31, 'U'},  {{-0.1, 5.999}, 31, 'M'}, {{0, 6.0}, 32, 'N'},
    };
    for (const auto& c : cases) {
        const auto u = GeoFormats::utm(c.p);
        ASSERT_TRUE(u) << c.p.lat << " " << c.p.lon;
        EXPECT_EQ(u->zone, c.zone) << c.p.lat << " " << c.p.lon;
        EXPECT_EQ(u->band, QChar(QLatin1Char(c.band))) << c.p.lat << " " << c.p.lon;
    }
    // The limits themselves, 84 and -80, still have a zone, as the cases above show; the first
    // step beyond them has none.
    EXPECT_FALSE(GeoFormats::utm({84.0001, 10}));
    EXPECT_FALSE(GeoFormats::utm({-80.0001, 10}));
}

TEST(GeoFormatsParse, AcceptedNotations)
{
    struct Case {
        const char* text;
        GeoPoint expected;
        double toleranceM;
    };
    // The tolerance follows the text. Degree notations here are exact and get 1 cm, while grid
    // texts hold whole metres, so kMilan can come back up to a metre or so away.
    const Case cases[] = {
        {"45.5, 9.2", {45.5, 9.2}, 0.01},
        {"45.5;9.2", {45.5, 9.2}, 0.01},
        {"45.5 9.2", {45.5, 9.2}, 0.01},
        {"  -33.25,   -70.5 ", {-33.25, -70.5}, 0.01},
        // A decimal comma separates numbers: 45°05' and 9°02'.
        {"45,5 9,2", {45 + 5.0 / 60, 9 + 2.0 / 60}, 0.01},
        {"32T 514852 5034537", kMilan, 1},
        {"32t 514852E 5034537N", kMilan, 1},
        {"32T 514852 E 5034537 N", kMilan, 1},
        {"32T NR 14852 34537", kMilan, 1.5},
        {"32TNR1485234537", kMilan, 1.5},
        {"N45°30.5' E9°10.25'", {45 + 30.5 / 60, 9 + 10.25 / 60}, 0.01},
        {"45°30'15\"N 9°10'20\"E", {45 + 30.0 / 60 + 15.0 / 3600, 9 + 10.0 / 60 + 20.0 / 3600}, 0.01},
        {"45°30′15″N 9°10′20″E", {45 + 30.0 / 60 + 15.0 / 3600, 9 + 10.0 / 60 + 20.0 / 3600}, 0.01},
        {"45°30'15''N 9°10'20''E", {45 + 30.0 / 60 + 15.0 / 3600, 9 + 10.0 / 60 + 20.0 / 3600}, 0.01},
        {"45 30 N 9 10 E", {45.5, 9 + 10.0 / 60}, 0.01},
        {"N 45 30 E 9 10", {45.5, 9 + 10.0 / 60}, 0.01},
        {"E9°10' N45°30'", {45.5, 9 + 10.0 / 60}, 0.01},
        {"45D30M15S 9D10M20S", {45 + 30.0 / 60 + 15.0 / 3600, 9 + 10.0 / 60 + 20.0 / 3600}, 0.01},
        {"S12:30:00 W45:15:00", {-12.5, -45.25}, 0.01},
        {"45 30 9 10", {45.5, 9 + 10.0 / 60}, 0.01},
        // The lone S after the seconds is the seconds mark, so the latitude stays north.
        {"45 30 15 S 9 10 20 E", {45 + 30.0 / 60 + 15.0 / 3600, 9 + 10.0 / 60 + 20.0 / 3600}, 0.01},
    };
    for (const auto& c : cases) {
        const auto p = GeoFormats::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(p) << c.text;
        EXPECT_LE(metresApart(*p, c.expected), c.toleranceM) << c.text << " -> " << p->lat << ", " << p->lon;
    }
}

TEST(GeoFormatsParse, MgrsCellCornerByPrecision)
{
    // Four digits split into two and two, so 12 and 34 count whole kilometres inside square NR.
    // The result is the south-west corner of that 1 km cell, easting 512000 and northing 5034000,
    // and not its centre.
    const auto corner = GeoFormats::parse("32TNR1234");
    const auto exact = GeoFormats::fromUtm(32, true, 512000, 5034000);
    ASSERT_TRUE(corner);
    EXPECT_LE(metresApart(*corner, exact), 0.01);
}

TEST(GeoFormatsParse, RejectedTexts)
{
    // A refused text gives no point at all, neither a clamped nor a partial one. For the last
    // entry, 880000 is 380 km east of the central meridian at 177, about 4.8 degrees at latitude
    // 45, which ends near 181.8.
    const char* texts[] = {
        "", "   ", "95 10",            // decimal pattern decides, out of range
        "32TNR123",                    // odd digit count
        "32TNR123456789012",           // more than ten digits
        "32TAR1234",                   // column A is not in zone 32's set
        "0TNR1234", "61TNR1234",       // zones 0 and 61
        "N 45 60.0 E 009 10.0",        // minutes of 60
        "45 30 60 N 9 10 0 E",         // seconds of 60
        "hello world", "45", "N45 E",
        "33T 500000 50000",            // UTM northings have six to eight digits
        "33N 500000 99999",
        "60T 880000 4985000",          // far past the antimeridian, not a rounding away from it
    };
    for (const char* t : texts) EXPECT_FALSE(GeoFormats::parse(QString::fromUtf8(t))) << t;
}

TEST(GeoFormatsParse, GaussBoagaOnlyForItalianEastings)
{
    // 3,000,000 or more, or 1,000,000 or less, is no Gauss-Boaga easting; the text goes on
    // to the degree grammar, which reads no point here.
    EXPECT_FALSE(GeoFormats::parse("3000000 5000000"));
    EXPECT_FALSE(GeoFormats::parse("1000000 5000000"));
    // 1,500,000 is the false easting of the western zone, so this point lies on its central
    // meridian, 9 degrees east.
    EXPECT_TRUE(GeoFormats::parse("1500000 5000000"));
}

TEST(GeoFormatsRoundTrip, WrittenTextReadsBackInEveryQuadrant)
{
    // Points on both sides of the equator and the prime meridian, at zone borders and
    // near the polar limits.
    const GeoPoint points[] = {
        {45.464204, 9.189982}, {-33.868820, 151.209296}, {40.712776, -74.005974}, {-22.906847, -43.172896},
        {0.000001, 5.999999},  {-0.000001, 6.000001},    {55.999, 2.999},         {56.001, 3.001},
        {63.999, 11.999},      {72.001, 8.999},          {78.2, 15.6},            {83.99, -30},
        {-79.99, 120},         {12.5, -179.999},         {-12.5, 179.999},        {0.5, 0.0},
        // On the antimeridian, where the whole metres of a grid text may lie just past it.
        {45, 180},             {45, -180},               {-33.3, 180},            {-33.3, -180},
        {0.2, 180},            {70.7, -180},             {83.5, 180},             {-79.5, -180},
    };
    // Half of the last written digit on both axes bounds the error. For dms that is 0.05 seconds
    // or 1.55 m, 2.19 m on the diagonal; for utm it is 0.5 m, 0.71 m on the diagonal. The mgrs
    // value leaves room for a full metre on both axes, 1.41 m.
    const struct {
        GeoFormat format;
        double toleranceM;
    } notations[] = {
        {GeoFormat::decimal, 0.2}, {GeoFormat::dms, 2.2}, {GeoFormat::ddm, 1.2},
        {GeoFormat::utm, 0.8},     {GeoFormat::mgrs, 1.5},
    };
    for (const auto& p : points) {
        for (const auto& n : notations) {
            const QString text = GeoFormats::format(p, n.format);
            const auto back = GeoFormats::parse(text);
            ASSERT_TRUE(back) << text.toStdString();
            EXPECT_LE(metresApart(p, *back), n.toleranceM) << text.toStdString();
        }
    }
}

TEST(GeoFormatsRoundTrip, GaussBoagaInAllWrittenForms)
{
    // The last two points lie on either side of longitude 12, where the zone changes from Ovest to
    // Est.
    const GeoPoint points[] = {{45.464204, 9.189982}, {41.9028, 12.4964}, {37.5079, 15.0830},
                               {39.2238, 9.1217},     {46.4983, 11.3548}, {40.1500, 18.4900},
                               {44.0, 11.999},        {44.0, 12.001}};
    for (const auto& p : points) {
        const auto gb = GeoFormats::gaussBoaga(p);
        const QString e = QString::number(std::llround(gb.easting));
        const QString n = QString::number(std::llround(gb.northing));
        // The second and third forms do not name the zone, so the parser has to find it from the
        // size of the easting.
        const QString texts[] = {GeoFormats::format(p, GeoFormat::gaussBoaga), "E" + e + " N" + n, e + " " + n};
        for (const QString& t : texts) {
            const auto back = GeoFormats::parse(t);
            ASSERT_TRUE(back) << t.toStdString();
            EXPECT_LE(metresApart(p, *back), 1.0) << t.toStdString();
        }
    }
    EXPECT_EQ(GeoFormats::gaussBoaga({45, 12.5}).zone, "Est");
    EXPECT_EQ(GeoFormats::gaussBoaga({45.46, 9.19}).zone, "Ovest");
}

TEST(GeoFormatsRoundTrip, InverseUndoesForwardWithoutRounding)
{
    // Latitudes run from -79.5 to 80 and longitudes from -179.5 to 176.7, so all points stay
    // inside the UTM limits and the zone is never missing.
    for (double lat = -79.5; lat <= 83.5; lat += 7.25) {
        for (double lon = -179.5; lon < 180; lon += 13.7) {
            const auto u = GeoFormats::utm({lat, lon});
            ASSERT_TRUE(u);
            // The hemisphere is passed separately, since a zone number with easting and northing
            // does not tell north from south. No text is involved, so nothing is rounded to metres
            // and 5 mm is enough.
            const auto back = GeoFormats::fromUtm(u->zone, lat >= 0, u->easting, u->northing);
            EXPECT_LE(metresApart({lat, lon}, back), 0.005) << lat << " " << lon;
        }
    }
}
