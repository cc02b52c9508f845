#pragma once

#include <optional>

// The company server's administration calls, over the client of the session. Each throws
// ApiException for a refusal (the server's "error" text) and for a failed connection.

#include "services/api_client.h"

#include <QCoroTask>

namespace AdminApi {

// POST "/api/admin/users/<id>/password" with the password and the user name.
QCoro::Task<JsonObject> setUserPassword(std::shared_ptr<ApiClient> client, QString userId, QString password,
                                        QString username);
// POST "/api/admin/users/<id>/logout-all": the number of sessions ended ("ended", 0 when absent).
QCoro::Task<int> logoutUserEverywhere(std::shared_ptr<ApiClient> client, QString userId);
// POST "/api/admin/stations" with {"terminalId"}, {"baseId"} or {"helicopterId"}.
QCoro::Task<JsonObject> makeStationLogin(std::shared_ptr<ApiClient> client, JsonObject body);
QCoro::Task<int> logoutStationEverywhere(std::shared_ptr<ApiClient> client, QString accountId);
// GET "/api/admin/activity" with the query in its order.
QCoro::Task<JsonObject> activity(std::shared_ptr<ApiClient> client, ApiQuery query);

// The full backups: the listing of GET and POST "/api/backups", "/api/backups/saved".
QCoro::Task<JsonObject> backups(std::shared_ptr<ApiClient> client);
QCoro::Task<JsonObject> makeBackup(std::shared_ptr<ApiClient> client);
// Stops the backup being made (its make call then fails); the listing.
QCoro::Task<JsonObject> cancelBackup(std::shared_ptr<ApiClient> client);
// The one-time download path of a backup, relative to the server address.
QCoro::Task<QString> backupLink(std::shared_ptr<ApiClient> client, QString name);
QCoro::Task<JsonObject> backupSaved(std::shared_ptr<ApiClient> client, QString name);
QCoro::Task<> backupSettings(std::shared_ptr<ApiClient> client, int warnDays);

// The server's own settings: GET and POST "/api/admin/config" (the whole document, secrets
// answered as empty texts), and a test message to an address (up to 90 s).
QCoro::Task<JsonObject> serverConfig(std::shared_ptr<ApiClient> client);
QCoro::Task<JsonObject> saveServerConfig(std::shared_ptr<ApiClient> client, JsonObject config);
QCoro::Task<> sendTestMail(std::shared_ptr<ApiClient> client, QString to);

// The path of one record id as a single path component.
QString pathPart(const QString& id);

} // namespace AdminApi
