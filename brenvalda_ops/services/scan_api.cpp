/*
 * Talks to the building-scan part of the server's HTTP interface. The JSON calls build a Request
 * with jsonRequest and pass it to call or scanCall, which await send and decode what it brings
 * back; photo, putPhoto, model and putWork use send directly, for raw bytes or a body that is not
 * JSON. A missing HTTP status or an expired limit surfaces as NetworkError, an error status or an
 * unusable answer as ApiException. Downloaded models go through a cache held with the store, which
 * model fills and remove empties for one scan.
 */
#include "services/scan_api.h"

#include "model/number.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "services/signal_await.h"
#include "services/store_state.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <map>

namespace {

// The bytes and their entity tag are replaced together: a 304 answer to the tag means exactly
// these bytes. The tag is not empty, as model keeps nothing without one.
struct ScanModelCacheEntry {
    QByteArray bytes;
    QByteArray etag;
};

struct ScanModelCache {
    std::map<QString, ScanModelCacheEntry> byScan;
};

// The map belongs to the store's state, not to one ScanApi. An entry may go or change while a
// coroutine waits, so look it up again after each co_await and keep no iterator across one.
std::map<QString, ScanModelCacheEntry>& scanModelCache(const Repo& store) { return StoreState::of<ScanModelCache>(store).byScan; }

// Strict UTF-8 and a JSON object, else an empty object; ApiException from 400 on.
JsonObject scanApiDecode(int status, const QByteArray& body)
{
    // Stateless makes a sequence cut off at the end of the body an error as well. The decoding
    // itself runs when the result becomes a QString, so hasError means something only after the
    // next line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    // A body that is not UTF-8 is passed on as empty, but with its status: a 502 with a Latin-1
    // error page still throws for the 502.
    return ApiClient::decode(status, utf8.hasError() ? QByteArray() : text.toUtf8());
}

// Reached only with a status below 400, so the exception carries 0: the fault lies in the content
// of the answer, not in its HTTP status.
BuildingScan scanApiScan(const JsonObject& object)
{
    std::optional<BuildingScan> scan = BuildingScan::fromJson(object);
    if (!scan) throw ApiException(0, QStringLiteral("The server's answer holds no building scan"));
    return *scan;
}

} // namespace

// The store is held by plain pointer and must outlive this object. The client must not be null, as
// it is used unchecked; a null network manager is replaced by one of its own.
ScanApi::ScanApi(const Repo& store, std::shared_ptr<ApiClient> client, std::shared_ptr<QNetworkAccessManager> http)
    : store_(&store), client_(std::move(client)), http_(std::move(http))
{
    if (!http_) http_ = std::make_shared<QNetworkAccessManager>();
}

// The time limits in send run on this clock too, so a clock set in the client's configuration also
// decides when requests expire.
const ServiceClock& ScanApi::clock() const
{
    return client_->config().clock ? *client_->config().clock : ServiceClock::system();
}

// No body and an empty object differ: std::nullopt leaves the body and the content type empty,
// while JsonObject{}, as cancel passes it, is sent as "{}".
ScanApi::Request ScanApi::jsonRequest(QByteArray method, QString path, std::optional<JsonObject> body,
                                     std::int64_t limitMillis)
{
    Request request;
    request.method = std::move(method);
    request.path = std::move(path);
    if (body) {
        request.body = JsonText::serialize(*body);
        request.contentType = QByteArrayLiteral("application/json; charset=utf-8");
    }
    request.limitMillis = limitMillis;
    return request;
}

