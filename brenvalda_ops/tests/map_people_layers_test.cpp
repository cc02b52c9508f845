// People, travel and equipment on the operational map as a crew member meets them: colleagues'
// shared positions and the own dot, trips between bases with their stacked labels, equipment
// marks with their worst state and menus, and sharing the own position after two questions.
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "flight/live_location.h"
#include "services/device_sensors.h"
#include "services/my_location/my_location.h"
#include "ui/map/map_screen.h"
#include "ui/travel/trip_page.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/people_layers.h"
#include "ui/theme/map_look.h"
#include "ui/map/share_location_tile.h"
#include "ui/map/point_menu.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Start value of the manual clock and the reference for the times that shared() writes.
constexpr std::int64_t peopleNoon = 1714559400000; // 2024-05-01T10:30:00Z

class PeopleSensors final : public DeviceSensors {
public:
    // Empty by default, so a test that leaves it unset has no own position.
    std::optional<TrackPoint> next;
    QCoro::Task<std::optional<QString>> prepare() override { co_return std::nullopt; }
    QCoro::Task<std::optional<TrackPoint>> current() override
    {
        std::optional<TrackPoint> fix = next;
        co_return fix;
    }
    void startPositions() override {}
    void stopPositions() override {}
    QCoro::Task<> keepAwake(bool) override { co_return; }
};

// The visible question or details dialog, or nullptr. The visibility check matters because a
// dialog just answered may still exist, hidden, until it is deleted.
AskDialog* peopleAsk()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<AskDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

QString peopleIso(std::int64_t millis) { return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(Qt::ISODateWithMs); }

