#pragma once

// Decoded pictures kept in memory for the views that show stored images, so that a list
// scrolled back or a page opened again does not decode the same bytes again. Bounded both by
// the pixels' size and by the number of pictures: the least recently used leave first; a
// picture larger than the whole size bound is not kept.

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <optional>

class ImageCache {
public:
    static constexpr qsizetype kDefaultMaxBytes = qsizetype(256) * 1024 * 1024;
    static constexpr int kDefaultMaxImages = 2000;

    explicit ImageCache(qsizetype maxBytes = kDefaultMaxBytes, int maxImages = kDefaultMaxImages);

    // The one the image views share.
    static ImageCache& shared();

    // The picture under the key, marked as just used.
    std::optional<QImage> get(const QString& key);
    void put(const QString& key, const QImage& image);
    void clear();

    void setLimits(qsizetype maxBytes, int maxImages);
    qsizetype maxBytes() const { return maxBytes_; }
    int maxImages() const { return maxImages_; }
    qsizetype totalBytes() const { return total_; }
    int count() const { return static_cast<int>(index_.size()); }
    bool contains(const QString& key) const { return index_.contains(key); }

private:
    struct Entry {
        QString key;
        QImage image;
    };
    void remove(std::list<Entry>::iterator at);
    void trim();

    qsizetype maxBytes_;
    int maxImages_;
    qsizetype total_ = 0;
    std::list<Entry> entries_; // most recently used first
    QHash<QString, std::list<Entry>::iterator> index_;
};
