// The rules behind the operational map: aircraft texts and signal, building footprints and
// their hit test, the placement of the point menu and of cards, the map style by the sun, and
// the credits.
#include "flight/daylight.h"
#include "model/geodesy.h"
#include "ui/shared/map/map_aircraft.h"
#include "ui/map/map_bases.h"
#include "ui/map/map_attribution.h"
#include "ui/map/map_overlays.h"
#include "ui/map/map_settings.h"
#include "ui/map/map_style_tile.h"
#include "ui/shared/map/map_style.h"
#include "ui/map/point_menu.h"
#include "ui_test_support.h"

#include "model/sync_record.h"
#include "model/field_changes.h"
#include "util/dates.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A fixed instant in UTC that is passed in as "now", so the ages in these tests do not depend on
// the clock of the machine.
const QDateTime mapRulesNow = QDateTime(QDate(2024, 5, 1), QTime(10, 30), Qt::UTC);

// Carries a registration, a position and a time. Altitude, speed and track stay unset, so a test
// adds just the parts it wants to see in the text.
AircraftFix mapRulesFix()
{
    AircraftFix fix;
    fix.registration = QStringLiteral("I-ABCD");
    fix.lat = 41;
    fix.lon = 14;
    fix.at = mapRulesNow;
    return fix;
}

} // namespace

TEST(MapAircraftTexts, AgoWhenAndFlightLine)
{
    // Ages are cut down, not rounded: 3599 s is still 59 min, and 47 h 59 min 59 s is still 47 h.
    // Days begin at 48 h, and a fix 30 s in the future reads "now".
    const struct {
        qint64 secondsBefore;
        const char* ago;
    } agoCases[] = {{-30, "now"}, {59, "now"}, {60, "1 min ago"}, {3599, "59 min ago"}, {3600, "1 h ago"},
                    {47 * 3600 + 3599, "47 h ago"}, {48 * 3600, "2 days ago"}, {10 * 86400 + 5, "10 days ago"}};
    for (const auto& c : agoCases)
        EXPECT_EQ(MapAircraft::ago(mapRulesNow.addSecs(-c.secondsBefore), mapRulesNow), QString::fromUtf8(c.ago))
            << c.secondsBefore;

    // The expected texts go through toLocal as well, so the test holds in any time zone. A fix
    // from now shows the time alone, and one from three days ago also shows its date.
    const QDateTime local = toLocal(mapRulesNow);
    EXPECT_EQ(MapAircraft::when(mapRulesNow, mapRulesNow), local.toString(QStringLiteral("HH:mm")));
    const QDateTime earlier = mapRulesNow.addDays(-3);
    EXPECT_EQ(MapAircraft::when(earlier, mapRulesNow),
              toLocal(earlier).toString(QStringLiteral("dd/MM/yyyy HH:mm")));

    AircraftFix fix = mapRulesFix();
    EXPECT_EQ(MapAircraft::flightLine(fix), QString());
    // Speed and track are rounded to whole numbers, 120.5 to 121 and 4.6 to 5, and the heading is
    // padded to three digits. A value that is unset drops out together with its separator.
    fix.altitudeFt = 2500;
    fix.speedKt = 120.5;
    fix.trackDeg = 4.6;
    EXPECT_EQ(MapAircraft::flightLine(fix), QStringLiteral("2500 ft · 121 kt · HDG 005"));
    fix.altitudeFt.reset();
    fix.speedKt = 99.4;
    EXPECT_EQ(MapAircraft::flightLine(fix), QStringLiteral("99 kt · HDG 005"));
    // On the ground the text replaces everything else, even though speed and track are still set.
    fix.onGround = true;
    EXPECT_EQ(MapAircraft::flightLine(fix), QStringLiteral("on ground"));
}

