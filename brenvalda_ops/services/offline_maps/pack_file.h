#pragma once

// The file pair of one kind of an offline pack: "<base>.pak" holds records of an 8-byte key, a
// 4-byte length and the tile bytes (big-endian, no header); "<base>.idx" lists 20-byte entries
// (key, data offset, length) sorted by key and exists only once the kind is complete.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

class PackBackend;
struct PackTileKey;

// z << 52 | x << 26 | y.
std::int64_t packTileKey(int z, int x, int y);
std::int64_t packTileKey(const PackTileKey& tile);

class PackWriter {
public:
    static constexpr qint64 flushThreshold = 4 * 1024 * 1024;
    static constexpr qint64 headerBytes = 12;
    static constexpr qint64 entryBytes = 20;

    PackWriter(PackBackend& backend, QString baseName);

    // Continues the data file after its last whole record; a record cut off by an interrupted
    // write is removed from the file. An empty writer when there is no data file.
    static PackWriter resume(PackBackend& backend, const QString& baseName);

    static QString dataName(const QString& baseName) { return baseName + QStringLiteral(".pak"); }
    static QString indexName(const QString& baseName) { return baseName + QStringLiteral(".idx"); }

    // No bytes records the tile as absent (length 0). Flushes once the buffer holds the
    // threshold; false when that flush failed.
    bool add(const PackTileKey& tile, const std::optional<QByteArray>& bytes);
    bool add(std::int64_t key, const std::optional<QByteArray>& bytes);
    bool flush();
    // Flushes and writes the index whole.
    bool finish();

    const QSet<std::int64_t>& keys() const { return keySet_; }
    qint64 count() const { return keys_.size(); }
    qint64 byteCount() const { return flushed_ + buffer_.size(); }
    qint64 flushedCount() const { return flushed_; }
    qint64 bufferedCount() const { return buffer_.size(); }

private:
    PackBackend* backend_;
    QString base_;
    QList<std::int64_t> keys_;
    QList<qint64> offsets_;
    QList<quint32> lengths_;
    QSet<std::int64_t> keySet_;
    QByteArray buffer_;
    qint64 flushed_ = 0;
};

class PackReader {
public:
    enum class Opened { ok, missing, damaged };

    // None when the index is missing, and also when it is damaged: a size that is not a whole
    // number of entries, keys out of order, or an entry reaching past the end of the data file.
    // `why` tells the two apart.
    static std::optional<PackReader> open(PackBackend& backend, const QString& baseName, Opened* why = nullptr);

    qint64 count() const { return index_.size() / PackWriter::entryBytes; }
    qint64 find(std::int64_t key) const;
    // None when the pack does not hold the tile or its data cannot be read; empty bytes for a
    // tile recorded as absent.
    std::optional<QByteArray> get(const PackTileKey& tile) const;
    std::optional<QByteArray> get(std::int64_t key) const;

private:
    PackReader(PackBackend& backend, QString baseName, QByteArray index);

    PackBackend* backend_;
    QString base_;
    QByteArray index_;
};
