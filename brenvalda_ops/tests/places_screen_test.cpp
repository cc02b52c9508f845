// The places list: a company waypoint on a landing site shows as that site, routes counted per
// place, a KML route saved once under the same id on every device, the search, the views and
// the chips, what those without the right to task flights may not do, and the map a route
// opens on.
#include "flight/flight_log.h"
#include "support/screen_harness.h"
#include "today_fixture.h"

#include "duty/preset_route.h"
#include "model/memory_lookup.h"
#include "services/service_clock.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_plan_state.h"
#include "ui/widgets/map_view.h"
#include "ui/map/tasking_plan.h"
#include "ui/places/places_screen.h"
#include "ui/shell/nav_table.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tap_area.h"

#include <QApplication>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Metres north of 45° N, 9° E.
GeoPoint placesNorth(double metres) { return {45.0 + metres / 111195.0, 9.0}; }

// Writes one record a row (id, name, code, position) and reads them back through the lookup, so
// the tests work on sites as the program sees them and in the order it gives them.
std::vector<LandingSite> placesSites(MemoryLookup& lookup, const QList<std::tuple<QString, QString, QString, GeoPoint>>& rows)
{
    for (const auto& [id, name, code, at] : rows)
        lookup.patch(LandingSite::recordType, id, {{"name", toJson(name)}, {"code", toJson(code)}, {"lat", at.lat}, {"lon", at.lon}});
    return LandingSiteLookups::landingSites(lookup);
}

// Two waypoints in a folder and two lines outside it. KML writes longitude first, so 9.0,45.0 is
// 45° N, 9° E. BBB and CCC appear in line names but have no waypoint, and the height in brackets
// is part of the line's name.
const char* const placesKml =
    "<kml><Document><name>Routes</name><Folder><name>Campania</name>"
    "<Placemark><name>AAA (North pad)</name><Point><coordinates>9.0,45.0</coordinates></Point></Placemark>"
    "<Placemark><name>ZED</name><Point><coordinates>9.2,45.2</coordinates></Point></Placemark>"
    "</Folder>"
    "<Placemark><name>AAA ⇆ BBB [1500 ft]</name><LineString><coordinates>9.0,45.0 9.05,45.05 9.1,45.1</coordinates></LineString></Placemark>"
    "<Placemark><name>ZED ⇆ CCC</name><LineString><coordinates>9.2,45.2 9.3,45.3</coordinates></LineString></Placemark>"
    "</Document></kml>";

// Parses the text anew on each call. The name "test" given here comes back in the waypoint rows,
// as in place-wp-test|0/0-ZED.
std::vector<KmlSource> placesSources() { return {{QStringLiteral("test"), parseKml(QString::fromUtf8(placesKml), QStringLiteral("test"))}}; }

// Made of the document's name, the line's name without its bracketed height, and the line's first
// position as latitude,longitude with four decimals.
const QString placesAaaKey = QStringLiteral("Routes|AAA ⇆ BBB|45.0000,9.0000");
// The first 12 hex digits of the SHA-1 of that key.
const QString placesAaaId = QStringLiteral("presetRoute:kml-1f1b864e4168");

} // namespace

