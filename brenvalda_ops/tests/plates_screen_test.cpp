// The charts of an aerodrome: the list with its kind chips, footer and errors, the viewer side
// by side or as its own page, night colours and sharing; with the stand-in server stopped, the
// list and a chart opened before come from the device, one never opened fails with a retry.
#include "devserver_support.h"
#include "support/screen_harness.h"

#include "services/offline_cache.h"
#include "services/plates/plates_source.h"
#include "services/server_pool.h"
#include "ui/plates/chart_view.h"
#include "ui/plates/plates_screen.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Builds the PDF in memory, so the tests need no fixture file. The document is complete only once
// the painter has ended, which is why end() comes before the bytes are returned.
QByteArray platesTestPdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(144, 200), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts on its first page, so a page break is needed only between pages.
        // Breaking for i == 0 too would give platesTestPdf(2) three pages and upset the page
        // counts checked below.
        if (i > 0) writer.newPage();
        // The position is in the writer's device units, not points. At its default 1200 dots per
        // inch, (100, 300) lies 6 points from the left edge and 18 from the top, well inside the
        // small page.
        painter.drawText(100, 300, QStringLiteral("Page %1").arg(i + 1));
    }
    painter.end();
    return bytes;
}

// One aerodrome chart and two approach charts give the chips "APT 1", "IAP 2" and "All 3". There
// is no "airac" here, so the footer is expected without an AIRAC part.
const QByteArray platesTwoKinds = R"({"icao": "LIRF", "name": "Fiumicino", "source": "AIP Italia",
    "charts": [{"id": "adc", "title": "ADC", "kind": "aerodrome", "url": "/a"},
               {"id": "ils16", "title": "ILS RWY 16L", "kind": "approach", "url": "/b", "page": "AD 2-5"},
               {"id": "vor34", "title": "VOR RWY 34", "kind": "approach", "url": "/c"}]})";

// The plates open over an empty page.
struct PlatesUi : UiTest::ScreenHarness {
    // Null as soon as another kind of page lies on top, for example a chart opened as its own page
    // on a narrow window.
    AirportPlatesScreen* screen() const { return qobject_cast<AirportPlatesScreen*>(stack->top()); }
    // Handles waiting events first, so that rows a filter has just hidden or shown are in their
    // final state. The names come in the order of the widget tree, and the tests compare that
    // order too, not just the set.
    QStringList visibleRows() const
    {
        UiTest::pump();
        QStringList out;
        for (TapArea* a : stack->top()->findChildren<TapArea*>())
            if (a->objectName().startsWith(QStringLiteral("plates-chart-")) && a->isVisible()) out << a->objectName();
        return out;
    }
    // Counts only visible section labels: a filtered list is expected to show none, whether its
    // labels were hidden or removed.
    int headers() const
    {
        int n = 0;
        for (QLabel* l : stack->top()->findChildren<QLabel*>(QStringLiteral("plates-section"))) n += l->isVisible();
        return n;
    }
    // Looks below the top page only. That finds the viewer both beside the list and on a page of
    // its own, and gives null while no chart is open.
    ChartView* viewer() const { return stack->top()->findChild<ChartView*>(); }
};

class PlatesScreenTest : public ::testing::Test {
protected:
    // Makes a new client and source at each call but shares the one cache, so a list stored
    // through one source can be read through the next. Without a connection it hands back null,
    // which stands for having no server address.
    std::shared_ptr<PlatesSource> source()
    {
        if (!connected) return nullptr;
        auto client = ApiClient::create({.baseUrl = server.address(), .token = QStringLiteral("t"),
                                         .pool = std::make_shared<ServerPool>(QStringList{server.address()}), .network = network});
        return std::make_shared<PlatesSource>(client, cache);
    }
    // The lambda reads the connected flag when the screen asks for its source, not when the
    // options are made. A test can therefore flip the flag while the screen is open.
    PlatesOptions options()
    {
        return {.source = [this](QWidget*) { return source(); }};
    }

