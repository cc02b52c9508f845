// The mission drawing: type icons by keyword, the editing controller tap by tap, the layers'
// look, the hint line and what a secondary tap removes.
#include "ui/shared/map/map_aircraft.h"
#include "model/geodesy.h"
#include "ui/mission/mission_map_controller.h"
#include "ui/mission/mission_map_layers.h"
#include "ui/mission/mission_type_icon.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Case is ignored, and several texts hold more than one keyword, so the table pins which rule
// wins: "Cardiac arrest" must beat plain "Cardiac", and "Transport sport" goes to the sport rule
// although it also names transport. "Cut Trauma" is caught by the general trauma rule, while "Cut"
// alone matches nothing and ends at the emergency icon, as "Mission" does.
TEST(MissionTypeIcon, KeywordsInRuleOrder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ROAD ACCIDENT", "car_crash_outlined"},
        {"Fall at home", "home_outlined"},
        {"Fall from height", "height"},
        {"Cardiac arrest", "monitor_heart_outlined"},
        {"Cardiac", "favorite_border"},
        {"Penetrating trauma", "healing"},
        {"Pregnancy or childbirth", "child_care"},
        {"Organ, blood or team transport", "local_shipping_outlined"},
        {"Sport or leisure accident", "sports_handball_outlined"},
        {"Transport sport", "sports_handball_outlined"},
        {"Other trauma Trauma", "personal_injury_outlined"},
        {"Other medical Medical", "medical_services_outlined"},
        {"Other Special", "emergency_outlined"},
        {"Mission", "emergency_outlined"},
        {"Cut Trauma", "personal_injury_outlined"},
        {"Cut", "emergency_outlined"},
    };
    for (const auto& [text, icon] : cases) EXPECT_EQ(missionTypeIcon(QString::fromLatin1(text)), QString::fromLatin1(icon)) << text;
}

namespace {

// The id is made of the kind and the latitude only, so two marks of one kind on the same latitude
// share an id.
MapMark missionMark(const QString& kind, double lat, double lon, const QString& label = {})
{
    MapMark m;
    m.id = kind + QString::number(lat);
    m.kind = kind;
    m.lat = lat;
    m.lon = lon;
    m.label = label;
    return m;
}

} // namespace

// One controller runs through all the blocks, so each step starts from the marks, tool and
// position the earlier ones left behind.
TEST(MissionMapController, TapsByTool)
{
    ChatPosition start{.lat = 45, .lon = 10, .label = QStringLiteral("Crossroads"), .siteId = QStringLiteral("ls-1")};
    MissionMapController c({}, start);
    QSignalSpy spy(&c, &MissionMapController::changed);

    c.tap({45.1, 10.1});
    EXPECT_EQ(spy.count(), 0) << "panning taps change nothing";

    c.setTool(QStringLiteral("position"));
    // Placing the position is a one-shot tool: the tap puts the controller back to pan, so a
    // further tap would not move the pin. The patient tool stays active and adds a mark with each
    // tap.
    c.tap({45.2, 10.2});
    ASSERT_TRUE(c.position());
    EXPECT_EQ(c.position()->label, QStringLiteral("Crossroads")) << "the label stays";
    EXPECT_FALSE(c.position()->siteId) << "the site does not";
    EXPECT_EQ(c.tool(), QStringLiteral("pan"));

    c.setTool(QStringLiteral("patient"));
    c.tap({45, 10});
    c.tap({45, 10.001});
    ASSERT_EQ(c.marks().size(), 2);
    EXPECT_EQ(c.marks()[1].label, QStringLiteral("Patient 2"));
    // One patient, labelled "Patient 2", is left after this. The next number is the count of
    // patients present plus one, 1 + 1 = 2, so the same label then appears twice and cannot serve
    // as an identity.
    c.removeMark(c.handleOf(0));
    c.tap({45, 10.002});
    EXPECT_EQ(c.marks().back().label, QStringLiteral("Patient 2")) << "counted among the marks present";
    c.setTool(QStringLiteral("note"));
    c.tap({45, 10.003});
    EXPECT_TRUE(c.marks().back().label.isEmpty());

    c.setTool(QStringLiteral("area"));
    // The first tap fixes the centre, the hover only feeds the preview, and the second tap sets
    // the radius. The hover here is hundreds of metres away, yet the radius comes out at the floor
    // because the second tap lies on the centre.
    c.tap({45, 10});
    c.setHover({45, 10.01});
    ASSERT_TRUE(c.preview());
    EXPECT_EQ(c.preview()->id, QStringLiteral("preview"));
    c.tap({45, 10});
    EXPECT_EQ(c.marks().back().radiusM, 10.0) << "two taps on one spot give the 10 m floor";
    EXPECT_FALSE(c.preview());

    c.setTool(QStringLiteral("arrow"));
    c.tap({45, 10});
    // Choosing the tool that is already active also counts as a new choice and clears the anchor.
    c.setTool(QStringLiteral("arrow"));
    EXPECT_FALSE(c.anchor()) << "a new tool drops the half-drawn arrow";
    // Counted only now, so that the notifications of the earlier steps do not matter.
    const int before = spy.count();
    c.setHover({1, 1});
    EXPECT_EQ(spy.count(), before) << "hover without an anchor is ignored";
}

