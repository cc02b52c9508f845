// The webcams of the map: the reply read leniently, the panel's note and tiles, only web
// addresses fetched or opened, the radius asked for, and an answer that comes after the panel
// was switched off dropped.
#include "service_test_support.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_tiles.h"
#include "ui/map/map_webcams.h"
#include "ui/map/webcams.h"
#include "ui_test_support.h"

#include "services/repo.h"
#include "store_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace {

// Parses a literal as the server's reply. The text must be valid JSON with an object at the top;
// leniency about its contents is the job of Webcam::listOf().
JsonObject webcamsReply(const char* json) { return JsonText::parse(std::string_view(json)).as_object(); }

} // namespace

TEST(Webcams, TheReplyIsReadLeniently)
{
    // A missing list and one of the wrong type both count as no webcams and do not throw.
    EXPECT_TRUE(Webcam::listOf(webcamsReply(R"({"setup": true})")).isEmpty());
    EXPECT_TRUE(Webcam::listOf(webcamsReply(R"({"webcams": 5})")).isEmpty());
    // Entries that are not objects, here 3 and "x", are skipped one by one, so a bad entry does
    // not cost the good ones after it.
    const QList<Webcam> cams = Webcam::listOf(webcamsReply(
        R"({"webcams": [3, "x", {"id": 123, "title": "Pass", "km": 9.96}, {"id": "b", "place": null, "image": "https://i/b.jpg"}]})"));
    ASSERT_EQ(cams.size(), 2);
    EXPECT_EQ(cams[0].id, QStringLiteral("123")) << "a number in its text form";
    EXPECT_EQ(cams[0].km, 9.96);
    // A missing text field reads as empty and a missing number as 0, so an entry needs few fields
    // to be kept.
    EXPECT_EQ(cams[0].place, QString());
    EXPECT_EQ(cams[1].km, 0.0);
    EXPECT_EQ(cams[1].image, QStringLiteral("https://i/b.jpg"));
}

TEST(Webcams, NoteDistanceAndAddresses)
{
    const std::optional<QString> error = QStringLiteral("Webcams not available: timeout");
    // One row of inputs and the note expected for them; the error flag chooses between the text
    // above and no error at all.
    struct Case {
        bool needsKey;
        bool error;
        bool loading;
        int count;
        const char* note;
    };
    // The rows set several conditions at once to fix their order: the missing key wins over an
    // error, an error over loading, and loading over an empty result. While loading with 2 webcams
    // still on show there is no note, and an error is told even with 3.
    for (const Case& c : std::vector<Case>{
             {true, true, true, 3, "Webcams need a free Windy Webcams key: Admin > Server > Webcams."},
             {false, true, false, 3, "Webcams not available: timeout"},
             {false, false, true, 0, "Looking for webcams..."},
             {false, false, true, 2, ""},
             {false, false, false, 0, "No webcams in this area."},
         })
        EXPECT_EQ(WebcamTexts::note(c.needsKey, c.error ? error : std::nullopt, c.loading, c.count), QString::fromUtf8(c.note));

    // Whether to show a decimal is decided before rounding: 9.96 is under 10, so it keeps one and
    // reads 10.0 km, while 10.4 loses it and reads 10 km.
    for (const auto& [km, text] : std::vector<std::pair<double, const char*>>{{9.96, "10.0 km"}, {10.4, "10 km"}, {3.4, "3.4 km"}, {0, "0.0 km"}})
        EXPECT_EQ(WebcamTexts::distance(km), QString::fromLatin1(text)) << km;
    // With no place the separator goes too, leaving the distance alone.
    EXPECT_EQ(WebcamTexts::detail({.id = "a", .title = "t", .place = "", .km = 12}), QStringLiteral("12 km"));
    EXPECT_EQ(WebcamTexts::detail({.id = "a", .title = "t", .place = "Cortina", .km = 3.4}), QStringLiteral("Cortina · 3.4 km"));

    // Only http and https pass. Other schemes, the program's own included, and an empty address
    // are refused.
    for (const auto& [address, web] : std::vector<std::pair<const char*, bool>>{
             {"https://webcams.example/1", true}, {"http://webcams.example/1", true}, {"file:///etc/passwd", false},
             {"javascript:alert(1)", false}, {"brenvalda://open", false}, {"", false}})
        EXPECT_EQ(WebcamTexts::isWebAddress(QString::fromLatin1(address)), web) << address;
}

TEST(Webcams, ThePanelShowsTilesThatOpenOnlyWebLinks)
{
    QList<QUrl> fetched;
    QList<QUrl> opened;
    WebcamPanelOptions options{
        .fetchImage = [&fetched](QWidget*, const QUrl& url, std::function<void(QImage)> done) {
            fetched << url;
            // The first fails, the others load.
            QImage image;
            // The null image of the first call stands for a failed download; its tile must still
            // appear and open its link.
            if (fetched.size() > 1) {
                image = QImage(32, 18, QImage::Format_RGB32);
                image.fill(Qt::darkGreen);
            }
            // The answer comes before the fetch call has returned, so the panel has to cope with
            // an immediate callback as well as a late one.
            done(image);
        },
        .openUrl = [&opened](const QUrl& url) {
            opened << url;
            return true;
        }};
    // One complete webcam, one without a link, and one whose image and link both have schemes that
    // must not be used.
    const QList<Webcam> cams{
        {"a", "Passo Rolle with a title far too long to show whole", "Rolle", 3.4, "https://i/a.jpg", "https://w/a"},
        {"b", "No link", "", 12, "https://i/b.jpg", ""},
        {"c", "Script", "X", 20, "file:///tmp/c.jpg", "javascript:alert(1)"},
    };
    auto window = UiTest::shownWindow(260, 700);
    auto* panel = new WebcamPanel(cams, false, std::nullopt, false, false, options, window.get());
    panel->resize(240, 680);
    panel->show();
    UiTest::pump();
    EXPECT_EQ(panel->objectName(), QStringLiteral("webcam-panel"));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("webcam-note")), nullptr);
    ASSERT_NE(panel->findChild<QLabel*>(QStringLiteral("webcam-credit")), nullptr);
    // The file address of the third webcam never reaches fetchImage, and the failure of the first
    // does not keep the second from being asked for.
    EXPECT_EQ(fetched, (QList<QUrl>{QUrl("https://i/a.jpg"), QUrl("https://i/b.jpg")})) << "only web images are fetched";
    for (const char* id : {"webcam-a", "webcam-b", "webcam-c"}) {
        QWidget* tile = panel->findChild<QWidget*>(QString::fromLatin1(id));
        ASSERT_NE(tile, nullptr) << id;
        // Clicks in the middle of the width, 4 pixels above the tile's lower edge.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, tile->height() - 4));
        UiTest::pump();
    }
    // All three tiles were clicked, but the empty link and the script link go nowhere.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://w/a")}));
    EXPECT_EQ(panel->findChild<QWidget*>("webcam-b")->findChild<QLabel*>("webcam-detail")->text(), QStringLiteral("12 km"));
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/webcams_panel.png")));

    // No webcams: no credit, and the note says why.
    WebcamPanel empty({}, true, QStringLiteral("ignored"), true, true, options);
    EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("webcam-credit")), nullptr);
    EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("webcam-note"))->text(),
              QStringLiteral("Webcams need a free Windy Webcams key: Admin > Server > Webcams."));
}

