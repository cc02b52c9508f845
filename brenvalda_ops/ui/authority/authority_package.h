#pragma once

// A request to the authority as it leaves the company: one PDF with the filled form and every
// attachment as page images, previewed on the device and handed to the company server, which
// sends it by certified mail (PEC) and stamps the request as sent.

#include "personnel/authority_fill.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class QWidget;
class Repo;
class WorkControl;

struct AuthorityPickedFile {
    QString name;
    QByteArray bytes;
};

// The platform's pickers, replaceable by tests.
// What the authority screens ask of the platform, kept with the store; tests replace them in
// the store they build.
namespace AuthorityPlatform {

// Files with one of the extensions (lower case, no dot); empty when cancelled.
using PickFiles = std::function<QList<AuthorityPickedFile>(QWidget*, const QStringList& extensions, bool multiple)>;
PickFiles& pickFiles(const Repo& store);
// A day between 1 January 2000 and 1 January 2100; none when cancelled.
using PickDate = std::function<std::optional<QDate>(QWidget*, QDate initial)>;
PickDate& pickDate(const Repo& store);
// The server client of the window's session; none offline.
using ClientOf = std::function<std::shared_ptr<ApiClient>(QWidget*)>;
ClientOf& clientOf(const Repo& store);

// "application/pdf" for ".pdf", "image/png" for ".png", else "image/jpeg".
QString mediaTypeOf(const QString& fileName);

} // namespace AuthorityPlatform

namespace AuthorityPackage {

// More than four bytes starting with "%PDF".
bool isPdf(const QByteArray& bytes);

// Today on the device's clock (the store's wall clock), as an ISO day.
QString todayOf(const Repo& repo);

// The request evaluated from the store as it is now; none when it or its template is gone.
std::optional<AuthorityEvaluation> evaluate(const Repo& repo, const QString& requestId);

// Throws std::exception when the request is gone, a PDF attachment cannot be rendered or the
// package fails; WorkCancelled as soon as the control is cancelled.
QCoro::Task<QByteArray> buildRequestPdf(Repo& repo, QString requestId, std::shared_ptr<WorkControl> control = {});

// The PDF in the viewer, with a banner while it is not complete; failures as a message.
QCoro::Task<> previewRequest(QWidget* context, Repo& repo, QString requestId);

// The server says it can send certified mail; false for any failure.
QCoro::Task<bool> pecReady(std::shared_ptr<ApiClient> client);

// Asks, builds and posts the PDF; reports the outcome as a message.
QCoro::Task<> sendRequest(QWidget* context, Repo& repo, QString requestId);

// "/api/authority/<request id as one path component>/send".
QString sendPath(const QString& requestId);
// The request was posted from this device and the server's stamp has not arrived yet, or a
// post of it is under way: the send button stays off so the authority gets it once.
bool sendInProgress(const Repo& repo, const QString& requestId);
// The server's stamp of the send has arrived: the post is over.
void sendSettled(const Repo& repo, const QString& requestId);

} // namespace AuthorityPackage