// Distance alone is enough at 120 m. At 400 m the waypoint's text must also share a name or code
// with the site, and at 700 m even an equal code does not help.
TEST(PlacesData, SiteNearTakesCloseSitesOrNamedOnesWithin600Metres)
{
    struct Case {
        const char* what;
        const char* waypoint;
        // Metres north of 45° N; the sites have their own offsets, so the distance is the
        // difference of the two.
        double waypointNorth;
        QList<std::tuple<QString, QString, QString, GeoPoint>> sites;
        const char* expected; // "" for none
    };
    // In the case with two candidates both codes equal the ident, and the site at 300 m wins over
    // the one at 400 m although its name sorts later. With both at 50 m the distance decides
    // nothing, and Alpha comes before Beta although it was written second.
    const std::vector<Case> cases{
        {"120 m, names unrelated", "Alpha", 120, {{"s-1", "Ospedale", "", placesNorth(0)}}, "s-1"},
        {"400 m, code equals ident", "LIXX TOWN", 400, {{"s-1", "Campo", "LIXX", placesNorth(0)}}, "s-1"},
        {"700 m, code equals ident", "LIXX TOWN", 700, {{"s-1", "Campo", "LIXX", placesNorth(0)}}, ""},
        {"400 m, nothing shared", "Alpha", 400, {{"s-1", "Campo", "ZZZ", placesNorth(0)}}, ""},
        {"400 m, the name contains the site's name", "Campo Sud", 400, {{"s-1", "Campo", "", placesNorth(0)}}, "s-1"},
        {"the nearer of two that qualify", "LIXX", 0,
         {{"s-far", "A far", "LIXX", placesNorth(400)}, {"s-near", "B near", "LIXX", placesNorth(300)}}, "s-near"},
        {"keys of two characters never match by name", "AB X", 400, {{"s-1", "AB", "AB", placesNorth(0)}}, ""},
        {"equally near: the first by name", "Q", 0, {{"s-b", "Beta", "", placesNorth(50)}, {"s-a", "Alpha", "", placesNorth(50)}}, "s-a"},
    };
    for (const Case& c : cases) {
        // A new lookup for each case, so the sites of one case cannot match in the next.
        MemoryLookup lookup;
        const auto sites = placesSites(lookup, c.sites);
        const auto found = PlacesData::siteNear(QString::fromUtf8(c.waypoint), placesNorth(c.waypointNorth), sites);
        // No match is turned into an empty id, which equals the "" of the cases that expect none.
        EXPECT_EQ(found ? found->id() : QString(), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(PlacesData, AKmlRouteBecomesASavedRouteBetweenItsEnds)
{
    MemoryLookup lookup;
    // 0.0001° of latitude is about 11 m, so the site lies practically on the waypoint AAA.
    const auto sites = placesSites(lookup, {{"s-aaa", "Nord Hospital", "AAA", GeoPoint{45.0001, 9.0}}});
    const auto sources = placesSources();
    const auto waypoints = companyWaypoints(sources);
    const auto routes = kmlRoutes(sources);
    // The two lines become routes; the two points are waypoints and do not count here.
    ASSERT_EQ(routes.size(), 2u);
    const KmlRoute& aaa = routes[0];
    ASSERT_EQ(aaa.key(), placesAaaKey);
    // The id follows from the key alone, so two devices that save the same route write one record
    // instead of two.
    EXPECT_EQ(PlacesData::kmlRouteId(aaa), placesAaaId);

    lookup.patch(PresetRoute::recordType, PlacesData::kmlRouteId(aaa), PlacesData::kmlRouteFields(aaa, waypoints, sites));
    const PresetRoute saved(*lookup.get(placesAaaId));
    const QList<TaskPoint> points = saved.points();
    // The line has three positions, but the saved route keeps just its two ends; 45.05, 9.05 is
    // dropped.
    ASSERT_EQ(points.size(), 2);
    // The start is the waypoint's landing site; BBB is no waypoint: the line's last position.
    EXPECT_EQ(points[0].siteId, QStringLiteral("s-aaa"));
    // The point is called AAA, not Nord Hospital, even though it refers to that site.
    EXPECT_EQ(points[0].name, QStringLiteral("AAA"));
    EXPECT_EQ(points[1].siteId, std::nullopt);
    EXPECT_EQ(points[1].name, QStringLiteral("BBB"));
    EXPECT_EQ(points[1].point(), (GeoPoint{45.1, 9.1}));
    EXPECT_EQ(saved.name(), QStringLiteral("AAA ⇆ BBB"));
    // The note joins the document's name with the height taken from the brackets of the line's
    // name.
    EXPECT_EQ(saved.record().str("note"), QStringLiteral("KML: Routes · 1500 ft"));
    EXPECT_EQ(saved.record().str("kind"), QStringLiteral("saved"));
    EXPECT_EQ(saved.record().str("source"), QStringLiteral("kml"));
    EXPECT_EQ(saved.record().str("kmlKey"), placesAaaKey);
    EXPECT_FALSE(saved.record().has("time"));

    // Without a landing site the waypoint gives its own point, named by its ident.
    const FieldChanges bare = PlacesData::kmlRouteFields(aaa, waypoints, {});
    const auto* stored = bare.find(u"points");
    ASSERT_NE(stored, nullptr);
    const auto first = TaskPoint::fromJson(stored->as_array().at(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, QStringLiteral("AAA"));
    EXPECT_EQ(first->siteId, std::nullopt);
    EXPECT_EQ(first->point(), (GeoPoint{45.0, 9.0}));
}

namespace {

// Shows the places screen over a store with two sites and the test KML, and reads the page back as
// row names and chip texts. What a row would open on the map is caught in shownPoints, so no map
// is needed.
class PlacesScreenTest : public ::testing::Test, public UiTest::ScreenHarness {
protected:
    void SetUp() override
    {
        // About 11 m from the waypoint AAA, so the two share one row. The kind says hospital but
        // the hospital flag is not set, which is why the chip asks "Hospital?".
        f.repo.patch(LandingSite::recordType, "s-aaa",
                     {{"name", "Nord Hospital"}, {"code", "AAA"}, {"kind", "hospital"}, {"lat", 45.0001}, {"lon", 9.0}});
        // Has no code and lies far from both waypoints, so it stays a plain site without a
        // waypoint or a route.
        f.repo.patch(LandingSite::recordType, "s-far", {{"name", "Far Field"}, {"kind", "field"}, {"lat", 46.0}, {"lon", 10.0}});
    }
    // Signs the person in before the screen is built, because what the screen offers depends on
    // that person's rights. A test may call it again to see the page as someone else.
    PlacesScreen* show(const QString& user, PlacesScreenOptions options = {})
    {
        f.signIn(user);
        // Used when the caller gave no loader of its own, so the tests never depend on real KML
        // files.
        if (!options.loadKml) options.loadKml = []() -> QCoro::Task<std::vector<KmlSource>> { co_return placesSources(); };
        options.showPoint = [this](const GeoPoint& p) { shownPoints.append(p); };
        auto* screen = ScreenHarness::show(new PlacesScreen(f.repo, std::move(options)), 700, 900);
        // The KML is loaded by a coroutine; before loading has ended the rows of waypoints and KML
        // routes may be missing.
        EXPECT_TRUE(UiTest::waitUntil([screen] { return !screen->loading(); }));
        UiTest::pump();
        return screen;
    }
    // The names of the visible rows in the order of the widget tree, so a comparison checks order
    // as well as content. The prefix ends in a hyphen, which keeps out places-search and
    // places-view, and the chips are no TapArea.
    QStringList rowIds()
    {
        UiTest::pump();
        QStringList out;
        for (TapArea* a : stack->findChildren<TapArea*>())
            if (a->objectName().startsWith(QStringLiteral("place-")) && a->isVisible()) out << a->objectName();
        return out;
    }
    // A missing row gives an empty list, so a comparison fails with a readable difference instead
    // of a crash.
    QStringList chipsOf(const QString& row)
    {
        QStringList out;
        if (QWidget* w = maybe(row, stack))
            for (QToolButton* b : w->findChildren<QToolButton*>(QStringLiteral("place-chip"))) out << b->text();
        return out;
    }
    // Matches the whole text: "Hospital" does not find "Hospital?", and the tests use this to tell
    // the two states apart.
    QToolButton* chip(const QString& row, const QString& text)
    {
        if (QWidget* w = maybe(row, stack))
            for (QToolButton* b : w->findChildren<QToolButton*>(QStringLiteral("place-chip")))
                if (b->text() == text) return b;
        return nullptr;
    }
    // The question is a window of its own, so it is looked for among the top-level widgets and not
    // inside the page.
    static AskDialog* dialog()
    {
        UiTest::pump();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AskDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }

    // The store is a member of this class while the window belongs to a base, and members are
    // destroyed before bases. Left to the destructors, the screen would outlive the store.
    void TearDown() override
    {
        // The screen goes before the store it reads.
        window.reset();
        UiTest::pump();
    }

    TodayFixture f;
    QList<GeoPoint> shownPoints;
};

} // namespace

TEST_F(PlacesScreenTest, AWaypointOnASiteShowsAsTheSiteAndAKmlRouteIsSavedOnceAndComesBackWhenDeleted)
{
    show(QStringLiteral("u-olga"));
    // A KML route's row is named by its key; once saved, the row is named by the record's id
    // instead.
    const QString kmlRow = QStringLiteral("place-kml-route-") + placesAaaKey;
    // Sites, then waypoints, then routes; the waypoint AAA stands as its site.
    EXPECT_EQ(rowIds(), (QStringList{"place-site-s-far", "place-site-s-aaa", "place-wp-test|0/0-ZED", kmlRow,
                                     "place-kml-route-Routes|ZED ⇆ CCC|45.2000,9.2000"}));
    // The count comes from AAA ⇆ BBB, the one route that touches this site.
    EXPECT_EQ(chipsOf("place-site-s-aaa"), (QStringList{"Hospital?", "Company waypoint", "1 routes"}));
    EXPECT_EQ(chipsOf("place-wp-test|0/0-ZED"), (QStringList{"1 routes"}));
    EXPECT_EQ(chipsOf(kmlRow), (QStringList{"AAA", "BBB"}));
    EXPECT_EQ(maybe(kmlRow, stack)->findChild<QLabel*>("place-subtitle")->text(), QStringLiteral("KML route · 1500 ft · Routes"));
    // The picture is written for people to look at; the test itself checks that it could be saved.
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/places_all.png")));

    click(find(QStringLiteral("save-kml-route-") + placesAaaKey, stack));
    ASSERT_NE(f.repo.get(placesAaaId), nullptr);
    const QString savedRow = QStringLiteral("place-route-") + placesAaaId;
    EXPECT_FALSE(rowIds().contains(kmlRow)) << "a saved KML route is listed only as its saved route";
    ASSERT_TRUE(rowIds().contains(savedRow));
    EXPECT_EQ(maybe(savedRow, stack)->findChild<QLabel*>("place-subtitle")->text(), QStringLiteral("AAA → BBB  ·  from KML"));
    EXPECT_EQ(chipsOf(savedRow), (QStringList{"AAA", "BBB"}));
    // Still one, not two: the KML route has left the list, and the saved route that replaced it
    // points to the site by its id.
    EXPECT_EQ(chipsOf("place-site-s-aaa").last(), QStringLiteral("1 routes")) << "the saved route's point counts now";

    click(find(QStringLiteral("saved-route-delete-") + placesAaaId, stack));
    // Deleting asks first, and the question does not block, so the test goes on and answers it
    // here.
    AskDialog* ask = dialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("Delete \"AAA ⇆ BBB\"?"));
    ask->actionButton()->click();
    UiTest::pump();
    // Deleting marks the record and leaves it in the store, so get still finds it. The list has to
    // go by the mark, or the KML route would stay hidden.
    EXPECT_TRUE(f.repo.get(placesAaaId)->isDeleted());
    EXPECT_TRUE(rowIds().contains(kmlRow)) << "a deleted route no longer hides its KML route";
    EXPECT_FALSE(rowIds().contains(savedRow));
}

TEST_F(PlacesScreenTest, SearchChipsAndViewsNarrowTheList)
{
    PlacesScreen* screen = show(QStringLiteral("u-olga"));
    auto* field = maybe<QLineEdit>(QStringLiteral("places-search"), stack);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search places and routes"));
    EXPECT_FALSE(maybe(QStringLiteral("places-search-clear"), stack)->isVisible());
    // Typed in lower case against names in capitals, so the search ignores case. It finds the
    // waypoint and the route that starts there.
    QTest::keyClicks(field, QStringLiteral("zed"));
    EXPECT_EQ(rowIds(), (QStringList{"place-wp-test|0/0-ZED", "place-kml-route-Routes|ZED ⇆ CCC|45.2000,9.2000"}));
    // Added to what is already in the field, which now reads "zedqq" and matches nothing.
    QTest::keyClicks(field, QStringLiteral("qq"));
    ASSERT_NE(maybe<EmptyHint>(QString(), stack), nullptr);
    EXPECT_EQ(stack->findChild<EmptyHint*>()->text(), QStringLiteral("Nothing here for this search."));
    click(find(QStringLiteral("places-search-clear"), stack));
    EXPECT_EQ(field->text(), QString());
    // The same five rows as without a search: two sites, one waypoint and two KML routes.
    EXPECT_EQ(rowIds().size(), 5);

    // The site's route chip shows the Routes view for its ident.
    click(chip("place-site-s-aaa", "1 routes"));
    EXPECT_EQ(screen->view(), PlaceView::routes);
    EXPECT_EQ(maybe<QLineEdit>(QStringLiteral("places-search"), stack)->text(), QStringLiteral("AAA"));
    // The chip has put the ident AAA into the search, which leaves out ZED ⇆ CCC.
    EXPECT_EQ(rowIds(), (QStringList{QStringLiteral("place-kml-route-") + placesAaaKey}));
    ASSERT_NE(maybe(QStringLiteral("save-all-kml-routes"), stack), nullptr);
    // A route's end chip shows everything named by it.
    click(chip(QStringLiteral("place-kml-route-") + placesAaaKey, "BBB"));
    EXPECT_EQ(screen->view(), PlaceView::all);
    // BBB has neither a site nor a waypoint, so even the view of everything shows just the route
    // that names it.
    EXPECT_EQ(rowIds(), (QStringList{QStringLiteral("place-kml-route-") + placesAaaKey}));

    // Waypoints: each waypoint once, by its site or by itself; the view keeps the search.
    click(find(QStringLiteral("places-search-clear"), stack));
    // The buttons that switch views are named by the number of their PlaceView value.
    click(find(QStringLiteral("places-view-%1").arg(int(PlaceView::waypoints)), stack));
    // s-far is a site but no company waypoint, so it is missing here, while AAA stands under its
    // site.
    EXPECT_EQ(rowIds(), (QStringList{"place-site-s-aaa", "place-wp-test|0/0-ZED"}));
    // A row's tap shows its place on the map.
    click(find(QStringLiteral("place-wp-test|0/0-ZED"), stack));
    // Exactly one point: the clicks on chips above did not count as taps on their rows.
    ASSERT_EQ(shownPoints.size(), 1);
    // The file says 9.2,45.2; latitude comes first here, so swapped coordinates would show up.
    EXPECT_EQ(shownPoints[0], (GeoPoint{45.2, 9.2}));
}

TEST_F(PlacesScreenTest, SaveAllWritesEveryUnsavedKmlRouteAndSaysHowMany)
{
    show(QStringLiteral("u-olga"));
    click(find(QStringLiteral("places-view-%1").arg(int(PlaceView::routes)), stack));
    auto* line = maybe(QStringLiteral("save-all-kml-routes"), stack);
    ASSERT_NE(line, nullptr);
    // The tap area carries no text of its own, so the wording is gathered from the labels inside
    // it.
    QStringList texts;
    for (QLabel* l : line->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Save the 2 routes of the KML files as saved routes"))) << texts.join(u'|').toStdString();
    click(line);
    // Neither route had been saved before, so the number announced, the records in the store and
    // the message all have to say two.
    EXPECT_EQ(PresetRouteLookups::presetRoutes(f.repo).size(), 2);
    ASSERT_NE(MessageBar::of(stack), nullptr);
    EXPECT_EQ(MessageBar::of(stack)->text(), QStringLiteral("2 routes saved"));
    EXPECT_EQ(maybe(QStringLiteral("save-all-kml-routes"), stack), nullptr) << "nothing left to save";
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/places_routes.png")));
}

TEST_F(PlacesScreenTest, TheHospitalChipAndTheRouteButtonsNeedTheRightToTask)
{
    // Anna may not task flights. She still sees the hospital chip, though disabled, while the
    // buttons that save routes are not built at all.
    show(QStringLiteral("u-anna"));
    QToolButton* hospital = chip("place-site-s-aaa", "Hospital?");
    ASSERT_NE(hospital, nullptr);
    EXPECT_FALSE(hospital->isEnabled());
    EXPECT_EQ(maybe(QStringLiteral("save-kml-route-") + placesAaaKey, stack), nullptr);
    click(find(QStringLiteral("places-view-%1").arg(int(PlaceView::routes)), stack));
    EXPECT_EQ(maybe(QStringLiteral("save-all-kml-routes"), stack), nullptr);

    // The same store seen by someone with the right; nothing Anna did has changed the site, so the
    // chip still asks.
    show(QStringLiteral("u-olga"));
    click(chip("place-site-s-aaa", "Hospital?"));
    EXPECT_TRUE(f.repo.get("s-aaa")->flag("hospital"));
    // The chip drops its question mark once the flag is set, so the next click has to look for the
    // new text.
    ASSERT_NE(chip("place-site-s-aaa", "Hospital"), nullptr);
    click(chip("place-site-s-aaa", "Hospital"));
    EXPECT_FALSE(f.repo.get("s-aaa")->has("hospital")) << "unmarking removes the field";
}

TEST_F(PlacesScreenTest, TheLandingSitesViewIsTheLandingSitesPage)
{
    // The page for the sites view is handed in as a function; a named label stands in for it,
    // which is enough to see that it is shown.
    show(QStringLiteral("u-olga"), {.sitesPage = [] {
                                        auto* page = new QLabel(QStringLiteral("sites page"));
                                        page->setObjectName(QStringLiteral("sites-page"));
                                        return static_cast<QWidget*>(page);
                                    }});
    click(find(QStringLiteral("places-view-%1").arg(int(PlaceView::sites)), stack));
    EXPECT_NE(maybe(QStringLiteral("sites-page"), stack), nullptr);
    // The list's own search field gives way to the embedded page in this view.
    EXPECT_EQ(maybe(QStringLiteral("places-search"), stack), nullptr);
}

TEST(PlacesNavigation, ThePlacesSectionOpensThePlacesScreen)
{
    TodayFixture f;
    f.signIn(QStringLiteral("u-olga"));
    const Shell::ShellContext context{.repo = &f.repo, .person = f.repo.me()};
    const QList<Shell::Section> sections = Shell::buildSections(Shell::navigationTable(), context);
    // Looked up by id, so the test does not depend on where the section stands in the navigation.
    const auto places = std::find_if(sections.begin(), sections.end(), [](const Shell::Section& s) { return s.id == u"places"; });
    ASSERT_NE(places, sections.end());
    // page() hands over a widget without a parent, so the test owns it. It is declared after the
    // store and therefore destroyed before it.
    std::unique_ptr<QWidget> page(places->page());
    EXPECT_NE(qobject_cast<PlacesScreen*>(page.get()), nullptr);
}

namespace {

// The places section of the navigation in a page stack, on a saved route of three points.
struct PlacesRouteNavigation : UiTest::ScreenHarness {
    TodayFixture f;
    const QString routeId = QStringLiteral("presetRoute:coast");
    // The three points span 45.0 to 46.2° N and 9.0 to 10.6° E, far enough apart that a map
    // centred closely on one of them would miss the others.
    const QList<TaskPoint> points{TaskPoint{.lat = 45.0, .lon = 9.0, .name = "AAA"}, TaskPoint{.lat = 45.6, .lon = 9.8, .name = "MID"},
                                  TaskPoint{.lat = 46.2, .lon = 10.6, .name = "ZZZ"}};

    PlacesRouteNavigation()
    {
        f.signIn(QStringLiteral("u-olga"));
        // A base at 40° N, 16° E lies well outside the route, so a view framed around the base
        // alone could not pass for one that fits the route.
        f.repo.patch(QStringLiteral("base"), QStringLiteral("b-far"), {{"name", "Far"}, {"lat", 40.0}, {"lon", 16.0}});
        JsonArray list;
        for (const TaskPoint& p : points) list.push_back(p.toJson());
        f.repo.patch(PresetRoute::recordType, routeId, {{"name", "Coast"}, {"points", list}, {"kind", "saved"}});
        const Shell::ShellContext context{.repo = &f.repo, .person = f.repo.me()};
        const QList<Shell::Section> sections = Shell::buildSections(Shell::navigationTable(), context);
        const auto places = std::find_if(sections.begin(), sections.end(), [](const Shell::Section& s) { return s.id == u"places"; });
        // The page is made by the navigation, not by the test, so tapping a row pushes the real
        // map onto the stack. The cast gives null if the section opened something else, which the
        // wait below turns into a failed expectation.
        auto* screen = qobject_cast<PlacesScreen*>(show(places->page(), 1100, 800));
        EXPECT_TRUE(UiTest::waitUntil([screen] { return screen && !screen->loading(); }));
        UiTest::pump();
    }
    // This is a plain struct without TearDown, so the destructor does that work: the window
    // belongs to the base and would otherwise be destroyed after the store held here.
    ~PlacesRouteNavigation()
    {
        // The pages go before the store they read.
        window.reset();
        UiTest::pump();
    }
    // Depth 1 is the places screen itself. Above that, the map is searched for inside the top
    // page, and the result is null when that page holds none.
    MapScreen* pushedMap() const { return stack->depth() > 1 ? stack->top()->findChild<MapScreen*>() : nullptr; }
};

} // namespace

TEST(PlacesNavigation, ShowRouteFitsTheWholeRouteAndEditRouteOpensItInThePlanner)
{
    PlacesRouteNavigation n;
    // Tapping the row of a saved route shows it on a map; the separate edit button further down
    // opens the same route in the planner.
    n.click(QStringLiteral("place-route-") + n.routeId);
    MapScreen* map = n.pushedMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->planning().routeId(), n.routeId);
    EXPECT_FALSE(map->plan()->active()) << "shown, not edited";
    MapView* view = map->mapView();
    // The first fit frames every point of the route, not just its first.
    EXPECT_TRUE(UiTest::waitUntil([&] {
        UiTest::pump();
        // Each point is projected to the screen and must fall inside the view. This is polled,
        // since the map may not have fitted itself yet when it is pushed.
        return std::all_of(n.points.begin(), n.points.end(),
                           [&](const TaskPoint& p) { return view->rect().contains(view->toScreen(p.point()).toPoint()); });
    }));
    // Back to the list, so that pushedMap finds the second map and not this one.
    popPage(map);
    UiTest::pump();

    n.click(QStringLiteral("saved-route-edit-") + n.routeId);
    map = n.pushedMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->plan()->planning());
    EXPECT_EQ(map->plan()->editingRouteId(), n.routeId);
    // The points went through JSON into the store and back, so this also checks that name and
    // position survive the trip.
    EXPECT_EQ(map->plan()->points(), n.points);
    EXPECT_FALSE(map->planning().routeId()) << "the route is in the planner, not shown beside it";
}

TEST(PlacesNavigation, AnEditRouteIdThatNamesNoRouteLeavesThePlannerIdle)
{
    TodayFixture f;
    f.signIn(QStringLiteral("u-olga"));
    // The id is well formed but nothing was stored under it. Building the map must cope with that,
    // and the planner must not keep the id as if it were editing the route.
    MapScreen map(f.repo, {.active = false, .editRouteId = QStringLiteral("presetRoute:gone")});
    EXPECT_FALSE(map.plan()->active());
    EXPECT_FALSE(map.plan()->editingRouteId());
}