TEST(Webcams, TheRefreshAsksAroundTheViewAndDropsALateAnswer)
{
    // The radius: 5 to 250 km from the centre to the north-east corner.
    const auto km = [](const GeoPoint& corner) { return MapWebcams::query({45.12345, 9.98765}, corner)[2].second; };
    // The far corner is more than 1000 km away and is cut to 250; the near one is some 60 metres
    // away and is raised to 5.
    EXPECT_EQ(km({54.5, 22}), QStringLiteral("250"));
    EXPECT_EQ(km({45.124, 9.988}), QStringLiteral("5"));
    // The centre is rounded to three decimals: 45.12345 becomes 45.123 and 9.98765 becomes 9.988.
    EXPECT_EQ(MapWebcams::query({45.12345, 9.98765}, {45.5, 10.5})[0], (std::pair<QString, QString>{"lat", "45.123"}));
    EXPECT_EQ(MapWebcams::query({45.12345, 9.98765}, {45.5, 10.5})[1], (std::pair<QString, QString>{"lon", "9.988"}));

    QList<QList<std::pair<QString, QString>>> asked;
    QByteArray next = R"({"webcams": [{"id": "a", "title": "A", "km": 2}], "setup": true})";
    bool fail = false;
    int delay = 0;
    // The callbacks stand in for the map and the server: shown and view describe the map, and feed
    // supplies the function that answers a query. The variables above steer each answer.
    MapWebcams cams({.shown = [] { return true; },
                     .view = [] { return std::pair{GeoPoint{45, 9}, GeoPoint{45.5, 9.5}}; },
                     .feed = [&]() -> MapWebcams::Feed {
                         return [&](QList<std::pair<QString, QString>> query) -> QCoro::Task<JsonObject> {
                             asked << query;
                             // Body and failure are copied before the wait, so a request keeps the
                             // answer it began with even if the test changes the variables while
                             // it runs.
                             const QByteArray body = next;
                             const bool failing = fail;
                             co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
                             if (failing) throw std::runtime_error("connection refused");
                             co_return JsonText::parse(body).as_object();
                         };
                     }});
    cams.toggle();
    // The list is waited for as well, because "not loading" alone would also hold if no request
    // had been started.
    ASSERT_TRUE(ServiceTest::spinUntil([&] { return !cams.loading() && !cams.webcams().isEmpty(); }, 3000));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(cams.needsKey());

    // The server without its key: the note for the administrator.
    next = R"({"webcams": [], "setup": false})";
    cams.refresh();
    ASSERT_TRUE(ServiceTest::spinUntil([&] { return !cams.loading(); }, 3000));
    // The reply itself says so: "setup": false sets the flag, where the first reply with true left
    // it off.
    EXPECT_TRUE(cams.needsKey());

    fail = true;
    cams.refresh();
    ASSERT_TRUE(ServiceTest::spinUntil([&] { return !cams.loading(); }, 3000));
    // The text of the exception thrown by the feed becomes the end of the note, so a failure is
    // told on the panel and does not escape refresh().
    EXPECT_EQ(cams.error(), QStringLiteral("Webcams not available: connection refused"));

    // Switched off while the request runs: its answer is dropped.
    fail = false;
    next = R"({"webcams": [{"id": "late"}], "setup": true})";
    // 200 ms keep the request open long enough for the toggle below to come before its answer.
    delay = 200;
    cams.refresh();
    // Loading is set before refresh() returns. The waits in this test rely on that, or they could
    // end before the request had begun.
    EXPECT_TRUE(cams.loading());
    cams.toggle();
    ASSERT_TRUE(ServiceTest::spinUntil([&] { return !cams.loading(); }, 3000));
    // Neither the late webcam nor the one from the first answer may remain after switching off.
    EXPECT_TRUE(cams.webcams().isEmpty());
    for (const Webcam& w : cams.webcams()) EXPECT_NE(w.id, QStringLiteral("late"));
}

