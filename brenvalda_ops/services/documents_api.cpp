/*
 * Thin wrappers that build a request, send it through the shared client and turn the JSON answer
 * into a value for the caller.
 */
#include "services/documents_api.h"

#include <QUrl>

namespace DocumentsApi {

QCoro::Task<PurgeSummary> purgeDay(std::shared_ptr<ApiClient> client, PurgeRequest request)
{
    // The allowance of 90 s applies to this request alone.
    RequestOptions options{.waitMillis = purgeMillis};
    const JsonObject answer = co_await client->postJson(QStringLiteral("/api/office/purge-day"), request.toJson(),
                                                        std::move(options));
    co_return PurgeSummary::fromJson(answer);
}

QCoro::Task<QList<JsonObject>> listFiles(std::shared_ptr<ApiClient> client, QString folder)
{
    // The folder goes in as a query value, unlike filePath, which puts it into the path.
    ApiQuery query;
    query.append(std::pair<QString, QString>(QStringLiteral("path"), folder));
    const JsonObject answer = co_await client->getJson(QStringLiteral("/api/files"), query);
    QList<JsonObject> out;
    // An answer without a "files" list gives an empty result, not an error.
    if (const Json* files = answer.if_contains("files"); files && files->is_array())
        for (const Json& entry : files->as_array())
            if (entry.is_object()) out.append(entry.as_object());
    co_return out;
}

QString filePath(const QString& folderPath, const QString& name)
{
    // Empty pieces are dropped: "/a//b/" with "x y.pdf" gives "/api/files/a/b/x%20y.pdf".
    QString out = QStringLiteral("/api/files");
    for (const QString& segment : folderPath.split(u'/', Qt::SkipEmptyParts))
        out += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    // The name is one segment, slashes and all.
    return out + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace DocumentsApi
