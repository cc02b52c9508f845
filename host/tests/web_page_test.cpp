// An outside page an administrator set, in the real web engine: it loads from the web (here a
// server on this computer). It has no channel to the program, reads no files and
// none of the program's own pages, opens no windows, and downloads nothing.
#include "web_view_plugin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// A web server with three addresses: the page, a file it offers as a download, and anything
// else as "not found". Keeps the paths asked for.
class WebPageTestServer : public QTcpServer {
public:
    WebPageTestServer()
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide; url()
        // reads back the one chosen.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const char* path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path))); }
    QStringList asked;

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        // The request line "GET /report.bin HTTP/1.1" splits at its spaces, and part 1 is
        // "/report.bin". With no second part the path is empty and falls through to "not found".
        const QByteArray path = request.split(' ').value(1);
        asked << QString::fromLatin1(path);
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
        QByteArray body;
        if (path == "/") {
            // The page tests its own limits and leaves the results in window.probe. The channel
            // and window answers are there at once; the two fetches settle later, so theirs start
            // as "waiting" and turn to "read" or "refused".
            body = "<html><body><a id='file' href='/report.bin'>report</a><script>"
                   "window.probe = {channel: typeof qt !== 'undefined', opened: window.open('/other') !== null, files: 'waiting',"
                   " own: 'waiting'};"
                   "fetch('file:///etc/hostname').then(function(){probe.files='read'}, function(){probe.files='refused'});"
                   "fetch('brenvalda://app/index.html').then(function(){probe.own='read'}, function(){probe.own='refused'});"
                   "</script></body></html>";
        } else if (path == "/report.bin") {
            // The attachment header makes the engine treat a click on the link as a download
            // instead of a page to show.
            head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=report.bin\r\n";
            body = QByteArray(1000, 'x');
        } else {
            head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
        }
        // The length is taken from the body itself: 1000 for the download, 0 for "not found". The
        // browser thus knows where the answer ends.
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the answer is not cut off.
        socket->disconnectFromHost();
    }
};

// The value of a script in the page, as text.
QString webPageTestRun(QWebEnginePage* page, const QString& script)
{
    QString out;
    bool done = false;
    // The engine runs the script in the page's process and calls back later, so the loop below
    // turns until the answer is in. Without one in 20 seconds the result is an empty string.
    page->runJavaScript(script, [&](const QVariant& v) {
        out = v.toString();
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return out;
}

// The condition may itself run a script in the page, which turns the event loop again inside this
// one.
bool webPageTestWait(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST(WebPage, AnOutsidePageStaysOnTheWebWithoutChannelFilesWindowsOrDownloads)
{
    // Test machines (containers, root) often cannot give the engine's sandbox what it needs.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebPageTestServer server;
    ASSERT_TRUE(server.isListening());
    const std::unique_ptr<WebViewFactory> factory = makeWebViewFactory();
    QWidget window;
    window.resize(480, 320);
    // Counted apart from the outcome, so that a failed load ends the wait at once instead of using
    // up the time limit.
    int loads = 0;
    bool loadedOk = false;
    std::unique_ptr<WebViewFactory::WebPage> page =
        factory->createWebPage(&window, {.background = Qt::transparent, .onLoaded = [&](bool ok) {
                                             ++loads;
                                             loadedOk = ok;
                                         }},
                               nullptr);
    ASSERT_TRUE(page);
    auto* view = qobject_cast<QWebEngineView*>(page->widget());
    ASSERT_NE(view, nullptr);
    view->resize(480, 320);
    window.show();

    // A refused address starts no load, so the first load counted further down is the server's
    // page.
    EXPECT_FALSE(page->load(QUrl(QStringLiteral("file:///etc/hostname")))) << "only web addresses";
    EXPECT_FALSE(page->load(QUrl(QStringLiteral("brenvalda://app/index.html"))));
    ASSERT_TRUE(page->load(server.url("/")));
    ASSERT_TRUE(webPageTestWait([&] { return loads > 0; }));
    EXPECT_TRUE(loadedOk);

    QWebEnginePage* engine = view->page();
    // Both words are read in one go: "refusedwaiting" still holds "waiting", while
    // "refusedrefused" ends the wait.
    ASSERT_TRUE(webPageTestWait([&] {
        return !webPageTestRun(engine, QStringLiteral("probe.files + probe.own")).contains(QLatin1String("waiting"));
    }));
    EXPECT_EQ(webPageTestRun(engine, QStringLiteral("String(probe.channel)")), QStringLiteral("false")) << "no channel to the program";
    EXPECT_EQ(webPageTestRun(engine, QStringLiteral("String(probe.opened)")), QStringLiteral("false")) << "no new windows";
    EXPECT_EQ(webPageTestRun(engine, QStringLiteral("probe.files")), QStringLiteral("refused"));
    EXPECT_EQ(webPageTestRun(engine, QStringLiteral("probe.own")), QStringLiteral("refused"));
    // The server's own record shows that the refused window did not fetch its address behind the
    // scenes either.
    EXPECT_FALSE(server.asked.contains(QStringLiteral("/other")));

    // A download offered by the page is refused.
    std::optional<QWebEngineDownloadRequest::DownloadState> download;
    // Connected after the factory's own handler. Slots run in the order they were connected, so
    // the state read here is the one left by the factory's cancel.
    QObject::connect(engine->profile(), &QWebEngineProfile::downloadRequested, &window,
                     [&](QWebEngineDownloadRequest* d) { download = d->state(); });
    // The closing 'clicked' gives the script a plain value to return once the click has been made.
    webPageTestRun(engine, QStringLiteral("document.getElementById('file').click(); 'clicked'"));
    ASSERT_TRUE(webPageTestWait([&] { return download.has_value(); }));
    EXPECT_EQ(*download, QWebEngineDownloadRequest::DownloadCancelled);

    // Lets go of the handle only. The view is the window's child and is destroyed with it.
    page.reset();
}