    // The exact path is the chart list, and a longer path below it is a one-page PDF whatever the
    // chart id. Other aerodromes, such as LIXX, get a 404 whose text the error test expects to see
    // on the screen.
    StubServer server{[](const StubRequest& r) {
        if (r.path() == "/api/plates/LIRF") return StubReply::json(200, platesTwoKinds);
        if (r.path().startsWith("/api/plates/LIRF/")) return StubReply{StubReply::Kind::answer, 200, platesTestPdf(1), "application/pdf", {}};
        return StubReply::json(404, R"({"error": "No charts for this aerodrome"})");
    }};
    bool connected = true;
    // Members are destroyed in reverse order: the cache goes before the directory it writes to,
    // and the pages in ui go first of all, while the store, cache and server they use still exist.
    // Keep ui last.
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    OfflineCache cache{dir->path()};
    std::unique_ptr<QTemporaryDir> storeDir = makeTestDir();
    Repo store{RepoOptions{.path = storeDir->path() + "/brenvalda_ops.db"}};
    PlatesUi ui;
};

} // namespace

TEST_F(PlatesScreenTest, KindChipsFilterTheListAndTheTitleAndFooterReadTheList)
{
    ui.show(new QWidget, 700, 700);
    // The blanks and small letters are deliberate input: the screen must trim the code and put it
    // in capitals before it is used in requests and titles.
    PlatesScreen::open(ui.stack->top(), store, QStringLiteral(" lirf "), options());
    ASSERT_NE(ui.screen(), nullptr);
    EXPECT_EQ(ui.screen()->icao(), QStringLiteral("LIRF"));
    // The list arrives through the event loop, so nothing that depends on it may be checked before
    // this wait ends.
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.screen()->list().has_value(); }));
    UiTest::pump();
    QStringList titles;
    for (QLabel* l : ui.screen()->titleBar()->findChildren<QLabel*>()) titles << l->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("LIRF  Fiumicino"))) << titles.join(u'|').toStdString();
    EXPECT_EQ(ui.find<QPushButton>(QStringLiteral("plates-kind-all"))->text(), QStringLiteral("All 3"));
    EXPECT_EQ(ui.find<QPushButton>(QStringLiteral("plates-kind-aerodrome"))->text(), QStringLiteral("APT 1"));
    EXPECT_EQ(ui.find<QPushButton>(QStringLiteral("plates-kind-approach"))->text(), QStringLiteral("IAP 2"));
    EXPECT_EQ(ui.find<QPushButton>(QStringLiteral("plates-kind-approach"))->toolTip(), QStringLiteral("Approaches"));
    EXPECT_FALSE(ui.has(QStringLiteral("plates-kind-departure"))) << "only kinds with charts";
    EXPECT_EQ(ui.headers(), 2);
    EXPECT_EQ(ui.visibleRows(), (QStringList{"plates-chart-adc", "plates-chart-ils16", "plates-chart-vor34"}));
    EXPECT_EQ(ui.find<QLabel>(QStringLiteral("plates-footer"))->text(), QStringLiteral("AIP Italia. Check NOTAMs before flight."));
    EXPECT_TRUE(ui.window->grab().save(UiTest::screenshotDir() + QStringLiteral("/plates_list.png")));

    // With one kind chosen the section headers go as well as the other rows. Going back to "All"
    // must restore both headers and the three rows.
    ui.click(QStringLiteral("plates-kind-approach"));
    EXPECT_EQ(ui.headers(), 0);
    EXPECT_EQ(ui.visibleRows(), (QStringList{"plates-chart-ils16", "plates-chart-vor34"}));
    ui.click(QStringLiteral("plates-kind-all"));
    EXPECT_EQ(ui.headers(), 2);
    EXPECT_EQ(ui.visibleRows().size(), 3);

    // A reload without a server address keeps the list and shows no error.
    connected = false;
    // source() now returns null, so the reload has nobody to ask. On a first open the same state
    // is an error, as ListFailuresReadAsTheirCause checks; here the list already loaded has to
    // win.
    ui.click(QStringLiteral("plates-reload"));
    EXPECT_TRUE(ui.screen()->list().has_value());
    EXPECT_FALSE(ui.screen()->error().has_value());
    EXPECT_EQ(ui.visibleRows().size(), 3);
}