// Fixture for people, trips and equipment. The helpers write records to the store; a test then
// passes the store to the MapPeople functions or calls open() and uses the map by mouse. Olga is
// signed in, so Luca's records are a colleague's and hers are her own.
class MapPeopleLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        // Rome and the seeded Naples base are the two ends of most trips below.
        r.patch(QStringLiteral("base"), QStringLiteral("b-rom"),
                {{QStringLiteral("name"), toJson(QStringLiteral("Roma"))}, {QStringLiteral("lat"), Json(41.9)}, {QStringLiteral("lon"), Json(12.5)}});
        store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("pilot")}, QStringLiteral("Olga"));
        store.addPerson(QStringLiteral("u-luca"), {QStringLiteral("pilot")}, QStringLiteral("Luca"));
        r.setUser(QStringLiteral("u-olga"));
    }

    // Open dialogs are rejected, as if cancelled, and pump() lets their callers finish before the
    // window and the map are destroyed.
    void TearDown() override
    {
        PointMenu::close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        pump();
        window.reset();
        pump();
    }

    // Follows the clock rather than the constant, so it agrees with what the map and MyLocation
    // see.
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC); }
    QString today() const { return todayIso(now()); }
    // Dates relative to today(): day(-1) is yesterday, day(1) tomorrow.
    QString day(int offset) const { return todayIso(now().addDays(offset)); }

    // Writes a live position that is one minute old, in a sharing period running from an hour
    // before peopleNoon to an hour after it. Without an accuracy the field is left out.
    void shared(const QString& userId, double lat, double lon, std::optional<double> accuracy = std::nullopt)
    {
        FieldChanges f{{QStringLiteral("sharing"), Json(true)},
                       {QStringLiteral("lat"), Json(lat)},
                       {QStringLiteral("lon"), Json(lon)},
                       {QStringLiteral("at"), toJson(peopleIso(peopleNoon - 60'000))},
                       {QStringLiteral("since"), toJson(peopleIso(peopleNoon - 3'600'000))},
                       {QStringLiteral("until"), toJson(peopleIso(peopleNoon + 3'600'000))}};
        if (accuracy) f.set(QStringLiteral("accuracy"), Json(*accuracy));
        store.repo->patch(LiveLocation::recordType, LiveLocation::idOf(userId), f);
    }

    // Stores a trip. An empty endDate writes no such field, which leaves a trip of a single day,
    // and the default status is one that the map shows.
    void trip(const QString& id, const QString& userId, const QString& from, const QString& to, const QString& date,
              const QString& endDate = {}, const QString& status = QStringLiteral("accepted"))
    {
        FieldChanges f{{QStringLiteral("userId"), toJson(userId)}, {QStringLiteral("date"), toJson(date)},
                       {QStringLiteral("status"), toJson(status)}};
        // The id's prefix decides the field: "sim-rome" goes to fromSimId, "b-nap" to fromBaseId.
        // A simulator in these tests therefore needs an id starting with "sim-".
        f.set(from.startsWith(QLatin1String("sim-")) ? QStringLiteral("fromSimId") : QStringLiteral("fromBaseId"), toJson(from));
        f.set(to.startsWith(QLatin1String("sim-")) ? QStringLiteral("toSimId") : QStringLiteral("toBaseId"), toJson(to));
        if (!endDate.isEmpty()) f.set(QStringLiteral("endDate"), toJson(endDate));
        store.repo->patch(QStringLiteral("trip"), id, f);
    }

    // The field ids "no", "pos" and "exp" must match the value keys that gearItem() writes. With
    // warnDays at 30, an expiry in 10 days is already a caution.
    void gearType(const QString& id, const QString& name)
    {
        JsonArray fields{JsonObject{{"id", "no"}, {"label", "Number"}, {"kind", "itemNumber"}},
                         JsonObject{{"id", "pos"}, {"label", "Position"}, {"kind", "position"}},
                         JsonObject{{"id", "exp"}, {"label", "Expiry"}, {"kind", "expiry"}, {"warnDays", 30}}};
        store.repo->patch(QStringLiteral("gearType"), id, {{QStringLiteral("name"), toJson(name)}, {QStringLiteral("fields"), Json(fields)}});
    }

    // Calling it again with the same id updates that item; the equipment test uses this to add
    // expiry dates one by one.
    void gearItem(const QString& id, const QString& typeId, int number, const QString& baseId, const QString& expiry = {})
    {
        FieldChanges f{{QStringLiteral("typeId"), toJson(typeId)}, {GearItem::valueKey("no"), Json(number)},
                       {GearItem::valueKey("pos"), Json(JsonObject{{"baseId", toJsonString(baseId)}})}};
        if (!expiry.isEmpty()) f.set(GearItem::valueKey("exp"), toJson(expiry));
        store.repo->patch(QStringLiteral("gear"), id, f);
    }

    // Puts the map at the root of a page stack, so that a page opened from a menu can be seen as
    // depth 2. Unlike the sensors, tiles and fleet are always empty here.
    MapScreen* open(int w = 1280, int h = 800)
    {
        window = UiTest::shownWindow(w, h);
        stack = new PageStack(window.get());
        stack->setGeometry(0, 0, w, h);
        MapScreenOptions options;
        options.clock = &clock;
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        options.myLocation = &location;
        map = new MapScreen(*store.repo, std::move(options));
        stack->setRoot(map);
        stack->show();
        // The tests click in quick succession, so no two clicks should be taken for a double
        // click.
        map->mapView()->setDoubleClickMillis(0);
        pump(10);
        // Centres between Naples and Rome at zoom 8.5, just above the 8 from which equipment is
        // drawn.
        map->mapView()->setCamera({{41.2, 13.6}, 8.5});
        pump(10);
        return map;
    }

    // Returns nullptr when no layer holds the key, which is how the tests check that something
    // isn't drawn.
    const MapMarker* marker(const QString& key) const
    {
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key == key) return &m;
        return nullptr;
    }

    // Right-clicks the middle of the marker and returns the menu, or nullptr if none opened. Any
    // earlier menu is closed first, so an old panel can't be mistaken for the new one. The marker
    // is read after the first pump() and must still exist then.
    QWidget* menuAt(const MapMarker& m)
    {
        PointMenu::close();
        pump();
        QTest::mouseClick(map->mapView(), Qt::RightButton, {}, map->mapView()->markerBox(m).center().toPoint());
        pump();
        return PointMenu::openPanel();
    }

    // The menu's action keys in the order of the buttons. 13 is the length of "point-action-", so
    // "point-action-gear-g-1" becomes "gear-g-1".
    static QStringList entries(QWidget* panel)
    {
        QStringList keys;
        for (auto* b : panel->findChildren<QToolButton*>())
            if (b->objectName().startsWith(QLatin1String("point-action-"))) keys << b->objectName().mid(13);
        return keys;
    }

    ServiceTest::ManualClock clock{peopleNoon};
    ShellTest::Store store;
    PeopleSensors sensors;
    // Takes references to the store, sensors and clock, so it has to be declared after them.
    MyLocation location{*store.repo, sensors, clock};
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    MapScreen* map = nullptr;
};

} // namespace

