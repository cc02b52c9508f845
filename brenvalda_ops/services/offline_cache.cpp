/*
 * Answers file requests by key from an entry's two files on the device and from the caller's fetch
 * function. The first get() of a key runs lookup(), which reads the copy, revalidates it and
 * stores the outcome; later calls for that key wait on the same Pending in pending_. Tokens of
 * guard_ tell a coroutine that resumes after the cache is gone to leave its members alone.
 */
#include "services/offline_cache.h"

#include "model/json_members.h"
#include "services/signal_await.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimeZone>

#include <exception>

// Held by shared_ptr, so it outlives its entry in pending_ while someone still waits. Either
// result or error is filled before done is set.
struct OfflineCache::Pending {
    Latch done;
    std::optional<CachedFile> result;
    std::exception_ptr error;
};

OfflineCache::OfflineCache(QString folder, const ServiceClock* clock, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), clock_(clock ? clock : &ServiceClock::system())
{
    QDir().mkpath(folder_);
}

OfflineCache::~OfflineCache()
{
    guard_.end();
}

QString OfflineCache::pathOf(const QString& key, const char* suffix) const
{
    // Keys hold "/" and ":"; their digest makes a safe file name.
    const QByteArray name = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(folder_).filePath(QString::fromLatin1(name) + QLatin1String(suffix));
}

std::optional<CachedFile> OfflineCache::cached(const QString& key) const
{
    QFile metaFile(pathOf(key, ".json"));
    QFile dataFile(pathOf(key, ".bin"));
    if (!metaFile.open(QIODevice::ReadOnly) || !dataFile.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::optional<Json> meta = JsonText::tryParse(toStdView(metaFile.readAll()));
    if (!meta || !meta->is_object()) return std::nullopt;
    const JsonObject& m = meta->as_object();
    // The key written in the entry must be the one asked for; otherwise the entry counts as not
    // cached.
    if (JsonMembers::stringOr(m, "key") != key) return std::nullopt;
    CachedFile file;
    file.key = key;
    file.bytes = dataFile.readAll();
    file.etag = JsonMembers::stringOr(m, "etag");
    file.contentType = JsonMembers::stringOr(m, "contentType");
    if (const auto at = JsonMembers::whole<std::int64_t>(m, "checkedAt"))
        file.checkedAt = QDateTime::fromMSecsSinceEpoch(*at, QTimeZone::utc());
    return file;
}

bool OfflineCache::store(const CachedFile& file)
{
    // QSaveFile replaces its target only in commit(), so a failed or short write leaves the
    // previous file in place.
    QSaveFile data(pathOf(file.key, ".bin"));
    if (!data.open(QIODevice::WriteOnly) || data.write(file.bytes) != file.bytes.size() || !data.commit())
        return false;
    JsonObject meta;
    meta["key"] = toJson(file.key);
    meta["etag"] = toJson(file.etag);
    meta["contentType"] = toJson(file.contentType);
    meta["checkedAt"] = file.checkedAt.toMSecsSinceEpoch();
    meta["size"] = file.bytes.size();
    QSaveFile metaFile(pathOf(file.key, ".json"));
    const QByteArray text = JsonText::serialize(meta);
    return metaFile.open(QIODevice::WriteOnly) && metaFile.write(text) == text.size() && metaFile.commit();
}

void OfflineCache::setOffline(bool offline)
{
    if (offline_ == offline) return;
    offline_ = offline;
    Q_EMIT offlineChanged(offline);
}

QCoro::Task<CachedFile> OfflineCache::get(QString key, Fetch fetch, CacheGetOptions options)
{
    if (const auto running = pending_.constFind(key); running != pending_.cend()) {
        // A joining request takes the outcome of the running one; its own fetch and options are
        // not used.
        const std::shared_ptr<Pending> shared = *running;
        co_await shared->done.wait();
        if (shared->error) std::rethrow_exception(shared->error);
        // A copy: QCoro moves from an lvalue handed to co_return, and others read this result too.
        co_return CachedFile(*shared->result);
    }
    const LifeGuard::Token alive = guard_.token();
    const auto shared = std::make_shared<Pending>();
    // Entered before the first wait, so that a second get() during the lookup finds it.
    pending_.insert(key, shared);
    try {
        shared->result = co_await lookup(key, std::move(fetch), options);
    } catch (...) {
        shared->error = std::current_exception();
    }
    // Removed before the waiters wake: a get() made by one of them then starts a new lookup
    // instead of joining this finished one.
    if (*alive) pending_.remove(key);
    shared->done.set();
    if (shared->error) std::rethrow_exception(shared->error);
    co_return CachedFile(*shared->result);
}

QCoro::Task<CachedFile> OfflineCache::lookup(QString key, Fetch fetch, CacheGetOptions options)
{
    const LifeGuard::Token alive = guard_.token();
    std::optional<CachedFile> copy = cached(key);
    if (copy && !options.revalidate) co_return *copy;

    std::optional<QString> etag;
    // Without an entity tag the fetch gets none, even though a copy exists.
    if (copy && !copy->etag.isEmpty()) etag = copy->etag;
    CachedFetch fetched;
    try {
        fetched = co_await fetch(etag);
    } catch (...) {
        // With no copy to fall back on, the failure goes to the caller.
        if (!copy) throw;
        if (*alive) setOffline(true);
        copy->offline = true;
        co_return *copy;
    }
    // Past this point offline_, clock_ and folder_ are used, which are gone with the cache.
    if (!*alive) throw NetworkError(NetworkError::Kind::connection, QStringLiteral("closed"));
    setOffline(false);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock_->nowMillis(), QTimeZone::utc());
    if (fetched.notModified && copy) {
        copy->checkedAt = now;
        store(*copy);
        co_return *copy;
    }
    CachedFile file{key, std::move(fetched.bytes), fetched.etag, fetched.contentType, now, false};
    // The result of store() is not looked at: the caller gets the fetched bytes even when they
    // could not be kept.
    store(file);
    co_return file;
}
