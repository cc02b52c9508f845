// Offline pack files (records, sorted index, resuming after a crash, damaged files) and the
// pack manager's downloads, lookups and removals against a scripted tile server.
#include "devserver_support.h"
#include "service_test_support.h"
#include "services/offline_maps/offline_maps.h"
#include "services/offline_maps/pack_file.h"
#include "store_test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Base name of a pack's files: the store adds .pak for the records and .idx for the index, and the
// part after the dot is the tile kind.
const QString packBase = QStringLiteral("p1.vector");

QByteArray packBig64(qint64 v)
{
    // Big-endian bytes are built here by hand, so the expected file contents don't depend on the
    // writer under test.
    char b[8];
    qToBigEndian<qint64>(v, b);
    return QByteArray(b, 8);
}

QByteArray packBig32(quint32 v)
{
    char b[4];
    qToBigEndian<quint32>(v, b);
    return QByteArray(b, 4);
}

// A record is a 12-byte header, 8 bytes of key and 4 of length, followed by the data. With "abc"
// it takes 12 + 3 = 15 bytes; an absent tile has length 0 and takes the header alone.
QByteArray packRecord(qint64 key, const QByteArray& data) { return packBig64(key) + packBig32(static_cast<quint32>(data.size())) + data; }

// An index entry has a fixed 20 bytes: key, offset and length. The offset points at the tile's
// data, past the record header, so a record that starts at byte 15 has offset 27.
QByteArray packEntry(qint64 key, qint64 offset, quint32 length) { return packBig64(key) + packBig64(offset) + packBig32(length); }

// Distinct, checkable bytes per tile.
QByteArray packTileBytes(int z, int x, int y, int size = 0)
{
    // The text is doubled until it reaches the wanted size and then cut. With size 0 the loop
    // doesn't run and the plain text comes back, so "tile 0/0/0;" has 11 bytes.
    QByteArray b = QStringLiteral("tile %1/%2/%3;").arg(z).arg(x).arg(y).toLatin1();
    while (b.size() < size) b += b;
    return size ? b.left(size) : b;
}

} // namespace

TEST(OfflinePackFile, KeysRecordsAndTheSortedIndex)
{
    // The key packs z from bit 52 up, x from bit 26 and y in the low 26 bits. At z 15 the highest
    // x and y are 32767, which needs 15 bits, so the fields don't run into each other.
    EXPECT_EQ(packTileKey(1, 1, 0), (qint64(1) << 52) | (qint64(1) << 26));
    EXPECT_EQ(packTileKey(15, (1 << 15) - 1, (1 << 15) - 1), (qint64(15) << 52) | (qint64(32767) << 26) | 32767);
    // Numeric order is z, then x, then y.
    EXPECT_LT(packTileKey(0, 5, 5), packTileKey(1, 0, 0));
    // One step in x outweighs a difference in y, here 9 against 0, because x sits in the higher
    // bits.
    EXPECT_LT(packTileKey(3, 1, 9), packTileKey(3, 2, 0));

    MemoryPackBackend store;
    PackWriter writer(store, packBase);
    // The tiles are added out of key order on purpose, so that the data file's order and the
    // index's order can be told apart below.
    ASSERT_TRUE(writer.add(PackTileKey{1, 1, 0}, QByteArray("abc")));
    ASSERT_TRUE(writer.add(PackTileKey{0, 0, 0}, std::nullopt));
    ASSERT_TRUE(writer.add(PackTileKey{1, 0, 1}, QByteArray("hello")));
    EXPECT_EQ(writer.count(), 3);
    // The count covers headers as well as data and includes what is still in the buffer: 44 bytes
    // here, although the file is still empty.
    EXPECT_EQ(writer.byteCount(), 12 + 3 + 12 + 0 + 12 + 5);
    EXPECT_EQ(store.length(QStringLiteral("p1.vector.pak")), 0) << "nothing written before a flush";
    EXPECT_FALSE(store.readAll(QStringLiteral("p1.vector.idx")));
    ASSERT_TRUE(writer.finish());

    const QByteArray data = *store.readAll(QStringLiteral("p1.vector.pak"));
    // Records stay in the order they were added; the data is not rearranged when the writer
    // finishes.
    EXPECT_EQ(data, packRecord(packTileKey(1, 1, 0), "abc") + packRecord(packTileKey(0, 0, 0), {}) + packRecord(packTileKey(1, 0, 1), "hello"));
    const QByteArray index = *store.readAll(QStringLiteral("p1.vector.idx"));
    // The index is sorted by key while its offsets follow the file. The records start at 0, 15 and
    // 27, so their data starts at 12, 27 and 39, and the tile added first comes last in the index.
    EXPECT_EQ(index, packEntry(packTileKey(0, 0, 0), 15 + 12, 0) + packEntry(packTileKey(1, 0, 1), 27 + 12, 5) + packEntry(packTileKey(1, 1, 0), 12, 3));

    std::optional<PackReader> reader = PackReader::open(store, packBase);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->count(), 3);
    EXPECT_EQ(reader->get(PackTileKey{1, 1, 0}), QByteArray("abc"));
    EXPECT_EQ(reader->get(PackTileKey{1, 0, 1}), QByteArray("hello"));
    // Two answers have to stay distinct: an empty array means the pack knows that the tile doesn't
    // exist, while nullopt means the pack has no record of it.
    const std::optional<QByteArray> absent = reader->get(PackTileKey{0, 0, 0});
    ASSERT_TRUE(absent) << "a tile the server lacks is empty, not unknown";
    EXPECT_TRUE(absent->isEmpty());
    EXPECT_FALSE(reader->get(PackTileKey{1, 1, 1}));
    EXPECT_FALSE(reader->get(PackTileKey{2, 0, 0}));
    // find gives the position in the sorted index, not in the data file: the tile added first is
    // at position 2.
    EXPECT_EQ(reader->find(packTileKey(0, 0, 0)), 0);
    EXPECT_EQ(reader->find(packTileKey(1, 1, 0)), 2);
}

