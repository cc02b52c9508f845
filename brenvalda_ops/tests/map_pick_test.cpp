// Picking a place on the operational map: the question answered once, the map's banner, pin,
// reverse lookup after the last tap, landing sites and bases picked by their pins, the shell
// bringing the map forward and back; and where a tap lands while a route is planned.
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "model/landing_site.h"
#include "services/api_client.h"
#include "ui/map/map_pick_state.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_site_state.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/pick_on_map.h"
#include "ui/map/tasking_plan.h"
#include "ui/shell/shell_view.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

using PickAnswer = std::optional<std::optional<PickedPlace>>;

// Starts a question and returns at once; the answer lands in out when the coroutine resumes. The
// outer optional says whether an answer came, the inner one whether it holds a place: a cancelled
// question leaves an engaged outer optional with an empty inner one. The caller's out must outlive
// the question, because the coroutine writes through the reference.
void pickAsk(Repo& repo, QString title, std::optional<GeoPoint> start, PickAnswer& out)
{
    // The lambda takes everything as parameters and captures nothing. Parameters are kept in the
    // coroutine frame, while captures would stay in this temporary lambda object, which is gone by
    // the time the coroutine resumes.
    [](Repo& r, QString t, std::optional<GeoPoint> s, PickAnswer& o) -> QCoro::Task<> {
        o = co_await MapPick::place(nullptr, r, t, s);
    }(repo, std::move(title), start, out);
}

// One reverse lookup the map has started and the test has not yet answered. It is shared between
// the waiting coroutine and the lookups list, so completing reply from the test resumes the map's
// request.
struct PickLookup {
    QString lat, lon;
    ModalResult<JsonObject> reply;
};

// Builds a reply in the shape the map reads, with street and country fixed, so the tests vary only
// name, position and city.
JsonObject pickReply(const char* name, double lat, double lon, const char* city)
{
    return JsonObject{{"place", JsonObject{{"name", name}, {"lat", lat}, {"lon", lon}, {"address", "Via Roma 1"}, {"city", city},
                                           {"country", "Italia"}}}};
}

