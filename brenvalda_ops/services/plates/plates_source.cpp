#include "services/plates/plates_source.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPdfDocument>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <qcoro/qcoronetworkreply.h>

using namespace std::chrono_literals;

// The result of a lookup that several requests wait for; the waiting ones are resumed when
// it is done.
struct PlatesSource::Lookup {
    Outcome outcome;
    bool finished = false;
    std::vector<std::coroutine_handle<>> waiting;

    struct Awaiter {
        Lookup& lookup;
        bool await_ready() const noexcept { return lookup.finished; }
        void await_suspend(std::coroutine_handle<> handle) { lookup.waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter done() { return Awaiter{*this}; }
};

DirectoryPlatesCache::DirectoryPlatesCache(QDir dir) : dir_(std::move(dir)) { dir_.mkpath(QStringLiteral(".")); }

QString DirectoryPlatesCache::pathOf(const QString& key, const char* suffix) const
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return dir_.filePath(QString::fromLatin1(digest) + QLatin1String(suffix));
}

std::optional<CachedFile> DirectoryPlatesCache::get(const QString& key)
{
    QFile meta(pathOf(key, ".json")), body(pathOf(key, ".bin"));
    if (!meta.open(QIODevice::ReadOnly) || !body.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto parsed = JsonText::tryParse(toStdView(meta.readAll()));
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const JsonObject& o = parsed->get_object();
    auto text = [&](const char* k) {
        const Json* v = o.if_contains(k);
        return v ? jsonText(*v).value_or(QString()) : QString();
    };
    if (text("key") != key) return std::nullopt;
    return CachedFile{key, body.readAll(), text("etag"), text("contentType"),
                      QDateTime::fromString(text("checkedAt"), Qt::ISODateWithMs), false};
}

void DirectoryPlatesCache::put(const CachedFile& file)
{
    // Body first, then the description that makes it visible: a crash in between leaves the
    // previous copy readable.
    QSaveFile body(pathOf(file.key, ".bin"));
    if (!body.open(QIODevice::WriteOnly)) return;
    body.write(file.bytes);
    if (!body.commit()) return;
    JsonObject o;
    o["key"] = toJson(file.key);
    o["etag"] = toJson(file.etag);
    o["contentType"] = toJson(file.contentType);
    o["checkedAt"] = toJson(file.checkedAt.toUTC().toString(Qt::ISODateWithMs));
    QSaveFile meta(pathOf(file.key, ".json"));
    if (!meta.open(QIODevice::WriteOnly)) return;
    meta.write(JsonText::serialize(o));
    meta.commit();
}

PlatesSource::PlatesSource(QNetworkAccessManager& network, QUrl baseUrl, QString token, PlatesCache& cache,
                           QObject* parent)
    : QObject(parent), network_(network), baseUrl_(std::move(baseUrl)), token_(std::move(token)), cache_(cache)
{
}

PlatesSource::~PlatesSource() = default;

QCoro::Task<PlatesSource::Reply> PlatesSource::get(QString path, std::optional<QString> etag,
                                                   std::chrono::milliseconds timeout)
{
    // The path arrives percent-encoded and is kept as it is.
    QNetworkRequest request(QUrl(baseUrl_.toString(QUrl::StripTrailingSlash) + path));
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!token_.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    if (etag && !etag->isEmpty()) request.setRawHeader("if-none-match", etag->toUtf8());

    QNetworkReply* reply = network_.get(request);
    // The reply is released with the event loop, not inside the awaiting frame.
    const auto release = qScopeGuard([reply] { reply->deleteLater(); });
    co_await reply;

    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.etag = QString::fromUtf8(reply->rawHeader("etag"));
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (out.status == 0) {
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError;
        out.error = PlatesError(0, timedOut ? QStringLiteral("The server did not answer in time") : reply->errorString());
    } else if (out.status > 399) {
        // The server's own reason when it sends one.
        QString reason;
        if (const auto doc = JsonText::tryParse(toStdView(out.body)); doc && doc->is_object())
            if (const Json* error = doc->get_object().if_contains("error")) reason = jsonText(*error).value_or(QString());
        out.error = PlatesError(out.status, reason.isEmpty() ? QStringLiteral("HTTP %1").arg(out.status) : reason);
    }
    co_return out;
}

QCoro::Task<PlatesSource::Outcome> PlatesSource::lookup(QString key, QString path, bool revalidate,
                                                        std::chrono::milliseconds timeout)
{
    std::optional<CachedFile> copy = cache_.get(key);
    if (copy && !revalidate) co_return Outcome{copy, std::nullopt};
    std::optional<QString> etag;
    if (copy) etag = copy->etag;
    const Reply reply = co_await get(path, etag, timeout);
    if (reply.error) {
        if (!copy) co_return Outcome{std::nullopt, reply.error};
        copy->offline = true;
        co_return Outcome{copy, std::nullopt};
    }
    if (reply.status == 304 && copy) {
        copy->checkedAt = QDateTime::currentDateTimeUtc();
        cache_.put(*copy);
        co_return Outcome{copy, std::nullopt};
    }
    CachedFile fresh{key, reply.body, reply.etag, reply.contentType, QDateTime::currentDateTimeUtc(), false};
    cache_.put(fresh);
    co_return Outcome{fresh, std::nullopt};
}

QCoro::Task<PlatesSource::Outcome> PlatesSource::cached(QString key, QString path, bool revalidate,
                                                        std::chrono::milliseconds timeout)
{
    if (const auto running = running_.value(key)) {
        co_await running->done();
        // Each waiter takes its own copy; the shared outcome stays for the others.
        Outcome shared = running->outcome;
        co_return shared;
    }
    const auto mine = std::make_shared<Lookup>();
    running_.insert(key, mine);
    mine->outcome = co_await lookup(key, path, revalidate, timeout);
    mine->finished = true;
    running_.remove(key);
    const auto waiting = std::exchange(mine->waiting, {});
    for (const auto& handle : waiting) handle.resume();
    Outcome own = mine->outcome;
    co_return own;
}

QCoro::Task<PlatesList> PlatesSource::charts(QString icao)
{
    const QString key = PlatesPaths::listKey(icao);
    const QString path = PlatesPaths::listPath(icao);
    const Outcome outcome = co_await cached(key, path, true, 60s);
    if (outcome.error) throw *outcome.error;
    const CachedFile& file = *outcome.file;
    const auto json = JsonText::tryParse(toStdView(file.bytes));
    if (!json || !json->is_object()) throw PlatesError(0, QStringLiteral("The chart list could not be read"));
    co_return PlatesList{file.offline, AirportPlates::fromJson(json->get_object())};
}

QCoro::Task<QByteArray> PlatesSource::pdf(QString icao, QString airac, QString chartId)
{
    const QString key = PlatesPaths::pdfKey(icao, airac, chartId);
    const QString path = PlatesPaths::pdfPath(icao, chartId);
    const Outcome outcome = co_await cached(key, path, false, 120s);
    if (outcome.error) throw *outcome.error;
    co_return outcome.file->bytes;
}

QCoro::AsyncGenerator<QByteArray> PlatesSource::pages(QByteArray pdf)
{
    // The document reads from a file: loading from a device would not report errors at once.
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) co_return;
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None) co_return;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        const QSize pixels = (points * 200.0 / 72.0).toSize();
        const QImage image = document.render(page, pixels);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_yield png;
    }
}