// Sends one request and waits for its end. Takes the request by value, since the coroutine needs
// it beyond the caller's expression. Any HTTP status, 404 or 500 included, comes back as an
// Answer; judging it is left to the caller.
QCoro::Task<ScanApi::Answer> ScanApi::send(Request r)
{
    QNetworkRequest request(client_->uri(QStringLiteral("/api/scans") + r.path));
    request.setRawHeader("content-type", r.contentType.isEmpty() ? QByteArrayLiteral("application/json") : r.contentType);
    if (const std::optional<QString>& token = client_->token())
        request.setRawHeader("authorization", "Bearer " + token->toUtf8());
    // Set last, so an extra header of the same name replaces the content type or the token set
    // above.
    for (const auto& [name, value] : r.extra) request.setRawHeader(name, value);
    // A stream is read while it is being sent and must stay open and alive until the reply has
    // finished. Only a GET or DELETE without a body goes out without data; an empty PUT is still
    // sent with a body of no bytes.
    QNetworkReply* reply = nullptr;
    if (r.stream)
        reply = http_->sendCustomRequest(request, r.method, r.stream);
    else if (r.body.isEmpty() && (r.method == "GET" || r.method == "DELETE"))
        reply = http_->sendCustomRequest(request, r.method);
    else
        reply = http_->sendCustomRequest(request, r.method, r.body);

    // Tells an expired limit from every other way the reply can end, since both arrive as
    // finished. It is set before abort, which may emit finished before it returns.
    bool timedOut = false;
    std::unique_ptr<ServiceTimer> limit = clock().makeTimer();
    QObject::connect(limit.get(), &ServiceTimer::timeout, reply, [&timedOut, reply] {
        if (reply->isFinished()) return;
        timedOut = true;
        reply->abort();
    });
    ServiceTimer* limitTimer = limit.get();
    // Unless whole is set, the limit ends once the answer's head is there, so a long body may take
    // its time. The timer is the context of the connection, which therefore goes with it when send
    // ends, though the reply lives a little longer.
    if (!r.whole) QObject::connect(reply, &QNetworkReply::metaDataChanged, limitTimer, [limitTimer] { limitTimer->stop(); });
    limit->start(r.limitMillis);
    // A reply that has already finished does not emit the signal again; waiting for it then would
    // never end.
    if (!reply->isFinished()) co_await nextSignal(reply, &QNetworkReply::finished);
    limit->stop();
    // The reply is deleted only once the event loop runs again. It stays readable below because
    // nothing after this line waits; keep it so.
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before the status: a whole download cut off midway already has its 200, and its
    // partial body would otherwise pass for the answer.
    if (timedOut) throw NetworkError(NetworkError::Kind::timeout, ApiTexts::timedOut);
    if (!status.isValid() || status.toInt() <= 0) throw NetworkError(NetworkError::Kind::connection, reply->errorString());
    Answer answer;
    answer.status = status.toInt();
    answer.body = reply->readAll();
    answer.etag = reply->rawHeader("etag");
    co_return answer;
}

QCoro::Task<JsonObject> ScanApi::call(Request request)
{
    const Answer answer = co_await send(request);
    co_return scanApiDecode(answer.status, answer.body);
}

QCoro::Task<BuildingScan> ScanApi::scanCall(Request request)
{
    const JsonObject object = co_await call(request);
    co_return scanApiScan(object);
}

QCoro::Task<QList<BuildingScan>> ScanApi::list(QString baseId)
{
    // Writes spaces the form way, as plus signs. A real plus is already encoded by then, so the
    // two stay apart: "a b+c" becomes "a+b%2Bc".
    const QString path = QStringLiteral("/?baseId=") + QString::fromLatin1(QUrl::toPercentEncoding(baseId)).replace(QStringLiteral("%20"), QStringLiteral("+"));
    const Request request = jsonRequest("GET", path, std::nullopt);
    const JsonObject object = co_await call(request);
    QList<BuildingScan> scans;
    const Json* list = object.if_contains("scans");
    if (!list || list->is_null()) co_return scans;
    if (!list->is_array()) throw ApiException(0, QStringLiteral("The server's list of scans is no list"));
    // Skips an entry that is no scan, so that one of them does not cost the whole list;
    // photoIndices throws in the same case.
    for (const Json& entry : list->as_array())
        if (std::optional<BuildingScan> scan = BuildingScan::fromJson(entry)) scans.append(*scan);
    co_return scans;
}

QCoro::Task<BuildingScan> ScanApi::get(QString id)
{
    const Request request = jsonRequest("GET", u'/' + id, std::nullopt);
    co_return co_await scanCall(request);
}

QCoro::Task<BuildingScan> ScanApi::create(QString baseId, QString name)
{
    JsonObject body;
    body["baseId"] = toJson(baseId);
    body["name"] = toJson(name);
    const Request request = jsonRequest("POST", QStringLiteral("/"), body);
    co_return co_await scanCall(request);
}