TEST(MapAircraftTexts, SignalColourPlottableAndStatusLine)
{
    SyncRecord record(QStringLiteral("h1"), QStringLiteral("helicopter"));
    record.setField(QStringLiteral("registration"), FieldValue{toJson(QStringLiteral("I-ABCD")), {}, {}});
    // With neither a fix nor a signal there is nothing to draw on the map, yet the status line
    // still has a text and the craft still has a colour.
    Craft craft{Helicopter(record, std::nullopt), std::nullopt, std::nullopt, CraftSignal::none};
    EXPECT_FALSE(craft.plottable(mapRulesNow));
    EXPECT_EQ(MapAircraft::statusLine(craft, mapRulesNow), QStringLiteral("NO SIGNAL YET"));
    EXPECT_EQ(craft.colour(), QColor::fromRgba(0xFF8DA2BF));

    craft.fix = mapRulesFix();
    craft.signal = CraftSignal::last;
    craft.fix->at = mapRulesNow.addSecs(-6 * 3600);
    EXPECT_TRUE(craft.plottable(mapRulesNow)); // exactly 6 h
    // One millisecond past the limit: a last known position is drawn up to and including 6 h of
    // age, and no longer.
    craft.fix->at = mapRulesNow.addMSecs(-6LL * 3600 * 1000 - 1);
    EXPECT_FALSE(craft.plottable(mapRulesNow));
    // 125 minutes are 2 h and 5 min, shown as "2 h ago" next to the time of the fix.
    craft.fix->at = mapRulesNow.addSecs(-125 * 60);
    EXPECT_EQ(MapAircraft::statusLine(craft, mapRulesNow),
              QStringLiteral("LAST SEEN ") + MapAircraft::when(craft.fix->at, mapRulesNow) + QStringLiteral(" · 2 h ago"));
    EXPECT_EQ(craft.colour(), QColor::fromRgba(0xFFFFB547));

    craft.signal = CraftSignal::live;
    craft.fix->at = mapRulesNow.addDays(-2);
    EXPECT_TRUE(craft.plottable(mapRulesNow)); // live is drawn whatever its age
    EXPECT_EQ(MapAircraft::statusLine(craft, mapRulesNow), QStringLiteral("LIVE"));
    craft.fix->speedKt = 80;
    EXPECT_EQ(MapAircraft::statusLine(craft, mapRulesNow), QStringLiteral("LIVE · 80 kt"));
    EXPECT_EQ(craft.colour(), QColor::fromRgba(0xFF3BE07A));
}

TEST(MapAircraftTexts, NearBaseByTheEllipsoid)
{
    const GeoPoint base{40.884, 14.29};
    // The length of a degree is measured northwards from this base with the same geodesy as the
    // rule, so the offsets below are close to true metres and 10 m either side of the 3000 m limit
    // is a fair test.
    const double metresPerDegree = Geodesy::distanceMetres(base, {base.lat + 1, base.lon});
    // The near base comes second in the list, so a far first entry must not end the search.
    EXPECT_TRUE(MapAircraft::nearBase({base.lat + 2990 / metresPerDegree, base.lon}, {{0, 0}, base}));
    EXPECT_FALSE(MapAircraft::nearBase({base.lat + 3010 / metresPerDegree, base.lon}, {base}));
    EXPECT_FALSE(MapAircraft::nearBase(base, {}));
}

