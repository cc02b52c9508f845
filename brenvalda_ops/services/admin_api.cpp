/*
 * Turns each administration task into one HTTP call on the given client and hands back its answer,
 * mostly as the server sent it. Ids and names that go into a path pass through pathPart first,
 * while other values travel in a JSON body or query. Nothing is kept between calls, and an
 * exception from the client passes straight through to whoever awaits the task.
 */
#include "services/admin_api.h"

#include "model/json_members.h"

#include <QUrl>

namespace AdminApi {

namespace {

// A missing count reads as 0, so callers can't tell it from an answer that really says 0 sessions
// ended.
int adminApiEnded(const JsonObject& answer)
{
    return JsonMembers::whole<int>(answer, "ended").value_or(0);
}

} // namespace

// Encoding the slash is what keeps an id inside its path component: "a/b" becomes "a%2Fb". The
// encoded bytes are plain ASCII, so fromLatin1 loses nothing.
QString pathPart(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// Parameters are taken by value here and below because a coroutine copies them into its frame; a
// reference could dangle once the caller goes on during the wait.
QCoro::Task<JsonObject> setUserPassword(std::shared_ptr<ApiClient> client, QString userId, QString password,
                                        QString username)
{
    JsonObject body;
    body["password"] = toJsonString(password);
    body["username"] = toJsonString(username);
    co_return co_await client->postJson(QStringLiteral("/api/admin/users/") + pathPart(userId) + QStringLiteral("/password"),
                                        std::move(body));
}

QCoro::Task<int> logoutUserEverywhere(std::shared_ptr<ApiClient> client, QString userId)
{
    const JsonObject answer = co_await client->postJson(
        QStringLiteral("/api/admin/users/") + pathPart(userId) + QStringLiteral("/logout-all"), JsonObject());
    co_return adminApiEnded(answer);
}

QCoro::Task<JsonObject> makeStationLogin(std::shared_ptr<ApiClient> client, JsonObject body)
{
    co_return co_await client->postJson(QStringLiteral("/api/admin/stations"), std::move(body));
}

QCoro::Task<int> logoutStationEverywhere(std::shared_ptr<ApiClient> client, QString accountId)
{
    const JsonObject answer = co_await client->postJson(
        QStringLiteral("/api/admin/stations/") + pathPart(accountId) + QStringLiteral("/logout-all"), JsonObject());
    co_return adminApiEnded(answer);
}

QCoro::Task<JsonObject> activity(std::shared_ptr<ApiClient> client, ApiQuery query)
{
    co_return co_await client->getJson(QStringLiteral("/api/admin/activity"), std::move(query));
}

QCoro::Task<JsonObject> backups(std::shared_ptr<ApiClient> client)
{
    co_return co_await client->getJson(QStringLiteral("/api/backups"));
}

QCoro::Task<JsonObject> makeBackup(std::shared_ptr<ApiClient> client)
{
    co_return co_await client->postJson(QStringLiteral("/api/backups"), JsonObject());
}

QCoro::Task<JsonObject> cancelBackup(std::shared_ptr<ApiClient> client)
{
    co_return co_await client->postJson(QStringLiteral("/api/backups/cancel"), JsonObject());
}

QCoro::Task<QString> backupLink(std::shared_ptr<ApiClient> client, QString name)
{
    const JsonObject answer =
        co_await client->postJson(QStringLiteral("/api/backups/") + pathPart(name) + QStringLiteral("/link"), JsonObject());
    // A path that is absent or not a text gives an empty QString instead of an exception, so
    // callers must check for it before building a download address.
    const Json* path = answer.if_contains("path");
    co_return path && path->is_string() ? toQString(path->as_string()) : QString();
}

QCoro::Task<JsonObject> backupSaved(std::shared_ptr<ApiClient> client, QString name)
{
    JsonObject body;
    body["name"] = toJsonString(name);
    co_return co_await client->postJson(QStringLiteral("/api/backups/saved"), std::move(body));
}

QCoro::Task<> backupSettings(std::shared_ptr<ApiClient> client, int warnDays)
{
    JsonObject body;
    body["warnDays"] = warnDays;
    // Awaited although the answer is dropped, so the task ends only after the server has replied
    // and a refusal still reaches the caller.
    co_await client->postJson(QStringLiteral("/api/backups/settings"), std::move(body));
}

QCoro::Task<JsonObject> serverConfig(std::shared_ptr<ApiClient> client)
{
    co_return co_await client->getJson(QStringLiteral("/api/admin/config"));
}

QCoro::Task<JsonObject> saveServerConfig(std::shared_ptr<ApiClient> client, JsonObject config)
{
    JsonObject body;
    body["config"] = std::move(config);
    co_return co_await client->postJson(QStringLiteral("/api/admin/config"), std::move(body));
}

QCoro::Task<> sendTestMail(std::shared_ptr<ApiClient> client, QString to)
{
    JsonObject body;
    body["to"] = toJsonString(to);
    RequestOptions request{.waitMillis = 90'000};
    co_await client->postJson(QStringLiteral("/api/admin/mail/test"), std::move(body), std::move(request));
}

} // namespace AdminApi