// Holds the store, a manual clock and one map window. A test opens the map, asks with pickAsk(),
// taps, moves the clock past the pause if it wants a lookup, and completes the entry in lookups by
// hand.
class MapPickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        site("landingSite:pad", "Pad Nord", "helipad", 41.0, 14.55);
        store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("coc")}, QStringLiteral("Olga"),
                        {{QStringLiteral("cocRegion"), toJson(QStringLiteral("all"))}});
        r.setUser(QStringLiteral("u-olga"));
        // The fixture counts as a host itself, so questions can be asked even when no shell
        // exists. The shell test therefore expects two hosts while its shell lives and one after
        // it is gone.
        MapPick::of(*store.repo).addHost();
    }
    // The pending question is answered first, so no asker stays suspended into the next test. The
    // window goes while the store, the clock and lookups still exist; lookups is declared after
    // window and would otherwise be destroyed before it. The last pump runs what is still queued.
    void TearDown() override
    {
        MapPick::of(*store.repo).finish(std::nullopt);
        MapPick::of(*store.repo).removeHost();
        window.reset();
        pump();
    }

    void site(const char* id, const char* name, const char* kind, double lat, double lon)
    {
        store.repo->patch(LandingSite::recordType, QString::fromUtf8(id),
                          {{QStringLiteral("name"), toJson(QString::fromUtf8(name))}, {QStringLiteral("kind"), toJson(QString::fromUtf8(kind))},
                           {QStringLiteral("lat"), Json(lat)}, {QStringLiteral("lon"), Json(lon)}});
    }

    // Options for a map that needs no network: tiles come back as empty bytes and the fleet is
    // empty, while time comes from the manual clock. The shell test builds its map from the same
    // options.
    MapScreenOptions options()
    {
        MapScreenOptions o;
        o.clock = &clock;
        o.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        o.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        return o;
    }

    // The map's lookups wait until the test answers them.
    void feed(MapScreen* screen)
    {
        screen->pickState()->setFeed([this] {
            return MapPickState::Feed([this](QString path, ApiQuery query) -> QCoro::Task<JsonObject> {
                EXPECT_EQ(path, QStringLiteral("/api/geocode/reverse"));
                auto call = std::make_shared<PickLookup>();
                // Latitude and longitude are read by position, not by key, so the map must send
                // them first and second in this order.
                call->lat = query.value(0).second;
                call->lon = query.value(1).second;
                lookups.push_back(call);
                // A copy of the result is awaited from the coroutine frame while the test
                // completes the one in lookups; both stand for the same pending answer. After the
                // await only locals are used, so the captured this is not needed any more.
                const ModalResult<JsonObject> reply = call->reply;
                const std::optional<JsonObject> answer = co_await reply;
                // A result completed with nothing is turned into an exception, so the lookup ends
                // as failed rather than with an empty object.
                if (!answer) throw std::runtime_error("no answer");
                co_return *answer;
            });
        });
    }

    MapScreen* open()
    {
        window = UiTest::shownWindow(1280, 800);
        map = new MapScreen(*store.repo, options(), window.get());
        map->setGeometry(0, 0, 1280, 800);
        map->show();
        // tap() waits only 5 ms before a test looks at the outcome, so the interval for a double
        // click is brought down to zero.
        map->mapView()->setDoubleClickMillis(0);
        feed(map);
        pump(10);
        // The camera has to be fixed before any tap, because tap() converts a place to a pixel
        // through it. A place outside the 1280 by 800 view would give a click that misses the map.
        map->mapView()->setCamera({{40.9, 14.4}, 11});
        pump(5);
        return map;
    }

    // Clicks the whole pixel nearest to the place. On bare map the picked point can therefore
    // differ slightly from the argument, which is why tests read it back from the state instead of
    // comparing it with the literal.
    void tap(const GeoPoint& at)
    {
        QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, map->mapView()->toScreen(at).toPoint());
        pump(5);
    }
    // Gives a readable text when the banner is missing, so a failed comparison says so instead of
    // dereferencing null.
    QString line() const
    {
        auto* label = map->findChild<QLabel*>(QStringLiteral("map-pick-line"));
        return label ? label->text() : QStringLiteral("(no banner)");
    }
    QPushButton* button(const char* key) const { return map->findChild<QPushButton*>(QString::fromLatin1(key)); }
    bool hasMarker(const QString& key) const
    {
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key == key) return true;
        return false;
    }
    bool hasLayer(const QString& key) const
    {
        for (const MapLayer& l : map->mapView()->layers())
            if (l.key == key) return true;
        return false;
    }

    ServiceTest::ManualClock clock{1714559400000};
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
    std::vector<std::shared_ptr<PickLookup>> lookups;
};

} // namespace

TEST_F(MapPickTest, AQuestionReplacedOrFinishedIsAnsweredOnce)
{
    MapPick& pick = MapPick::of(*store.repo);
    // The spy counts how often listeners are told. The expected counts are one for the first
    // question, one for its replacement, one for the answer, and none for finishing when nothing
    // is pending.
    QSignalSpy told(&pick, &MapPick::changed);
    PickAnswer first, second;
    pickAsk(*store.repo, QStringLiteral("Where is the landing site?"), std::nullopt, first);
    EXPECT_EQ(told.count(), 1);
    pickAsk(*store.repo, QStringLiteral("Where is the room?"), GeoPoint{40.9, 14.3}, second);
    // Replacing a question both answers the old asker and installs the new one, yet it must be
    // told as one change: the count goes from 1 to 2, not to 3.
    EXPECT_EQ(told.count(), 2) << "listeners are told once for the second question";
    pump();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->has_value()) << "the replaced asker gets nothing";
    ASSERT_TRUE(pick.request());
    EXPECT_EQ(pick.request()->title, QStringLiteral("Where is the room?"));

    // Answers the second question only. The first asker already got nothing when it was replaced,
    // and its answer stays as it was.
    pick.finish(PickedPlace{{40.9, 14.3}, std::nullopt, QStringLiteral("Hotel"), {}, {}, {}});
    pump();
    ASSERT_TRUE(second && *second);
    EXPECT_EQ((*second)->name, QStringLiteral("Hotel"));
    EXPECT_EQ(told.count(), 3);
    pick.finish(std::nullopt);
    EXPECT_EQ(told.count(), 3) << "nothing pending: nothing happens";
}