TEST(MapBases, FootprintTurnsClockwiseAndTheHitTestTakesTheTopBuilding)
{
    const GeoPoint centre{41, 14};
    // Measures a ring's extent in metres, north to south and west to east. A degree of longitude
    // is shortened by the cosine of the latitude, about 84,014 m at 41° instead of 111,320 m.
    const auto span = [&](const QList<GeoPoint>& ring) {
        double n = -1e9, s = 1e9, e = -1e9, w = 1e9;
        for (const GeoPoint& p : ring) n = std::max(n, p.lat), s = std::min(s, p.lat), e = std::max(e, p.lon), w = std::min(w, p.lon);
        return std::pair{(n - s) * 111320, (e - w) * 111320 * std::cos(centre.lat * M_PI / 180)};
    };
    // At rotation 0 the length of 40 m lies west to east and the width of 24 m north to south. At
    // 90° the two must change places.
    const auto [northSouth0, westEast0] = span(MapBases::baseFootprint(centre, 40, 0, 24));
    EXPECT_NEAR(westEast0, 40, 1e-6);
    EXPECT_NEAR(northSouth0, 24, 1e-6);
    const auto [northSouth90, westEast90] = span(MapBases::baseFootprint(centre, 40, 90, 24));
    EXPECT_NEAR(northSouth90, 40, 1e-6);
    EXPECT_NEAR(westEast90, 24, 1e-6);
    // Clockwise: at 30° the corner that was east-north-east moves towards south-east.
    const QList<GeoPoint> turned = MapBases::baseFootprint(centre, 40, 30, 24);
    // This corner starts 20 m east and 12 m north of the centre. Turned clockwise by 30° its
    // northing is 12·cos 30° − 20·sin 30°, about 0.4 m; turned the other way it would be about
    // 20.4 m.
    EXPECT_LT(turned[0].lat, centre.lat + 12 / 111320.0);

    SyncRecord record(QStringLiteral("b1"), QStringLiteral("base"));
    record.setField(QStringLiteral("name"), FieldValue{toJson(QStringLiteral("Napoli")), {}, {}});
    // One usable entry and two that must be dropped: the second has no id, and the third gives its
    // latitude as text. The main building is not in this list but comes first in the result, at
    // the centre passed in.
    JsonArray added{JsonObject{{"id", "a"}, {"name", "Hangar"}, {"kind", "hangar"}, {"lat", 41.0}, {"lon", 14.0001}},
                    JsonObject{{"name", "no id"}, {"lat", 41.0}, {"lon", 14.0}},
                    JsonObject{{"id", "b"}, {"kind", "nonsense"}, {"lat", "41"}, {"lon", 14.0}}};
    record.setField(QStringLiteral("buildings"), FieldValue{Json(added), {}, {}});
    const Base base(record);
    const QList<SiteBuilding> buildings = MapBases::buildingsOf(base, centre);
    ASSERT_EQ(buildings.size(), 2); // entries without an id or numeric position are skipped
    EXPECT_EQ(buildings[0].id, QStringLiteral("main"));
    EXPECT_EQ(buildings[0].centre, centre);
    EXPECT_EQ(buildings[1].kind, BuildingKind::hangar);

    const QList<BasePlace> places{{centre, base}};
    // The overlap of the main building and the hangar opens the hangar, added last.
    auto hit = MapBases::buildingAt({41.0, 14.00005}, places);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->building.id, QStringLiteral("a"));
    // 15 m west of the main centre the main building still covers the point, and the hangar,
    // centred further east, does not.
    hit = MapBases::buildingAt({41.0, 14.0 - 15 / (111320 * std::cos(41 * M_PI / 180))}, places);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->building.id, QStringLiteral("main"));
    EXPECT_FALSE(MapBases::buildingAt({41.001, 14.0}, places));
    // On the west edge inside, on the east edge outside (strict comparison).
    const QList<GeoPoint> ring = MapBases::baseFootprint(centre, 40, 0, 24);
    const double west = std::min({ring[0].lon, ring[1].lon, ring[2].lon, ring[3].lon});
    const double east = std::max({ring[0].lon, ring[1].lon, ring[2].lon, ring[3].lon});
    SyncRecord alone(QStringLiteral("b2"), QStringLiteral("base"));
    const QList<BasePlace> one{{centre, Base(alone)}};
    EXPECT_TRUE(MapBases::buildingAt({41.0, west}, one));
    EXPECT_FALSE(MapBases::buildingAt({41.0, east}, one));

    EXPECT_EQ(MapBases::buildingColour(BuildingKind::apron), QColor::fromRgba(0xFFC6FF00));
    // The flag replaces the colour of the kind with the amber also used for a craft last seen.
    EXPECT_EQ(MapBases::buildingColour(BuildingKind::apron, true), QColor::fromRgba(0xFFFFB547));
}