// Checks the layers without a screen, first for different qualities of the own fix, then for
// names, initials and the details text.
TEST_F(MapPeopleLayers, ColleaguesAreDrawnByNameAndTheOwnFixIsTheDot)
{
    shared(QStringLiteral("u-luca"), 40.9, 14.3, 12.6);
    // Nobody with this id is stored, so the pin has to do without a name.
    shared(QStringLiteral("u-ghost"), 41.0, 14.0);
    shared(QStringLiteral("u-olga"), 40.5, 14.5); // the signed-in user's own record
    const RecordLookup& r = *store.repo;
    const auto keys = [](const MapLayer& layer) {
        QStringList out;
        for (const MapMarker& m : layer.markers) out << m.key;
        return out;
    };

    TrackPoint fix;
    fix.lat = 40.85;
    fix.lon = 14.25;
    // An accuracy circle needs a fix with a known accuracy above zero. It then forms a layer of
    // its own below the pins; in the other three cases the pin layer stands alone.
    const struct {
        std::optional<double> accuracy;
        bool withFix;
        qsizetype layers;
    } cases[] = {{25, true, 2}, {0, true, 1}, {std::nullopt, true, 1}, {std::nullopt, false, 1}};
    for (const auto& c : cases) {
        fix.acc = c.accuracy;
        MapPeople::PeopleInputs in{.now = now(), .me = QStringLiteral("u-olga")};
        if (c.withFix) in.ownFix = fix;
        const QList<MapLayer> layers = MapPeople::peopleLayers(r, in);
        // The -1 only marks an unknown accuracy in the failure message.
        ASSERT_EQ(layers.size(), c.layers) << c.accuracy.value_or(-1);
        if (c.layers == 2) {
            ASSERT_EQ(layers[0].circles.size(), 1);
            EXPECT_EQ(layers[0].circles[0].radiusMetres, 25);
            EXPECT_EQ(layers[0].markers.size(), 0);
        }
        // The own dot comes last, after the colleagues.
        QStringList expected{"map-person-u-luca", "map-person-u-ghost"};
        if (c.withFix) expected << "map-me";
        EXPECT_EQ(keys(layers.last()), expected) << "the own shared record is never a colleague";
    }
    // Centred and raised by a tenth of the box.
    const MapMarker pin = MapPeople::peopleLayers(r, {.now = now(), .me = QStringLiteral("u-olga")}).last().markers[0];
    EXPECT_EQ(pin.size, QSizeF(150, 58));
    // A tenth of the height of 58 is 5.8, negative because y grows downwards.
    EXPECT_NEAR(pin.offset.y(), -5.8, 1e-9);

    EXPECT_EQ(MapPeople::colleagueName(r, QStringLiteral("u-ghost")), QStringLiteral("Colleague"));
    EXPECT_EQ(MapPeople::initials(QStringLiteral("Colleague")), QStringLiteral("C"));
    // Extra spaces and the tab count as a single gap, and only the first two words give a letter:
    // anna, maria, not rossi.
    EXPECT_EQ(MapPeople::initials(QStringLiteral("  anna   maria \t rossi ")), QStringLiteral("AM"));
    EXPECT_EQ(MapPeople::initials(QString()), QString());

    const auto luca = LiveLocationLookups::liveLocation(r, QStringLiteral("u-luca"));
    ASSERT_TRUE(luca);
    // The stored accuracy of 12.6 is rounded to 13, and the two times are those written by
    // shared(), one minute back and one hour ahead.
    EXPECT_EQ(MapPeople::colleagueDetails(*luca),
              QStringLiteral("Shares their location with the company.\nPosition of %1, within 13 m.\nSharing ends at %2 at the latest.")
                  .arg(MapPeople::timeText(now().addSecs(-60)), MapPeople::timeText(now().addSecs(3600))));
    EXPECT_EQ(MapPeople::timeText(std::nullopt), QString());

    // After the sharing ended, no pin.
    EXPECT_EQ(keys(MapPeople::peopleLayers(r, {.now = now().addSecs(7200), .me = QStringLiteral("u-olga")}).last()), QStringList{});
}