TEST_F(PlatesScreenTest, FromNineHundredPixelsTheViewerStandsBesideTheList)
{
    // 900 is the first width with two panes; the second half of the test uses 899, so the pair
    // pins the exact limit.
    ui.show(new QWidget, 900, 700);
    PlatesScreen::open(ui.stack->top(), store, QStringLiteral("LIRF"), options());
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.screen()->list().has_value(); }));
    ASSERT_NE(ui.find<EmptyHint>(QStringLiteral("plates-choose")), nullptr);
    EXPECT_EQ(ui.find<EmptyHint>(QStringLiteral("plates-choose"))->text(), QStringLiteral("Choose a chart."));
    ui.click(QStringLiteral("plates-chart-ils16"));
    // The stack holds the empty base page and the plates page. A chart that opened on its own page
    // would make the depth 3, as it does in the narrow window below.
    EXPECT_EQ(ui.stack->depth(), 2) << "no page of its own";
    ChartView* viewer = ui.viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->objectName(), QStringLiteral("chart-ils16"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.viewer() && ui.viewer()->state() == ChartView::State::loaded; }));
    // Filtering keeps the open chart and its load.
    ui.click(QStringLiteral("plates-kind-approach"));
    // Compares the pointer, not just the chart name: a viewer rebuilt for the same chart would
    // have to load it again and lose its zoom.
    EXPECT_EQ(ui.viewer(), viewer);
    EXPECT_EQ(viewer->state(), ChartView::State::loaded);
    EXPECT_TRUE(ui.window->grab().save(UiTest::screenshotDir() + QStringLiteral("/plates_wide.png")));

    PlatesUi narrow;
    narrow.show(new QWidget, 899, 700);
    PlatesScreen::open(narrow.stack->top(), store, QStringLiteral("LIRF"), options());
    ASSERT_TRUE(UiTest::waitUntil([&] { return narrow.screen()->list().has_value(); }));
    narrow.click(QStringLiteral("plates-chart-adc"));
    EXPECT_EQ(narrow.stack->depth(), 3) << "a chart opens as its own page";
    auto* page = qobject_cast<PageScaffold*>(narrow.stack->top());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(narrow.viewer(), nullptr);
    EXPECT_EQ(narrow.viewer()->objectName(), QStringLiteral("chart-adc"));
}

TEST_F(PlatesScreenTest, ListFailuresReadAsTheirCause)
{
    struct Case {
        const char* what;
        const char* icao;
        bool connected;
        const char* shown;
    };
    const std::vector<Case> cases{
        {"no server address", "LIRF", false, "Charts are streamed from the server: connect to it first."},
        {"a server error", "LIXX", true, "No charts for this aerodrome"},
    };
    for (const Case& c : cases) {
        // The flag is set before open(), because the screen's source is made from its value.
        connected = c.connected;
        ui.show(new QWidget, 700, 700);
        PlatesScreen::open(ui.stack->top(), store, QString::fromLatin1(c.icao), options());
        ASSERT_TRUE(UiTest::waitUntil([&] { return ui.screen()->error().has_value(); })) << c.what;
        auto* hint = ui.find<EmptyHint>(QStringLiteral("plates-error"));
        ASSERT_NE(hint, nullptr) << c.what;
        EXPECT_EQ(hint->text(), QString::fromLatin1(c.shown)) << c.what;
    }
    // Nothing listens at all: the failure with its cause.
    server.close();
    ui.show(new QWidget, 700, 700);
    PlatesScreen::open(ui.stack->top(), store, QStringLiteral("LIRF"), options());
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.screen()->error().has_value(); }, 20000));
    EXPECT_TRUE(ui.screen()->error()->startsWith(QStringLiteral("Charts not available: "))) << ui.screen()->error()->toStdString();
}

