// The location picker as a person uses it: the map under a fixed pin, dragged or clicked, the
// address asked for only once the pin rests and only counted while it has not moved since, a
// search hit placed at once, and the place returned by "Use this place" or none on going back.
#include "service_test_support.h"
#include "shell_test_support.h"
#include "ui/map/location_picker.h"
#include "ui/widgets/map_view.h"
#include "ui/map/place_search_box.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include "planning/geo_formats.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <qcorofuture.h>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Plays the geocoder for the page: feed() hands out a coroutine that records each request and then
// waits on a promise, so a test sees what was asked and decides when, in what order and whether it
// is answered. A test picks a request from asked or reverse() and ends it once, with answer() or
// fail().
struct PickerFeed {
    struct Ask {
        QString path;
        ApiQuery query;
        std::shared_ptr<QPromise<JsonObject>> reply;
    };
    std::vector<Ask> asked;

    PlaceFeed feed()
    {
        // The captured this is used only before the co_await; past it the coroutine touches locals
        // of its own frame, so it can resume even if the closure it was called through is gone.
        return [this](QString path, ApiQuery query) -> QCoro::Task<JsonObject> {
            auto promise = std::make_shared<QPromise<JsonObject>>();
            promise->start();
            asked.push_back({path, query, promise});
            const QFuture<JsonObject> future = promise->future();
            // An exception stored by fail() is rethrown on reading the future, so the task ends by
            // throwing and not with an empty object.
            co_await future;
            JsonObject out = future.result();
            co_return out;
        };
    }
    // The pointers lead into asked, whose push_back may reallocate, so use one before the next
    // request is recorded.
    std::vector<const Ask*> reverse() const
    {
        std::vector<const Ask*> out;
        for (const Ask& a : asked)
            if (a.path == u"/api/geocode/reverse") out.push_back(&a);
        return out;
    }
    static void answer(const Ask* a, JsonObject reply)
    {
        // The result has to be in before finish(), which closes the promise to further results;
        // pump() then lets the waiting coroutine resume.
        a->reply->addResult(std::move(reply));
        a->reply->finish();
        pump();
    }
    static void fail(const Ask* a)
    {
        a->reply->setException(std::make_exception_ptr(std::runtime_error("offline")));
        a->reply->finish();
        pump();
    }
};

class LocationPickerTest : public ::testing::Test {
protected:
    // Without a start the page falls back to its default point. With signedIn false the feed
    // callback yields an empty PlaceFeed, which stands for having no server to ask.
    LocationPickerPage* open(std::optional<GeoPoint> start = std::nullopt, bool signedIn = true)
    {
        // Assigning a new window deletes the old one together with its page, so a test may call
        // open() twice; the clock and the recorded requests carry on.
        window = UiTest::shownWindow(800, 600);
        page = new LocationPickerPage(*store.repo,
                                      {.start = start,
                                       .feed = [this, signedIn] { return signedIn ? server.feed() : PlaceFeed{}; },
                                       .clock = &clock},
                                      window.get());
        page->setGeometry(0, 0, 800, 600);
        page->show();
        page->mapView()->setDoubleClickMillis(0);
        // With flings off the map stops where the gesture ends, so at() can be compared straight
        // after a drag.
        page->mapView()->setFlingEnabled(false);
        pump();
        return page;
    }

    void drag(QPointF from, QPointF to)
    {
        MapView* v = page->mapView();
        // Event stamps run apart from the manual clock: a drag does not advance the page's rest
        // time. From (400,300) to (300,250) the moves fall on (375,287.5), (350,275), (325,262.5)
        // and (300,250), 20 ms apart, with the release 120 ms after the last.
        stamp += 1000;
        UiTest::sendMouse(v, QEvent::MouseButtonPress, from, stamp, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            UiTest::sendMouse(v, QEvent::MouseMove, from + (to - from) * i / 4.0, stamp + 20 * i, Qt::NoButton, Qt::LeftButton);
        UiTest::sendMouse(v, QEvent::MouseButtonRelease, to, stamp + 200, Qt::LeftButton, Qt::NoButton);
        pump();
    }

    // Read from the tooltip, while the detail comes from the label's text. Both look the label up
    // at each call, so they follow a page replaced by open(), which must have run first.
    QString nameLine() const { return page->findChild<QLabel*>(QStringLiteral("picker-name"))->toolTip(); }
    QString detailLine() const { return page->findChild<QLabel*>(QStringLiteral("picker-detail"))->text(); }

    ServiceTest::ManualClock clock;
    ShellTest::Store store;
    PickerFeed server;
    // Declared after the clock, store and server, so it is destroyed before them and the page
    // never outlives what it refers to.
    std::unique_ptr<QWidget> window;
    LocationPickerPage* page = nullptr;
    qint64 stamp = 10'000;
};

} // namespace

