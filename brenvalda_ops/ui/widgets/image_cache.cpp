/*
 * Keeps the entries in a list by recency, an index of iterators into it and a running byte total,
 * which must change together. get moves its entry to the front; put and setLimits end in trim,
 * which removes from the back until both bounds hold.
 */
#include "ui/widgets/image_cache.h"

#include "services/store_state.h"

#include <algorithm>

ImageCache::ImageCache(qsizetype maxBytes, int maxImages) : maxBytes_(std::max<qsizetype>(0, maxBytes)), maxImages_(std::max(0, maxImages)) {}

ImageCache& ImageCache::shared()
{
    // Pictures named by their bytes serve every store the application opens.
    return AppState::of<ImageCache>();
}

std::optional<QImage> ImageCache::get(const QString& key)
{
    const auto found = index_.constFind(key);
    if (found == index_.constEnd()) return std::nullopt;
    // Splicing moves the node itself, so the iterator in the index stays valid.
    entries_.splice(entries_.begin(), entries_, *found);
    return entries_.front().image;
}

void ImageCache::put(const QString& key, const QImage& image)
{
    // The old picture goes even when the new one is refused below: a null image just removes the
    // key.
    if (const auto found = index_.find(key); found != index_.end()) remove(*found);
    if (image.isNull() || image.sizeInBytes() > maxBytes_ || maxImages_ == 0) return;
    entries_.push_front(Entry{key, image});
    index_.insert(key, entries_.begin());
    total_ += image.sizeInBytes();
    trim();
}

void ImageCache::clear()
{
    entries_.clear();
    index_.clear();
    total_ = 0;
}

void ImageCache::setLimits(qsizetype maxBytes, int maxImages)
{
    maxBytes_ = std::max<qsizetype>(0, maxBytes);
    maxImages_ = std::max(0, maxImages);
    trim();
}

void ImageCache::remove(std::list<Entry>::iterator at)
{
    total_ -= at->image.sizeInBytes();
    index_.remove(at->key);
    entries_.erase(at);
}

void ImageCache::trim()
{
    while (!entries_.empty() && (total_ > maxBytes_ || count() > maxImages_)) remove(std::prev(entries_.end()));
}
