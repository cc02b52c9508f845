#pragma once

// The aerodrome charts client: the chart list of an aerodrome (revalidated with its ETag on
// every opening), one chart's PDF (kept per AIRAC cycle, never asked again once held) and the
// PDF's pages as images. Everything fetched is kept in the offline cache so that charts opened
// once stay readable offline.

#include "planning/plates.h"
#include "services/api_client.h"
#include "services/offline_cache.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

// A failed charts request: HTTP status (0 without an answer) and the reason.
class PlatesError : public std::runtime_error {
public:
    PlatesError(int status, const QString& message)
        : std::runtime_error(message.toStdString()), status_(status)
    {
    }
    int status() const { return status_; }

private:
    int status_;
};


struct PlatesList {
    bool offline = false;
    AirportPlates plates;
};

class PlatesSource : public QObject {
    Q_OBJECT
public:
    // Requests go through the session's client (fail-over, sign-out on a refused token) and
    // are kept in the device's offline cache, whose flag tells when a copy is shown offline.
    PlatesSource(std::shared_ptr<ApiClient> client, OfflineCache& cache, QObject* parent = nullptr);
    ~PlatesSource() override;

    // The whole request may take this long, over every server tried.
    static constexpr std::int64_t listMillis = 60'000;
    static constexpr std::int64_t pdfMillis = 120'000;

    QCoro::Task<PlatesList> charts(QString icao);
    QCoro::Task<QByteArray> pdf(QString icao, QString airac, QString chartId);
    // Every page at 200 dots per inch as PNG, one after the other in page order.
    static QCoro::AsyncGenerator<QByteArray> pages(QByteArray pdf);

private:
    // The cached file, fetched when needed; failures as PlatesError.
    QCoro::Task<CachedFile> file(QString key, QString path, bool revalidate, std::int64_t waitMillis);

    std::shared_ptr<ApiClient> client_;
    OfflineCache& cache_;
};
