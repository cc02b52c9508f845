/*
 * Sends requests to the company server and turns the answers into JSON objects, raw answers or
 * exceptions. The calls end up in send, which walks the pool's addresses under one deadline and
 * lets attempt run a single HTTP exchange with each. attempt reports how the exchange ended as an
 * outcome, and send decides from it whether to answer, move on or throw; decode then maps a status
 * of 400 or more to ApiException. Only fetchCached with a full address goes round send and the
 * pool.
 */
#include "services/api_client.h"

#include "services/signal_await.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>


#include <algorithm>

namespace {

const QByteArray jsonType = QByteArrayLiteral("application/json");

QString mainContentType(const QByteArray& header)
{
    const qsizetype semicolon = header.indexOf(';');
    return QString::fromLatin1(semicolon < 0 ? header : header.left(semicolon)).trimmed();
}

// Failures where the request surely never reached the server.
bool failedBeforeSending(QNetworkReply::NetworkError error)
{
    // An error not listed counts as possibly sent, so send will not offer a request that may not
    // run twice to a second server after it.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// Values percent-encoded by hand: QUrlQuery leaves "+" and friends alone.
QUrl withQuery(QUrl url, const std::optional<ApiQuery>& query)
{
    if (!query) return url;
    QByteArray text;
    for (const auto& [key, value] : *query) {
        if (!text.isEmpty()) text += '&';
        text += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    // A null text removes the query with its "?", and strict mode keeps the escapes made above:
    // the pair "q" and "1+1 a" travels as "q=1%2B1%20a".
    url.setQuery(text.isEmpty() ? QString() : QString::fromLatin1(text), QUrl::StrictMode);
    return url;
}

// Cuts the query off before looking at the ending, so "/api/jobs/wait?after=7" counts as a long
// poll.
bool isLongPollPath(const QString& path)
{
    const QString bare = path.section(QLatin1Char('?'), 0, 0);
    return bare.endsWith(QLatin1String("/wait"));
}

} // namespace

// The response is filled for answered alone, notSent and errorText for failed alone. After a
// time-out notSent stays false, since the server may already have acted on the request.
struct ApiClient::Attempt {
    enum class Outcome { answered, timedOut, failed } outcome = Outcome::failed;
    bool notSent = false;
    QString errorText;
    ApiResponse response;
};

QByteArray ApiResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

std::shared_ptr<ApiClient> ApiClient::create(ApiClientConfig config)
{
    // The constructor is private, which rules out std::make_shared; shared_from_this in send and
    // fetchCached relies on this shared ownership.
    return std::shared_ptr<ApiClient>(new ApiClient(std::move(config)));
}

ApiClient::ApiClient(ApiClientConfig config) : config_(std::move(config))
{
    // Must come before the pool is built, so that the client's own pool holds the normalized
    // address.
    config_.baseUrl = normalize(config_.baseUrl);
    if (!config_.clock) config_.clock = &ServiceClock::system();
    if (!config_.network) config_.network = std::make_shared<QNetworkAccessManager>();
    if (!config_.pool) {
        ownPool_ = std::make_shared<ServerPool>(QStringList{config_.baseUrl});
        config_.pool = ownPool_;
    }
    config_.deviceName = config_.deviceName.left(100);
}

QString ApiClient::baseUrl() const
{
    const QString current = config_.pool->current();
    return current.isEmpty() ? config_.baseUrl : current;
}

std::int64_t ApiClient::timeoutMillis() const
{
    // A pool of 3 addresses gives 75,000 ms, one of 6 is held to 100,000 ms, and an empty pool
    // still gets 25,000 ms.
    return perServerMillis * std::clamp(config_.pool->size(), 1, 4);
}

QUrl ApiClient::uri(const QString& path, const std::optional<ApiQuery>& query) const
{
    return withQuery(QUrl(baseUrl() + path), query);
}

QString ApiClient::normalize(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty()) return text;
    const bool hasScheme = text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                           || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!hasScheme) {
        const QString host = QUrl(QStringLiteral("http://") + text).host();
        text.prepend(isLoopbackHost(host) ? QStringLiteral("http://") : QStringLiteral("https://"));
    }
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}