TEST(OfflinePackFile, EmptyPackOffsetsAcrossFlushesAndTheFlushThreshold)
{
    MemoryPackBackend store;
    {
        PackWriter empty(store, QStringLiteral("e.terrain"));
        // Finishing without a tile still writes an index of zero bytes. That makes it a complete
        // pack with no tiles, which opens, unlike a pack whose index is absent.
        ASSERT_TRUE(empty.finish());
        ASSERT_EQ(store.readAll(QStringLiteral("e.terrain.idx")), QByteArray());
        std::optional<PackReader> reader = PackReader::open(store, QStringLiteral("e.terrain"));
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->count(), 0);
        EXPECT_FALSE(reader->get(PackTileKey{0, 0, 0}));
    }

    PackWriter writer(store, packBase);
    writer.add(packTileKey(0, 0, 0), QByteArray("12345"));
    ASSERT_TRUE(writer.flush());
    // One record of 12 + 5 bytes has left the buffer. The writer has to remember this count, as
    // the offsets of later records start from it.
    EXPECT_EQ(writer.flushedCount(), 17);
    writer.add(packTileKey(1, 0, 0), QByteArray("xy"));
    writer.finish();
    const QByteArray index = *store.readAll(QStringLiteral("p1.vector.idx"));
    // Entries are 20 bytes long and the offset follows the 8-byte key, so the two offsets are read
    // at 8 and at 20 + 8 = 28.
    EXPECT_EQ(qFromBigEndian<qint64>(index.constData() + 8), 12) << "first record's data starts after its header";
    EXPECT_EQ(qFromBigEndian<qint64>(index.constData() + 28), 17 + 12) << "offsets continue from the flushed bytes";

    // A buffer one byte short of the threshold stays in memory; reaching it flushes.
    MemoryPackBackend big;
    PackWriter filling(big, packBase);
    // The size leaves room for two headers and one byte. The first record plus the header of the
    // absent tile then fill the buffer to exactly one byte below the threshold.
    const qint64 firstData = PackWriter::flushThreshold - 2 * PackWriter::headerBytes - 1;
    filling.add(packTileKey(5, 1, 1), QByteArray(firstData, 'a'));
    filling.add(packTileKey(5, 1, 2), std::nullopt);
    EXPECT_EQ(filling.bufferedCount(), PackWriter::flushThreshold - 1);
    EXPECT_EQ(big.length(QStringLiteral("p1.vector.pak")), 0);
    // This record adds 12 + 1 bytes to a buffer one byte short, so the total is the threshold plus
    // 12. The whole buffer is written, not just the part up to the threshold.
    filling.add(packTileKey(5, 1, 3), QByteArray("z"));
    EXPECT_EQ(filling.bufferedCount(), 0);
    // The file length equals everything added so far, which shows that the flush neither splits
    // the last record nor drops it.
    EXPECT_EQ(big.length(QStringLiteral("p1.vector.pak")), PackWriter::flushThreshold + PackWriter::headerBytes);
}

TEST(OfflinePackFile, ResumeKeepsWholeRecordsAndCutsOffTheRest)
{
    // Each case that has a whole record starts with this one, so a resume that works keeps at
    // least its 12 + 10 = 22 bytes.
    const QByteArray whole = packRecord(packTileKey(2, 1, 1), QByteArray(10, 'd'));
    ASSERT_EQ(whole.size(), 22);
    // kept is the length the data file must have after the resume, and keys the number of records
    // found in that part.
    struct Case {
        const char* what;
        QByteArray file;
        qint64 kept;
        int keys;
    };
    const QByteArray second = packRecord(packTileKey(2, 1, 2), QByteArray("second"));
    // The cut-off header has 8 of its 12 bytes and the cut-off data lacks its last byte; both fall
    // back to 22. The oversized length has its top bit set, so it must be taken as unsigned and
    // compared with the bytes that are left, not added up in a type that could wrap.
    const Case cases[] = {
        {"cut-off header", whole + packBig64(packTileKey(2, 2, 2)), 22, 1},
        {"cut-off data", whole + second.left(second.size() - 1), 22, 1},
        {"ends after a whole record", whole + second, 22 + second.size(), 2},
        {"only a partial header", QByteArray(5, '\x01'), 0, 0},
        {"a length far past the end", whole + packBig64(1) + packBig32(0xFFFFFFF0u) + "xx", 22, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPackBackend store;
        store.writeAll(QStringLiteral("p1.vector.pak"), c.file);
        PackWriter writer = PackWriter::resume(store, packBase);
        EXPECT_EQ(writer.count(), c.keys);
        EXPECT_EQ(writer.byteCount(), c.kept);
        // The file itself is shortened, not just the count. Otherwise the next append would land
        // behind the broken bytes, and a later scan would stop before reaching it.
        EXPECT_EQ(*store.readAll(QStringLiteral("p1.vector.pak")), c.file.left(c.kept));
        // The first key must be known exactly when a record survived, which excludes the case with
        // just a partial header.
        EXPECT_TRUE(writer.keys().contains(packTileKey(2, 1, 1)) == (c.keys > 0));
        // New records follow the kept ones.
        writer.add(packTileKey(3, 0, 0), QByteArray("new"));
        writer.finish();
        std::optional<PackReader> reader = PackReader::open(store, packBase);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->get(PackTileKey{3, 0, 0}), QByteArray("new"));
        if (c.keys > 0) {
            // The old record must still be readable through the new index, so finish has to index
            // the resumed records together with the added one.
            EXPECT_EQ(reader->get(PackTileKey{2, 1, 1}), QByteArray(10, 'd'));
        }
    }

    MemoryPackBackend none;
    // Resuming without a data file is no error: the writer starts empty, so a caller needn't check
    // first whether a download had begun.
    PackWriter fresh = PackWriter::resume(none, packBase);
    EXPECT_EQ(fresh.count(), 0);
    EXPECT_EQ(fresh.byteCount(), 0);
}

