/*
 * Keeps entries in a list ordered by use, with a hash from id to list position and a running byte
 * total; the three must change together.
 */
#include "sync/blob_cache.h"

BlobCache::BlobCache(qsizetype maxBytes) : maxBytes_(maxBytes) {}

std::optional<QByteArray> BlobCache::get(const QString& id)
{
    const auto found = index_.constFind(id);
    if (found == index_.cend()) return std::nullopt;
    // splice moves the node without invalidating iterators, so the index stays correct.
    entries_.splice(entries_.begin(), entries_, *found);
    return entries_.front().bytes;
}

void BlobCache::put(const QString& id, const QByteArray& bytes)
{
    // Removing first keeps a replaced blob from counting twice; an oversized replacement still
    // drops the old bytes.
    remove(id);
    if (bytes.size() > maxBytes_) return;
    entries_.push_front(Entry{id, bytes});
    index_.insert(id, entries_.begin());
    total_ += bytes.size();
    trim();
}

void BlobCache::remove(const QString& id)
{
    const auto found = index_.find(id);
    if (found == index_.end()) return;
    total_ -= (*found)->bytes.size();
    entries_.erase(*found);
    index_.erase(found);
}

void BlobCache::clear()
{
    entries_.clear();
    index_.clear();
    total_ = 0;
}

void BlobCache::setMaxBytes(qsizetype maxBytes)
{
    maxBytes_ = maxBytes;
    trim();
}

void BlobCache::trim()
{
    while (total_ > maxBytes_ && !entries_.empty()) {
        total_ -= entries_.back().bytes.size();
        index_.remove(entries_.back().id);
        entries_.pop_back();
    }
}
