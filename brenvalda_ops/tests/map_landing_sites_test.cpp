// The landing sites on the operational map: which sites are drawn, what each zoom shows, the
// kind filters and their stored text, the site's menu by the user's rights, and a tap on a site
// while a route is planned.
#include "map_test_seed.h"
#include "shell_test_support.h"
#include "service_test_support.h"
#include "model/landing_site.h"
#include "ui/map/landing_site_layer.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_site_state.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

using Kinds = SiteKindFilters::KindSet;

// A test gets a store seeded by SetUp and opens the map itself, since some cases need only the
// store. The methods camera() and pin() work on the screen that open() makes, so open() must come
// first.
class MapLandingSites : public ::testing::Test {
protected:
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        // This one lies many kilometres from the point the next two are measured from, so it is
        // not nearness to that point that keeps it out of the expected list.
        site("landingSite:base-b-nap", "Napoli base", "base", 40.95, 14.1);
        // A degree of latitude is about 111 km, so 0.00045 is some 50 m and 0.0009 some 100 m. The
        // pair stands on both sides of the distance at which a site gives way to a base: Near is
        // left out, Far is drawn.
        site("landingSite:near", "Near", "hospital", 40.884 + 0.00045, 14.29); // 50 m from the base
        site("landingSite:far", "Far", "field", 40.884 + 0.0009, 14.29);       // 100 m
        // The closed mark turns the pin grey, and the code shows up in the menu's title as
        // "Ospedale (OSP)".
        site("landingSite:osp", "Ospedale", "hospital", 40.80, 14.45, {{QStringLiteral("closed"), Json(true)}, {QStringLiteral("code"), toJson(QStringLiteral("OSP"))}});
        site("landingSite:pad", "Pad Nord", "helipad", 41.0, 14.55);
        // The two people differ in what the site menu offers them: u-olga gets no "Edit", u-sara
        // does. Tests start as u-olga.
        store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("coc")}, QStringLiteral("Olga"),
                        {{QStringLiteral("cocRegion"), toJson(QStringLiteral("all"))}});
        store.addPerson(QStringLiteral("u-sara"), {QStringLiteral("secretary")}, QStringLiteral("Sara"));
        r.setUser(QStringLiteral("u-olga"));
    }

    void TearDown() override
    {
        // The menu is closed and the events are run before the window goes, and the events run
        // again afterwards so that deferred work ends while the store and the clock still exist.
        PointMenu::close();
        pump();
        window.reset();
        pump();
    }

    // Name, kind and position are put into the caller's extra fields, and the whole goes to the
    // store as one patch. Extra is taken by value, so the caller's set stays as it was.
    void site(const char* id, const char* name, const char* kind, double lat, double lon, FieldChanges extra = {})
    {
        extra.set(QStringLiteral("name"), toJson(QString::fromUtf8(name)));
        extra.set(QStringLiteral("kind"), toJson(QString::fromUtf8(kind)));
        extra.set(QStringLiteral("lat"), Json(lat));
        extra.set(QStringLiteral("lon"), Json(lon));
        store.repo->patch(LandingSite::recordType, QString::fromUtf8(id), extra);
    }

    // The screen is a child of the window, which deletes it. Both fetches answer at once with
    // nothing, so no tile or aircraft position comes from outside and the picture depends on the
    // store alone.
    MapScreen* open()
    {
        window = UiTest::shownWindow(1280, 800);
        MapScreenOptions options;
        options.clock = &clock;
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        map = new MapScreen(*store.repo, std::move(options), window.get());
        map->setGeometry(0, 0, 1280, 800);
        map->show();
        // With no time allowed for a double click, two quick clicks on the same spot count as two
        // taps, which the planning test relies on.
        map->mapView()->setDoubleClickMillis(0);
        pump(10);
        return map;
    }

    // The centre lies midway in latitude between Ospedale at 40.80 and Pad Nord at 41.0, so that
    // both can be clicked. The events must run before the layers are looked at.
    void camera(double zoom)
    {
        map->mapView()->setCamera({{40.9, 14.4}, zoom});
        pump(5);
    }

    // Looks through the markers of the layers now on the view, so a site that is filtered out or
    // below the pins' zoom gives nullptr. The key's prefix must match the one the site layer
    // writes.
    const MapMarker* pin(const QString& id) const
    {
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key == QStringLiteral("map-site-") + id) return &m;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the clock and the store, which the screen refers
    // to, outlive the window that holds the screen.
    ServiceTest::ManualClock clock{1714559400000};
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    // Set by open() and owned by the window: it must not be deleted here, nor used once the window
    // is reset.
    MapScreen* map = nullptr;
};

} // namespace

