// The web engine as the program starts it: for root without the sandbox it cannot have, and a
// page whose process ends leaves a message in its place while the program goes on.
#include "web_engine_start.h"
#include "web_view_plugin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>
#include <unistd.h>

namespace {

// Set in the environment of the process of its own that the start test runs.
constexpr char kWebEngineChild[] = "BRENVALDA_WEB_ENGINE_START_CHILD";

// Turns the event loop from inside the test, in slices of at most 20 ms, because the engine
// reports back through events that arrive only while the loop runs. The condition is asked once
// more at the end, so one that comes true in the last slice still counts; after the time limit the
// answer is false. It is called many times over, so it must bear being asked again.
bool webEngineWait(const std::function<bool()>& condition, int millis = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < millis) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// A program page that says "hello" over its channel once it runs.
WebViewFactory::AppPageSpec webEngineHelloPage(QStringList* messages, QStringList* ended)
{
    WebViewFactory::AppPageSpec spec;
    // An opaque colour, so a page that ends gets the notice; with alpha 0 its view would just be
    // hidden.
    spec.background = QColor(0x10, 0x20, 0x30);
    spec.file = [](const QString& path) -> std::optional<WebViewFactory::PageFile> {
        // Only the start page comes from here. The channel script is answered by the scheme
        // handler before it asks this function.
        if (path != QLatin1String("/index.html")) return std::nullopt;
        return WebViewFactory::PageFile{"text/html",
                                        "<html><body><script src='/qwebchannel.js'></script><script>"
                                        "new QWebChannel(qt.webChannelTransport, function (c) {"
                                        " c.objects.BrenvaldaApp.postMessage('hello'); });"
                                        "</script></body></html>"};
    };
    // Both callbacks keep the bare pointers, so the lists must live longer than the page. The
    // tests declare them before it, and locals are destroyed in reverse order.
    spec.onMessage = [messages](const QString& m) { *messages << m; };
    spec.onEnded = [ended](const QString& why) { *ended << why; };
    return spec;
}

} // namespace

TEST(WebEngineStart, AsRootAFreshProgramOpensItsPagesInsteadOfEnding)
{
    if (qEnvironmentVariableIsSet(kWebEngineChild)) GTEST_SKIP() << "the child's own run";
    if (::geteuid() != 0) GTEST_SKIP() << "the sandbox is refused to root only";
    // A process of its own: the engine reads its settings once, when it starts.
    QProcess child;
    // Error output joins standard output, so what the engine prints before ending the child shows
    // up in the failure text.
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited value would make prepare() leave the environment alone, and the child would
    // then pass without showing that prepare() does its work. Another test in this program sets
    // the variable too.
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    environment.insert(QString::fromLatin1(kWebEngineChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The same test program again, narrowed by the filter to the one child test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WebEngineStartChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    if (!child.waitForFinished(180000)) {
        // Killed and then waited for, so the process is gone before its QProcess object is
        // destroyed.
        child.kill();
        child.waitForFinished();
        FAIL() << "the child never ended";
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not enough: a run whose only test was skipped also ends with 0, but reports
    // "0 tests" as passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(WebEngineStartChild, OpensAProgramPage)
{
    if (!qEnvironmentVariableIsSet(kWebEngineChild)) GTEST_SKIP() << "run in a process of its own by the test above";
    // Has to come before the first view, since creating one starts the engine.
    WebEngineStart::prepare();
    const std::unique_ptr<WebViewFactory> factory = makeWebViewFactory();
    QWidget window;
    window.resize(320, 200);
    QStringList messages;
    QStringList ended;
    QString error;
    const std::unique_ptr<WebViewFactory::AppPage> page = factory->createAppPage(&window, webEngineHelloPage(&messages, &ended), &error);
    ASSERT_TRUE(page) << error.toStdString();
    page->widget()->resize(320, 200);
    window.show();
    // One "hello" proves the whole route: the scheme handler served the page and the channel
    // script, the channel connected, and postMessage reached the owner.
    EXPECT_TRUE(webEngineWait([&] { return !messages.isEmpty(); })) << "the page never spoke";
    EXPECT_EQ(messages, QStringList{QStringLiteral("hello")});
    EXPECT_TRUE(ended.isEmpty());
}

TEST(WebEngineStart, APageWhoseProcessEndsShowsWhyInItsPlaceAndRunsNothingMore)
{
    // Test machines (containers, root) often cannot give the engine's sandbox what it needs.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const std::unique_ptr<WebViewFactory> factory = makeWebViewFactory();
    QWidget window;
    window.resize(320, 200);
    QStringList messages;
    QStringList ended;
    QString error;
    std::unique_ptr<WebViewFactory::AppPage> page = factory->createAppPage(&window, webEngineHelloPage(&messages, &ended), &error);
    ASSERT_TRUE(page) << error.toStdString();
    page->widget()->resize(320, 200);
    window.show();
    ASSERT_TRUE(webEngineWait([&] { return !messages.isEmpty(); })) << "the page never spoke";

    // The page's widget is the engine view itself, so the test can get at the engine page behind
    // it.
    auto* view = qobject_cast<QWebEngineView*>(page->widget());
    ASSERT_NE(view, nullptr);
    const qint64 pid = view->page()->renderProcessPid();
    // Must hold before the kill: a pid of 0 would send the signal to the test's own process group.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // The end is noticed in another process and comes in as an event, so the loop has to turn
    // before it can be seen.
    ASSERT_TRUE(webEngineWait([&] { return !ended.isEmpty(); })) << "the end of the page's process was not reported";
    ASSERT_EQ(ended.size(), 1);
    auto* notice = view->findChild<QLabel*>(QStringLiteral("web-page-ended"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // The owner and the notice get the same reason. For example, "the page crashed" is shown as
    // "This page stopped: the page crashed."
    EXPECT_EQ(notice->text(), QStringLiteral("This page stopped: ") + ended.front() + u'.');
    EXPECT_EQ(notice->size(), view->size()) << "over the whole view";
    // A visible widget gets its resize event within this call, so the notice can be checked at
    // once without turning the loop.
    view->resize(300, 180);
    EXPECT_EQ(notice->size(), view->size()) << "and it follows the view";

    // Nothing more reaches the ended page, and its view still goes with it.
    page->runScript(QStringLiteral("window.BrenvaldaSent = 1;"));
    // The ended mark makes this return before it touches the engine, just as the script call does.
    page->setSuspended(true);
    QCoreApplication::processEvents();
    // Destroys the view while the window still lives, and must not report a second end.
    page.reset();
    EXPECT_EQ(ended.size(), 1);
}
