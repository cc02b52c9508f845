/*
 * Stores the tiles of one kind in a data file that grows by appending, and finds them again
 * through a sorted index. PackWriter keeps parallel lists of keys, offsets and lengths while add()
 * collects records in a buffer and flush() appends them; resume() rebuilds the lists from an
 * existing data file. finish() writes the index after the data, so an index stands for a finished
 * kind. PackReader::open() checks that index and keeps it in memory, and get() reads tile bytes
 * from the backend. Both hold a plain pointer to the backend, which has to outlive them.
 */
#include "services/offline_maps/pack_file.h"

#include "services/offline_maps/offline_maps.h"

#include <QtEndian>

#include <algorithm>
#include <numeric>

namespace {

std::int64_t packFileReadKey(const char* at) { return qFromBigEndian<qint64>(at); }
quint32 packFileReadLength(const char* at) { return qFromBigEndian<quint32>(at); }

void packFileAppendBig64(QByteArray& out, std::int64_t value)
{
    char bytes[8];
    qToBigEndian<qint64>(value, bytes);
    out.append(bytes, 8);
}

void packFileAppendBig32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

} // namespace

// Sorting by key gives the order z, x, y as long as x and y stay below 2^26; a larger value would
// run into the field above it. Tile 1/1/0 gives 2^52 + 2^26 = 4503599694479360.
std::int64_t packTileKey(int z, int x, int y)
{
    return (static_cast<std::int64_t>(z) << 52) | (static_cast<std::int64_t>(x) << 26) | static_cast<std::int64_t>(y);
}

std::int64_t packTileKey(const PackTileKey& tile) { return packTileKey(tile.z, tile.x, tile.y); }

// ---- writer

PackWriter::PackWriter(PackBackend& backend, QString baseName) : backend_(&backend), base_(std::move(baseName)) {}

PackWriter PackWriter::resume(PackBackend& backend, const QString& baseName)
{
    PackWriter writer(backend, baseName);
    const QString data = dataName(baseName);
    const qint64 size = backend.length(data);
    if (size <= 0) return writer;
    // Header by header: a big data file is never held in memory.
    qint64 position = 0;
    while (position + headerBytes <= size) {
        const std::optional<QByteArray> header = backend.read(data, position, headerBytes);
        if (!header || header->size() != headerBytes) break;
        const quint32 length = packFileReadLength(header->constData() + 8);
        // With 150 bytes in the file and a second record at 112 that claims 50 bytes, 112 + 12 +
        // 50 = 174 passes the end, so the walk stops and the file is cut back to 112.
        if (position + headerBytes + static_cast<qint64>(length) > size) break;
        const std::int64_t key = packFileReadKey(header->constData());
        writer.keys_ << key;
        writer.offsets_ << position + headerBytes;
        writer.lengths_ << length;
        writer.keySet_.insert(key);
        position += headerBytes + length;
    }
    // A record cut off by a crash goes; its tile is fetched again.
    if (position < size && !backend.truncate(data, position))
        throw std::runtime_error("Cannot repair the offline map file " + data.toStdString());
    writer.flushed_ = position;
    return writer;
}

bool PackWriter::add(const PackTileKey& tile, const std::optional<QByteArray>& bytes) { return add(packTileKey(tile), bytes); }

bool PackWriter::add(std::int64_t key, const std::optional<QByteArray>& bytes)
{
    const qint64 length = bytes ? bytes->size() : 0;
    if (length > 0xFFFFFFFELL) throw std::runtime_error("Offline map tile too large");
    keys_ << key;
    // The tile bytes start after everything flushed, everything buffered and this record's own
    // header, so the offset is taken before the buffer grows: 112 flushed bytes and an empty
    // buffer give 124.
    offsets_ << flushed_ + buffer_.size() + headerBytes;
    lengths_ << static_cast<quint32>(length);
    keySet_.insert(key);
    packFileAppendBig64(buffer_, key);
    packFileAppendBig32(buffer_, static_cast<quint32>(length));
    if (bytes) buffer_.append(*bytes);
    if (buffer_.size() >= flushThreshold) return flush();
    return true;
}