TEST_F(MapPickTest, AStartIsShownAndLookedUpAtOnceAndUseAnswersThePlace)
{
    open();
    site("landingSite:far", "Campo", "field", 40.95, 14.2);
    // The sites are hidden beforehand so that the pad's marker, when it shows later, can only come
    // from the question. The same marker must vanish again once the pick is over.
    map->sites().setShown(false);
    pump(5);
    EXPECT_FALSE(hasMarker(QStringLiteral("map-site-landingSite:pad")));
    PickAnswer got;
    pickAsk(*store.repo, QStringLiteral("Where is the landing site?"), GeoPoint{40.86, 14.45}, got);
    pump(10);
    ASSERT_TRUE(map->servedPick());
    EXPECT_EQ(map->findChild<QLabel*>(QStringLiteral("map-pick-title"))->text(), QStringLiteral("Where is the landing site?"));
    // The banner rounds to five decimals and ends in an ellipsis while the lookup runs; the
    // request itself carries six decimals.
    EXPECT_EQ(line(), QStringLiteral("40.86000, 14.45000  \u2026"));
    // The clock has not been advanced, so this lookup cannot come from the pause that follows a
    // tap.
    ASSERT_EQ(lookups.size(), 1u) << "the start is looked up without waiting";
    EXPECT_EQ(lookups[0]->lat, QStringLiteral("40.860000"));
    EXPECT_EQ(lookups[0]->lon, QStringLiteral("14.450000"));
    EXPECT_NEAR(map->mapView()->centre().lat, 40.86, 1e-6);
    EXPECT_TRUE(hasMarker(QStringLiteral("map-pick-pin")));
    EXPECT_TRUE(hasMarker(QStringLiteral("map-site-landingSite:pad"))) << "a pick shows the landing sites";

    // The reply lies a little beside the start, 40.8601 against 40.86, so the later check on the
    // point can tell the picked position from the geocoder's.
    lookups[0]->reply.complete(pickReply("Casoria", 40.8601, 14.4502, "Napoli"));
    pump(10);
    EXPECT_EQ(line(), QStringLiteral("40.86000, 14.45000  \u00b7  Casoria, Via Roma 1, Napoli"));
    const QImage look = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
    look.save(UiTest::screenshotDir() + QStringLiteral("/map_pick_banner.png"));
    const QPointF pinTip = map->mapView()->toScreen({40.86, 14.45});
    int red = 0;
    // Scans the 44 by 44 pixels directly above the point, where the body of the pin must be if its
    // tip stands on the point. Image pixels are taken as widget pixels, which holds at a device
    // pixel ratio of 1. More than 80 of the 1936 pixels must be red, which leaves room for
    // smoothed edges and the pin's own markings.
    for (int y = int(pinTip.y()) - 44; y < int(pinTip.y()); ++y)
        for (int x = int(pinTip.x()) - 22; x < int(pinTip.x()) + 22; ++x) {
            const QColor c = look.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_GT(red, 80) << "the red pin stands on the point";
    const QRect banner = map->findChild<QWidget*>(QStringLiteral("map-pick-banner"))->geometry();
    EXPECT_EQ(banner.top(), 66);
    EXPECT_LE(banner.width(), 520);
    // QRect::center() rounds down: a banner from x 380 with width 520 ends at 899 and has its
    // centre at 639, not 640. Hence the tolerance of one pixel.
    EXPECT_NEAR(banner.center().x(), map->width() / 2, 1);

    QTest::mouseClick(button("map-pick-use"), Qt::LeftButton);
    pump(10);
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->point, (GeoPoint{40.86, 14.45})) << "the picked point, not the geocoder's";
    EXPECT_EQ((*got)->name, QStringLiteral("Casoria"));
    EXPECT_EQ((*got)->city, QStringLiteral("Napoli"));
    EXPECT_FALSE((*got)->siteId);
    EXPECT_FALSE(map->servedPick());
    EXPECT_FALSE(map->findChild<QWidget*>(QStringLiteral("map-pick-banner")));
    EXPECT_FALSE(hasMarker(QStringLiteral("map-pick-pin")));
    EXPECT_FALSE(hasMarker(QStringLiteral("map-site-landingSite:pad"))) << "the sites go with the pick";
}