QCoro::Task<BuildingScan> ScanApi::rename(QString id, QString name)
{
    JsonObject body;
    body["name"] = toJson(name);
    const Request request = jsonRequest("POST", u'/' + id, body);
    co_return co_await scanCall(request);
}

QCoro::Task<> ScanApi::remove(QString id)
{
    // Dropped before the server is asked: should the request fail, the scan merely loses its kept
    // model and the next call downloads it again.
    scanModelCache(*store_).erase(id);
    const Request request = jsonRequest("DELETE", u'/' + id, std::nullopt);
    co_await call(request);
}

QCoro::Task<QList<int>> ScanApi::photoIndices(QString id)
{
    const Request request = jsonRequest("GET", u'/' + id + QStringLiteral("/photos"), std::nullopt);
    const JsonObject object = co_await call(request);
    QList<int> indices;
    const Json* photos = object.if_contains("photos");
    if (!photos || photos->is_null()) co_return indices;
    if (!photos->is_array()) throw ApiException(0, QStringLiteral("The server's list of photos is no list"));
    for (const Json& n : photos->as_array()) {
        const std::optional<int> index = Numbers::whole<int>(n);
        if (!index) throw ApiException(0, QStringLiteral("The server's list of photos holds no numbers"));
        indices.append(*index);
    }
    co_return indices;
}