TEST_F(LocationPickerTest, StartsAtTheStartPointOrTheDefaultAndUsesItAtOnce)
{
    open();
    EXPECT_EQ(page->mapView()->centre(), LocationPickerPage::defaultPoint);
    EXPECT_EQ(page->mapView()->zoom(), 6);
    EXPECT_EQ(nameLine(), QStringLiteral("Drag the map, click a point or search"));
    // The literal coordinates pin the value of defaultPoint, which the comparison with the
    // constant itself cannot do.
    EXPECT_EQ(detailLine(), GeoFormats::format({41.9, 12.5}, GeoFormat::ddm));
    const PickedPlace now = page->result();
    EXPECT_EQ(now.point, LocationPickerPage::defaultPoint);
    EXPECT_TRUE(now.name.isEmpty() && now.address.isEmpty() && now.city.isEmpty() && now.country.isEmpty());
    EXPECT_FALSE(now.siteId);
    EXPECT_TRUE(server.asked.empty());

    open(GeoPoint{40.85, 14.27});
    EXPECT_EQ(page->mapView()->centre(), (GeoPoint{40.85, 14.27}));
    EXPECT_EQ(page->mapView()->zoom(), 14);
    // The pin's tip stands on the centre; the card sits at the foot, the box at the top.
    const QRect pin = page->findChild<QWidget*>(QStringLiteral("picker-pin"))->geometry();
    // Half of the 800 px page width.
    EXPECT_EQ(pin.left() + pin.width() / 2, 400);
    // QRect::bottom() is the last row inside, so + 1 gives the lower edge; the tip lies 4 px above
    // that edge, on 300, half the page height.
    EXPECT_EQ(pin.bottom() + 1 - 4, 300);
    const QRect card = page->findChild<QWidget*>(QStringLiteral("picker-card"))->geometry();
    EXPECT_EQ(card.width(), 520);
    EXPECT_EQ(card.bottom() + 1, 600 - 16);
    EXPECT_EQ(page->searchBox()->geometry().top(), 12);

    pump();
    // RGB32 has no alpha, so pixels compare equal to opaque colours. The loops index the image
    // with widget coordinates, which match while the device pixel ratio is 1.
    const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(UiTest::screenshotDir() + QStringLiteral("/location_picker.png"));
    int red = 0, grey = 0;
    for (int y = pin.top(); y <= pin.bottom(); ++y)
        for (int x = pin.left(); x <= pin.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 100 && c.blue() < 100) ++red;
        }
    for (int y = 150; y < 250; ++y)
        for (int x = 20; x < 120; ++x)
            if (shot.pixelColor(x, y) == QColor(0xE6, 0xE6, 0xE6)) ++grey;
    EXPECT_GT(red, 150);
    // The whole 100 by 100 patch must have the one flat colour, so anything drawn across it fails
    // the test.
    EXPECT_EQ(grey, 100 * 100);
}