TEST_F(MapPickTest, TapsAreLookedUpAfterTheLastAndLateRepliesChangeNothing)
{
    open();
    PickAnswer got;
    pickAsk(*store.repo, QStringLiteral("Where is the room?"), std::nullopt, got);
    pump(5);
    EXPECT_EQ(line(), QStringLiteral("Tap the map where it is"));
    // Without a start there is no point yet, so there is nothing to use until the first tap.
    EXPECT_FALSE(button("map-pick-use")->isEnabled());

    // Three taps 100 ms apart: one lookup, for the third, 500 ms after it.
    tap({40.85, 14.40});
    clock.advance(100);
    tap({40.86, 14.42});
    clock.advance(100);
    tap({40.87, 14.44});
    clock.advance(499);
    // The taps fall at 0, 100 and 200 ms and the clock now reads 699. A pause counted from the
    // first tap would have ended at 500, so an empty list shows that each tap starts it again.
    EXPECT_TRUE(lookups.empty());
    clock.advance(1);
    ASSERT_EQ(lookups.size(), 1u);
    // The point is taken from the state because the tap was rounded to a pixel; it need not be
    // exactly 40.87, 14.44.
    const GeoPoint third = *map->pickState()->point();
    EXPECT_EQ(lookups[0]->lat, QString::number(third.lat, 'f', 6));
    EXPECT_TRUE(button("map-pick-use")->isEnabled());

    // The user taps elsewhere before the answer: it changes nothing and clears the busy mark.
    tap({40.83, 14.47});
    lookups[0]->reply.complete(pickReply("Afragola", third.lat, third.lon, "Napoli"));
    pump(10);
    // The reply belongs to the third tap, but the point has moved on, so its name must not be
    // attached to the new one. The new tap's own lookup has not started either, as the clock has
    // stood still since.
    EXPECT_FALSE(map->pickState()->place());
    EXPECT_FALSE(map->pickState()->busy());
    EXPECT_FALSE(line().contains(QStringLiteral("Afragola")));

    // A site picked while the lookup of the tap runs keeps its name.
    clock.advance(500);
    // The pause after the latest tap has now passed, and the second lookup is for that bare point.
    // It stays open while the next tap picks the pad.
    ASSERT_EQ(lookups.size(), 2u);
    tap({41.0, 14.55});
    EXPECT_EQ(map->pickState()->siteId(), QStringLiteral("landingSite:pad"));
    lookups[1]->reply.complete(pickReply("Casalnuovo", 40.83, 14.47, "Napoli"));
    pump(10);
    // A site brings its own name and its exact stored position, so the line shows 41.00000,
    // 14.55000 whatever pixel was hit, and the reply for the earlier point cannot replace it.
    EXPECT_EQ(line(), QStringLiteral("41.00000, 14.55000  \u00b7  Pad Nord"));
    map->grab().save(UiTest::screenshotDir() + QStringLiteral("/map_pick_site.png"));
    QTest::mouseClick(button("map-pick-use"), Qt::LeftButton);
    pump(10);
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->siteId, QStringLiteral("landingSite:pad"));
    EXPECT_EQ((*got)->name, QStringLiteral("Pad Nord"));
    EXPECT_EQ((*got)->point, (GeoPoint{41.0, 14.55}));

    // "Use" before any lookup answered: the bare point; a base is picked as its landing site.
    got.reset();
    pickAsk(*store.repo, QStringLiteral("Where?"), std::nullopt, got);
    pump(5);
    tap({40.84, 14.5});
    QTest::mouseClick(button("map-pick-use"), Qt::LeftButton);
    pump(10);
    ASSERT_TRUE(got && *got);
    // The button was pressed before the pause ended, so no lookup ran for this tap. QString
    // compares null and empty as equal, so these checks accept either.
    EXPECT_EQ((*got)->name, QString());
    EXPECT_EQ((*got)->address, QString());
    EXPECT_EQ((*got)->city, QString());
    EXPECT_EQ((*got)->country, QString());
    // The first round has only the seeded base, which is offered under a landing site id made from
    // its own and under the base's name. The second round adds a real landing site with that same
    // id, and then the site's name wins.
    for (const bool withSite : {false, true}) {
        if (withSite) site("landingSite:base-b-nap", "Napoli Capodichino", "base", 40.884, 14.29);
        got.reset();
        pickAsk(*store.repo, QStringLiteral("Which base?"), std::nullopt, got);
        pump(5);
        tap({40.884, 14.29});
        EXPECT_EQ(map->pickState()->siteId(), QStringLiteral("landingSite:base-b-nap"));
        EXPECT_EQ(map->pickState()->place()->name, withSite ? QStringLiteral("Napoli Capodichino") : QStringLiteral("Napoli base"));
        QTest::mouseClick(button("map-pick-cancel"), Qt::LeftButton);
        pump(10);
        ASSERT_TRUE(got.has_value());
        EXPECT_FALSE(got->has_value()) << "Cancel answers nothing";
    }
}