// Nine trips are stored and four may appear. The others each fail for one reason: no distance
// between the ends, an end that isn't stored, a status that isn't accepted, or a last day in the
// past.
TEST_F(MapPeopleLayers, TripsBetweenPlacesStackTheirLabelsAndDashWhatIsStillToCome)
{
    // Same coordinates as the Rome base, so the trip from b-rom to here has no line to draw, just
    // like one from a base to itself.
    store.repo->patch(QStringLiteral("simulator"), QStringLiteral("sim-rome"),
                      {{QStringLiteral("name"), toJson(QStringLiteral("Roma sim"))}, {QStringLiteral("lat"), Json(41.9)}, {QStringLiteral("lon"), Json(12.5)}});
    store.repo->patch(QStringLiteral("simulator"), QStringLiteral("sim-mil"),
                      {{QStringLiteral("name"), toJson(QStringLiteral("Milano sim"))}, {QStringLiteral("lat"), Json(45.46)}, {QStringLiteral("lon"), Json(9.19)}});
    trip(QStringLiteral("t1"), QStringLiteral("u-luca"), QStringLiteral("b-nap"), QStringLiteral("b-rom"), day(-1), today());
    trip(QStringLiteral("t2"), QStringLiteral("u-luca"), QStringLiteral("b-rom"), QStringLiteral("b-nap"), day(1));
    trip(QStringLiteral("t3"), QStringLiteral("u-olga"), QStringLiteral("b-nap"), QStringLiteral("b-rom"), day(2));
    trip(QStringLiteral("t-same"), QStringLiteral("u-luca"), QStringLiteral("b-nap"), QStringLiteral("b-nap"), day(1));
    trip(QStringLiteral("t-sim-same"), QStringLiteral("u-luca"), QStringLiteral("b-rom"), QStringLiteral("sim-rome"), day(1));
    trip(QStringLiteral("t-gone"), QStringLiteral("u-luca"), QStringLiteral("b-nap"), QStringLiteral("b-none"), day(1));
    trip(QStringLiteral("t-asked"), QStringLiteral("u-luca"), QStringLiteral("b-nap"), QStringLiteral("b-rom"), day(1), {},
         QStringLiteral("proposed"));
    trip(QStringLiteral("t-over"), QStringLiteral("u-luca"), QStringLiteral("b-nap"), QStringLiteral("b-rom"), day(-3), day(-1));
    // The traveller isn't stored, yet the trip is still shown, with "?" for the name.
    trip(QStringLiteral("t-who"), QStringLiteral("u-left"), QStringLiteral("b-nap"), QStringLiteral("sim-mil"), day(3));
    const RecordLookup& r = *store.repo;

    const QList<MapPeople::MapTrip> trips = MapPeople::mapTrips(r, today());
    QStringList ids;
    QList<double> offsets;
    for (qsizetype i = 0; i < trips.size(); ++i) {
        ids << trips[i].trip.id();
        // Each earlier trip between the same two places pushes the label 0.06° further south,
        // whatever the direction: t1, t2 and t3 get 0, -0.06 and -0.12. t-who goes elsewhere and
        // starts at 0 again.
        offsets << MapPeople::labelOffset(trips, i);
    }
    EXPECT_EQ(ids, (QStringList{"t1", "t2", "t3", "t-who"}));
    ASSERT_EQ(offsets.size(), 4);
    EXPECT_DOUBLE_EQ(offsets[0], 0);
    EXPECT_DOUBLE_EQ(offsets[1], -0.06);
    EXPECT_DOUBLE_EQ(offsets[2], -0.12);
    EXPECT_DOUBLE_EQ(offsets[3], 0);

    ASSERT_EQ(trips.size(), 4);
    EXPECT_TRUE(MapPeople::underWay(trips[0].trip, today())) << "ends today, started yesterday";
    EXPECT_FALSE(MapPeople::underWay(trips[1].trip, today())) << "starts tomorrow";
    // The label carries the first day of the trip, not the last, cut to five characters.
    EXPECT_EQ(MapPeople::tripLabel(r, trips[0].trip), QStringLiteral("Luca Rossi · ") + formDate(day(-1)).left(5));
    EXPECT_EQ(MapPeople::tripLabel(r, trips[3].trip).left(4), QStringLiteral("? · "));
    EXPECT_EQ(MapPeople::tripTitle(r, trips[3].trip), QStringLiteral("Trip"));

    const QList<MapLayer> layers = MapPeople::travelLayers(r, today());
    ASSERT_EQ(layers.size(), 2);
    ASSERT_EQ(layers[0].lines.size(), 8) << "a halo and a line per trip";
    // Halo and line alternate, so the odd indexes are the lines: 1 belongs to t1 and 3 to t2,
    // which starts tomorrow and is therefore dashed.
    EXPECT_TRUE(layers[0].lines[1].dashes.isEmpty()) << "under way: solid";
    EXPECT_EQ(layers[0].lines[3].dashes, (QList<double>{6, 6}));
    ASSERT_EQ(layers[1].markers.size(), 4);
    EXPECT_EQ(layers[1].markers[2].key, QStringLiteral("map-trip-t3"));
    // The midpoint of the trip at latitude 41.392, lowered by t3's offset to 41.272. The longitude
    // isn't shifted.
    EXPECT_DOUBLE_EQ(layers[1].markers[2].point.lat, (40.884 + 41.9) / 2 - 0.12);
    EXPECT_DOUBLE_EQ(layers[1].markers[2].point.lon, (14.29 + 12.5) / 2);
    // By then the last trip, on day 3, is over, and no empty layers are returned.
    EXPECT_TRUE(MapPeople::travelLayers(r, day(10)).isEmpty());
}