TEST(MapPlacement, PointMenuAndCardsStayInside)
{
    // The expected numbers imply a menu 230 wide and, with 3 actions, 178 high. At x 750 it would
    // pass the edge at 800, so it opens at 750 − 230 = 520. In the overlay 240 wide neither side
    // has room, and x is held at the margin of 8.
    const struct {
        const char* name;
        QPointF anchor;
        QSizeF overlay;
        int actions;
        QPointF expected;
    } menus[] = {
        {"room right and below", {100, 100}, {800, 600}, 3, {100, 100}},
        {"3 actions 100 above the bottom open above", {100, 500}, {800, 600}, 3, {100, 500 - 178}},
        {"50 from the right edge opens to the left", {750, 100}, {800, 600}, 2, {520, 100}},
        {"narrow overlay keeps 8", {100, 100}, {240, 600}, 2, {8, 100}},
        {"tall menu on a short overlay keeps 8 at the top", {100, 50}, {800, 200}, 6, {100, 8}},
    };
    for (const auto& c : menus) EXPECT_EQ(PointMenu::placement(c.anchor, c.overlay, c.actions), c.expected) << c.name;

    // A card sits 8 from the anchor and keeps 12 from the map's edges. Flipped left it starts at
    // 750 − 8 − 300 = 442, flipped up at 550 − 8 − 200 = 342. A card taller than the map is cut to
    // 300 − 2·12 = 276.
    const struct {
        const char* name;
        QPointF anchor;
        QSizeF layout;
        QSizeF card;
        QRectF expected;
    } cards[] = {
        {"right of and below the anchor", {100, 100}, {800, 600}, {300, 200}, {108, 108, 300, 200}},
        {"flipped left of the anchor", {750, 100}, {800, 600}, {300, 200}, {442, 108, 300, 200}},
        {"anchored at the left edge", {0, 100}, {800, 600}, {300, 200}, {12, 108, 300, 200}},
        {"flipped above the anchor", {100, 550}, {800, 600}, {300, 200}, {108, 342, 300, 200}},
        {"taller than the map", {100, 100}, {800, 300}, {300, 900}, {108, 12, 300, 276}},
    };
    for (const auto& c : cards)
        EXPECT_EQ(MapOverlays::atPoint(c.anchor, c.layout, c.card.width(), c.card.height()), c.expected) << c.name;
}

TEST(MapStyle, ParseAndTheSunAtCivilTwilight)
{
    // Keys are matched with their case, so "Day" is unknown and, like a missing value, gives the
    // automatic mode.
    EXPECT_EQ(MapStyle::parse(QStringLiteral("Day")), MapStyleMode::automatic);
    EXPECT_EQ(MapStyle::parse(QStringLiteral("night")), MapStyleMode::night);
    EXPECT_EQ(MapStyle::parse(QString()), MapStyleMode::automatic);
    EXPECT_EQ(MapStyle::key(MapStyleMode::automatic), QStringLiteral("auto"));
    EXPECT_EQ(mapBackground(true), QColor::fromRgba(0xFFE8E4DC));
    EXPECT_EQ(mapBackground(false), QColor::fromRgba(0xFF0A1424));

    // The evening instant when the sun passes -6° at Naples, found by halving.
    const GeoPoint naples{40.85, 14.27};
    QDateTime light(QDate(2024, 5, 1), QTime(17, 0), Qt::UTC), dark(QDate(2024, 5, 1), QTime(20, 30), Qt::UTC);
    // light stays above −6° and dark at or below it, which holds at the start because the sun is
    // up at 17:00 UTC and well down by 20:30. The gap of 12,600 s falls below one second after 14
    // halvings.
    while (light.msecsTo(dark) > 1000) {
        const QDateTime mid = light.addMSecs(light.msecsTo(dark) / 2);
        (Daylight::sunElevation(naples, mid) > -6 ? light : dark) = mid;
    }
    const QDateTime before = light.addSecs(-40), after = dark.addSecs(40); // about ±0.1°
    EXPECT_GT(Daylight::sunElevation(naples, before), -6.2);
    // The two instants lie just either side of the crossing, so automatic must give day and then
    // night. The fixed modes are asked at the instant that contradicts them, to show that they
    // ignore the sun.
    EXPECT_TRUE(mapIsDay(MapStyleMode::automatic, naples, before));
    EXPECT_FALSE(mapIsDay(MapStyleMode::automatic, naples, after));
    EXPECT_TRUE(mapIsDay(MapStyleMode::day, naples, after));
    EXPECT_FALSE(mapIsDay(MapStyleMode::night, naples, before));
    EXPECT_EQ(MapStyleTile::subtitle(MapStyleMode::automatic, false),
              QStringLiteral("Auto: the night map now, by the sun at the map"));
    EXPECT_EQ(MapStyleTile::subtitle(MapStyleMode::day, false), QStringLiteral("Day map, whatever the time"));
}