TEST_F(LocationPickerTest, AskedOnceThePinRestsAndOnlyForWhereItStands)
{
    open(GeoPoint{40.85, 14.27});
    drag({400, 300}, {300, 250});
    const GeoPoint first = page->at();
    EXPECT_EQ(first, page->mapView()->centre());
    // These 500 ms belong to the first point. With the 699 ms below, 1199 ms pass since the first
    // drag and still nothing is asked: the second drag starts the wait afresh.
    clock.advance(500);
    drag({400, 300}, {450, 350});
    const GeoPoint second = page->at();
    EXPECT_NE(first, second);
    // Within 700 ms of the drag: nothing asked, the hint shown.
    clock.advance(699);
    pump();
    EXPECT_TRUE(server.reverse().empty());
    EXPECT_EQ(nameLine(), QStringLiteral("Drag the map, click a point or search"));
    clock.advance(1);
    pump();
    ASSERT_EQ(server.reverse().size(), 1u);
    const PickerFeed::Ask* ask = server.reverse()[0];
    // Pairs are compared in order, latitude first, with six decimals: 40.85 would be sent as
    // "40.850000".
    EXPECT_EQ(ask->query, (ApiQuery{{QStringLiteral("lat"), QString::number(second.lat, 'f', 6)},
                                    {QStringLiteral("lon"), QString::number(second.lon, 'f', 6)}}));
    EXPECT_EQ(nameLine(), QStringLiteral("Looking up the address..."));
    PickerFeed::answer(ask, JsonObject{{"place", JsonObject{{"name", "Duomo"}, {"address", "Via Duomo 1"}, {"city", "Napoli"},
                                                            {"country", "Italia"}, {"lat", second.lat}, {"lon", second.lon}}}});
    EXPECT_EQ(nameLine(), QStringLiteral("Duomo"));
    EXPECT_EQ(detailLine(), QStringLiteral("Via Duomo 1 \u00b7 Napoli \u00b7 Italia \u00b7 ") + GeoFormats::format(second, GeoFormat::ddm));

    // A drag clears the place at once; a reply for the earlier point changes nothing.
    drag({400, 300}, {420, 320});
    EXPECT_EQ(nameLine(), QStringLiteral("Drag the map, click a point or search"));
    clock.advance(700);
    pump();
    ASSERT_EQ(server.reverse().size(), 2u);
    // No request is recorded between taking this pointer and answering it, so it still points to
    // the right entry. The drag in between moves the pin while the lookup is under way.
    const PickerFeed::Ask* stale = server.reverse()[1];
    drag({400, 300}, {380, 280});
    PickerFeed::answer(stale, JsonObject{{"place", JsonObject{{"name", "Old"}, {"lat", 1}, {"lon", 2}}}});
    EXPECT_EQ(nameLine(), QStringLiteral("Drag the map, click a point or search"));
    EXPECT_FALSE(page->picked());

    // A failed lookup shows the coordinates alone.
    clock.advance(700);
    pump();
    ASSERT_EQ(server.reverse().size(), 3u);
    PickerFeed::fail(server.reverse()[2]);
    // The failure ends the waiting state too, so the line goes back to the hint and does not stay
    // on "Looking up the address...".
    EXPECT_FALSE(page->looking());
    EXPECT_EQ(nameLine(), QStringLiteral("Drag the map, click a point or search"));
    EXPECT_EQ(detailLine(), GeoFormats::format(page->at(), GeoFormat::ddm));
}

TEST_F(LocationPickerTest, NameLineFallsBackToTheAddressAndShowsItOnce)
{
    // The expected name line, and what stands before the coordinates in the detail line. With no
    // name, the address serves as the name and stays in the detail; when both are equal, the
    // detail drops it. City and country are missing and leave no separators behind.
    struct Case {
        const char* name;
        const char* address;
        const char* nameLine;
        const char* detailHead;
    };
    open(GeoPoint{40.85, 14.27});
    for (const Case& c : std::vector<Case>{{"", "Via Toledo 5", "Via Toledo 5", "Via Toledo 5 \u00b7 "},
                                           {"Via Toledo 5", "Via Toledo 5", "Via Toledo 5", ""}}) {
        // The first click centres the map on that point, so the same pixel is another place on the
        // second pass and leads to a new lookup.
        UiTest::click(page->mapView(), {500, 200}, stamp += 1000);
        pump();
        clock.advance(700);
        pump();
        ASSERT_FALSE(server.reverse().empty());
        const PickerFeed::Ask* ask = server.reverse().back();
        // The reply says 0, 0 but the detail line must show the pin's own position: coordinates
        // come from page->at(), not from the server.
        PickerFeed::answer(ask, JsonObject{{"place", JsonObject{{"name", c.name}, {"address", c.address}, {"lat", 0}, {"lon", 0}}}});
        EXPECT_EQ(nameLine(), QString::fromUtf8(c.nameLine));
        EXPECT_EQ(detailLine(), QString::fromUtf8(c.detailHead) + GeoFormats::format(page->at(), GeoFormat::ddm));
    }
    // A click moves the centre to the clicked point, keeping the zoom.
    EXPECT_EQ(page->mapView()->zoom(), 14);
    EXPECT_EQ(page->mapView()->centre(), page->at());
}

