#pragma once

// The aerodrome charts client: the chart list of an aerodrome (revalidated with its ETag on
// every opening), one chart's PDF (kept per AIRAC cycle, never asked again once held) and the
// PDF's pages as images. Everything fetched is kept on the device so that charts opened once
// stay readable offline.

#include "planning/plates.h"
#include "services/offline_cache.h" // CachedFile

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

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


// Where fetched files are kept between runs.
class PlatesCache {
public:
    virtual ~PlatesCache() = default;
    virtual std::optional<CachedFile> get(const QString& key) = 0;
    virtual void put(const CachedFile& file) = 0;
};

// One file per key in a directory; file names are digests of the keys, so no key can name a
// path outside it.
class DirectoryPlatesCache : public PlatesCache {
public:
    explicit DirectoryPlatesCache(QDir dir);
    std::optional<CachedFile> get(const QString& key) override;
    void put(const CachedFile& file) override;

private:
    QString pathOf(const QString& key, const char* suffix) const;
    QDir dir_;
};

struct PlatesList {
    bool offline = false;
    AirportPlates plates;
};

class PlatesSource : public QObject {
    Q_OBJECT
public:
    // `token` is the session token sent with every request (none without a session).
    PlatesSource(QNetworkAccessManager& network, QUrl baseUrl, QString token, PlatesCache& cache,
                 QObject* parent = nullptr);
    ~PlatesSource() override;

    QCoro::Task<PlatesList> charts(QString icao);
    QCoro::Task<QByteArray> pdf(QString icao, QString airac, QString chartId);
    // Every page at 200 dots per inch as PNG, one after the other in page order.
    static QCoro::AsyncGenerator<QByteArray> pages(QByteArray pdf);

private:
    struct Reply {
        int status = 0;
        QByteArray body;
        QString etag;
        QString contentType;
        std::optional<PlatesError> error;
    };
    // Failures travel as values inside; only the public operations throw.
    struct Outcome {
        std::optional<CachedFile> file;
        std::optional<PlatesError> error;
    };
    struct Lookup;

    QCoro::Task<Reply> get(QString path, std::optional<QString> etag, std::chrono::milliseconds timeout);
    QCoro::Task<Outcome> cached(QString key, QString path, bool revalidate, std::chrono::milliseconds timeout);
    QCoro::Task<Outcome> lookup(QString key, QString path, bool revalidate, std::chrono::milliseconds timeout);

    QNetworkAccessManager& network_;
    QUrl baseUrl_;
    QString token_;
    PlatesCache& cache_;
    // Requests for one key that run at the same time share one lookup.
    QHash<QString, std::shared_ptr<Lookup>> running_;
};