bool ApiClient::isLoopbackHost(const QString& host)
{
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) bare = bare.mid(1, bare.size() - 2);
    if (bare.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress ip;
    return ip.setAddress(bare) && ip.isLoopback();
}

bool ApiClient::isSecureUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return !url.host().isEmpty();
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool ApiClient::isFailoverStatus(int status)
{
    return (status >= 502 && status <= 504) || (status >= 520 && status <= 530);
}

JsonObject ApiClient::decode(int status, const QByteArray& body)
{
    JsonObject object;
    // A body that is not a JSON object leaves the object empty instead of failing, so an HTML page
    // with status 404 ends as "Server error 404".
    if (std::optional<Json> value = JsonText::tryParse(toStdView(body)); value && value->is_object())
        object = std::move(value->as_object());
    if (status >= 400) {
        const Json* error = object.if_contains("error");
        std::optional<QString> text = error ? jsonText(*error) : std::nullopt;
        throw ApiException(status, text && !text->isEmpty() ? *text : ApiException::serverErrorText(status));
    }
    return object;
}

// The options are held by reference across the wait, so the caller must keep them alive until the
// task ends, as send and fetchCached do.
QCoro::Task<ApiClient::Attempt> ApiClient::attempt(QByteArray method, QUrl url, QByteArray body,
                                                   QString contentType, const RequestOptions& options,
                                                   bool identify, std::int64_t limitMillis,
                                                   std::function<void(qint64, qint64)> progress)
{
    QNetworkRequest request(url);
    // Redirects are followed only within the same scheme, host and port, so the token is not
    // carried to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      contentType.isEmpty() ? jsonType : contentType.toLatin1());
    if (identify) {
        if (config_.token && !options.anonymous)
            request.setRawHeader("authorization", "Bearer " + config_.token->toUtf8());
        if (!config_.deviceName.isEmpty()) request.setRawHeader("x-device-name", config_.deviceName.toUtf8());
    }
    // Set last, because setRawHeader replaces an earlier value: a header given by the call wins
    // over the ones above.
    for (const auto& [name, value] : options.headers) request.setRawHeader(name, value);

    QNetworkReply* reply = body.isEmpty() && (method == "GET" || method == "DELETE")
                               ? config_.network->sendCustomRequest(request, method)
                               : config_.network->sendCustomRequest(request, method, body);
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [progress](qint64 received, qint64 total) { progress(received, total); });

    bool timedOut = false;
    std::unique_ptr<ServiceTimer> limit = config_.clock->makeTimer();
    // Aborting makes the reply finish, which ends the wait below. The check keeps a late tick from
    // turning a finished exchange into a time-out.
    QObject::connect(limit.get(), &ServiceTimer::timeout, reply, [&timedOut, reply] {
        if (reply->isFinished()) return;
        timedOut = true;
        reply->abort();
    });
    limit->start(limitMillis);

    // Our own single-shot awaiter: a reply can report finished() twice after an abort.
    if (!reply->isFinished()) co_await nextSignal(reply, &QNetworkReply::finished);
    limit->stop();

    Attempt result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked first, because the status may already have arrived when the limit cut the body off.
    // An answer such as 404 also makes the reply report an error, so the status and not
    // reply->error() tells answered from failed.
    if (timedOut) {
        result.outcome = Attempt::Outcome::timedOut;
    } else if (status.isValid() && status.toInt() > 0) {
        result.outcome = Attempt::Outcome::answered;
        ApiResponse& response = result.response;
        response.status = status.toInt();
        response.body = reply->readAll();
        response.contentType = mainContentType(reply->rawHeader("content-type"));
        response.etag = QString::fromLatin1(reply->rawHeader("etag"));
        for (const auto& pair : reply->rawHeaderPairs()) response.headers << pair;
    } else {
        result.outcome = Attempt::Outcome::failed;
        result.notSent = failedBeforeSending(reply->error());
        result.errorText = reply->errorString();
    }
    // Deferred, since this code may be running inside the reply's own finished signal.
    reply->deleteLater();
    co_return result;
}