// A writer process killed while it appends big blocks leaves a data file that resumes to
// whole records only; the rest is added and every tile reads back intact.
TEST(OfflinePackFile, WriterKilledMidWriteResumesWithEveryTileIntact)
{
    const auto dir = makeTestDir();
    const QString folder = dir->path();
    // 400 tiles of 256 KiB come to 100 MiB of data, which gives the kill a good chance to land
    // while the child is still writing.
    const int tileCount = 400;
    const int tileSize = 256 * 1024;
    // The child uses this pipe to tell the parent that a known number of tiles has been flushed,
    // so the test has a lower bound that doesn't depend on timing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // The child opens its own backend after the fork, so no file handle of the store is shared
        // with the parent.
        FolderPackBackend store(folder);
        PackWriter writer(store, packBase);
        for (int t = 0; t < tileCount; ++t) {
            writer.add(packTileKey(9, t, t), packTileBytes(9, t, t, tileSize));
            if (t == 80) {
                // Flushing after t == 80 puts tiles 0 to 80 in the file before the byte is sent.
                // The parent can therefore count on 81 records, however soon the kill comes.
                writer.flush();
                const char one = 1;
                (void)!write(ready[1], &one, 1);
            }
        }
        writer.flush();
        // The child must not return into the test runner, and it must still be alive when the
        // signal comes, or the WIFSIGNALED check below would fail.
        for (;;) pause(); // never ends on its own
    }
    // The parent closes its copy of the write end. If the child dies before it sends the byte,
    // read then returns 0 and the test fails instead of waiting forever.
    close(ready[1]);
    char one = 0;
    ASSERT_EQ(read(ready[0], &one, 1), 1);
    close(ready[0]);
    // A short delay lets the child get on with the tiles after the 81st, so the kill can hit a
    // later append. The checks below hold wherever it lands.
    usleep(20 * 1000);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting for the child makes sure that it has ended before the parent measures and changes
    // the same file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Simulate a crash inside a record as well: a few bytes of a header at the end.
    {
        QFile data(folder + QStringLiteral("/p1.vector.pak"));
        ASSERT_TRUE(data.open(QIODevice::Append));
        // Six bytes are fewer than the 12 of a header, so the resume has something to cut off even
        // when the kill fell between two records.
        data.write(packBig64(packTileKey(9, 1, 1)).left(6));
    }
    const qint64 before = QFileInfo(folder + QStringLiteral("/p1.vector.pak")).size();

    FolderPackBackend store(folder);
    // The index is written by finish, which the child never calls, so an open without it tells a
    // broken-off download from a complete one.
    EXPECT_FALSE(PackReader::open(store, packBase)) << "an unfinished kind has no index";
    PackWriter writer = PackWriter::resume(store, packBase);
    EXPECT_GE(writer.count(), 81);
    // At least the six bytes appended above must be gone, whatever the child left behind.
    EXPECT_LT(writer.byteCount(), before);
    EXPECT_EQ(store.length(QStringLiteral("p1.vector.pak")), writer.byteCount());
    // The set of resumed keys decides what is written again, so a tile that survived isn't stored
    // twice. A repeated key would make the finished index invalid, as keys must strictly increase.
    for (int t = 0; t < tileCount; ++t)
        if (!writer.keys().contains(packTileKey(9, t, t))) writer.add(packTileKey(9, t, t), packTileBytes(9, t, t, tileSize));
    ASSERT_TRUE(writer.finish());

    // A new backend reads the result from the folder, without any handle kept by the one that
    // wrote it.
    FolderPackBackend again(folder);
    std::optional<PackReader> reader = PackReader::open(again, packBase);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->count(), tileCount);
    int intact = 0;
    // Each comparison adds 0 or 1, so a failure shows how many of the 400 tiles came back intact
    // instead of printing 256 KiB of data.
    for (int t = 0; t < tileCount; ++t) intact += reader->get(PackTileKey{9, t, t}) == packTileBytes(9, t, t, tileSize);
    EXPECT_EQ(intact, tileCount);
}