TEST_F(MapPeopleLayers, EquipmentAtOnePlaceIsOneMarkWithItsWorstStateAndSixEntries)
{
    gearType(QStringLiteral("gt-str"), QStringLiteral("Stretcher"));
    // Seven items, one more than the menu lists.
    for (int i = 1; i <= 7; ++i) gearItem(QStringLiteral("g-%1").arg(i), QStringLiteral("gt-str"), i, QStringLiteral("b-nap"));
    const RecordLookup& r = *store.repo;

    const QList<MapPeople::GearGroup> groups = MapPeople::mapGear(r);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].items.size(), 7);
    EXPECT_EQ(MapPeople::gearTitle(r, groups[0].items), QStringLiteral("STRETCHER"));
    // The colour of the state: none, one caution, then an alert among them.
    EXPECT_EQ(MapPeople::gearColour(MapPeople::worst(r, groups[0].items, today())), QColor::fromRgba(0xFFD8C36A));
    // Ten days ahead is within the 30 warning days. The groups are built anew for each check, so
    // that they reflect the changed item.
    gearItem(QStringLiteral("g-3"), QStringLiteral("gt-str"), 3, QStringLiteral("b-nap"), day(10));
    EXPECT_EQ(MapPeople::worst(r, MapPeople::mapGear(r)[0].items, today()), GearSeverity::caution);
    // Expired yesterday: one alert outweighs both the caution on g-3 and the items without an
    // expiry.
    gearItem(QStringLiteral("g-6"), QStringLiteral("gt-str"), 6, QStringLiteral("b-nap"), day(-1));
    EXPECT_EQ(MapPeople::worst(r, MapPeople::mapGear(r)[0].items, today()), GearSeverity::alert);
    EXPECT_EQ(MapPeople::gearColour(GearSeverity::alert), QColor::fromRgba(0xFFB91C1C));
    EXPECT_TRUE(MapPeople::gearLayers(r, true, today()).isEmpty()) << "zoomed out";

    const MapMarker mark = MapPeople::gearLayers(r, false, today())[0].markers[0];
    // The mark is keyed by the first item of its group.
    EXPECT_EQ(mark.key, QStringLiteral("map-gear-g-1"));
    // The offset applies to the box's centre. Taking off half the width, 27, and half the height,
    // 13, gives the top left corner: 37.8 - 27 = 10.8 and 28.6 - 13 = 15.6.
    EXPECT_NEAR(mark.offset.x() - 27, 10.8, 1e-9) << "the box's left edge right of the point";
    EXPECT_NEAR(mark.offset.y() - 13, 15.6, 1e-9) << "its top below the point";

    // As a user meets it: the Gear button, a mark from zoom 8, its menu of six items.
    open();
    EXPECT_EQ(marker(QStringLiteral("map-gear-g-1")), nullptr) << "off until switched on";
    auto* button = map->findChild<QAbstractButton*>(QStringLiteral("map-gear-button"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    pump(10);
    const MapMarker* shown = marker(QStringLiteral("map-gear-g-1"));
    ASSERT_NE(shown, nullptr);
    QWidget* panel = menuAt(*shown);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("STRETCHER"));
    // g-7 is missing, being the seventh.
    EXPECT_EQ(entries(panel), (QStringList{"gear-g-1", "gear-g-2", "gear-g-3", "gear-g-4", "gear-g-5", "gear-g-6"}));
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-gear-g-2")), Qt::LeftButton);
    pump(10);
    EXPECT_EQ(stack->depth(), 2) << "the item's page";
    // Back to the map, as the camera check below needs it in front.
    stack->popToRoot();
    pump(10);

    // Another type at the same place: the title becomes "GEAR".
    gearType(QStringLiteral("gt-radio"), QStringLiteral("Radio"));
    gearItem(QStringLiteral("g-r"), QStringLiteral("gt-radio"), 1, QStringLiteral("b-nap"));
    EXPECT_EQ(MapPeople::gearTitle(r, MapPeople::mapGear(r)[0].items), QStringLiteral("GEAR"));

    // The Gear switch is still on, so only the zoom of 7.5 can have removed the mark.
    map->mapView()->setCamera({{41.2, 13.6}, 7.5});
    pump(10);
    EXPECT_EQ(marker(QStringLiteral("map-gear-g-1")), nullptr) << "below zoom 8";
}