QCoro::Task<ApiResponse> ApiClient::send(QByteArray method, QString path, std::optional<ApiQuery> query,
                                         QByteArray body, QString contentType, RequestOptions options,
                                         std::function<void(qint64, qint64)> progress)
{
    const std::shared_ptr<ApiClient> self = shared_from_this(); // alive until the request ends
    const ServiceClock& clock = *config_.clock;
    const bool longPoll = isLongPollPath(path);
    const bool repeatable = options.repeatable.value_or(method != "POST");
    // waitMillis replaces both limits at once. By default a pool of 2 gets 50 s overall and 25 s
    // per server, a long poll 40 s and 35 s. With a waitMillis of 60,000 a first server that hangs
    // uses up the time of the others.
    const std::int64_t overall =
        options.waitMillis.value_or(longPoll ? longPollClientMillis : timeoutMillis());
    const std::int64_t perAttempt = options.waitMillis.value_or(longPoll ? longPollAttemptMillis : perServerMillis);
    const std::int64_t deadline = clock.nowMillis() + overall;

    QStringList order = config_.pool->attemptOrder();
    if (order.isEmpty()) order << config_.baseUrl;
    const std::shared_ptr<ServerPool> pool = config_.pool;

    bool lastTimedOut = false;
    QStringList tried;
    for (const QString& server : order) {
        // Each attempt gets what is left of the shared deadline: after a long poll spent 35 s on
        // the first server, the second has min(35, 5) = 5 s.
        const std::int64_t remaining = deadline - clock.nowMillis();
        if (remaining <= 0) break;
        tried << server;
        const QUrl url = withQuery(QUrl(server + path), query);
        Attempt result = co_await attempt(method, url, body, contentType, options, true,
                                          std::min(perAttempt, remaining), progress);
        if (result.outcome == Attempt::Outcome::answered) {
            // A request that may not run twice gets such a status as its answer instead of moving
            // on.
            if (repeatable && isFailoverStatus(result.response.status)) {
                lastTimedOut = false;
                continue;
            }
            result.response.server = server;
            pool->answeredBy(server);
            // Reported only when the client's token belonged to the request; self keeps this
            // client alive through the callback.
            if (result.response.status == 401 && config_.token && !options.anonymous && config_.unauthorized)
                config_.unauthorized();
            co_return std::move(result.response);
        }
        lastTimedOut = result.outcome == Attempt::Outcome::timedOut;
        // A time-out ends such a request here, because notSent is set only for failed attempts; a
        // refused connection lets even a POST go on.
        if (!repeatable && !result.notSent) {
            if (lastTimedOut) throw NetworkError(NetworkError::Kind::timeout, ApiTexts::timedOut);
            throw NetworkError(NetworkError::Kind::connection, result.errorText);
        }
    }
    // Also reached when the deadline ran out between servers. The last attempt alone picks the
    // error: refused then timed out gives NetworkError, timed out then refused gives ApiException
    // with status 0 and the addresses tried.
    pool->allFailed();
    if (lastTimedOut) throw NetworkError(NetworkError::Kind::timeout, ApiTexts::timedOut);
    throw ApiException(0, ApiTexts::noServerAt(tried));
}

QCoro::Task<JsonObject> ApiClient::getJson(QString path, ApiQuery query, RequestOptions options)
{
    // Locals, not temporaries, in co_await expressions: g++ 12 destroys some temporaries twice.
    std::optional<ApiQuery> sent;
    // An empty query is passed as none, so that one written in the path survives; an empty list
    // would erase it.
    if (!query.isEmpty()) sent = query;
    const ApiResponse response = co_await send("GET", path, sent, {}, {}, options);
    co_return decode(response);
}

QCoro::Task<JsonObject> ApiClient::postJson(QString path, JsonObject body, RequestOptions options)
{
    const ApiResponse response =
        co_await send("POST", path, std::nullopt, JsonText::serialize(body), {}, options);
    co_return decode(response);
}