TEST(OfflinePackFile, DamagedIndexOrTruncatedDataIsRefusedNeverReadPast)
{
    // The first record takes 12 + 4 = 16 bytes, so the second one's data starts at 16 + 12 = 28
    // and ends at 34, the end of the file.
    const QByteArray data = packRecord(packTileKey(1, 0, 0), "aaaa") + packRecord(packTileKey(1, 1, 0), "bbbbbb");
    const QByteArray goodIndex = packEntry(packTileKey(1, 0, 0), 12, 4) + packEntry(packTileKey(1, 1, 0), 28, 6);
    struct Case {
        const char* what;
        QByteArray data;
        QByteArray index;
    };
    // Every entry is checked against the data file when the pack opens: whole 20-byte entries,
    // strictly rising keys, an offset of at least 12 and an end within the file. With 34 bytes cut
    // to 32, the good index fails as well, because its last tile ends at 34.
    const Case cases[] = {
        {"index not a whole number of entries", data, goodIndex.left(30)},
        {"keys out of order", data, packEntry(packTileKey(1, 1, 0), 28, 6) + packEntry(packTileKey(1, 0, 0), 12, 4)},
        {"the same key twice", data, packEntry(packTileKey(1, 0, 0), 12, 4) + packEntry(packTileKey(1, 0, 0), 28, 6)},
        {"offset past the data file", data, packEntry(packTileKey(1, 0, 0), 12, 4) + packEntry(packTileKey(1, 1, 0), 9000, 6)},
        {"offset inside no header", data, packEntry(packTileKey(1, 0, 0), 3, 4)},
        {"negative offset", data, packEntry(packTileKey(1, 0, 0), -8, 4)},
        {"length past the end", data, packEntry(packTileKey(1, 0, 0), 12, 4) + packEntry(packTileKey(1, 1, 0), 28, 0xFFFFFFFFu)},
        {"data file truncated", data.left(data.size() - 2), goodIndex},
        {"data file missing", {}, goodIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPackBackend store;
        // An empty data member stands for a file that isn't there, so nothing is written. An index
        // without its data file counts as damaged, not as missing.
        if (!c.data.isEmpty()) store.writeAll(QStringLiteral("p1.vector.pak"), c.data);
        store.writeAll(QStringLiteral("p1.vector.idx"), c.index);
        // Starting from ok proves that open sets the reason itself when it fails.
        PackReader::Opened why = PackReader::Opened::ok;
        EXPECT_FALSE(PackReader::open(store, packBase, &why));
        EXPECT_EQ(why, PackReader::Opened::damaged);
    }

    MemoryPackBackend store;
    PackReader::Opened why = PackReader::Opened::ok;
    EXPECT_FALSE(PackReader::open(store, packBase, &why));
    // Missing means that there is no index at all, the normal state of a pack never finished.
    // Callers can tell it from damage, which needs a repair.
    EXPECT_EQ(why, PackReader::Opened::missing);

    // A data file cut after the reader opened gives none for the lost tile, the rest still reads.
    store.writeAll(QStringLiteral("p1.vector.pak"), data);
    store.writeAll(QStringLiteral("p1.vector.idx"), goodIndex);
    std::optional<PackReader> reader = PackReader::open(store, packBase, &why);
    ASSERT_TRUE(reader);
    EXPECT_EQ(why, PackReader::Opened::ok);
    // Cut to 33 bytes, the file no longer holds the last byte of the second tile, which spans 28
    // to 34. The first tile spans 12 to 16 and isn't touched, so each get has to check its own
    // range.
    store.truncate(QStringLiteral("p1.vector.pak"), data.size() - 1);
    EXPECT_FALSE(reader->get(PackTileKey{1, 1, 0}));
    EXPECT_EQ(reader->get(PackTileKey{1, 0, 0}), QByteArray("aaaa"));
}

TEST(OfflinePackFile, FolderBackendKeptHandleSeesLaterWrites)
{
    const auto dir = makeTestDir();
    FolderPackBackend store(dir->path());
    const QString name = QStringLiteral("p1.vector.pak");
    ASSERT_TRUE(store.append(name, "0123"));
    // This first read makes the backend keep a handle on the file, which the later writes must not
    // leave out of date.
    EXPECT_EQ(store.read(name, 1, 2), QByteArray("12"));
    ASSERT_TRUE(store.append(name, "4567"));
    EXPECT_EQ(store.read(name, 3, 4), QByteArray("3456")) << "the kept handle is reopened after an append";
    // The file has 8 bytes and the read would need 11. Returning the two that exist would pass off
    // a cut tile as a whole one.
    EXPECT_FALSE(store.read(name, 6, 5)) << "a short read is no answer";
    ASSERT_TRUE(store.truncate(name, 5));
    // Five bytes are left and the read needs seven, so a handle kept from before the cut must not
    // answer from old contents.
    EXPECT_FALSE(store.read(name, 3, 4));
    EXPECT_EQ(store.readAll(name), QByteArray("01234"));
    EXPECT_FALSE(store.truncate(name, 6)) << "truncate never grows a file";
    // A name that leads out of the folder is refused, whether or not such a file exists.
    EXPECT_FALSE(store.truncate(QStringLiteral("../x"), 0));
    // writeAll replaces the contents, so a read from the start must give the new two bytes, and no
    // .tmp file may stay behind.
    store.writeAll(name, "ab");
    EXPECT_EQ(store.read(name, 0, 2), QByteArray("ab"));
    EXPECT_FALSE(QFileInfo::exists(dir->filePath(name + QStringLiteral(".tmp"))));
}

// ---- manager

namespace {

// Answers batch requests from a table of tiles; every request is logged.
struct PackServerScript {
    // Requests are logged before a failure is thrown, so each failed try counts here too.
    QList<std::pair<QString, QList<PackTileKey>>> requests;
    QSet<qint64> missing;          // answered 0xFFFFFFFF
    int failuresLeft = 0;          // requests that fail before answering
    QString failure = QStringLiteral("boom");
    bool shortReply = false;
    std::function<void()> onRequest;

    // The reply holds no keys: entries follow the order of the request, each a 4-byte length and
    // its data. A missing tile is the marker alone, with no data after it.
    QByteArray answer(const QString& kind, const QList<PackTileKey>& tiles) const
    {
        QByteArray out;
        for (const PackTileKey& t : tiles) {
            if (missing.contains(packTileKey(t))) {
                out += packBig32(0xFFFFFFFFu);
                continue;
            }
            // The kind in front of the tile text makes vector and terrain answers differ for the
            // same key, so a mix-up of the two kinds shows.
            const QByteArray bytes = kind.toLatin1() + ':' + packTileBytes(t.z, t.x, t.y);
            out += packBig32(static_cast<quint32>(bytes.size())) + bytes;
        }
        if (shortReply) {
            // The smallest entry has 4 bytes, so chopping 3 always breaks the last entry and never
            // ends neatly between two.
            out.chop(3);
            return out;
        }
        return out + "trailing bytes are ignored";
    }
};

struct PackManagerRig {
    // Shared ownership lets the fetcher keep the script alive when another manager takes a copy of
    // that fetcher.
    std::shared_ptr<PackServerScript> server = std::make_shared<PackServerScript>();
    // A view into the backend that the manager owns. It is valid as long as this manager lives, so
    // it mustn't be used once the manager has been replaced.
    MemoryPackBackend* store = nullptr;
    QDateTime now = QDateTime(QDate(2024, 6, 1), QTime(8, 0));
    QList<int> waits;
    QStringList log;
    std::unique_ptr<PackManager> manager;

    PackManagerRig()
    {
        auto memory = std::make_unique<MemoryPackBackend>();
        // The raw pointer has to be taken before the backend is moved into the manager, as the
        // unique_ptr is empty afterwards.
        store = memory.get();
        auto script = server;
        // The fetcher captures the script and not the rig, while the clock, log and wait callbacks
        // capture this. The rig therefore has to stay where it was built as long as its manager is
        // in use.
        PackTileFetcher fetcher = [script](QString kind, QList<PackTileKey> tiles) -> QCoro::Task<QByteArray> {
            script->requests.push_back({kind, tiles});
            // The hook runs after the request is logged and before any answer, so a test can act
            // at the moment when a given batch is under way.
            if (script->onRequest) script->onRequest();
            if (script->failuresLeft > 0) {
                --script->failuresLeft;
                throw std::runtime_error(script->failure.toStdString());
            }
            QByteArray reply = script->answer(kind, tiles);
            co_return reply;
        };
        manager = std::make_unique<PackManager>(std::move(memory), std::move(fetcher), [this] { return now; },
                                                [this](const QString& line) { log << line; });
        // The wait is noted and returns at once, so retry delays can be checked without the test
        // sleeping through them.
        manager->setRetryWait([this](int millis) -> QCoro::Task<void> {
            waits << millis;
            co_return;
        });
    }

    bool install(const MapPackSpec& spec)
    {
        auto outcome = ServiceTest::finish(manager->install(spec));
        EXPECT_TRUE(outcome->done);
        // An install that didn't finish has no result to take, so done is tested before get and
        // such an install counts as failed.
        return outcome->done && outcome->get();
    }
    int requestedTiles() const
    {
        // Tiles are summed over all logged requests, repeats and failed tries included, so the sum
        // exceeds the pack's size when batches had to be asked again.
        int n = 0;
        for (const auto& r : server->requests) n += r.second.size();
        return n;
    }
};

// The box is given as south, west, north, east. The default covers 40.6 to 41.0 north and 14.0 to
// 14.6 east.
MapPackSpec packSpec(const char* id, int vz, int tz, GeoBox box = GeoBox{40.6, 14.0, 41.0, 14.6})
{
    MapPackSpec spec;
    spec.id = QString::fromLatin1(id);
    spec.name = QStringLiteral("Pack ") + spec.id;
    spec.kind = PackKind::area;
    spec.boxes = {box};
    spec.vz = vz;
    spec.tz = tz;
    return spec;
}

} // namespace

TEST(OfflinePackTiles, TileOfAndTheTileList)
{
    // Latitudes beyond 85.0511, the edge of the Web Mercator square, are pulled back to it, so the
    // pole falls into the top row and not outside the grid.
    EXPECT_EQ(tileOf(5, 90, 0), tileOf(5, 85.0511, 0));
    EXPECT_EQ(tileOf(5, 90, 0).second, 0);
    // At z 5 there are 32 tiles each way. Longitude 180 would work out as column 32, so it is held
    // at 31, the last valid one.
    EXPECT_EQ(tileOf(5, -90, 180), (std::pair{31, 31}));
    EXPECT_EQ(tileOf(0, 41, 14), (std::pair{0, 0}));
    // The column is (14.27 + 180) / 360 * 1024 = 552.6, rounded down to 552. Rows count from the
    // north.
    EXPECT_EQ(tileOf(10, 40.85, 14.27), (std::pair{552, 384}));

    const MapPackSpec spec = packSpec("a", 11, 3);
    const QList<PackTileKey> vector = spec.tiles(QStringLiteral("vector"));
    ASSERT_FALSE(vector.isEmpty());
    EXPECT_EQ(vector.first(), (PackTileKey{0, 0, 0}));
    EXPECT_EQ(vector.last().z, 11);
    // The list is already in key order, which the batches and the resume position rely on when
    // tiles are taken by their place in it.
    EXPECT_TRUE(std::is_sorted(vector.begin(), vector.end(), [](const PackTileKey& a, const PackTileKey& b) { return packTileKey(a) < packTileKey(b); }));
    EXPECT_EQ(spec.tiles(QStringLiteral("terrain")).last().z, 3);

    // Two overlapping boxes count each tile once; a box crossing west over east gives nothing.
    MapPackSpec two = spec;
    // The copied spec has its own box already; this adds the same box once more and then one whose
    // west edge, 15.0, lies east of its east edge, 14.0.
    two.boxes << spec.boxes.first() << GeoBox{40.0, 15.0, 41.0, 14.0};
    EXPECT_EQ(two.tiles(QStringLiteral("vector")).size(), vector.size());

    // A corridor adds the tiles around its line; its width is kept within 2 to 200 km.
    MapPackSpec corridor = packSpec("c", 9, 1);
    // Without boxes the tiles come from the line alone, so the comparisons below measure nothing
    // but the corridor's width.
    corridor.boxes.clear();
    corridor.line = {{40.85, 14.27}, {41.12, 16.87}};
    corridor.corridorKm = 1;
    MapPackSpec atTwo = corridor;
    atTwo.corridorKm = 2;
    // A width of 1 km is raised to 2, so both corridors must give the same list.
    EXPECT_EQ(corridor.tiles(QStringLiteral("vector")), atTwo.tiles(QStringLiteral("vector")));
    corridor.corridorKm = 25;
    EXPECT_GT(corridor.tiles(QStringLiteral("vector")).size(), atTwo.tiles(QStringLiteral("vector")).size());
}

TEST(OfflinePackManager, DownloadsBothKindsInBatchesAndServesTiles)
{
    PackManagerRig rig;
    const MapPackSpec spec = packSpec("naples", 14, 11);
    const QList<PackTileKey> vector = spec.tiles(QStringLiteral("vector"));
    const QList<PackTileKey> terrain = spec.tiles(QStringLiteral("terrain"));
    // More than 400 tiles make at least three vector batches, so full batches and a following one
    // are both covered.
    ASSERT_GT(vector.size(), 400);
    rig.server->missing.insert(packTileKey(vector[5]));
    QList<std::pair<std::int64_t, std::int64_t>> progress;
    // The pack is looked up anew at each signal and its numbers are copied, because the entry
    // changes while the download goes on.
    QObject::connect(rig.manager.get(), &PackManager::changed, [&] {
        if (const InstalledPack* p = rig.manager->pack(QStringLiteral("naples"))) progress << std::pair{p->bytes, p->tiles};
    });

    ASSERT_TRUE(rig.install(spec));
    const InstalledPack* pack = rig.manager->pack(QStringLiteral("naples"));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->state, PackState::ready);
    EXPECT_FALSE(pack->error);
    EXPECT_EQ(pack->tiles, vector.size() + terrain.size());
    // The size is that of the two data files; the index files aren't counted in it.
    EXPECT_EQ(pack->bytes, rig.store->length(QStringLiteral("naples.vector.pak")) + rig.store->length(QStringLiteral("naples.terrain.pak")));
    EXPECT_EQ(rig.manager->totalBytes(), pack->bytes);

    // Batches of 200 vector and 100 terrain tiles, in list order, vector first.
    ASSERT_GE(rig.server->requests.size(), 4);
    EXPECT_EQ(rig.server->requests[0].first, QStringLiteral("vector"));
    EXPECT_EQ(rig.server->requests[0].second.size(), 200);
    EXPECT_EQ(rig.server->requests[0].second.first(), vector.first());
    EXPECT_EQ(rig.server->requests.last().first, QStringLiteral("terrain"));
    for (const auto& [kind, tiles] : rig.server->requests) EXPECT_LE(tiles.size(), kind == QStringLiteral("terrain") ? 100 : 200);
    // The sum equals the number of tiles, so a tile the server lacks was also asked for just once.
    EXPECT_EQ(rig.requestedTiles(), vector.size() + terrain.size());

    // Progress only grows and the terrain kind adds to the vector totals.
    ASSERT_GE(progress.size(), 3);
    for (qsizetype i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].second, progress[i - 1].second);
    // One signal must show exactly the vector count, the point where that kind is complete and
    // terrain has added nothing yet.
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [&](const auto& p) { return p.second == vector.size(); }));

    EXPECT_EQ(rig.manager->tile(QStringLiteral("vector"), vector[7]), QByteArray("vector:") + packTileBytes(vector[7].z, vector[7].x, vector[7].y));
    ASSERT_GT(terrain.size(), 1);
    EXPECT_EQ(rig.manager->tile(QStringLiteral("terrain"), terrain[1]), QByteArray("terrain:") + packTileBytes(terrain[1].z, terrain[1].x, terrain[1].y));
    const std::optional<QByteArray> absent = rig.manager->tile(QStringLiteral("vector"), vector[5]);
    ASSERT_TRUE(absent);
    EXPECT_TRUE(absent->isEmpty());
    // This tile lies far from the box and was never part of the pack, so the answer is nullopt and
    // not the empty array of vector[5].
    EXPECT_FALSE(rig.manager->tile(QStringLiteral("vector"), PackTileKey{14, 0, 0}));

    // Installing again finds both kinds complete and asks nothing.
    const auto asked = rig.server->requests.size();
    ASSERT_TRUE(rig.install(spec));
    EXPECT_EQ(rig.server->requests.size(), asked);
    EXPECT_EQ(rig.manager->pack(QStringLiteral("naples"))->tiles, vector.size() + terrain.size());

    // The registry holds the ready pack.
    PackManager reread(std::make_unique<MemoryPackBackend>(*rig.store), {});
    reread.load();
    ASSERT_TRUE(reread.pack(QStringLiteral("naples")));
    EXPECT_EQ(reread.pack(QStringLiteral("naples"))->state, PackState::ready);
}

