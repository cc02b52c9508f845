#pragma once

// The memory cache of blob bytes, bounded by their total size: the least recently used
// blobs leave first. A blob larger than the whole bound is not kept.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>

class BlobCache {
public:
    static constexpr qsizetype kDefaultMaxBytes = 64 * 1024 * 1024;

    explicit BlobCache(qsizetype maxBytes = kDefaultMaxBytes);

    // The bytes of a cached blob, marked as just used.
    std::optional<QByteArray> get(const QString& id);
    bool contains(const QString& id) const { return index_.contains(id); }
    void put(const QString& id, const QByteArray& bytes);
    void remove(const QString& id);
    void clear();

    void setMaxBytes(qsizetype maxBytes);
    qsizetype maxBytes() const { return maxBytes_; }
    qsizetype totalBytes() const { return total_; }
    qsizetype count() const { return index_.size(); }

private:
    struct Entry {
        QString id;
        QByteArray bytes;
    };
    void trim();

    qsizetype maxBytes_;
    qsizetype total_ = 0;
    std::list<Entry> entries_; // most recently used first
    QHash<QString, std::list<Entry>::iterator> index_;
};
