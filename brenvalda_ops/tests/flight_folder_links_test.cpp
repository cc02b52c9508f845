// Flight folder links against the devserver: a ticket in the address, never the token.

#include "devserver_support.h"

#include "services/flight_folder_links.h"
#include "ui/admin/server_admin_body.h"
#include "ui/widgets/link_opener.h"
#include "ui_test_support.h"

#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QNetworkRequest>

using namespace ServiceTest;

// Syncs one recorded flight so that it gets a folder, then asks FlightFolderLinks for two
// addresses: the folder page and one file in it. The file is fetched outside the ApiClient, so the
// address alone has to carry the access.
TEST_F(DevServerTest, AFlightFolderOpensWithAFolderTicketAndNeverWithTheToken)
{
    auto d = signedInDevice("pia");
    const QString me = *d->repo.userId();
    d->repo.patch("flightLog", "flightLog:f1",
                  {{"recordedBy", toJson(me)}, {"startedAt", toJson(QStringLiteral("2024-05-01T07:00:00.000Z"))},
                   {"t.engineOff", toJson(QStringLiteral("2024-05-01T07:20:00.000Z"))},
                   {"trk.0000", JsonArray{JsonArray{10, 46.0, 11.0, 200}}}});
    // The patch above sets no folder, so the value read below can only arrive through these sync
    // passes. The ASSERT on it ends the test before an empty optional is dereferenced.
    d->syncOnce();
    d->syncOnce();
    const std::optional<QString> folder = d->repo.get(QStringLiteral("flightLog:f1"))->str(u"folder");
    ASSERT_TRUE(folder);
    ApiClient& client = *d->session.client();

    const QUrl page = finish(FlightFolderLinks::open(client, *folder))->get();
    EXPECT_EQ(page.path(), QStringLiteral("/browse/") + *folder + QStringLiteral("/"));
    // toString() includes the query, so this also catches a token passed as a parameter.
    EXPECT_FALSE(page.toString().contains(*client.token()));
    const QUrl csv = finish(FlightFolderLinks::open(client, *folder, QStringLiteral("track.csv")))->get();
    // The browser's request: no authorization header.
    std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(csv)));
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(reply->readAll().startsWith("time,lat,lon"));

    // Covers a climb at the start, a climb hidden behind a plausible first segment, and an empty
    // name; all three must give the same 400.
    for (const char* bad : {"../etc", "flights/../../x", ""})
        expectApiError(*finish(FlightFolderLinks::open(client, QString::fromLatin1(bad))), 400,
                       QStringLiteral("This flight has no usable folder."));
    // The folder is the valid one from above, so the refusal can only come from the file name.
    expectApiError(*finish(FlightFolderLinks::open(client, *folder, QStringLiteral("../db"))), 400,
                   QStringLiteral("This file is not in a flight folder."));
}

// The server page's "Open the document folders in the browser": the browser gets a ticket for
// the folder list, the list shows each day folder with the files its person may open (the
// office: all of them), names escaped.
TEST_F(DevServerTest, TheDocumentFoldersOpenInTheBrowserWithATicket)
{
    // The directory part of a path becomes a heading and the last segment a list entry: document:1
    // must show as north/hems/2026-12-15 with ofp_1.pdf below it.
    store("document:1", "document", {{"path", "north/hems/2026-12-15/ofp_1.pdf"}});
    store("document:2", "document", {{"path", "north/hems/2026-12-15/<i>odd.pdf"}});
    store("document:3", "document", {{"path", "south/line/2026-12-14/meteo.pdf"}});
    auto d = personDevice("pia", {{"roles", JsonArray{"secretary"}}});
    std::optional<QUrl> opened;
    // Catches the address in place of a real browser. The lambda writes to the local variable, so
    // the test has to wait for it before reading.
    LinkOpener::set(d->repo, [&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    auto window = UiTest::shownWindow(900, 900);
    // The window owns the page, and the page's services point into d. Since window is declared
    // after d, it is destroyed first and the page never outlives them.
    auto* page = new ServerAdminBody(PeopleServices{.repo = &d->repo, .session = &d->session}, nullptr, window.get());
    page->resize(window->size());
    page->show();
    UiTest::pump();
    auto* button = page->findChild<QPushButton*>(QStringLiteral("server-open-folders"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return opened.has_value(); }));
    EXPECT_EQ(opened->path(), QStringLiteral("/browse/"));
    EXPECT_FALSE(opened->toString().contains(*d->session.client()->token()));

    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda returns a
    // pair.
    const auto fetch = [&](const QUrl& url) {
        std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(url)));
        EXPECT_TRUE(spinUntil([&] { return reply->isFinished(); }));
        return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), QString::fromUtf8(reply->readAll())};
    };
    const auto [status, html] = fetch(*opened);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>north/hems/2026-12-15</h2>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<li>ofp_1.pdf</li>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>south/line/2026-12-14</h2>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;odd.pdf")));
    EXPECT_FALSE(html.contains(QStringLiteral("<i>odd")));

    // Without the ticket or with a made-up one: refused.
    QUrl forged = *opened;
    // setQuery replaces the whole query and keeps the path, so only the ticket differs from the
    // request that got 200.
    forged.setQuery(QStringLiteral("ticket=nope"));
    EXPECT_EQ(fetch(forged).first, 403);
    // A null string removes the query altogether.
    forged.setQuery(QString());
    EXPECT_EQ(fetch(forged).first, 403);
}