TEST(OfflinePackManager, StopFailuresAndShortRepliesPauseAndResumeWhereTheyEnded)
{
    PackManagerRig rig;
    const MapPackSpec spec = packSpec("naples", 14, 11);
    const qsizetype vectorCount = spec.tiles(QStringLiteral("vector")).size();
    const qsizetype all = vectorCount + spec.tiles(QStringLiteral("terrain")).size();

    // Stop during the second batch: that batch is still recorded, the third is never asked.
    rig.server->onRequest = [&] {
        // The request is logged before the hook runs, so a size of 2 means that the second batch
        // is in progress.
        if (rig.server->requests.size() == 2) rig.manager->cancel(QStringLiteral("naples"));
    };
    EXPECT_FALSE(rig.install(spec));
    const InstalledPack* pack = rig.manager->pack(QStringLiteral("naples"));
    EXPECT_EQ(pack->state, PackState::paused);
    EXPECT_EQ(pack->error, QStringLiteral("Stopped"));
    EXPECT_EQ(rig.server->requests.size(), 2);
    // Two batches of 200 are kept. The stop takes effect between batches, so an answer already on
    // its way isn't thrown away.
    EXPECT_EQ(pack->tiles, 400);
    EXPECT_FALSE(rig.manager->isBusy(QStringLiteral("naples")));
    rig.server->onRequest = {};

    // Three failed tries, waiting 2 s and 4 s: paused with the failure's text, work kept.
    rig.server->failuresLeft = 3;
    rig.server->failure = QStringLiteral("Not signed in");
    EXPECT_FALSE(rig.install(spec));
    // There is no wait after the third and last try. The list holds just these two because the
    // stopped install before it had no failures to wait for.
    EXPECT_EQ(rig.waits, (QList<int>{2000, 4000}));
    EXPECT_EQ(rig.manager->pack(QStringLiteral("naples"))->error, QStringLiteral("No connection to the server (Not signed in)"));
    EXPECT_EQ(rig.manager->pack(QStringLiteral("naples"))->tiles, 400);

    // A reply cut in the middle of an entry.
    rig.server->requests.clear();
    // Nothing from the broken batch is kept: the next install below starts again at tile 400.
    rig.server->shortReply = true;
    EXPECT_FALSE(rig.install(spec));
    EXPECT_EQ(rig.manager->pack(QStringLiteral("naples"))->error, QStringLiteral("Short answer from the server"));
    EXPECT_EQ(rig.manager->pack(QStringLiteral("naples"))->state, PackState::paused);
    rig.server->shortReply = false;

    // Two failures then an answer: the install goes on and asks only what is missing.
    rig.server->requests.clear();
    rig.server->failuresLeft = 2;
    ASSERT_TRUE(rig.install(spec));
    // The first batch is asked three times, two of them in vain, so its 200 tiles count twice on
    // top of the 'all - 400' still needed.
    EXPECT_EQ(rig.requestedTiles(), all - 400 + 2 * 200);
    // The first 400 tiles have the places 0 to 399, so the download goes on at 400.
    EXPECT_EQ(rig.server->requests.first().second.first(), spec.tiles(QStringLiteral("vector"))[400]);
    EXPECT_EQ(rig.manager->pack(QStringLiteral("naples"))->tiles, all);
    EXPECT_FALSE(rig.manager->pack(QStringLiteral("naples"))->error);

    // A changed spec starts from nothing.
    MapPackSpec wider = spec;
    // This spec has no line, so the corridor width doesn't change its tiles. The spec still
    // differs from the recorded one, and that alone makes the install drop the old files and ask
    // for everything.
    wider.corridorKm = 5;
    rig.server->requests.clear();
    ASSERT_TRUE(rig.install(wider));
    EXPECT_EQ(rig.requestedTiles(), all);
}