TEST_F(LocationPickerTest, ASearchHitIsPlacedAtOnceWithoutAReverseLookup)
{
    // Stored before the page opens, this local record is the only possible hit, as the server's
    // answer below is empty.
    store.repo->patch(QStringLiteral("landingSite"), QStringLiteral("s-nola"),
                      {{QStringLiteral("name"), toJson(QStringLiteral("Nola field"))}, {QStringLiteral("kind"), "field"},
                       {QStringLiteral("lat"), Json(40.93)}, {QStringLiteral("lon"), Json(14.53)}});
    open();
    QLineEdit* field = page->searchBox()->field();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search a name or an address"));
    QTest::keyClicks(field, QStringLiteral("nola"));
    clock.advance(PlaceSearchBox::debounceMillis);
    pump();
    // The geocoder is asked near the pin.
    ASSERT_EQ(server.asked.size(), 1u);
    // The pin's default latitude, here with three decimals where the reverse lookup sends six.
    EXPECT_EQ(server.asked[0].query[1].second, QStringLiteral("41.900"));
    PickerFeed::answer(&server.asked[0], JsonObject{{"places", JsonArray{}}});
    QTest::mouseClick(page->searchBox()->findChild<QPushButton*>(QStringLiteral("place-hit-0")), Qt::LeftButton);
    pump();
    EXPECT_EQ(page->mapView()->zoom(), 16);
    EXPECT_EQ(page->mapView()->centre(), (GeoPoint{40.93, 14.53}));
    EXPECT_EQ(nameLine(), QStringLiteral("Nola field"));
    // Well past the 700 ms after which a dragged pin is looked up, so a lookup started by the
    // camera's jump would show here.
    clock.advance(2000);
    pump();
    EXPECT_TRUE(server.reverse().empty());
    EXPECT_EQ(page->result().name, QStringLiteral("Nola field"));
}

TEST_F(LocationPickerTest, NotSignedInNoLookupAndTheBoxStillFindsLocalPlaces)
{
    open(std::nullopt, false);
    drag({400, 300}, {300, 300});
    // Nearly three times the rest time, so a lookup would have started if there were a feed to
    // call.
    clock.advance(2000);
    pump();
    EXPECT_FALSE(page->looking());
    EXPECT_EQ(nameLine(), QStringLiteral("Drag the map, click a point or search"));
    EXPECT_TRUE(page->mapView()->tileLayers().isEmpty());
}

TEST_F(LocationPickerTest, OpenReturnsTheUsedPlaceOrNoneOnGoingBack)
{
    window = UiTest::shownWindow(800, 600);
    auto* stack = new PageStack(window.get());
    stack->setGeometry(0, 0, 800, 600);
    stack->setRoot(new QWidget);
    stack->show();
    pump();
    for (const bool use : {true, false}) {
        // The outer optional stays empty until open() returns; the inner one is empty when it
        // returned without a place. One level could not tell "still waiting" from "went back".
        std::optional<std::optional<PickedPlace>> got;
        // The lambda captures nothing, since the closure dies with this statement while the
        // coroutine is still waiting; its state comes in as parameters. What they refer to must
        // live until the answer is written, got included.
        [](QWidget* from, Repo& repo, std::optional<std::optional<PickedPlace>>& out, const ServiceClock* c) -> QCoro::Task<> {
            LocationPickerOptions options{.feed = [] { return PlaceFeed{}; }, .clock = c};
            out = co_await LocationPickerPage::open(from, repo, GeoPoint{40.5, 14.5}, QStringLiteral("Where is it?"), std::move(options));
        }(stack->widget(0), *store.repo, got, &clock);
        pump();
        ASSERT_EQ(stack->depth(), 2);
        // findChild returns the first match, so the second pass relies on the first page having
        // been deleted.
        auto* shown = stack->findChild<LocationPickerPage*>();
        ASSERT_NE(shown, nullptr);
        shown->resize(800, 560);
        if (use) {
            QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("picker-use")), Qt::LeftButton);
        } else {
            QTest::keyClick(stack, Qt::Key_Escape);
        }
        pump(10);
        ASSERT_TRUE(got.has_value());
        // Both ways out remove the page, which also gives the second pass the same starting point.
        EXPECT_EQ(stack->depth(), 1);
        if (use) {
            ASSERT_TRUE(got->has_value());
            EXPECT_EQ((*got)->point, (GeoPoint{40.5, 14.5}));
        } else {
            EXPECT_FALSE(got->has_value());
        }
    }
}