TEST(Webcams, TheMapButtonShowsAndHidesThePanel)
{
    const auto dir = makeTestDir();
    Repo repo(RepoOptions{.path = dir->path() + "/brenvalda_ops.db"});
    auto window = UiTest::shownWindow(1200, 800);
    // Empty fleet and tiles, so only the webcam button and its panel matter here.
    auto* map = new MapScreen(repo, {.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; },
                                      .tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); }},
                              window.get());
    map->resize(1200, 800);
    map->show();
    UiTest::pump(20);
    auto* button = map->findChild<QAbstractButton*>(QStringLiteral("map-webcams"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Webcams of this area"));
    QTest::mouseClick(button, Qt::LeftButton);
    UiTest::pump(20);
    EXPECT_TRUE(map->webcams()->on());
    auto* panel = map->findChild<WebcamPanel*>(QStringLiteral("webcam-panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // Nobody is signed in: nothing is asked, nothing is found.
    EXPECT_EQ(panel->note(), QStringLiteral("No webcams in this area."));
    // The button is looked up again, so the test does not depend on the first one surviving the
    // switch.
    QTest::mouseClick(map->findChild<QAbstractButton*>(QStringLiteral("map-webcams")), Qt::LeftButton);
    UiTest::pump(20);
    EXPECT_FALSE(map->webcams()->on());
    // Switching off removes the panel from the map, not just from view; a hidden one would still
    // be found here.
    EXPECT_EQ(map->findChild<WebcamPanel*>(QStringLiteral("webcam-panel")), nullptr);
}