TEST(OfflinePackManager, DamagedFilesPauseThePackAndTheNextInstallRepairsThem)
{
    PackManagerRig rig;
    const MapPackSpec spec = packSpec("naples", 6, 3);
    ASSERT_TRUE(rig.install(spec));
    const QList<PackTileKey> vector = spec.tiles(QStringLiteral("vector"));
    const qsizetype all = rig.manager->pack(QStringLiteral("naples"))->tiles;

    // A fresh manager on files whose index was damaged on disk.
    auto copy = std::make_unique<MemoryPackBackend>(*rig.store);
    QByteArray index = *copy->readAll(QStringLiteral("naples.vector.idx"));
    // Entries are 20 bytes, so taking off 7 leaves a length that isn't a multiple of 20, and the
    // index is refused when the pack opens.
    index.chop(7);
    copy->writeAll(QStringLiteral("naples.vector.idx"), index);
    PackManagerRig second;
    // This manager uses the first rig's fetcher, so its requests show up in rig.server and not in
    // second.server.
    second.manager = std::make_unique<PackManager>(std::move(copy), rig.manager->fetcher(), [] { return QDateTime(QDate(2024, 6, 1), QTime(9, 0)); },
                                                   [&](const QString& line) { second.log << line; });
    second.manager->load();
    ASSERT_GT(vector.size(), 2);
    // The lookup must not guess from a damaged index: it gives no answer, and the pack turns to
    // paused with an error that tells the user what to do.
    EXPECT_FALSE(second.manager->tile(QStringLiteral("vector"), vector[2]));
    const InstalledPack* pack = second.manager->pack(QStringLiteral("naples"));
    EXPECT_EQ(pack->state, PackState::paused);
    EXPECT_EQ(pack->error, QStringLiteral("Damaged offline map files: download again to repair"));
    EXPECT_FALSE(second.log.isEmpty());

    // Repair: the whole records are kept, nothing is fetched again.
    rig.server->requests.clear();
    auto outcome = ServiceTest::finish(second.manager->install(spec));
    ASSERT_TRUE(outcome->done && outcome->get());
    // The data file was whole, so its records are enough to rebuild the index without a single
    // request.
    EXPECT_TRUE(rig.server->requests.isEmpty());
    EXPECT_EQ(second.manager->pack(QStringLiteral("naples"))->tiles, all);
    EXPECT_EQ(second.manager->tile(QStringLiteral("vector"), vector[2]), QByteArray("vector:") + packTileBytes(vector[2].z, vector[2].x, vector[2].y));

    // A data file cut short: the lost tile is no answer, and the pack goes back to paused.
    const InstalledPack before = *second.manager->pack(QStringLiteral("naples"));
    // The first record is a 12-byte header and the 18 bytes of "vector:tile 0/0/0;", so 30 bytes
    // keep exactly that record and nothing of the next.
    second.manager->storage().truncate(QStringLiteral("naples.vector.pak"), 30);
    EXPECT_FALSE(second.manager->tile(QStringLiteral("vector"), vector.last()));
    EXPECT_EQ(second.manager->pack(QStringLiteral("naples"))->state, PackState::paused);
    rig.server->requests.clear();
    outcome = ServiceTest::finish(second.manager->install(spec));
    ASSERT_TRUE(outcome->done && outcome->get());
    // Terrain files weren't touched, so the missing vector tiles are all that is asked for.
    EXPECT_EQ(rig.requestedTiles(), vector.size() - 1) << "only the record that survived whole is kept";
    EXPECT_EQ(second.manager->tile(QStringLiteral("vector"), vector.last()),
              QByteArray("vector:") + packTileBytes(vector.last().z, vector.last().x, vector.last().y));
    EXPECT_EQ(second.manager->pack(QStringLiteral("naples"))->tiles, before.tiles);
}