// Moves the buffer's size into flushed_, so byteCount() stays the same across a flush. If the
// append fails, both are left as they were.
bool PackWriter::flush()
{
    if (buffer_.isEmpty()) return true;
    if (!backend_->append(dataName(base_), buffer_)) return false;
    flushed_ += buffer_.size();
    buffer_.clear();
    return true;
}

bool PackWriter::finish()
{
    if (!flush()) return false;
    QList<qsizetype> order(keys_.size());
    std::iota(order.begin(), order.end(), 0);
    // Positions are sorted instead of the three lists, and stability keeps equal keys in the order
    // they were added: keys 7, 3, 7 give positions 1, 0, 2, and the last is then skipped.
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) { return keys_[a] < keys_[b]; });
    QByteArray index;
    index.reserve(order.size() * entryBytes);
    std::optional<std::int64_t> previous;
    for (const qsizetype at : order) {
        // A key added twice is listed once (the first record), so the index stays strictly
        // sorted and a lookup finds one answer.
        if (previous && *previous == keys_[at]) continue;
        previous = keys_[at];
        packFileAppendBig64(index, keys_[at]);
        packFileAppendBig64(index, offsets_[at]);
        packFileAppendBig32(index, lengths_[at]);
    }
    return backend_->writeAll(indexName(base_), index);
}

// ---- reader

PackReader::PackReader(PackBackend& backend, QString baseName, QByteArray index)
    : backend_(&backend), base_(std::move(baseName)), index_(std::move(index))
{
}

std::optional<PackReader> PackReader::open(PackBackend& backend, const QString& baseName, Opened* why)
{
    const auto tell = [why](Opened result) {
        if (why) *why = result;
    };
    std::optional<QByteArray> index = backend.readAll(PackWriter::indexName(baseName));
    if (!index) {
        tell(Opened::missing);
        return std::nullopt;
    }
    // The files are read from disk: every entry is checked before any lookup trusts it.
    if (index->size() % PackWriter::entryBytes != 0) {
        tell(Opened::damaged);
        return std::nullopt;
    }
    const qint64 dataSize = backend.length(PackWriter::dataName(baseName));
    const char* at = index->constData();
    const qint64 n = index->size() / PackWriter::entryBytes;
    for (qint64 i = 0; i < n; ++i) {
        const char* entry = at + i * PackWriter::entryBytes;
        const std::int64_t key = packFileReadKey(entry);
        const qint64 offset = packFileReadKey(entry + 8);
        const qint64 length = packFileReadLength(entry + 16);
        const bool ordered = i == 0 || packFileReadKey(entry - PackWriter::entryBytes) < key;
        // Subtracting from dataSize avoids the overflow that offset + length could cause with a
        // damaged offset. An absent tile recorded last has an offset equal to dataSize and length
        // 0, and must still pass.
        const bool inside = offset >= PackWriter::headerBytes && offset <= dataSize && length <= dataSize - offset;
        if (!ordered || !inside) {
            tell(Opened::damaged);
            return std::nullopt;
        }
    }
    tell(Opened::ok);
    return PackReader(backend, baseName, std::move(*index));
}

// Binary search that relies on the strict key order checked by open(). An empty index starts with
// high at -1 and gives -1 at once.
qint64 PackReader::find(std::int64_t key) const
{
    qint64 low = 0;
    qint64 high = count() - 1;
    const char* at = index_.constData();
    while (low <= high) {
        const qint64 middle = low + (high - low) / 2;
        const std::int64_t found = packFileReadKey(at + middle * PackWriter::entryBytes);
        if (found == key) return middle;
        if (found < key)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

std::optional<QByteArray> PackReader::get(const PackTileKey& tile) const { return get(packTileKey(tile)); }

// A key that is not listed and a read that fails or comes back short both give none; a caller that
// must tell them apart asks find() first, as PackManager::tile() does.
std::optional<QByteArray> PackReader::get(std::int64_t key) const
{
    const qint64 entry = find(key);
    if (entry < 0) return std::nullopt;
    const char* at = index_.constData() + entry * PackWriter::entryBytes;
    const quint32 length = packFileReadLength(at + 16);
    if (length == 0) return QByteArray();
    const qint64 offset = packFileReadKey(at + 8);
    std::optional<QByteArray> bytes = backend_->read(PackWriter::dataName(base_), offset, length);
    if (!bytes || bytes->size() != static_cast<qint64>(length)) return std::nullopt;
    return bytes;
}
