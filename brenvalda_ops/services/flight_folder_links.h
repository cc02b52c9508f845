#pragma once

// Links to the server folder of a recorded flight for the system browser. The browser never
// gets the session token: the server gives a short-lived ticket for that one folder, and a
// folder whose path is not plain pieces is refused before any request.

#include <QString>
#include <QUrl>

#include <QCoroTask>

class ApiClient;

namespace FlightFolderLinks {

// The folder page ("/browse/<folder>/"), or with a file name that file ("/files/<folder>/<file>").
// Throws ApiException (400 for a folder or file that cannot be used, the server's refusal
// otherwise) or NetworkError.
QCoro::Task<QUrl> open(ApiClient& client, QString folder, QString file = {});
// The list of the documents' day folders ("/browse/"), with its own short-lived ticket.
QCoro::Task<QUrl> openDocuments(ApiClient& client);

} // namespace FlightFolderLinks