TEST(OfflinePackManager, SmallestPackAnswersAndUnusedPacksAreRemoved)
{
    PackManagerRig rig;
    ASSERT_TRUE(rig.install(packSpec("big", 8, 2, GeoBox{38.0, 12.0, 42.0, 16.0})));
    ASSERT_TRUE(rig.install(packSpec("small", 8, 2)));
    // This tile lies in both areas, as the small box is inside the big one and both packs go to
    // the same depth.
    const PackTileKey shared = packSpec("small", 8, 2).tiles(QStringLiteral("vector")).last();
    // The small pack records the shared tile as absent; its empty answer wins.
    MemoryPackBackend& store = *rig.store;
    {
        PackWriter rewrite(store, QStringLiteral("small.vector"));
        store.remove(QStringLiteral("small.vector.pak"));
        store.remove(QStringLiteral("small.vector.idx"));
        rewrite.add(shared, std::nullopt);
        rewrite.finish();
    }
    // A new manager opens the rewritten files itself, with no reader left over from the installs.
    // Without a fetcher it has to answer from storage.
    PackManager fresh(std::make_unique<MemoryPackBackend>(store), {}, [&] { return rig.now; });
    fresh.load();
    const std::optional<QByteArray> answer = fresh.tile(QStringLiteral("vector"), shared);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->isEmpty()) << "the pack with fewer tiles answers and the search stops there";

    // Clean-up after 30 days: only ready, idle packs not used since then.
    struct Case {
        const char* id;
        qint64 ageSeconds;
        PackState state;
        bool removed;
    };
    // The limit lies between 2505600 and 2592001 seconds. The paused pack is well past it and
    // shows that age alone isn't enough.
    const Case cases[] = {
        {"used-29-days", 29 * 86400, PackState::ready, false},
        {"used-30-days-and-a-second", 30 * 86400 + 1, PackState::ready, true},
        {"paused-long-ago", 90 * 86400, PackState::paused, false},
    };
    PackManagerRig clean;
    for (const Case& c : cases) {
        InstalledPack p;
        p.spec = packSpec(c.id, 2, 1);
        p.state = c.state;
        // All entries have the same old install date, so the time of last use is what decides
        // between them.
        p.installed = clean.now.addDays(-100);
        p.used = clean.now.addSecs(-c.ageSeconds);
        clean.manager->put(p);
        // One byte is enough to see whether a pack's files go together with its entry; these packs
        // are never opened for reading before the clean-up.
        clean.store->writeAll(QString::fromLatin1(c.id) + QStringLiteral(".vector.pak"), "x");
    }
    // A pack whose download runs is never removed, however old its entry.
    InstalledPack running;
    running.spec = packSpec("running", 2, 1);
    running.state = PackState::ready;
    running.installed = clean.now.addDays(-100);
    running.used = clean.now.addDays(-100);
    clean.manager->put(running);
    // The clean-up runs from inside a request, the one moment when the pack is sure to be
    // downloading although its entry says ready and 100 days unused.
    clean.server->onRequest = [&] {
        const QList<InstalledPack> removed = clean.manager->removeUnused();
        QStringList ids;
        for (const InstalledPack& r : removed) ids << r.spec.id;
        EXPECT_EQ(ids, QStringList{QStringLiteral("used-30-days-and-a-second")});
        clean.server->onRequest = {};
    };
    ASSERT_TRUE(clean.install(running.spec));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(clean.manager->pack(QString::fromLatin1(c.id)) == nullptr, c.removed);
        // The file is one byte long if the pack was kept and has length 0 if it was removed, so
        // each case checks entry and file alike.
        EXPECT_EQ(clean.store->length(QString::fromLatin1(c.id) + QStringLiteral(".vector.pak")) == 0, c.removed);
    }
    EXPECT_TRUE(clean.manager->pack(QStringLiteral("running")));

    // Uninstall drops entry and files; ensure installs only what is neither ready nor running.
    clean.manager->uninstall(QStringLiteral("running"));
    EXPECT_FALSE(clean.manager->pack(QStringLiteral("running")));
    EXPECT_EQ(clean.store->length(QStringLiteral("running.vector.pak")), 0);
    EXPECT_FALSE(clean.store->readAll(QStringLiteral("running.terrain.idx")));
    // The first pack is ready and is left alone. The paused one and the one just uninstalled are
    // downloaded, which gives the count of 2.
    auto ensured = ServiceTest::finish(OfflineMaps::ensure(*clean.manager, {packSpec("used-29-days", 2, 1), packSpec("paused-long-ago", 2, 1), running.spec}));
    ASSERT_TRUE(ensured->done);
    EXPECT_EQ(ensured->get(), 2);
    EXPECT_EQ(clean.manager->pack(QStringLiteral("running"))->state, PackState::ready);
}

