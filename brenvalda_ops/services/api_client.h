#pragma once

// The JSON client of the company server. It keeps the signed-in server's address, the bearer
// token (none while signed out), the device name and the server pool; every request goes to
// the pool's server in use and, when it may be repeated, moves on to the next server after a
// broken connection, a time-out or a status of 502-504 or 520-530. Clients are immutable and
// shared: the session builds a new one when the server, the token or the pool changes, and a
// request keeps its client alive until it ends. Feature calls are free functions of their
// features over getJson/postJson/putBytes/deleteJson/getBytes.

#include "services/api_exception.h"
#include "services/server_pool.h"
#include "services/service_clock.h"
#include "util/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// Query parameters in the order they are sent.
using ApiQuery = QList<std::pair<QString, QString>>;

struct ApiClientConfig {
    QString baseUrl{};
    std::optional<QString> token{};
    QString deviceName{};
    // Shared by every client of a session; the client's own address alone when null.
    std::shared_ptr<ServerPool> pool{};
    std::shared_ptr<QNetworkAccessManager> network{};
    const ServiceClock* clock = nullptr; // the system clock when null
    // Called when the server refuses the token (401 to a request sent with it).
    std::function<void()> unauthorized{};
};

struct RequestOptions {
    // The time limit of the whole request, in place of the default.
    std::optional<std::int64_t> waitMillis{};
    // Whether the request may run twice: GET, PUT and DELETE may; a POST only when the call
    // says so (sign-in, synchronisation). A request that may not is never sent to a second
    // server, except after the first refused the connection before anything was sent.
    std::optional<bool> repeatable{};
    // Without the bearer token.
    bool anonymous = false;
    QList<std::pair<QByteArray, QByteArray>> headers{};
};

struct ApiResponse {
    int status = 0;
    QByteArray body;
    QString contentType; // before the first ";", trimmed
    QString etag;
    QString server;      // the address that answered
    QList<std::pair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
};

struct CachedFetch {
    bool notModified = false;
    QByteArray bytes;
    QString etag;
    QString contentType;
};

class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    static constexpr std::int64_t perServerMillis = 25'000;
    static constexpr std::int64_t longPollServerSeconds = 25;
    static constexpr std::int64_t longPollAttemptMillis = 35'000;
    static constexpr std::int64_t longPollClientMillis = 40'000;
    static constexpr std::int64_t cachedFetchMillis = 60'000;

    static std::shared_ptr<ApiClient> create(ApiClientConfig config);

    // The address in use: the pool's current one, else the client's own.
    QString baseUrl() const;
    const std::optional<QString>& token() const { return config_.token; }
    const QString& deviceName() const { return config_.deviceName; }
    const std::shared_ptr<ServerPool>& pool() const { return config_.pool; }
    const ApiClientConfig& config() const { return config_; }
    // 25 s per server address of the pool, counting 1 to 4 addresses.
    std::int64_t timeoutMillis() const;
    // The address in use followed by the path; a given query replaces one written in the path.
    QUrl uri(const QString& path, const std::optional<ApiQuery>& query = std::nullopt) const;

    // Decoded JSON object of the answer; ApiException for a status of 400 or more.
    QCoro::Task<JsonObject> getJson(QString path, ApiQuery query = {}, RequestOptions options = {});
    QCoro::Task<JsonObject> postJson(QString path, JsonObject body, RequestOptions options = {});
    QCoro::Task<JsonObject> putBytes(QString path, QByteArray bytes, QString contentType,
                                     RequestOptions options = {});
    QCoro::Task<JsonObject> deleteJson(QString path, RequestOptions options = {});
    // The raw answer when its status is below 400.
    QCoro::Task<ApiResponse> getBytes(QString path, ApiQuery query = {}, RequestOptions options = {});
    // GET of a server path with the client's headers, or of a full https address without
    // them, sending "if-none-match" with a known entity tag; 304 gives notModified.
    QCoro::Task<CachedFetch> fetchCached(QString pathOrUrl, std::optional<QString> etag = std::nullopt,
                                         std::int64_t waitMillis = cachedFetchMillis);
    // A long poll: "timeout" = "25" added to the query, each server attempt limited to 35 s,
    // the whole call to 40 s.
    QCoro::Task<JsonObject> longPoll(QString path, ApiQuery query = {});

    // GET "/api/info" (no token needed).
    QCoro::Task<JsonObject> info();
    // GET "/api/blobs/<id>": the bytes and their type; nullopt when the server has none.
    QCoro::Task<std::optional<ApiResponse>> getBlob(QString id);
    // PUT "/api/blobs/<id>" with the bytes.
    QCoro::Task<JsonObject> putBlob(QString id, QByteArray bytes, QString contentType);

    // Any request; the answer whatever its status. Throws ApiException(0, "No server can be
    // reached") when every server failed, NetworkError when the limit ran out or a request
    // that may not be repeated failed on its way.
    QCoro::Task<ApiResponse> send(QByteArray method, QString path, std::optional<ApiQuery> query,
                                  QByteArray body, QString contentType, RequestOptions options,
                                  std::function<void(qint64, qint64)> progress = {});

    // The answer's body as a JSON object (anything else reads as an empty one); for a status of
    // 400 or more ApiException with its "error" text, else "Server error <status>".
    static JsonObject decode(int status, const QByteArray& body);
    static JsonObject decode(const ApiResponse& response) { return decode(response.status, response.body); }

    // Trimmed, without trailing "/"; an address without a scheme gets "https://", or
    // "http://" for a loopback host. The empty text stays empty.
    static QString normalize(const QString& address);
    // 127.0.0.0/8, ::1 and "localhost".
    static bool isLoopbackHost(const QString& host);
    // https, or http to a loopback host: the addresses a token or a download may travel to.
    static bool isSecureUrl(const QUrl& url);
    static bool isFailoverStatus(int status);

private:
    explicit ApiClient(ApiClientConfig config);

    struct Attempt;
    // One request to one address. identify: with the token (unless anonymous) and device name.
    QCoro::Task<Attempt> attempt(QByteArray method, QUrl url, QByteArray body, QString contentType,
                                 const RequestOptions& options, bool identify, std::int64_t limitMillis,
                                 std::function<void(qint64, qint64)> progress);

    ApiClientConfig config_;
    std::shared_ptr<ServerPool> ownPool_;
};
