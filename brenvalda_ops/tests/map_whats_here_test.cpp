// The what's-here panel: the company's places within 10 km, aerodromes within 40 km and navaids
// within 60 km with their distance and bearing texts; the panel as a person reads it (notes
// while lookups run, chips, the charts button, copying a notation) and a screenshot.
#include "shell_test_support.h"
#include "ui/shared/map/place_search.h"
#include "ui/map/whats_here.h"
#include "ui/widgets/message_bar.h"
#include "ui_test_support.h"

#include "model/procedures.h"
#include "planning/geo_formats.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Every distance in these tests is laid out from this point with destinationPoint, so the range
// checks depend on the offsets and not on where the point lies.
const GeoPoint whatsHereAt{40.85, 14.27};

// Adds the two kinds of record the nearby list draws on, landing sites and bases, to the
// repository of the shell's test store. The field names must match what the nearby lookup reads,
// since a patch goes in as plain JSON.
struct WhatsHereStore : ShellTest::Store {
    // The kind goes in as the stored lower-case word, such as "hospital"; the nearby list is
    // expected to give it back as "Hospital".
    void site(const QString& id, const QString& name, const char* kind, const GeoPoint& at)
    {
        repo->patch(QStringLiteral("landingSite"), id,
                    {{QStringLiteral("name"), toJson(name)}, {QStringLiteral("kind"), kind}, {QStringLiteral("lat"), Json(at.lat)},
                     {QStringLiteral("lon"), Json(at.lon)}});
    }
    // An inactive base stays in the repository but must not be listed, however close it is. One
    // test places such a base at 1 km, nearer than the active one at 2 km.
    void base(const QString& id, const QString& name, const GeoPoint& at, bool active = true)
    {
        repo->patch(QStringLiteral("base"), id,
                    {{QStringLiteral("name"), toJson(name)}, {QStringLiteral("lat"), Json(at.lat)}, {QStringLiteral("lon"), Json(at.lon)},
                     {QStringLiteral("active"), Json(active)}});
    }
};

// Builds aerodromes and navaids that straddle the limits around the given point: the heliport at
// 39,999 m is just inside 40 km and X1 at 40,500 m outside, the VOR at 59,999 m is just inside 60
// km and the NDB at 60,500 m outside. Passing another point moves the whole set away, which the
// error test uses to have data with nothing near.
MapAeroData whatsHereAero(const GeoPoint& at)
{
    const auto p = [&](double bearing, double metres) { return destinationPoint(at, bearing, metres); };
    const GeoPoint lirn = p(10, 3000), heli = p(200, 39'999), far = p(90, 40'500);
    const GeoPoint vor = p(300, 59'999), ndb = p(300, 60'500);
    // Only LIRN carries an elevation and a frequency, so the chips "294 ft" and "TWR 122.100" can
    // come from no other entry. The heliport's empty icao makes the panel fall back on its ident.
    JsonArray airports{
        JsonObject{{"ident", "LIRN"}, {"icao", "LIRN"}, {"name", "Napoli"}, {"type", "large_airport"}, {"lat", lirn.lat}, {"lon", lirn.lon},
                   {"elevationFt", 294.4}, {"freqs", JsonArray{JsonObject{{"type", "TWR"}, {"mhz", 122.1}, {"description", "Tower"}}}}},
        JsonObject{{"ident", "IT-0042"}, {"icao", ""}, {"name", "Nola"}, {"type", "heliport"}, {"lat", heli.lat}, {"lon", heli.lon}},
        JsonObject{{"ident", "X1"}, {"icao", "LI2X"}, {"name", "Far"}, {"type", "small_airport"}, {"lat", far.lat}, {"lon", far.lon}}};
    // The frequency is text here, unlike the aerodromes' numeric mhz, and the panel is expected to
    // show it unchanged as "112.200".
    JsonArray navaids{
        JsonObject{{"ident", "CDC"}, {"name", "Capodichino"}, {"type", "VOR-DME"}, {"lat", vor.lat}, {"lon", vor.lon},
                   {"frequency", "112.200"}, {"dmeChannel", "59X"}},
        JsonObject{{"ident", "FAR"}, {"name", "Beyond"}, {"type", "NDB"}, {"lat", ndb.lat}, {"lon", ndb.lon}}};
    return MapAeroData::fromJson(JsonObject{{"source", "test data"}, {"airports", airports}, {"navaids", navaids}});
}