TEST(PlatesTexts, FooterAndShareName)
{
    AirportPlates list;
    list.source = QStringLiteral("AIP");
    EXPECT_EQ(PlatesTexts::footer(list), QStringLiteral("AIP. Check NOTAMs before flight."));
    list.airac = QStringLiteral("2403");
    EXPECT_EQ(PlatesTexts::footer(list), QStringLiteral("AIP, AIRAC 2403. Check NOTAMs before flight."));
    PlateChart chart;
    chart.title = QStringLiteral("ILS RWY 16");
    EXPECT_EQ(PlatesTexts::shareName(QStringLiteral("LIRF"), chart), QStringLiteral("LIRF ILS RWY 16.pdf"));
    // A title from the server never reaches a path.
    chart.title = QStringLiteral("../../etc/x\\y");
    // Only the absence of both kinds of slash is checked, so the characters that replace them may
    // change freely.
    const QString name = PlatesTexts::shareName(QStringLiteral("LIRF"), chart);
    EXPECT_FALSE(name.contains(u'/'));
    EXPECT_FALSE(name.contains(u'\\'));
}

namespace {

class PlatesDevServerTest : public DevServerTest {
protected:
    void SetUp() override
    {
        // The chart files have to be in place before the server is made on this folder. Their base
        // names, ADC and VAC, come back as the chart ids in the row names.
        QDir().mkpath(data->path() + "/plates/LIRF");
        writeFileBytes(data->path() + "/plates/LIRF/ADC.pdf", platesTestPdf(2));
        writeFileBytes(data->path() + "/plates/LIRF/VAC.pdf", platesTestPdf(1));
        server = makeServer(data->path().toStdString());
    }
    // The device is captured by reference and its client is fetched at each call, so the device
    // must outlive the pages. In the test it does, because pilot is declared before ui.
    PlatesOptions options(Device& d)
    {
        return {.source = [this, &d](QWidget*) {
                    return d.session.client() ? std::make_shared<PlatesSource>(d.session.client(), cache) : nullptr;
                },
                .share = [this](QWidget*, const QByteArray& bytes, const QString& name) {
                    // Records what would have been shared, so the test can check the file name and
                    // the bytes without a system dialog.
                    shared.append({name, bytes});
                    return QString();
                }};
    }
    std::unique_ptr<QTemporaryDir> data = makeTestDir();
    std::unique_ptr<QTemporaryDir> cacheDir = makeTestDir();
    OfflineCache cache{cacheDir->path()};
    QList<std::pair<QString, QByteArray>> shared;
};

} // namespace