TEST(MissionMapController, AreaRadiusRoundsThenFloors)
{
    const GeoPoint centre{45, 10};
    // 1234.4 m rounds to 1234, while the 4 m of the second check is lifted to the 10 m minimum.
    const GeoPoint far = MissionGeodesy::destination(centre, 1234.4, 90);
    EXPECT_EQ(MissionMapController::areaRadius(centre, far), 1234);
    EXPECT_EQ(MissionMapController::areaRadius(centre, MissionGeodesy::destination(centre, 4, 0)), 10);
    // The direct formula is the inverse's inverse within a millimetre.
    for (double bearing : {0.0, 45.0, 180.0, 300.0})
        EXPECT_NEAR(Geodesy::distanceMetres(centre, MissionGeodesy::destination(centre, 50'000, bearing)), 50'000, 1);
}

TEST(MissionMapController, RemovingByIdentityAndFocusTicks)
{
    // Both copies carry the same id, so only the handle can tell them apart.
    const MapMark twin = missionMark(QStringLiteral("lz"), 45, 10);
    MissionMapController c({twin, twin}, std::nullopt);
    // The handle is kept in a variable because it is used again after its mark is gone, when no
    // index leads to it any more.
    const quint64 second = c.handleOf(1);
    c.removeMark(second);
    ASSERT_EQ(c.marks().size(), 1) << "equal marks are still two marks";
    // The spy starts after the first removal, so its single count belongs to the repeated one.
    QSignalSpy spy(&c, &MissionMapController::changed);
    c.removeMark(second);
    EXPECT_EQ(spy.count(), 1) << "a gone mark removes nothing but still notifies";
    // With the flag set, placing a position raises the tick to 1, and focusOn raises it to 2.
    c.setPosition(ChatPosition{.lat = 1, .lon = 2}, true);
    c.focusOn({3, 4});
    EXPECT_EQ(c.focusTick(), 2);
    c.setPosition(std::nullopt, true);
    EXPECT_EQ(c.focusTick(), 2) << "clearing asks nobody to centre";
}

TEST(MissionMapLayers, LookOfMarks)
{
    MapMark area = missionMark(QStringLiteral("area"), 45, 10);
    MapMark east = missionMark(QStringLiteral("arrow"), 45, 10);
    east.endLat = 45.0;
    east.endLon = 10.1;
    MapMark north = east;
    north.endLat = 46.0;
    north.endLon = 10.0;
    MapMark endless = missionMark(QStringLiteral("arrow"), 45, 10);
    // Angles are in radians, clockwise from north. The tolerance demands the direction on the
    // drawn map: a great-circle bearing along this parallel would fall about 0.0006 short of a
    // quarter turn.
    EXPECT_NEAR(arrowHeadAngle(east), std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(arrowHeadAngle(north), 0, 1e-9);

    // The layers come in a fixed order of circles, lines, markers, and the checks below index them
    // by it.
    const QList<MapLayer> plain = markLayers({area, east, endless});
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain[0].circles.front().radiusMetres, 100) << "an area without radius is drawn at 100 m";
    EXPECT_EQ(plain[1].lines.size(), 1) << "an arrow without an end is not drawn";
    EXPECT_EQ(plain[2].markers.size(), 1) << "the head only: an unlabelled area shows nothing when not tappable";
    const QList<MapLayer> tappable = markLayers({area}, [](qsizetype) {});
    EXPECT_EQ(tappable.back().markers.size(), 1) << "its handle dot when tappable";

    EXPECT_EQ(markColor(QStringLiteral("lz")), QColor(0x43, 0xA0, 0x47));
    EXPECT_EQ(markIcon(QStringLiteral("unknown")), markIcon(QStringLiteral("note")));
}

TEST(MissionMapLayers, RadiusTextAndHints)
{
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in metres and rounds up
    // to "1000 m". Kilometres are cut, not rounded, so 1999 gives "1 km".
    const std::pair<double, const char*> radii[] = {{1999, "1 km"}, {1000, "1 km"}, {999.6, "1000 m"}, {999, "999 m"}, {100, "100 m"}};
    for (const auto& [m, text] : radii) EXPECT_EQ(radiusText(m), QString::fromLatin1(text)) << m;

    MissionMapController c({}, std::nullopt);
    EXPECT_TRUE(missionEditHint(c).isEmpty());
    c.setTool(QStringLiteral("lz"));
    EXPECT_EQ(missionEditHint(c), QStringLiteral("Tap the map to add: Landing zone. Keep tapping for more."));
    c.setTool(QStringLiteral("area"));
    EXPECT_EQ(missionEditHint(c), QStringLiteral("Tap the centre of the area"));
    c.tap({45, 10});
    c.setHover(MissionGeodesy::destination({45, 10}, 1500, 90));
    EXPECT_EQ(missionEditHint(c), QStringLiteral("Move to set the radius (1 km), tap to fix it"));
    // The anchor survives the hover, so a second hover simply replaces the radius in the hint.
    c.setHover(MissionGeodesy::destination({45, 10}, 999, 90));
    EXPECT_EQ(missionEditHint(c), QStringLiteral("Move to set the radius (999 m), tap to fix it"));
}

TEST(MissionMapLayers, SecondaryTapTakesTheNearer)
{
    // A flat camera: one degree is 1000 px, so a mark 0.02° off is 20 px away.
    const auto camera = [](const GeoPoint& p) { return QPointF(p.lon * 1000, -p.lat * 1000); };
    // The mark lies east of the tap and the pin west of it, at the given distances. At most one
    // item goes per tap. A mark at 27 px is still taken and one at 30 px is not, so the reach ends
    // between the two.
    struct Case {
        double markPx, pinPx;
        bool markStays, pinStays;
    } cases[] = {{20, 10, true, false}, {10, 20, false, true}, {30, 40, true, true}, {27, 28, false, true}};
    for (const Case& k : cases) {
        MissionMapController c({missionMark(QStringLiteral("patient"), 0, k.markPx / 1000)}, ChatPosition{.lat = 0, .lon = -k.pinPx / 1000});
        removeMissionItemNear(camera, c, {0, 0});
        EXPECT_EQ(c.marks().size() == 1, k.markStays) << k.markPx << " " << k.pinPx;
        EXPECT_EQ(c.position().has_value(), k.pinStays) << k.markPx << " " << k.pinPx;
    }
}