// Follows each menu entry to what it opens: the details dialog, the closer view and the trip's
// page.
TEST_F(MapPeopleLayers, AColleaguesPinAndATripLabelOpenTheirMenus)
{
    shared(QStringLiteral("u-luca"), 41.0, 13.9, 20);
    trip(QStringLiteral("t1"), QStringLiteral("u-luca"), QStringLiteral("b-nap"), QStringLiteral("b-rom"), day(1));
    open();

    const MapMarker* pin = marker(QStringLiteral("map-person-u-luca"));
    ASSERT_NE(pin, nullptr);
    QWidget* panel = menuAt(*pin);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("Luca Rossi"));
    // A colleague's pin offers exactly these two entries, in this order.
    EXPECT_EQ(entries(panel), (QStringList{"person", "zoom"}));
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-person")), Qt::LeftButton);
    pump(5);
    AskDialog* details = peopleAsk();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->objectName(), QStringLiteral("map-person-details"));
    EXPECT_EQ(details->windowTitle(), QStringLiteral("Luca Rossi"));
    EXPECT_TRUE(details->findChild<QLabel*>(QStringLiteral("map-person-details-text"))->text().contains(QStringLiteral(", within 20 m.")));
    details->actionButton()->click();
    pump(5);
    // The dialog has to be gone before the next right-click, as it could otherwise take the input.
    EXPECT_EQ(peopleAsk(), nullptr);

    panel = menuAt(*marker(QStringLiteral("map-person-u-luca")));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-zoom")), Qt::LeftButton);
    pump(5);
    EXPECT_DOUBLE_EQ(map->mapView()->zoom(), 13);
    EXPECT_NEAR(map->mapView()->centre().lat, 41.0, 1e-6);

    // Trips only while the Travel switch is on.
    map->mapView()->setCamera({{41.2, 13.6}, 8.5});
    pump(5);
    EXPECT_EQ(marker(QStringLiteral("map-trip-t1")), nullptr);
    QTest::mouseClick(map->findChild<QAbstractButton*>(QStringLiteral("map-travel-button")), Qt::LeftButton);
    pump(10);
    const MapMarker* label = marker(QStringLiteral("map-trip-t1"));
    ASSERT_NE(label, nullptr);
    panel = menuAt(*label);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("Luca Rossi"));
    EXPECT_EQ(entries(panel), QStringList{"trip"});
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-trip")), Qt::LeftButton);
    pump(10);
    // Checked before top() is looked at: the map itself plus one page.
    ASSERT_EQ(stack->depth(), 2);
    EXPECT_NE(qobject_cast<TripPage*>(stack->top()), nullptr);
}