QCoro::Task<JsonObject> ApiClient::putBytes(QString path, QByteArray bytes, QString contentType,
                                            RequestOptions options)
{
    const ApiResponse response = co_await send("PUT", path, std::nullopt, bytes, contentType, options);
    co_return decode(response);
}

QCoro::Task<JsonObject> ApiClient::deleteJson(QString path, RequestOptions options)
{
    const ApiResponse response = co_await send("DELETE", path, std::nullopt, {}, {}, options);
    co_return decode(response);
}

QCoro::Task<ApiResponse> ApiClient::getBytes(QString path, ApiQuery query, RequestOptions options)
{
    std::optional<ApiQuery> sent;
    if (!query.isEmpty()) sent = query;
    ApiResponse response = co_await send("GET", path, sent, {}, {}, options);
    if (response.status >= 400) decode(response);
    co_return response;
}

QCoro::Task<CachedFetch> ApiClient::fetchCached(QString pathOrUrl, std::optional<QString> etag,
                                                std::int64_t waitMillis)
{
    // attempt does not keep the client alive by itself as send does, and the branch for a full
    // address calls it directly.
    const std::shared_ptr<ApiClient> self = shared_from_this();
    RequestOptions options{.waitMillis = waitMillis};
    if (etag && !etag->isEmpty()) options.headers << std::pair(QByteArrayLiteral("if-none-match"), etag->toLatin1());
    const bool absolute = pathOrUrl.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                          || pathOrUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    ApiResponse response;
    if (absolute) {
        // Another site: one attempt, without the token and the device name.
        Attempt result = co_await attempt("GET", QUrl(pathOrUrl), {}, {}, options, false, waitMillis, {});
        if (result.outcome == Attempt::Outcome::timedOut)
            throw NetworkError(NetworkError::Kind::timeout, ApiTexts::timedOut);
        if (result.outcome == Attempt::Outcome::failed)
            throw NetworkError(NetworkError::Kind::connection, result.errorText);
        response = std::move(result.response);
    } else {
        response = co_await send("GET", pathOrUrl, std::nullopt, {}, {}, options);
    }
    CachedFetch fetched;
    // A 304 brings no bytes, so the caller has to use its stored copy, under the tag it sent.
    if (response.status == 304) {
        fetched.notModified = true;
        fetched.etag = etag.value_or(QString());
        co_return fetched;
    }
    if (response.status >= 400) decode(response);
    fetched.bytes = std::move(response.body);
    fetched.etag = response.etag;
    fetched.contentType = response.contentType;
    co_return fetched;
}

QCoro::Task<JsonObject> ApiClient::longPoll(QString path, ApiQuery query)
{
    // send recognises a long poll by the path and not by this call, so the path has to end in
    // "/wait" to get the longer limits. They leave 10 s beyond the server's 25 s for one attempt.
    query << std::pair(QStringLiteral("timeout"), QString::number(longPollServerSeconds));
    co_return co_await getJson(path, query);
}

QCoro::Task<JsonObject> ApiClient::info()
{
    RequestOptions request{.anonymous = true};
    co_return co_await getJson(QStringLiteral("/api/info"), {}, std::move(request));
}

QCoro::Task<std::optional<ApiResponse>> ApiClient::getBlob(QString id)
{
    // Encoding keeps the id one path segment: "a/b" is asked for as "/api/blobs/a%2Fb".
    const QString path = QStringLiteral("/api/blobs/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    ApiResponse response = co_await send("GET", path, std::nullopt, {}, {}, RequestOptions());
    // Has to precede the next check, where decode would throw for 404 as well.
    if (response.status == 404) co_return std::nullopt;
    if (response.status >= 400) decode(response);
    co_return std::optional<ApiResponse>(std::move(response));
}

QCoro::Task<JsonObject> ApiClient::putBlob(QString id, QByteArray bytes, QString contentType)
{
    const QString path = QStringLiteral("/api/blobs/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    // Named here because attempt labels a body without a type as JSON.
    const QString type = contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType;
    co_return co_await putBytes(path, bytes, type);
}