TEST(SiteKindFilters, StoredTextRoundTrips)
{
    EXPECT_EQ(SiteKindFilters::format({LandingSiteKind::hospital, LandingSiteKind::field}), QStringLiteral("hospital,field"));
    EXPECT_EQ(SiteKindFilters::format({}), QString());
    // Names are matched exactly, so a capital or a leading space makes a word unknown. Unknown
    // words become "other" and, the result being a set, two of them count once: "moon,mars,base"
    // gives other and base. An empty piece between commas is skipped.
    const struct {
        const char* text;
        Kinds kinds;
    } cases[] = {
        {"hospital,,field", {LandingSiteKind::hospital, LandingSiteKind::field}},
        {"field,hospital", {LandingSiteKind::field, LandingSiteKind::hospital}},
        {"", {}},
        {"Hospital", {LandingSiteKind::other}},
        {" hospital", {LandingSiteKind::other}},
        {"moon,mars,base", {LandingSiteKind::other, LandingSiteKind::base}},
    };
    for (const auto& c : cases) EXPECT_EQ(SiteKindFilters::parse(QString::fromUtf8(c.text)), c.kinds) << c.text;
}

TEST_F(MapLandingSites, SitesNearBasesAreLeftOutAndEachZoomShowsItsShare)
{
    const QList<LandingSite> sites = LandingSiteLayer::mapSites(*store.repo);
    QStringList ids;
    for (const LandingSite& s : sites) ids << s.id();
    EXPECT_EQ(ids, (QStringList{"landingSite:far", "landingSite:osp", "landingSite:pad"})) << "by name, near and base sites out";
    EXPECT_EQ(SiteKindFilters::count(sites), (QMap<LandingSiteKind, int>{{LandingSiteKind::field, 1}, {LandingSiteKind::hospital, 1},
                                                                           {LandingSiteKind::helipad, 1}}));

    // Pins start at zoom 9 and the circles join them at 11, as a layer below, which is why the
    // pins are read from the last layer. A marker is 26 high at zoom 9 and 46 at 10.5; alwaysLabel
    // gives the 46 at zoom 9 already.
    const struct {
        double zoom;
        bool always;
        int layers;
        double height;
    } zooms[] = {{8.9, false, 0, 0}, {9, false, 1, 26}, {10.5, false, 1, 46}, {11, false, 2, 46}, {9, true, 1, 46}};
    for (const auto& z : zooms) {
        const QList<MapLayer> layers = LandingSiteLayer::layers({.sites = sites, .alwaysLabel = z.always}, z.zoom);
        ASSERT_EQ(layers.size(), z.layers) << z.zoom;
        // Without layers there is no last one to read.
        if (!z.layers) continue;
        EXPECT_EQ(layers.last().markers.size(), 3);
        EXPECT_EQ(layers.last().markers[0].size.height(), z.height) << z.zoom;
    }

    // A closed hospital: a grey pin, its circle in the hospital's red.
    const QList<MapLayer> near = LandingSiteLayer::layers({.sites = sites, .hidden = {LandingSiteKind::field}}, 12);
    ASSERT_EQ(near.size(), 2);
    // The sites keep their order by name, so with Far hidden the first circle and the first marker
    // both belong to Ospedale.
    ASSERT_EQ(near[0].circles.size(), 2) << "the hidden field has no circle";
    // Here rgb() leaves the circle's transparency out of the comparison, while the pin's colour
    // below is compared with its alpha and must be opaque.
    EXPECT_EQ(near[0].circles[0].border.rgb(), QColor::fromRgba(0xFFFF6B6B).rgb());
    EXPECT_EQ(near[0].circles[0].radiusMetres, 250);
    const auto osp = LandingSiteLookups::landingSite(*store.repo, QStringLiteral("landingSite:osp"));
    EXPECT_EQ(LandingSiteLayer::pinColour(*osp).rgba(), 0xFF8DA2BF);
    EXPECT_EQ(near[1].markers[0].key, QStringLiteral("map-site-landingSite:osp"));
}

