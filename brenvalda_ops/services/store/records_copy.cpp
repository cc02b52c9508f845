/*
 * Writes the rows of the records table into one flat file and maps that file back for reading, so
 * that a row's fields can be used where they lie. write streams the fields first, gathers the
 * index in memory and fills in the header last; the token it returns is what Mapped::open must be
 * given to accept the file. open checks the header, the layout and every index entry, and row
 * relies on those checks and makes none of its own.
 */
#include "services/store/records_copy.h"

#include "model/borrowed_pages.h"
#include "services/store/store_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace RecordsCopy {

namespace {

constexpr char kMagic[8] = {'B', 'R', 'V', 'R', 'E', 'C', 'S', '1'};

// The file: this header, the rows' packed fields one after the other (each at a multiple of
// 8 bytes, as the fields' own memory would be), the rows' entries, then their ids and types.
struct Header {
    char magic[8];
    std::uint64_t token;
    std::uint64_t rows;
    std::uint64_t dataBytes;
    std::uint64_t namesBytes;
    std::int64_t indexSum;  // of the entries and the names
    std::int64_t headerSum; // of the bytes before it
};

struct Entry {
    std::uint64_t dataOffset; // from the first row's fields
    std::uint32_t dataLength;
    std::uint32_t nameOffset; // the id, then the type
    std::uint16_t idLength;
    std::uint16_t typeLength;
    // Fills the four bytes before seq, which starts at offset 24, so the summed bytes contain no
    // unset padding.
    std::uint32_t unused;
    std::int64_t seq;
    std::int64_t sum;
};
static_assert(sizeof(Header) == 56 && sizeof(Entry) == 40);

// Rounds up to a multiple of 8: 13 gives 16, while 16 and 0 stay as they are.
constexpr std::uint64_t align8(std::uint64_t n) { return (n + 7) & ~std::uint64_t{7}; }

QString tokenText(std::uint64_t token) { return QStringLiteral("%1").arg(token, 16, 16, QLatin1Char('0')); }

// Covers the 48 bytes before headerSum, so every other header field must be set before it is
// called.
std::int64_t headerSumOf(const Header& header)
{
    return StoreFile::sumOf(std::string_view(reinterpret_cast<const char*>(&header), offsetof(Header, headerSum)));
}

bool writeAll(QSaveFile& file, const void* bytes, std::size_t size)
{
    return file.write(static_cast<const char*>(bytes), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

} // namespace

QString pathFor(const QString& storePath) { return storePath + QStringLiteral("-records"); }

// Every empty result also removes what was at path, so a copy from an earlier call does not stay
// behind. The new file takes that place only at commit.
std::optional<QString> write(Sqlite::Database& db, const QString& path, std::int64_t minRows)
{
    const auto none = [&]() -> std::optional<QString> {
        QFile::remove(path);
        return std::nullopt;
    };
    Sqlite::Transaction read(db);
    if (db.queryInt("SELECT count(*) FROM records") < minRows) return none();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return none();
    Header header{};
    // Holds the header's place with zeros, as the sizes and sums are known only after the last
    // row.
    if (!writeAll(file, &header, sizeof header)) return none();
    std::vector<Entry> entries;
    std::string names;
    static constexpr char kPad[8] = {};
    Sqlite::Statement rows = db.prepare("SELECT id, type, seq, data, sum FROM records ORDER BY pos");
    while (rows.step()) {
        // A single row held as text, or one without a checksum, gives up the whole copy.
        if (!rows.isBlob(3) || rows.isNull(4)) return none();
        const std::string_view id = rows.columnView(0);
        const std::string_view type = rows.columnView(1);
        const std::string_view data = rows.blobView(3);
        const std::int64_t sum = rows.columnInt(4);
        // The limits are those of Entry's 16-bit and 32-bit fields; beyond them the casts below
        // would cut lengths or offsets short.
        if (StoreFile::sumOf(data) != sum || id.empty() || id.size() > 0xffff || type.size() > 0xffff ||
            data.size() > 0xffffffffu || names.size() + id.size() + type.size() > 0xffffffffu)
            return none();
        // Both offsets are the totals before this row is added: rows of 13 and 16 bytes get data
        // offsets 0 and 16, and dataBytes ends at 32.
        entries.push_back(Entry{header.dataBytes, static_cast<std::uint32_t>(data.size()),
                                static_cast<std::uint32_t>(names.size()), static_cast<std::uint16_t>(id.size()),
                                static_cast<std::uint16_t>(type.size()), 0, rows.columnInt(2), sum});
        names.append(id).append(type);
        const std::uint64_t padded = align8(data.size());
        if (!writeAll(file, data.data(), data.size()) || !writeAll(file, kPad, padded - data.size())) return none();
        header.dataBytes += padded;
    }
    read.commit();

    const std::string_view entryBytes(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(Entry));
    if (!writeAll(file, entryBytes.data(), entryBytes.size()) || !writeAll(file, names.data(), names.size())) return none();
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.token = QRandomGenerator::system()->generate64();
    header.rows = entries.size();
    header.namesBytes = names.size();
    header.indexSum = StoreFile::sumOf(entryBytes) ^ StoreFile::sumOf(names);
    // Comes last because the sum covers the token, the sizes and indexSum.
    header.headerSum = headerSumOf(header);
    if (!file.seek(0) || !writeAll(file, &header, sizeof header) || !file.commit()) return none();
    return tokenText(header.token);
}

std::optional<Mapped> Mapped::open(const QString& path, const QString& token)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    const bool sized = ::fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(sizeof(Header));
    const std::size_t size = sized ? static_cast<std::size_t>(info.st_size) : 0;
    // Its pages are all read at once: every record's fields are in memory from the start.
    void* at = sized ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    // The mapping outlasts the closed descriptor.
    if (at == MAP_FAILED) return std::nullopt;
    const char* base = static_cast<const char*>(at);
    const auto refuse = [&]() -> std::optional<Mapped> {
        ::munmap(at, size);
        return std::nullopt;
    };

    Header header;
    std::memcpy(&header, base, sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.headerSum != headerSumOf(header) ||
        tokenText(header.token) != token)
        return refuse();
    // The parts as the header gives them must fill the file exactly.
    const std::uint64_t rest = size - sizeof(Header);
    // Dividing rather than multiplying keeps a huge row count from overflowing. With 132 bytes
    // after the header and 32 of data, at most 100 / 40 = 2 rows fit, and two leave exactly 20
    // bytes for names.
    if (header.dataBytes > rest || header.rows > (rest - header.dataBytes) / sizeof(Entry) ||
        header.namesBytes != rest - header.dataBytes - header.rows * sizeof(Entry))
        return refuse();
    Mapped out;
    out.base_ = base;
    out.bytes_ = size;
    // One count per page, the last partial page included: 10000 bytes in pages of 4096 need 3.
    out.live_.assign((size + BorrowedPages::pageBytes() - 1) / BorrowedPages::pageBytes(), 0);
    out.data_ = base + sizeof(Header);
    out.entries_ = out.data_ + header.dataBytes;
    out.names_ = out.entries_ + header.rows * sizeof(Entry);
    out.rows_ = static_cast<std::size_t>(header.rows);
    const std::string_view entryBytes(out.entries_, out.rows_ * sizeof(Entry));
    // Only the index is summed here; the fields are compared with their own sums when
    // RowDecoder::add takes the row.
    if ((StoreFile::sumOf(entryBytes) ^ StoreFile::sumOf(std::string_view(out.names_, header.namesBytes))) != header.indexSum)
        return refuse();
    for (std::size_t i = 0; i < out.rows_; ++i) {
        Entry entry;
        std::memcpy(&entry, out.entries_ + i * sizeof(Entry), sizeof entry);
        // Each offset is compared with its total before being subtracted from it, so the unsigned
        // differences cannot wrap.
        if (entry.idLength == 0 || entry.dataOffset % 8 != 0 || entry.dataOffset > header.dataBytes ||
            entry.dataLength > header.dataBytes - entry.dataOffset || entry.nameOffset > header.namesBytes ||
            std::uint64_t{entry.idLength} + entry.typeLength > header.namesBytes - entry.nameOffset)
            return refuse();
        // Counted from the start of the mapping, header included: data offset 16 becomes 72.
        BorrowedPages::countLive(out.live_, static_cast<std::size_t>(out.data_ - base) + entry.dataOffset, entry.dataLength);
    }
    return out;
}

void Mapped::lend() const { BorrowedPages::hold(base_, bytes_, live_); }

// i must be below the row count. The views point into the mapping and are valid only while it
// exists.
Row Mapped::row(std::size_t i) const
{
    Entry entry;
    // Copied out because open does not require dataBytes to be a multiple of 8, so an entry may
    // lie unaligned.
    std::memcpy(&entry, entries_ + i * sizeof(Entry), sizeof entry);
    const char* name = names_ + entry.nameOffset;
    return Row{std::string_view(name, entry.idLength), std::string_view(name + entry.idLength, entry.typeLength),
               std::string_view(data_ + entry.dataOffset, entry.dataLength), entry.seq, entry.sum};
}

} // namespace RecordsCopy
