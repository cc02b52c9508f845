/*
 * Each link costs one POST for a ticket, which is then put into the query of a browse or file
 * address. Both callers pass the server's answer to one helper that checks the ticket and builds
 * the URL.
 */
#include "services/flight_folder_links.h"

#include "flight/flight_folders.h"
#include "services/api_client.h"
#include "services/api_exception.h"

#include <QUrlQuery>

namespace FlightFolderLinks {

namespace {
QUrl flightFolderLinkWithTicket(ApiClient& client, const QString& path, const JsonObject& answer)
{
    // An answer without a text ticket ends here as a 502, so no link without a ticket is given
    // out.
    const Json* ticket = answer.if_contains("ticket");
    if (!ticket || !ticket->is_string()) throw ApiException(502, QStringLiteral("The server gave no ticket."));
    QUrl url = client.uri(path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ticket"), toQString(ticket->as_string()));
    url.setQuery(query);
    return url;
}
} // namespace

QCoro::Task<QUrl> openDocuments(ApiClient& client)
{
    const JsonObject answer = co_await client.postJson(QStringLiteral("/api/documents/folder-ticket"), JsonObject());
    co_return flightFolderLinkWithTicket(client, QStringLiteral("/browse/"), answer);
}

QCoro::Task<QUrl> open(ApiClient& client, QString folder, QString file)
{
    // Both checks come before the request and before folder and file are joined unescaped into the
    // path below.
    if (!FlightFolders::isFolder(folder)) throw ApiException(400, QStringLiteral("This flight has no usable folder."));
    // An empty file name means the folder page, so it skips the list of known names.
    if (!file.isEmpty() && !FlightFolders::files().contains(file))
        throw ApiException(400, QStringLiteral("This file is not in a flight folder."));
    JsonObject body;
    body["folder"] = toJson(folder);
    const JsonObject answer = co_await client.postJson(QStringLiteral("/api/flights/folder-ticket"), body);
    co_return flightFolderLinkWithTicket(client, file.isEmpty() ? QStringLiteral("/browse/") + folder + QStringLiteral("/")
                                                                : QStringLiteral("/files/") + folder + QStringLiteral("/") + file,
                                         answer);
}

} // namespace FlightFolderLinks
