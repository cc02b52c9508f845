#pragma once

// The device's copies of server files for offline use. Each entry keeps its bytes, entity
// tag, content type and time of the last check, in one folder (a data file and a small JSON
// file per entry, written whole or not at all). get() revalidates with the entity tag, keeps
// the copy on "not modified", stores a new body, and when the server cannot be asked answers
// the device copy marked as shown offline. Requests for one key at the same time share one
// lookup.

#include "services/api_client.h"
#include "services/life_guard.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

struct CachedFile {
    QString key;
    QByteArray bytes;
    QString etag;
    QString contentType;
    QDateTime checkedAt;
    // Answered from the device because the server could not be reached.
    bool offline = false;
};

struct CacheGetOptions {
    // false: a device copy is answered without asking the server.
    bool revalidate = true;
};

class OfflineCache : public QObject {
    Q_OBJECT

public:
    // Gets the body for the cached entity tag (none when nothing is cached).
    using Fetch = std::function<QCoro::Task<CachedFetch>(std::optional<QString> etag)>;

    // folder: where entries live; created when missing.
    explicit OfflineCache(QString folder, const ServiceClock* clock = nullptr, QObject* parent = nullptr);
    ~OfflineCache() override;

    QCoro::Task<CachedFile> get(QString key, Fetch fetch, CacheGetOptions options = {});
    // The device copy, without asking anybody.
    std::optional<CachedFile> cached(const QString& key) const;
    // Set when a copy was last answered because the server could not be reached; cleared by
    // the next successful fetch.
    bool isOffline() const { return offline_; }
    const QString& folder() const { return folder_; }

Q_SIGNALS:
    void offlineChanged(bool offline);

private:
    struct Pending;
    QCoro::Task<CachedFile> lookup(QString key, Fetch fetch, CacheGetOptions options);
    bool store(const CachedFile& file);
    QString pathOf(const QString& key, const char* suffix) const;
    void setOffline(bool offline);

    QString folder_;
    const ServiceClock* clock_;
    bool offline_ = false;
    QHash<QString, std::shared_ptr<Pending>> pending_;
    LifeGuard guard_;
};