// A pack downloaded over real HTTP from the stand-in server: progress grows, vector tiles of
// the demo area arrive and terrain tiles are recorded as missing there.
using ServiceTest::DevServerTest;

TEST_F(DevServerTest, OfflinePackDownloadsFromTheServerWithProgress)
{
    auto a = signedInDevice("anna");
    const std::shared_ptr<ApiClient> client = a->session.client();
    auto memory = std::make_unique<MemoryPackBackend>();
    // The pointer is taken before the move; the manager owns the backend for the rest of the test.
    MemoryPackBackend* store = memory.get();
    // The fetcher asks for the client through a callback, so a manager can outlive a sign-in and
    // find out at request time whether there is one.
    PackManager manager(std::move(memory), OfflineMaps::batchFetcher([client] { return client; }));
    const MapPackSpec spec = packSpec("campania", 9, 6, GeoBox{40.0, 13.8, 41.5, 15.8});
    QList<std::int64_t> tilesSeen;
    QObject::connect(&manager, &PackManager::changed, [&] {
        if (const InstalledPack* p = manager.pack(QStringLiteral("campania"))) tilesSeen << p->tiles;
    });
    auto installed = ServiceTest::finish(manager.install(spec));
    ASSERT_TRUE(installed->done);
    ASSERT_TRUE(installed->get()) << manager.pack(QStringLiteral("campania"))->error.value_or(QString()).toStdString();
    const qsizetype all = spec.tiles(QStringLiteral("vector")).size() + spec.tiles(QStringLiteral("terrain")).size();
    EXPECT_EQ(manager.pack(QStringLiteral("campania"))->tiles, all);
    ASSERT_GE(tilesSeen.size(), 3);
    // Sorted counts mean that progress never goes back, not even when the download passes from
    // vector to terrain.
    EXPECT_TRUE(std::is_sorted(tilesSeen.begin(), tilesSeen.end()));
    EXPECT_GT(store->length(QStringLiteral("campania.vector.pak")), 0);

    // At z 9 this point falls into tile 276/192, half of the 552/384 it has at z 10.
    const auto [x, y] = tileOf(9, 40.85, 14.27);
    const std::optional<QByteArray> naples = manager.tile(QStringLiteral("vector"), PackTileKey{9, x, y});
    ASSERT_TRUE(naples);
    EXPECT_TRUE(naples->contains("Campania"));
    // 34/24 is the tile at z 6 over the same point: 552 and 384 divided by 16 and rounded down.
    const std::optional<QByteArray> height = manager.tile(QStringLiteral("terrain"), PackTileKey{6, 34, 24});
    ASSERT_TRUE(height) << "the pack holds the terrain tile";
    EXPECT_TRUE(height->isEmpty()) << "recorded as missing on the server";

    // Signed out: the fetcher refuses and the pack says why.
    MapPackSpec other = spec;
    other.id = QStringLiteral("other");
    PackManager signedOut(std::make_unique<MemoryPackBackend>(), OfflineMaps::batchFetcher([] { return std::shared_ptr<ApiClient>(); }));
    // The refused fetch is retried like any other failure, and this wait returns at once so the
    // test doesn't sit through the delays.
    signedOut.setRetryWait([](int) -> QCoro::Task<void> { co_return; });
    auto refused = ServiceTest::finish(signedOut.install(other));
    ASSERT_TRUE(refused->done);
    EXPECT_FALSE(refused->get());
    // A refusal for want of a client takes the same path as a lost connection, with the fetcher's
    // own text in brackets.
    EXPECT_EQ(signedOut.pack(QStringLiteral("other"))->error, QStringLiteral("No connection to the server (Not signed in)"));
}