// Walks through sharing from the settings tile, then from the banner on the map. Both ways of
// stopping must work without a question, while starting by the switch always takes two.
TEST_F(MapPeopleLayers, SharingStartsAfterTwoQuestionsAndTheChipStopsItAtOnce)
{
    TrackPoint fix;
    fix.time = now();
    fix.lat = 41.2;
    fix.lon = 13.6;
    fix.acc = 3000;
    // Set before open(), since the map asks for the position when it starts. The fix is the
    // camera's centre, so the dot lands in the middle of the picture.
    sensors.next = fix;
    // Far enough from the own dot that the two green rings can't be confused in the pixel checks.
    shared(QStringLiteral("u-luca"), 41.35, 13.3);
    open();
    ASSERT_TRUE(location.lastFix()) << "the map watches the own position";
    ASSERT_NE(marker(QStringLiteral("map-me")), nullptr);
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("map-sharing-chip")), nullptr);

    map->openSettings();
    pump(10);
    // Searched from the window, as the settings don't have to be a child of the map screen.
    auto* tile = map->window()->findChild<ShareLocationTile*>(QStringLiteral("map-share-location"));
    ASSERT_NE(tile, nullptr);
    auto* toggle = tile->findChild<QAbstractButton*>(QStringLiteral("map-share-location-switch"));
    auto* subtitle = tile->findChild<QLabel*>(QStringLiteral("map-share-location-subtitle"));
    EXPECT_EQ(subtitle->text(), QStringLiteral("Everyone in the company sees you live, for 12 hours"));

    // Cancelling either question leaves sharing off.
    for (int cancelAt : {0, 1}) {
        QTest::mouseClick(toggle, Qt::LeftButton);
        pump(5);
        for (int step = 0; step <= cancelAt; ++step) {
            AskDialog* ask = peopleAsk();
            ASSERT_NE(ask, nullptr) << cancelAt << step;
            EXPECT_EQ(ask->windowTitle(), step == 0 ? QStringLiteral("Share your location with the company?") : QStringLiteral("Are you sure?"));
            if (step == cancelAt) ask->reject();
            else ask->actionButton()->click();
            pump(5);
        }
        EXPECT_FALSE(location.sharing()) << cancelAt;
        // The click may already have flipped the switch, so it has to be put back when a question
        // is cancelled.
        EXPECT_FALSE(toggle->isChecked());
    }

    QTest::mouseClick(toggle, Qt::LeftButton);
    pump(5);
    peopleAsk()->actionButton()->click();
    pump(5);
    AskDialog* second = peopleAsk();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->actionButton()->text(), QStringLiteral("Share my location"));
    second->actionButton()->click();
    pump(10);
    ASSERT_TRUE(location.sharing());
    EXPECT_TRUE(toggle->isChecked());
    // Kept for the banner check further down. Sharing is started a second time there, but the
    // clock stands still, so the end time is the same.
    const QString until = MapPeople::timeText(*location.sharingUntil());
    EXPECT_EQ(subtitle->text(), QStringLiteral("Shared until ") + until + QStringLiteral(". Switch off to stop now."));

    // Switching off stops at once.
    QTest::mouseClick(toggle, Qt::LeftButton);
    pump(5);
    EXPECT_EQ(peopleAsk(), nullptr);
    EXPECT_FALSE(location.sharing());
    // Started directly, without the tile: the two questions belong to the switch, not to
    // MyLocation.
    location.startSharing();
    pump(5);
    // The settings would otherwise cover the map in the picture and catch the click on the banner.
    if (BottomSheet* sheet = BottomSheet::of(tile)) sheet->dismiss();
    pump(10);

    // The banner at the top while sharing, the own dot ringed in green.
    auto* chip = map->findChild<QWidget*>(QStringLiteral("map-sharing-chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->findChild<QLabel*>(QStringLiteral("map-sharing-text"))->text(), QStringLiteral("Sharing your location until ") + until);
    EXPECT_EQ(chip->geometry().top(), 66);

    const QImage shot = map->grab().toImage();
    shot.save(UiTest::screenshotDir() + QStringLiteral("/map_people_sharing.png"));
    const QPointF me = map->mapView()->toScreen({41.2, 13.6});
    // Searches a square around the point, 5 by 5 pixels for a radius of 2, for one pixel within 23
    // of the colour in each channel. The slack allows for smoothed edges and small shifts in
    // position.
    const auto near = [&shot](QPointF at, int radius, QRgb rgb) {
        for (int y = int(at.y()) - radius; y <= int(at.y()) + radius; ++y)
            for (int x = int(at.x()) - radius; x <= int(at.x()) + radius; ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - qRed(rgb)) < 24 && std::abs(c.green() - qGreen(rgb)) < 24 && std::abs(c.blue() - qBlue(rgb)) < 24) return true;
            }
        return false;
    };
    EXPECT_TRUE(near(me, 2, MapLook::current().own.rgba())) << "the own dot";
    // The ring is looked for 11 pixels to the right of the dot's centre.
    EXPECT_TRUE(near(me + QPointF(11, 0), 2, MapLook::current().green.rgba())) << "its ring while sharing";
    // From the point, 5.8 up to the raised centre of the box, 29 more to its top edge (half of
    // 58), then 13 down: the search is centred 21.8 pixels above the point and reaches 13 each
    // way.
    EXPECT_TRUE(near(map->mapView()->toScreen({41.35, 13.3}) + QPointF(0, -5.8 - 29 + 13), 13, MapLook::current().green.rgba())) << "the colleague's ring";

    QTest::mouseClick(chip->findChild<QToolButton*>(QStringLiteral("map-sharing-stop")), Qt::LeftButton);
    pump(10);
    EXPECT_EQ(peopleAsk(), nullptr) << "no question";
    EXPECT_FALSE(location.sharing());
    // The banner has to be gone from the widget tree, not merely hidden.
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("map-sharing-chip")), nullptr);
}