TEST_F(MapPickTest, TheShellBringsTheMapForwardAndReturns)
{
    store.addPerson(QStringLiteral("u-pia"), {QStringLiteral("pilot")}, QStringLiteral("Pia"));
    store.repo->setUser(QStringLiteral("u-pia"));
    window = UiTest::shownWindow(1000, 760);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new PageStack;
    layout->addWidget(stack);
    std::vector<Shell::SectionSpec> table = ShellTest::table();
    // Only the map's page is replaced. The feed is installed as the screen is built, because a
    // question with a start looks its point up at once, before the test could reach the new
    // screen.
    for (Shell::SectionSpec& s : table)
        if (s.id == u"map")
            s.page = [this](const Shell::ShellContext& c) -> QWidget* {
                auto* screen = new MapScreen(*c.repo, options());
                feed(screen);
                return screen;
            };
    auto* shell = new Shell::ShellView(*store.repo, {.table = table});
    stack->setRoot(shell);
    pump(10);
    // Starts from a section other than the map, so both the change to the map and the way back can
    // be seen.
    shell->select(QStringLiteral("today"));
    pump(5);
    ASSERT_EQ(shell->currentId(), QStringLiteral("today"));
    ASSERT_EQ(MapPick::of(*store.repo).hosts(), 2) << "the test and the shell";
    // A QPointer becomes null when its widget is destroyed. Comparing it with the page after the
    // pick therefore proves that the asking page was kept, not built again.
    const QPointer<QWidget> asking = shell->page();
    ASSERT_TRUE(asking);

    PickAnswer got;
    pickAsk(*store.repo, QStringLiteral("Where is the room?"), GeoPoint{40.9, 14.3}, got);
    pump(10);
    EXPECT_EQ(shell->currentId(), QStringLiteral("map"));
    // button() searches below map, so map has to point at the shell's screen before any button is
    // pressed.
    map = shell->findChild<MapScreen*>();
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->servedPick()) << "the new map takes the pending question";
    EXPECT_EQ(map->pickState()->point(), (GeoPoint{40.9, 14.3}));
    QTest::mouseClick(button("map-pick-use"), Qt::LeftButton);
    pump(10);
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(shell->currentId(), QStringLiteral("today")) << "back where the user was";
    EXPECT_EQ(shell->page(), asking.data()) << "the page that asked, as it was";
    EXPECT_TRUE(asking && asking->isVisible());

    // With a page above the shell the map lies over everything.
    auto* editor = new QLabel(QStringLiteral("Editor"));
    stack->push(editor);
    pump(5);
    got.reset();
    pickAsk(*store.repo, QStringLiteral("Where is the room?"), std::nullopt, got);
    pump(10);
    QWidget* overlay = window->findChild<QWidget*>(QStringLiteral("map-pick-overlay"));
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->geometry(), window->rect());
    // The overlay lies over the window without being pushed on the stack, so the editor stays the
    // top page and needs no restoring after the pick.
    EXPECT_EQ(stack->top(), editor);
    // Set again to the screen inside the overlay, since a search from the shell could find another
    // map.
    map = overlay->findChild<MapScreen*>();
    ASSERT_TRUE(map && map->servedPick());
    window->grab().save(UiTest::screenshotDir() + QStringLiteral("/map_pick_overlay.png"));
    QTest::mouseClick(button("map-pick-cancel"), Qt::LeftButton);
    pump(10);
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->has_value());
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("map-pick-overlay")));
    EXPECT_EQ(shell->currentId(), QStringLiteral("today"));

    // A shell that goes away answers the pending question with nothing.
    got.reset();
    pickAsk(*store.repo, QStringLiteral("Where?"), std::nullopt, got);
    pump(5);
    window.reset();
    pump(5);
    ASSERT_TRUE(got.has_value());
    // The fixture is still a host here, so the question ends because this shell left, not because
    // the last host did.
    EXPECT_FALSE(got->has_value());
    EXPECT_EQ(MapPick::of(*store.repo).hosts(), 1);
}