TEST(MapCredits, LinesAndTheDialog)
{
    EXPECT_EQ(MapAttribution::lines(true, QStringLiteral("Positions: feed")),
              (QStringList{QStringLiteral("© OpenStreetMap contributors"), QStringLiteral("Regions: ISTAT (CC BY)"),
                           QStringLiteral("Positions: feed")}));
    // The flag controls the OpenStreetMap line; the line for the regions is there in both calls.
    EXPECT_EQ(MapAttribution::lines(false, QString()), QStringList{QStringLiteral("Regions: ISTAT (CC BY)")});

    auto window = UiTest::shownWindow(600, 400);
    auto* credits = new MapAttribution(window.get());
    credits->setSources(false, QString());
    credits->show();
    QTest::mouseClick(credits->findChild<QWidget*>(QStringLiteral("map-credits")), Qt::LeftButton);
    UiTest::pump();
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("map-data-dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Map data"));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("map-data-copyright")), nullptr);
    auto* close = dialog->findChild<QPushButton*>(QStringLiteral("map-data-close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    UiTest::pump();
    // findChild also finds hidden children, so a null result means the dialog was destroyed on
    // closing and not merely hidden.
    EXPECT_EQ(window->findChild<QDialog*>(QStringLiteral("map-data-dialog")), nullptr);
}

TEST(MapBases, EditStepsAndTheStoredFields)
{
    // Rotations wrap into 0 up to but not including 360, in both directions: 0 − 1 gives 359 and
    // 350 + 15 gives 5.
    const struct {
        double from, step, expected;
    } turns[] = {{0, -1, 359}, {350, 15, 5}, {0, -15, 345}, {359, 1, 0}, {10, 15, 25}};
    for (const auto& t : turns) EXPECT_DOUBLE_EQ(MapBases::turned(t.from, t.step), t.expected) << t.from << " " << t.step;
    // Length is held between 8 and 200, width between 8 and 120. A step that would pass a limit
    // stops on it: 198 + 5 gives 200, not 203.
    EXPECT_EQ(MapBases::lengthened(198, 5), 200);
    EXPECT_EQ(MapBases::lengthened(10, -5), 8);
    EXPECT_EQ(MapBases::widened(119, 2), 120);
    EXPECT_EQ(MapBases::widened(9, -2), 8);

    SyncRecord record(QStringLiteral("b1"), QStringLiteral("base"));
    JsonArray added{JsonObject{{"id", "a"}, {"name", "Hangar"}, {"kind", "hangar"}, {"lat", 41.0}, {"lon", 14.0}},
                    JsonObject{{"id", "c"}, {"name", "Crew"}, {"kind", "crew"}, {"lat", 41.1}, {"lon", 14.1}}};
    record.setField(QStringLiteral("buildings"), FieldValue{Json(added), {}, {}});
    const Base base(record);
    // The main building is saved in the base's own fields, not in the list. Coordinates are
    // rounded to five decimals, roughly a metre, and the rotation of 375 is brought back to 15.
    SiteBuilding main{.id = QStringLiteral("main"), .centre = {41.123456789, 14.987654321}, .rotation = 375};
    FieldChanges stored = MapBases::savedBuilding(base, main);
    JsonObject values;
    for (const auto& [k, v] : stored) values[k.toStdString()] = v;
    EXPECT_DOUBLE_EQ(values.at("bldLat").as_double(), 41.12346);
    EXPECT_DOUBLE_EQ(values.at("bldLon").as_double(), 14.98765);
    EXPECT_DOUBLE_EQ(values.at("bldRot").as_double(), 15);
    EXPECT_EQ(values.size(), 6u);

    // An added building is rewritten in its place; a new one is appended.
    SiteBuilding hangar{.id = QStringLiteral("a"), .name = QStringLiteral("Hangar"), .kind = BuildingKind::hangar,
                        .centre = {41.000001, 14.000004}, .rotation = -90, .length = 60};
    // For an added building the change holds the whole list, so the untouched entry "c" must be
    // written back too, in its old position. Rotation −90 becomes 270, and longitude 14.000004
    // rounds to 14.
    stored = MapBases::savedBuilding(base, hangar);
    const JsonArray& list = stored.begin()->second.as_array();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].at("id").as_string(), "a");
    EXPECT_DOUBLE_EQ(list[0].at("rot").as_double(), 270);
    EXPECT_DOUBLE_EQ(list[0].at("lon").as_double(), 14.0);
    EXPECT_DOUBLE_EQ(list[0].at("len").as_double(), 60);
    EXPECT_EQ(list[1].at("id").as_string(), "c");
    hangar.id = QStringLiteral("new");
    // The id "new" matches no entry, so the two stored buildings are kept and a third is added.
    EXPECT_EQ(MapBases::savedBuilding(base, hangar).begin()->second.as_array().size(), 3u);
}