// Collects the labels with this object name at any depth below the widget, taking the accessible
// name where one is set and the shown text otherwise. No match gives an empty list. Some tests
// compare the whole list, so the order in which the panel creates its labels matters.
QStringList whatsHereTexts(const QWidget* w, const QString& name)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>(name)) out << (l->accessibleName().isEmpty() ? l->text() : l->accessibleName());
    return out;
}

} // namespace

TEST(WhatsHere, DistanceBearingAndBarTexts)
{
    struct Km {
        double metres;
        const char* text;
    };
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in metres and reads
    // "1000 m", while exactly 1000 becomes "1.0 km". NaN is not below any limit and so ends up in
    // the kilometre form.
    for (const Km& k : std::vector<Km>{{999.6, "1000 m"}, {999.4, "999 m"}, {1000, "1.0 km"}, {12'345, "12.3 km"},
                                       {0, "0 m"}, {std::nan(""), "nan km"}})
        EXPECT_EQ(WhatsHere::km(k.metres), QString::fromLatin1(k.text)) << k.metres;
    // Bearings round to whole degrees and are padded to three digits. 359.6 gives "360°" and is
    // not wrapped to "000°", which stands for an exact 0. The degree sign takes two bytes in
    // UTF-8, hence fromUtf8 here where the other tables use fromLatin1.
    for (const auto& [deg, text] : std::vector<std::pair<double, const char*>>{{7.4, "007°"}, {359.6, "360°"}, {0, "000°"}, {123.5, "124°"}})
        EXPECT_EQ(WhatsHere::bearingText(deg), QString::fromUtf8(text)) << deg;
    // The bar is full at the point itself and shrinks in proportion to the distance.
    EXPECT_DOUBLE_EQ(WhatsHere::barFill(0, 10'000), 1.0);
    EXPECT_DOUBLE_EQ(WhatsHere::barFill(5'000, 10'000), 0.5);
    // 9,990 of 10,000 m would leave a fill of 0.001; the floor of 0.04 keeps a sliver of the bar
    // for a place near the edge.
    EXPECT_DOUBLE_EQ(WhatsHere::barFill(9'990, 10'000), 0.04);
    // Charts are offered only for a code of exactly four capital letters, so a digit, a lower-case
    // code or a length of three or five is refused.
    for (const auto& [code, offered] : std::vector<std::pair<const char*, bool>>{
             {"LIRN", true}, {"", false}, {"LIR", false}, {"LI2X", false}, {"lirn", false}, {"LIRNX", false}})
        EXPECT_EQ(WhatsHere::chartsCode(QString::fromLatin1(code)), offered) << code;
    // The aviation notation leads, the others keep their order.
    const auto formats = WhatsHere::notations(whatsHereAt);
    ASSERT_EQ(formats.size(), 6);
    EXPECT_TRUE(formats[0].first.contains(QStringLiteral("aviation")));
    EXPECT_EQ(formats[1].first, label(GeoFormat::decimal));
    EXPECT_EQ(formats[2].first, label(GeoFormat::dms));
    EXPECT_EQ(formats[5].first, label(GeoFormat::gaussBoaga));
    // Icons and colours follow the kind in lower case.
    EXPECT_EQ(WhatsHere::nearbyIcon(QStringLiteral("Hospital")), QStringLiteral("local_hospital"));
    EXPECT_EQ(WhatsHere::nearbyIcon(QStringLiteral("Base")), QStringLiteral("home"));
    EXPECT_EQ(WhatsHere::nearbyColour(QStringLiteral("Confined area")), QColor(0xFF, 0xB5, 0x47));
    EXPECT_EQ(WhatsHere::nearbyColour(QStringLiteral("Field")), QColor(0x3B, 0xE0, 0x7A));
    EXPECT_EQ(WhatsHere::nearbyColour(QStringLiteral("Other")), QColor(0xB8, 0xC7, 0xFF));
}

// The edge site is entered first and the nearest one second, so the expected list also proves that
// sites and bases are merged and sorted by distance instead of kept in the order of entry.
TEST(WhatsHere, NearbyPlacesAndAeroDataWithinTheirRanges)
{
    WhatsHereStore s;
    // At 9,999.9 m the site is inside the 10 km limit although its text rounds to "10.0 km"; the
    // next one, at 10,001 m, is outside.
    s.site(QStringLiteral("s-in"), QStringLiteral("Edge field"), "field", destinationPoint(whatsHereAt, 45, 9'999.9));
    s.site(QStringLiteral("s-out"), QStringLiteral("Too far"), "field", destinationPoint(whatsHereAt, 45, 10'001));
    s.site(QStringLiteral("s-near"), QStringLiteral("Ospedale"), "hospital", destinationPoint(whatsHereAt, 7.4, 500));
    s.base(QStringLiteral("b-nap"), QStringLiteral("Napoli"), destinationPoint(whatsHereAt, 180, 2'000));
    s.base(QStringLiteral("b-old"), QStringLiteral("Closed base"), destinationPoint(whatsHereAt, 180, 1'000), false);

    const QList<WhatsHereNearby> near = WhatsHere::nearby(*s.repo, whatsHereAt);
    QStringList got;
    // One string per place checks the id, kind, distance, bearing and order in a single
    // comparison.
    for (const WhatsHereNearby& e : near) got << e.id + u':' + e.kind + u':' + WhatsHere::km(e.metres) + u':' + WhatsHere::bearingText(e.bearing);
    EXPECT_EQ(got, (QStringList{QStringLiteral("s-near:Hospital:500 m:007°"), QStringLiteral("b-nap:Base:2.0 km:180°"),
                                QStringLiteral("s-in:Field:10.0 km:045°")}));

    const MapAeroData aero = whatsHereAero(whatsHereAt);
    QStringList ads;
    for (const auto& n : aero.airportsNear(whatsHereAt)) ads << n.airport.ident;
    EXPECT_EQ(ads, (QStringList{"LIRN", "IT-0042"}));
    QStringList navs;
    for (const auto& n : aero.navaidsNear(whatsHereAt)) navs << n.navaid.ident;
    EXPECT_EQ(navs, (QStringList{"CDC"}));
}

TEST(WhatsHerePanel, ShowsWhatTheMapPassesIn)
{
    WhatsHereStore s;
    // Site i lies 600 + 500 * i metres away, from 600 to 6,100 m, so all twelve are within 10 km
    // and their ids s00 to s11 run in order of distance.
    for (int i = 0; i < 12; ++i)
        s.site(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Site %1").arg(i), i % 2 ? "helipad" : "field",
               destinationPoint(whatsHereAt, 30 * i, 600 + 500 * i));
    const MapAeroData aero = whatsHereAero(whatsHereAt);
    QStringList charts;
    int closed = 0;
    // The window is declared after the store, the aero data and the variables the callbacks write
    // to, so it is destroyed first and takes its child panel with it while those still exist.
    auto window = UiTest::shownWindow(420, 900);

    // While every lookup runs.
    auto* loading = new WhatsHerePanel(*s.repo, {.point = whatsHereAt, .aeroLoading = true, .roadLoading = true}, window.get());
    // Just two notes are expected: the sites are read from the repository at once and need no
    // note, and a single loading note covers aerodromes and navaids together.
    EXPECT_EQ(whatsHereTexts(loading, QStringLiteral("whats-here-note")),
              (QStringList{"Looking for the road ...", "Loading aerodromes and frequencies..."}));
    delete loading;
    // Done, nothing found, no data.
    auto* nothing = new WhatsHerePanel(*s.repo, {.point = {0, 0}}, window.get());
    // The point 0, 0 is far from all twelve sites, which brings up the note about landing sites.
    // With no aero data and no loading flag the panel says the data is not available instead of
    // claiming that nothing is in range.
    EXPECT_EQ(whatsHereTexts(nothing, QStringLiteral("whats-here-note")),
              (QStringList{"No road or address found here (or no connection to the server).",
                           "No landing site or base of ours within 10 km.",
                           "Aerodrome data not available (no connection to the server)."}));
    delete nothing;

    // Designated initialisers must follow the order in which the members are declared, so a new
    // one has to go in its proper place. The two callbacks only record, for the clicks checked
    // further down.
    auto* panel = new WhatsHerePanel(*s.repo,
                                     {.point = whatsHereAt, .onClose = [&] { ++closed; },
                                      .onOpenCharts = [&](const QString& icao) { charts << icao; }, .aero = &aero,
                                      .groundMetres = 512.4, .roadName = QStringLiteral("Via Roma"),
                                      .address = QStringLiteral("Via Roma, Napoli")},
                                     window.get());
    panel->setGeometry(0, 0, 420, 900);
    // A child added to a window that is already shown stays hidden until it is shown itself, and
    // the isVisible checks below need the panel visible.
    panel->show();
    pump();
    // Twelve nearby places: the count says 12, the 8 nearest are listed.
    EXPECT_TRUE(whatsHereTexts(panel, QStringLiteral("whats-here-count")).contains(QStringLiteral("12")));
    int items = 0;
    // The object name ends in the id of the place, so the rows are found by their prefix.
    for (const QFrame* f : panel->findChildren<QFrame*>())
        if (f->objectName().startsWith(QStringLiteral("whats-here-near-"))) ++items;
    EXPECT_EQ(items, 8);
    // s07 at 4,100 m is the eighth nearest and the last one listed; s08 at 4,600 m is the first
    // left out.
    EXPECT_NE(panel->findChild<QFrame*>(QStringLiteral("whats-here-near-s07")), nullptr);
    EXPECT_EQ(panel->findChild<QFrame*>(QStringLiteral("whats-here-near-s08")), nullptr);

    const QStringList chips = whatsHereTexts(panel, QStringLiteral("whats-here-chip"));
    // Feet are worked out from the unrounded height: 512.4 / 0.3048 is 1681.1, while starting from
    // the rounded 512 would give 1680.
    for (const char* chip : {"Ground 512 m", "1681 ft", "294 ft", "TWR 122.100", "112.200", "CH 59X"})
        EXPECT_TRUE(chips.contains(QString::fromLatin1(chip))) << chip << chips.join(u'|').toStdString();
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("whats-here-road-name"))->text(), QStringLiteral("Via Roma"));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("whats-here-address"))->text(), QStringLiteral("Via Roma, Napoli"));

    // The heliport without an ICAO code is titled by its ident and offers no charts.
    auto* heli = panel->findChild<QFrame*>(QStringLiteral("whats-here-ad-IT-0042"));
    ASSERT_NE(heli, nullptr);
    EXPECT_EQ(heli->accessibleName(), QStringLiteral("IT-0042  Nola"));
    EXPECT_TRUE(heli->findChildren<QPushButton*>().isEmpty());
    EXPECT_EQ(panel->findChild<QFrame*>(QStringLiteral("whats-here-ad-X1")), nullptr); // beyond 40 km
    auto* open = panel->findChild<QPushButton*>(QStringLiteral("whats-here-charts-LIRN"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open charts LIRN"));
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(charts, QStringList{QStringLiteral("LIRN")});
    const GeoPoint vor = aero.navaids[0].point;
    // The row's name holds the ident, the type and the position to four decimals, so navaids that
    // share an ident at different places still have names of their own.
    EXPECT_NE(panel->findChild<QFrame*>(QStringLiteral("whats-here-navaid-CDC-VOR-DME-%1-%2")
                                            .arg(QString::number(vor.lat, 'f', 4), QString::number(vor.lon, 'f', 4))),
              nullptr);

    // Other formats open from their collapsed section; a tap copies a row.
    auto* formats = panel->findChild<QToolButton*>(QStringLiteral("whats-here-formats"));
    auto* others = panel->findChild<QWidget*>(QStringLiteral("whats-here-other-formats"));
    EXPECT_FALSE(others->isVisible());
    QTest::mouseClick(formats, Qt::LeftButton);
    EXPECT_TRUE(others->isVisible());
    const QList<QPushButton*> rows = others->findChildren<QPushButton*>(QStringLiteral("whats-here-copy"));
    // These are the six notations less the aviation one that leads them, so row 0 is the decimal
    // format.
    ASSERT_EQ(rows.size(), 5);
    QTest::mouseClick(rows[0], Qt::LeftButton);
    const QString decimal = GeoFormats::format(whatsHereAt, GeoFormat::decimal);
    EXPECT_EQ(QApplication::clipboard()->text(), decimal);
    ASSERT_NE(MessageBar::of(panel), nullptr);
    EXPECT_EQ(MessageBar::of(panel)->text(), QStringLiteral("Copied: ") + decimal);

    const QImage shot = panel->grab().toImage();
    shot.save(UiTest::screenshotDir() + QStringLiteral("/whats_here_panel.png"));
    // The dark navy box fills most of the picture.
    int navy = 0;
    // Every fourth pixel in both directions is sampled, one in sixteen.
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() < 90 && c.red() < 40) ++navy;
        }
    // At least a third of the samples must be navy: a picture of 420 by 900 pixels has 23,625
    // samples, and the count must exceed 7,875.
    EXPECT_GT(navy, shot.width() * shot.height() / 16 / 3);

    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("whats-here-close")), Qt::LeftButton);
    EXPECT_EQ(closed, 1);
}

// The error text takes the place of the "None within 40 km." note only when the data holds no
// aerodrome at all; navaids keep their own note either way.
TEST(WhatsHerePanel, AeroErrorOnlyWithoutAnyAerodrome)
{
    WhatsHereStore s;
    auto window = UiTest::shownWindow(420, 900);
    // The lists of airports and navaids are absent here, which must read as empty lists.
    MapAeroData broken = MapAeroData::fromJson(JsonObject{{"source", "t"}, {"error", "Upstream down"}});
    auto* panel = new WhatsHerePanel(*s.repo, {.point = whatsHereAt, .aero = &broken}, window.get());
    QStringList notes = whatsHereTexts(panel, QStringLiteral("whats-here-note"));
    EXPECT_TRUE(notes.contains(QStringLiteral("Upstream down")));
    EXPECT_TRUE(notes.contains(QStringLiteral("None within 60 km.")));
    EXPECT_FALSE(notes.contains(QStringLiteral("None within 40 km.")));
    EXPECT_TRUE(notes.contains(QStringLiteral("Source: t. Not official: check the AIP and NOTAMs before flight.")));
    delete panel;

    // Here the data does hold aerodromes, all of them around 10, 10 and far out of range, so the
    // panel reports none within 40 km and leaves the error out.
    MapAeroData far = whatsHereAero({10, 10});
    far.error = QStringLiteral("Partly stale");
    auto* other = new WhatsHerePanel(*s.repo, {.point = whatsHereAt, .aero = &far}, window.get());
    notes = whatsHereTexts(other, QStringLiteral("whats-here-note"));
    EXPECT_FALSE(notes.contains(QStringLiteral("Partly stale")));
    EXPECT_TRUE(notes.contains(QStringLiteral("None within 40 km.")));
}
