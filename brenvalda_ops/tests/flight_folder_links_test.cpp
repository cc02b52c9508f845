// Flight folder links against the devserver: a ticket in the address, never the token.

#include "devserver_support.h"

#include "services/flight_folder_links.h"

#include <QNetworkReply>
#include <QNetworkRequest>

using namespace ServiceTest;

TEST_F(DevServerTest, AFlightFolderOpensWithAFolderTicketAndNeverWithTheToken)
{
    auto d = signedInDevice("pia");
    const QString me = *d->repo.userId();
    d->repo.patch("flightLog", "flightLog:f1",
                  {{"recordedBy", toJson(me)}, {"startedAt", toJson(QStringLiteral("2024-05-01T07:00:00.000Z"))},
                   {"t.engineOff", toJson(QStringLiteral("2024-05-01T07:20:00.000Z"))},
                   {"trk.0000", JsonArray{JsonArray{10, 46.0, 11.0, 200}}}});
    d->syncOnce();
    d->syncOnce();
    const std::optional<QString> folder = d->repo.get(QStringLiteral("flightLog:f1"))->str(u"folder");
    ASSERT_TRUE(folder);
    ApiClient& client = *d->session.client();

    const QUrl page = finish(FlightFolderLinks::open(client, *folder))->get();
    EXPECT_EQ(page.path(), QStringLiteral("/browse/") + *folder + QStringLiteral("/"));
    EXPECT_FALSE(page.toString().contains(*client.token()));
    const QUrl csv = finish(FlightFolderLinks::open(client, *folder, QStringLiteral("track.csv")))->get();
    // The browser's request: no authorization header.
    std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(csv)));
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(reply->readAll().startsWith("time,lat,lon"));

    for (const char* bad : {"../etc", "flights/../../x", ""})
        expectApiError(*finish(FlightFolderLinks::open(client, QString::fromLatin1(bad))), 400,
                       QStringLiteral("This flight has no usable folder."));
    expectApiError(*finish(FlightFolderLinks::open(client, *folder, QStringLiteral("../db"))), 400,
                   QStringLiteral("This file is not in a flight folder."));
}
