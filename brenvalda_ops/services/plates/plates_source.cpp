/*
 * Fetches chart lists and chart PDFs through the offline cache and turns a PDF into PNG images.
 * Both requests go through file(), which hands the cache a fetch callback and turns the client's
 * API and network exceptions into PlatesError. The list is parsed here, while the PDF bytes are
 * passed on as received. pages() uses neither the client nor the cache.
 */
#include "services/plates/plates_source.h"

#include "services/api_exception.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QTemporaryFile>

PlatesSource::PlatesSource(std::shared_ptr<ApiClient> client, OfflineCache& cache, QObject* parent)
    : QObject(parent), client_(std::move(client)), cache_(cache)
{
}

PlatesSource::~PlatesSource() = default;

QCoro::Task<CachedFile> PlatesSource::file(QString key, QString path, bool revalidate, std::int64_t waitMillis)
{
    // The callback captures the shared pointer and not this, so running it needs no member of this
    // object.
    const std::shared_ptr<ApiClient> client = client_;
    // The path arrives percent-encoded and is kept as it is.
    OfflineCache::Fetch fetch = [client, path, waitMillis](std::optional<QString> etag) {
        return client->fetchCached(path, std::move(etag), waitMillis);
    };
    const CacheGetOptions options{.revalidate = revalidate};
    try {
        co_return co_await cache_.get(key, std::move(fetch), options);
    } catch (const ApiException& e) {
        throw PlatesError(e.status(), e.message());
    } catch (const NetworkError& e) {
        throw PlatesError(0, e.message());
    }
}

QCoro::Task<PlatesList> PlatesSource::charts(QString icao)
{
    const QString key = PlatesPaths::listKey(icao);
    const QString path = PlatesPaths::listPath(icao);
    const CachedFile list = co_await file(key, path, true, listMillis);
    const auto json = JsonText::tryParse(toStdView(list.bytes));
    // Text that is not JSON, or JSON whose top level is not an object, is reported with status 0,
    // just like a network failure.
    if (!json || !json->is_object()) throw PlatesError(0, QStringLiteral("The chart list could not be read"));
    co_return PlatesList{list.offline, AirportPlates::fromJson(json->get_object())};
}

QCoro::Task<QByteArray> PlatesSource::pdf(QString icao, QString airac, QString chartId)
{
    const QString key = PlatesPaths::pdfKey(icao, airac, chartId);
    // The cycle goes into the key but not into the path, so a new cycle is looked up as a new
    // file.
    const QString path = PlatesPaths::pdfPath(icao, chartId);
    const CachedFile chart = co_await file(key, path, false, pdfMillis);
    co_return chart.bytes;
}

QCoro::AsyncGenerator<QByteArray> PlatesSource::pages(QByteArray pdf)
{
    // The document reads from a file: loading from a device would not report errors at once.
    QTemporaryFile file;
    // A failed write or an unreadable PDF ends the sequence without a page and without an
    // exception. The flush matters because the document opens the file by name and would miss
    // bytes still buffered here.
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) co_return;
    // Declared after the temporary file so that it is destroyed first, before the file is removed.
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None) co_return;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        // A point is 1/72 inch: an A4 page of 595 x 842 points becomes 1653 x 2339 pixels.
        const QSize pixels = (points * 200.0 / 72.0).toSize();
        const QImage image = document.render(page, pixels);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_yield png;
    }
}