TEST_F(PlatesDevServerTest, AChartOpenedOnceOpensWithTheServerStopped)
{
    auto pilot = signedInDevice("pilot");
    PlatesUi ui;
    ui.show(new QWidget, 700, 700);
    PlatesScreen::open(ui.stack->top(), pilot->repo, QStringLiteral("LIRF"), options(*pilot));
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.screen()->list().has_value(); }, 20000));
    EXPECT_FALSE(ui.screen()->offline());
    EXPECT_EQ(ui.visibleRows(), (QStringList{"plates-chart-ADC", "plates-chart-VAC"}));
    EXPECT_TRUE(ui.find<QLabel>(QStringLiteral("plates-footer"))->text().contains(QStringLiteral(", AIRAC ")));

    ui.click(QStringLiteral("plates-chart-ADC"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.viewer() && ui.viewer()->state() == ChartView::State::loaded; }, 20000));
    ChartView* viewer = ui.viewer();
    EXPECT_EQ(viewer->pages().size(), 2);
    QImage first;
    ASSERT_TRUE(first.loadFromData(viewer->pages()[0], "PNG"));
    // A page of 144 by 200 points is 2 by 2.78 inches. Times 200 that is 400 by 555.6 pixels,
    // rounded to 556.
    EXPECT_EQ(first.size(), QSize(400, 556)) << "200 dots per inch";
    // Night colours for this and every later viewer; Fit returns to the unzoomed view.
    auto* night = ui.find<QToolButton>(QStringLiteral("chart-night"));
    // The tip names what the next press does, not the present state, so it changes to "Day
    // colours" once night is on.
    EXPECT_EQ(night->toolTip(), QStringLiteral("Night mode"));
    ui.click(QStringLiteral("chart-night"));
    EXPECT_TRUE(ChartView::night(pilot->repo));
    EXPECT_EQ(night->toolTip(), QStringLiteral("Day colours"));
    EXPECT_TRUE(ui.window->grab().save(UiTest::screenshotDir() + QStringLiteral("/plates_chart_night.png")));
    // Moves and zooms first, since a fresh view would already be at scale 1 and Fit would have
    // nothing to undo.
    viewer->controller()->set({-40, -40}, 3);
    ui.click(QStringLiteral("chart-fit"));
    EXPECT_EQ(viewer->controller()->scale(), 1.0);
    ui.click(QStringLiteral("chart-share"));
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared[0].first, QStringLiteral("LIRF ADC.pdf"));
    EXPECT_TRUE(shared[0].second.startsWith("%PDF"));
    // At 700 pixels the chart lies on its own page, so two pops are needed to leave both the chart
    // and the list.
    ui.stack->pop();
    ui.stack->pop();

    // By now the list and the ADC chart have been fetched but VAC has not. The rest of the test
    // depends on exactly that difference.
    server->stop();
    ui.show(new QWidget, 700, 700);
    PlatesScreen::open(ui.stack->top(), pilot->repo, QStringLiteral("LIRF"), options(*pilot));
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.screen()->list().has_value(); }, 20000));
    EXPECT_TRUE(ui.screen()->offline());
    auto* banner = ui.find(QStringLiteral("plates-offline"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->findChildren<QLabel*>().last()->text().startsWith(QStringLiteral("Server not reachable: the list kept on this device.")));
    ui.click(QStringLiteral("plates-chart-ADC"));
    // Waits for the load to end either way instead of waiting for success, so a failed load is
    // reported as a wrong state at once and not as a timeout.
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.viewer() && ui.viewer()->state() != ChartView::State::loading; }, 20000));
    EXPECT_EQ(ui.viewer()->state(), ChartView::State::loaded);
    EXPECT_EQ(ui.viewer()->pages().size(), 2);
    EXPECT_TRUE(ChartView::night(pilot->repo)) << "the night setting outlives the viewer";
    ui.stack->pop();

    ui.click(QStringLiteral("plates-chart-VAC"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.viewer() && ui.viewer()->state() != ChartView::State::loading; }, 30000));
    EXPECT_EQ(ui.viewer()->state(), ChartView::State::failed);
    EXPECT_TRUE(ui.viewer()->error().startsWith(QStringLiteral("Could not open the chart: "))) << ui.viewer()->error().toStdString();
    ASSERT_NE(ui.find<QPushButton>(QStringLiteral("chart-retry")), nullptr);
    EXPECT_EQ(ui.find<QPushButton>(QStringLiteral("chart-retry"))->text(), QStringLiteral("Try again"));
    EXPECT_TRUE(ui.window->grab().save(UiTest::screenshotDir() + QStringLiteral("/plates_chart_offline_failed.png")));

    // Back up, "Try again" opens it.
    server->restart();
    ui.click(QStringLiteral("chart-retry"));
    ASSERT_TRUE(UiTest::waitUntil([&] { return ui.viewer() && ui.viewer()->state() == ChartView::State::loaded; }, 30000));
}