QCoro::Task<QByteArray> ScanApi::photo(QString id, int n)
{
    Request request = jsonRequest("GET", QStringLiteral("/%1/photos/%2").arg(id).arg(n), std::nullopt, 90'000);
    request.whole = true;
    const Answer answer = co_await send(request);
    // Called only for the exception it throws from 400 on. Below that the body is the image itself
    // and must not be decoded as JSON.
    if (answer.status >= 400) scanApiDecode(answer.status, answer.body);
    co_return answer.body;
}

QCoro::Task<BuildingScan> ScanApi::putPhoto(QString id, int n, QByteArray jpeg)
{
    // The limit runs until the answer's head arrives, so the upload of the photo counts towards
    // the 90 seconds.
    Request request = jsonRequest("PUT", QStringLiteral("/%1/photos/%2").arg(id).arg(n), std::nullopt, 90'000);
    request.body = jpeg;
    request.contentType = QByteArrayLiteral("image/jpeg");
    const Answer answer = co_await send(request);
    co_return scanApiScan(scanApiDecode(answer.status, answer.body));
}

// A bare URL cannot carry the authorization header that send sets, so the token travels in the
// query, empty when there is none.
QUrl ScanApi::photosZipUri(const QString& id) const
{
    return client_->uri(QStringLiteral("/api/scans/") + id + QStringLiteral("/photos.zip"),
                        ApiQuery{{QStringLiteral("t"), client_->token().value_or(QString())}});
}

// Asks with the kept entity tag, if any. A 304 or a NetworkError gives the kept model, a new body
// replaces it, and an error status throws even when a model is kept.
QCoro::Task<ScanModel> ScanApi::model(QString id)
{
    auto& cache = scanModelCache(*store_);
    QList<std::pair<QByteArray, QByteArray>> extra;
    if (auto it = cache.find(id); it != cache.end()) extra.append({"if-none-match", it->second.etag});
    Answer answer;
    try {
        Request request = jsonRequest("GET", u'/' + id + QStringLiteral("/model"), std::nullopt, 120'000);
        request.whole = true;
        request.extra = extra;
        answer = co_await send(request);
    } catch (const NetworkError&) {
        // Looked up anew, because remove may have dropped the entry during the wait. Without one
        // the NetworkError goes on to the caller.
        auto it = cache.find(id);
        if (it == cache.end()) throw;
        const QByteArray bytes = it->second.bytes;
        co_return ScanModel::fromGlb(bytes);
    }
    if (answer.status == 304) {
        if (auto it = cache.find(id); it != cache.end()) {
            const QByteArray bytes = it->second.bytes;
            co_return ScanModel::fromGlb(bytes);
        }
    }
    if (answer.status >= 400) scanApiDecode(answer.status, answer.body);
    ScanModel model = ScanModel::fromGlb(answer.body);
    // Stored only after parsing, so that an exception from it leaves the older entry in place.
    // Without a tag there would be nothing to ask the server with next time.
    if (!answer.etag.isEmpty()) cache[id] = ScanModelCacheEntry{answer.body, answer.etag};
    co_return model;
}

QCoro::Task<RoomPlanPtr> ScanApi::rooms(QString id)
{
    const Request request = jsonRequest("GET", u'/' + id + QStringLiteral("/rooms"), std::nullopt);
    const JsonObject object = co_await call(request);
    co_return RoomPlan::fromJson(object);
}

QCoro::Task<> ScanApi::saveRooms(QString id, RoomPlanPtr plan)
{
    // The plan must not be null. Its JSON is made before the first wait, so later changes to the
    // plan do not reach this request.
    const Request request = jsonRequest("PUT", u'/' + id + QStringLiteral("/rooms"), plan->toJson());
    co_await call(request);
}

QCoro::Task<RoomPlanPtr> ScanApi::detectRooms(QString id, double doorWidth, double minRoomArea)
{
    JsonObject body;
    body["doorWidth"] = doorWidth;
    body["minRoomArea"] = minRoomArea;
    // The server's answer has to begin within 90 seconds, so the time it spends detecting counts.
    const Request request = jsonRequest("POST", u'/' + id + QStringLiteral("/detect-rooms"), body, 90'000);
    const JsonObject object = co_await call(request);
    co_return RoomPlan::fromJson(object);
}

QCoro::Task<BuildingScan> ScanApi::start(QString id, double ceilingHeight, bool flipUp, bool local)
{
    JsonObject body;
    body["ceilingHeight"] = ceilingHeight;
    body["flipUp"] = flipUp;
    // Only tells the server who builds; no local work is started here.
    body["builder"] = local ? "local" : "server";
    const Request request = jsonRequest("POST", u'/' + id + QStringLiteral("/start"), body);
    co_return co_await scanCall(request);
}

QCoro::Task<BuildingScan> ScanApi::cancel(QString id)
{
    const Request request = jsonRequest("POST", u'/' + id + QStringLiteral("/cancel"), JsonObject{});
    co_return co_await scanCall(request);
}

QCoro::Task<BuildingScan> ScanApi::discardPhotos(QString id)
{
    const Request request = jsonRequest("POST", u'/' + id + QStringLiteral("/discard-photos"), JsonObject{});
    co_return co_await scanCall(request);
}

QCoro::Task<BuildingScan> ScanApi::confirm(QString id)
{
    const Request request = jsonRequest("POST", u'/' + id + QStringLiteral("/confirm"), JsonObject{});
    co_return co_await scanCall(request);
}

QCoro::Task<> ScanApi::localProgress(QString id, QString stage, double progress)
{
    JsonObject body;
    body["stage"] = toJson(stage);
    body["progress"] = progress;
    const Request request = jsonRequest("POST", u'/' + id + QStringLiteral("/local-progress"), body);
    co_await call(request);
}

QCoro::Task<BuildingScan> ScanApi::localDone(QString id)
{
    const Request request = jsonRequest("POST", u'/' + id + QStringLiteral("/local-done"), JsonObject{});
    co_return co_await scanCall(request);
}

QCoro::Task<> ScanApi::localFailed(QString id, QString message)
{
    JsonObject body;
    body["message"] = toJson(message);
    const Request request = jsonRequest("POST", u'/' + id + QStringLiteral("/local-failed"), body);
    co_await call(request);
}

QCoro::Task<> ScanApi::putWork(QString id, QString file, QIODevice* stream, std::int64_t length)
{
    // Half an hour for the whole upload, as the limit stops only at the answer's head.
    Request request = jsonRequest("PUT", u'/' + id + QStringLiteral("/work/") + file, std::nullopt, 1'800'000);
    request.contentType = QByteArrayLiteral("application/octet-stream");
    // Announced ahead of the body, so it must equal the number of bytes the stream gives from its
    // current position.
    request.extra = {{"content-length", QByteArray::number(length)}};
    request.stream = stream;
    const Answer answer = co_await send(request);
    scanApiDecode(answer.status, answer.body);
}