TEST_F(MapLandingSites, TheMapDrawsTheShownKindsAndOpensASitesMenu)
{
    // Written before the screen exists, so the check after open() shows that the stored choice is
    // picked up at the start.
    store.repo->setMeta(QStringLiteral("map.landingSites.hiddenKinds"), QStringLiteral("field"));
    open();
    EXPECT_EQ(map->sites().hiddenKinds(), (Kinds{LandingSiteKind::field}));
    camera(8.5);
    EXPECT_EQ(pin("landingSite:pad"), nullptr) << "no pins below zoom 9";
    camera(11);
    ASSERT_NE(pin("landingSite:pad"), nullptr);
    EXPECT_EQ(pin("landingSite:far"), nullptr) << "fields are hidden";
    map->grab().save(UiTest::screenshotDir() + QStringLiteral("/map_landing_sites.png"));

    // The new set replaces the old one rather than adding to it: fields come back although nothing
    // showed them by name, and the stored text follows at once.
    map->sites().setHiddenKinds({LandingSiteKind::hospital, LandingSiteKind::helipad});
    pump(5);
    EXPECT_EQ(store.repo->metaText(QStringLiteral("map.landingSites.hiddenKinds")), QStringLiteral("hospital,helipad"));
    EXPECT_NE(pin("landingSite:far"), nullptr);
    EXPECT_EQ(pin("landingSite:pad"), nullptr);
    // The menus below are opened on a hospital and a helipad, so both kinds must be shown again.
    map->sites().setHiddenKinds({});
    pump(5);

    // Procedure b is written before a, yet the menu must list a first, so its order cannot be that
    // of writing.
    store.repo->patch(QStringLiteral("procedure"), QStringLiteral("procedure:b"),
                      {{QStringLiteral("siteId"), toJson(QStringLiteral("landingSite:pad"))}, {QStringLiteral("kind"), toJson(QStringLiteral("approach"))},
                       {QStringLiteral("ident"), toJson(QStringLiteral("B"))}, {QStringLiteral("name"), toJson(QStringLiteral("RNP 27"))}});
    store.repo->patch(QStringLiteral("procedure"), QStringLiteral("procedure:a"),
                      {{QStringLiteral("siteId"), toJson(QStringLiteral("landingSite:pad"))}, {QStringLiteral("kind"), toJson(QStringLiteral("siteCard"))},
                       {QStringLiteral("ident"), toJson(QStringLiteral("A"))}});
    pump(5);
    // Right-clicks the place and returns the menu's title followed by its buttons as "name=text".
    // The old menu is closed first, so a click that opens nothing gives an empty list and not the
    // previous menu's entries. The 13 characters cut off are "point-action-", which leaves "zoom"
    // of "point-action-zoom".
    const auto entriesAt = [&](const GeoPoint& at) {
        PointMenu::close();
        pump();
        QTest::mouseClick(map->mapView(), Qt::RightButton, {}, map->mapView()->toScreen(at).toPoint());
        pump();
        QStringList out;
        QWidget* panel = PointMenu::openPanel();
        if (!panel) return out;
        out << panel->findChild<QLabel*>()->text();
        for (QToolButton* b : panel->findChildren<QToolButton*>()) out << b->objectName().mid(13) + "=" + b->text();
        return out;
    };
    // Without the people-management right: no "Edit"; the procedures in their order.
    EXPECT_EQ(entriesAt({41.0, 14.55}),
              (QStringList{"Pad Nord", "details=Details", "procedure-procedure:a=Approach vision", "procedure-procedure:b=B RNP 27", "zoom=Zoom here"}));
    // The user changes while the map stays open, so the menu has to look at the rights when it is
    // opened.
    store.repo->setUser(QStringLiteral("u-sara"));
    EXPECT_EQ(entriesAt({40.80, 14.45}), (QStringList{"Ospedale (OSP)", "details=Details", "edit=Edit", "zoom=Zoom here"}));
    // The menu opened over Ospedale by the call above is still there, and its zoom button must
    // centre the map on that site.
    QTest::mouseClick(PointMenu::openPanel()->findChild<QToolButton*>(QStringLiteral("point-action-zoom")), Qt::LeftButton);
    pump(5);
    EXPECT_EQ(map->mapView()->zoom(), 13);
    EXPECT_NEAR(map->mapView()->centre().lat, 40.80, 1e-6);
}

TEST_F(MapLandingSites, ATapOnASiteWhilePlanningLandsThereOnce)
{
    open();
    camera(11);
    // Worked out once, as nothing between the taps moves the camera: all three hit the same pin.
    const QPoint at = map->mapView()->toScreen({41.0, 14.55}).toPoint();
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, at);
    pump(5);
    EXPECT_FALSE(map->plan()->active()) << "without planning a tap does nothing";

    map->plan()->startPlanning();
    pump(5);
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, at);
    pump(5);
    // The second tap on the same site must not add a second point to the route.
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, at);
    pump(5);
    ASSERT_EQ(map->plan()->count(), 1);
    EXPECT_EQ(map->plan()->points()[0].siteId, QStringLiteral("landingSite:pad"));
    EXPECT_EQ(map->plan()->points()[0].name, QStringLiteral("Pad Nord"));
}