TEST_F(MapPickTest, APlanningTapTakesANearbySiteWithItsPresetLid)
{
    // The preset names its target in lower case and with a trailing space, while the site is
    // called "Pad Nord". It must still match, so case and outer spaces do not count.
    store.repo->patch(QStringLiteral("settings"), QStringLiteral("settings"),
                      {{QStringLiteral("lidPresets"), JsonText::parse(std::string_view(R"([{"lid": "501", "to": "pad nord "}])"))}});
    open();
    map->plan()->startPlanning();
    pump(5);
    // 12 px beside the pad's pin, off its box: the pad is within 28 px.
    const QPointF pad = map->mapView()->toScreen({41.0, 14.55});
    // Screen y grows downward, so this click lands 27 px below the pad's point. The plan must
    // still take the pad rather than a bare point.
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, (pad + QPointF(0, 27)).toPoint());
    pump(5);
    ASSERT_EQ(map->plan()->count(), 1);
    EXPECT_EQ(map->plan()->points()[0].siteId, QStringLiteral("landingSite:pad"));
    EXPECT_EQ(map->plan()->points()[0].lid, QStringLiteral("501")) << "the preset to the pad gives its LID";
    // Far from every site and base: the bare point, without a LID.
    tap({40.8, 14.6});
    ASSERT_EQ(map->plan()->count(), 2);
    EXPECT_EQ(map->plan()->points()[1].name, QString());
    EXPECT_FALSE(map->plan()->points()[1].siteId);
    // Hidden kinds and zooms below 9 take no site.
    map->sites().setHiddenKinds({LandingSiteKind::helipad});
    pump(5);
    // Only 10 px from the pad, closer than the click that took it before, so the hidden kind alone
    // is what keeps the site out. The plan still grows, by a bare point.
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, (map->mapView()->toScreen({41.0, 14.55}) + QPointF(0, 10)).toPoint());
    pump(5);
    ASSERT_EQ(map->plan()->count(), 3);
    EXPECT_FALSE(map->plan()->points()[2].siteId);
}

TEST_F(MapPickTest, ThePlanningButtonCarriesADotWhileAFlightsWeatherSaysNoGoOrMarginal)
{
    open();
    // Counts pixels close to the amber #FFB547, with some tolerance per channel for smoothed
    // edges. A missing button gives -1, so the checks for zero fail instead of passing on a button
    // that is not there.
    const auto amberPixels = [this] {
        auto* button = map->findChild<QWidget*>(QStringLiteral("map-planned-button"));
        if (!button) return -1;
        const QImage look = button->grab().toImage();
        int amber = 0;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x) {
                const QColor c = look.pixelColor(x, y);
                amber += std::abs(c.red() - 0xFF) < 30 && std::abs(c.green() - 0xB5) < 30 && std::abs(c.blue() - 0x47) < 40;
            }
        return amber;
    };
    EXPECT_EQ(amberPixels(), 0);
    for (const char* verdict : {"go", "marginal", "noGo"}) {
        // Each round patches the same record, so just the verdict changes, and "go" comes first to
        // show that a weather check alone brings no dot. The clock reads 10:30 UTC of the same
        // day, inside the window from 09:00 to 11:00. The JSON starts as a std::string because two
        // character pointers cannot be added.
        store.repo->patch(QStringLiteral("tasking"), QStringLiteral("tasking:wx"),
                          {{QStringLiteral("helicopterId"), toJson(QStringLiteral("h-1"))}, {QStringLiteral("status"), toJson(QStringLiteral("active"))},
                           {QStringLiteral("wx"), JsonText::parse(std::string(R"({"verdict": ")") + verdict +
                                                                  R"(", "checkedAt": "2024-05-01T07:00:00Z", "from": "2024-05-01T09:00:00Z", "to": "2024-05-01T11:00:00Z", "findings": []})")}});
        pump(10);
        if (QString::fromLatin1(verdict) == u"go") EXPECT_EQ(amberPixels(), 0);
        else EXPECT_GT(amberPixels(), 10) << verdict;
    }
    map->findChild<QWidget*>(QStringLiteral("map-planned-button"))->grab().save(UiTest::screenshotDir() + QStringLiteral("/map_planning_dot.png"));
}
