/*
 * Takes the local store from the bottom up, each test on a file in a temporary directory: first
 * the SQLite wrapper, then opening and refusing store files, then the writer that puts queued
 * changes into the file. What was written is mostly read back over a separate connection, so the
 * checks see the file and not the state of the writer. In the writer tests the order of the
 * submits matters, because later batches build on earlier ones or wait behind them. The last test,
 * for glibc on Linux only, watches whether large freed blocks leave the process.
 */
#include "model/value_memory.h"
#include "services/store/record_loader.h"
#include "services/store/sqlite.h"
#include "services/store/store_file.h"
#include "services/store/store_writer.h"
#include "store_test_support.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// The path is built from the directory, so the directory has to be declared first. No file exists
// until a test makes one.
class StoreFileTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    QString path = dir->filePath("brenvalda_ops.db");
};

// Sorted by name, so the result can be compared with a fixed list. The text of a row lasts in
// SQLite only until the next step, hence the copy into a string.
std::vector<std::string> tableNames(Sqlite::Database& db)
{
    std::vector<std::string> out;
    Sqlite::Statement stmt = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (stmt.step()) out.emplace_back(stmt.columnView(0));
    return out;
}

} // namespace

TEST_F(StoreFileTest, SqliteBindsValuesLiterallyAndKeepsBlobBytes)
{
    Sqlite::Database db = Sqlite::Database::open(path);
    db.exec("CREATE TABLE t (a TEXT, b BLOB, c INTEGER)");
    // Pasted into the statement, this text would close the literal and drop the table; bound as a
    // value it must come back letter for letter.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    // The length is given because the first byte is zero: read as a C string, the array would be
    // empty.
    const QByteArray bytes("\0\1\2\xff", 4);
    db.prepare("INSERT INTO t VALUES (?1, ?2, ?3)").bind(1, hostile).bindBlob(2, bytes).bind(3, nullptr).run();
    // The empty counterpart of the row above: an empty text and an empty blob, the latter to be
    // stored as a blob and not as NULL.
    db.prepare("INSERT INTO t VALUES (?1, ?2, ?3)").bind(1, QString()).bindBlob(2, QByteArray()).bind(3, 7).run();

    Sqlite::Statement read = db.prepare("SELECT a, b, c, typeof(b) FROM t ORDER BY rowid");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.columnText(0), hostile);
    EXPECT_EQ(read.columnBlob(1), bytes);
    EXPECT_TRUE(read.isNull(2));
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.columnView(3), "blob"); // an empty blob stays a blob
    EXPECT_EQ(read.columnInt(2), 7);
    EXPECT_FALSE(read.step());
}

TEST_F(StoreFileTest, SqliteTransactionRollsBackUnlessCommittedAndErrorsCarryTheirKind)
{
    Sqlite::Database db = Sqlite::Database::open(path);
    db.exec("CREATE TABLE t (a INTEGER PRIMARY KEY)");
    {
        // Left without commit(), so the end of the block rolls the insert back and the count stays
        // 0.
        Sqlite::Transaction tx(db);
        db.prepare("INSERT INTO t VALUES (1)").run();
    }
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM t"), 0);
    {
        Sqlite::Transaction tx(db);
        db.prepare("INSERT INTO t VALUES (1)").run();
        tx.commit();
    }
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM t"), 1);

    try {
        // The key 1 is there from the committed block. The handler for damage stands before the
        // general one, because the first that matches is taken and a broken constraint must not
        // pass for a damaged file.
        db.prepare("INSERT INTO t VALUES (1)").run();
        FAIL() << "a duplicate key must throw";
    } catch (const Sqlite::CorruptError&) {
        FAIL() << "a constraint is no damage";
    } catch (const Sqlite::Error& e) {
        EXPECT_EQ(e.code(), 19); // SQLITE_CONSTRAINT
    }
    EXPECT_THROW(db.prepare("SELEC nothing"), Sqlite::Error);
    // The folder is not there, so the file can be neither opened nor created; that has an error
    // type of its own.
    EXPECT_THROW(Sqlite::Database::open(dir->filePath("missing/x.db"), Sqlite::Database::OpenMode::ReadWrite),
                 Sqlite::AccessError);
}

TEST_F(StoreFileTest, LivesInTheApplicationSupportDirectory)
{
    const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                 .filePath(QStringLiteral("brenvalda_ops.db"));
    EXPECT_EQ(StoreFile::defaultPath(), expected);
}

TEST_F(StoreFileTest, CreatesTheStoresInWalModeAndReopens)
{
    {
        Sqlite::Database db = StoreFile::open(path);
        // SQLite compares names byte by byte, capitals before small letters, so "blobQueue" comes
        // before "blobs" and "recordFields" before "records".
        EXPECT_EQ(tableNames(db), (std::vector<std::string>{"blobQueue", "blobs", "meta", "outbox", "outboxFields",
                                                             "recordFields", "records"}));
        // A row left for the second opening, which must keep what is there and not set the store
        // up afresh.
        db.prepare("INSERT INTO meta (key, value) VALUES (?1, ?2)").run("k", "1");
    }
    Sqlite::Database db = StoreFile::open(path);
    Sqlite::Statement mode = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.columnView(0), "wal");
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM meta"), 1);
    EXPECT_EQ(db.queryInt("SELECT typeof(data) = 'blob' FROM (SELECT x'00' AS data)"), 1);
}

TEST_F(StoreFileTest, RefusesFilesItCannotUseAndLeavesThemUntouched)
{
    // A way to spoil a file and the kind of error that opening it must then give.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        StoreError::Kind kind;
    };
    const std::vector<Case> cases = {
        {"text file", [](const QString& p) { writeFileBytes(p, QByteArray(8192, 'x')); }, StoreError::Kind::Damaged},
        {"damaged header",
         [](const QString& p) {
             { StoreFile::open(p); }
             // The store was closed in the line before, so the file is complete when its bytes are
             // changed. An SQLite file starts with a fixed text of 16 bytes, replaced here by 16
             // others, which leaves the length as it was.
             QByteArray bytes = fileBytes(p);
             bytes.replace(0, 16, "not a database!!");
             writeFileBytes(p, bytes);
         },
         StoreError::Kind::Damaged},
        {"another program's database",
         [](const QString& p) {
             Sqlite::Database db = Sqlite::Database::open(p);
             // A sound SQLite file, but with a table the store does not know: it must be refused,
             // not taken over.
             db.exec("CREATE TABLE notes (x TEXT)");
         },
         StoreError::Kind::Damaged},
        {"newer format",
         [](const QString& p) {
             { StoreFile::open(p); }
             Sqlite::Database db = Sqlite::Database::open(p);
             // The user_version is a number SQLite keeps in the file for the program; one above
             // the store's own format marks a file from a newer version.
             db.exec("PRAGMA user_version = 99");
         },
         StoreError::Kind::NewerVersion},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, StoreError::Kind::Unreadable},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = dir->filePath(QStringLiteral("case%1.db").arg(++n));
        c.make(file);
        const QByteArray before = fileBytes(file);
        try {
            StoreFile::open(file);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name;
            EXPECT_TRUE(e.message().contains(file)) << c.name;
        }
        // The refusal has to come before anything is set up: switching to WAL or adding tables
        // would already change these bytes.
        EXPECT_EQ(fileBytes(file), before) << c.name;
    }
}

TEST_F(StoreFileTest, WriterAppliesChangesInOrderAndReadsAfterThem)
{
    {
        StoreWriter writer(StoreFile::open(path));
        // Each submit is one batch. The record r1 is written twice, and the second batch has to
        // come after the first for sequence 4 and the value 2 to remain.
        writer.submit({StoreOp::PutRecord{"r1", "duty", 0, R"({"a":1})"},
                       StoreOp::PutOutbox{"r1", "duty", R"({"a":1})"}});
        writer.submit({StoreOp::PutRecord{"r1", "duty", 4, R"({"a":2})"}, StoreOp::DropOutbox{"r1"}});
        // The order holds within a batch as well: "gone" is put and then dropped, so "seq" is the
        // only row left.
        writer.submit({StoreOp::PutMeta{"seq", "12"}, StoreOp::PutMeta{"gone", "1"}, StoreOp::DropMeta{"gone"}});
        writer.submit({StoreOp::PutBlob{"b1", "image/jpeg", QByteArray("\0jpeg", 5)},
                       StoreOp::QueueBlob{"b1", "image/jpeg"}});
        // Asked for without a flush: the read takes its turn behind the batches already queued and
        // so finds the blob. An unknown id gives an empty result, not an error.
        auto blob = writer.readBlob("b1");
        auto missing = writer.readBlob("nope");
        blob.waitForFinished();
        ASSERT_TRUE(blob.result().has_value());
        EXPECT_EQ(blob.result()->data, QByteArray("\0jpeg", 5));
        EXPECT_EQ(blob.result()->contentType, "image/jpeg");
        missing.waitForFinished();
        EXPECT_FALSE(missing.result().has_value());
        EXPECT_TRUE(writer.flush());
        // Tickets count the batches: four submits, so the last one written is 4.
        EXPECT_EQ(writer.writtenTicket(), 4u);
        // No flush follows, so the empty blobQueue below shows that the destructor wrote this
        // batch. Dropping a record that does not exist is no failure.
        writer.submit({StoreOp::DequeueBlob{"b1"}, StoreOp::DropRecord{"nothing"}});
    } // the destructor writes what is still queued

    Sqlite::Database db = StoreFile::open(path);
    Sqlite::Statement rec = db.prepare("SELECT id, seq, data FROM records");
    ASSERT_TRUE(rec.step());
    EXPECT_EQ(rec.columnView(0), "r1");
    EXPECT_EQ(rec.columnInt(1), 4);
    EXPECT_EQ(rec.columnView(2), R"({"a":2})");
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM outbox"), 0);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM meta"), 1);
    EXPECT_EQ(db.queryInt("SELECT count(*) FROM blobQueue"), 0);
    EXPECT_EQ(db.queryInt("SELECT length(data) FROM blobs"), 5);
}

TEST_F(StoreFileTest, WriterKeepsAFailedChangeAndWritesItOnRetry)
{
    {
        Sqlite::Database db = StoreFile::open(path);
        // Only the key "poison" is refused, so other writes to the same table show what the writer
        // does around the failure.
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON meta WHEN NEW.key = 'poison' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // Atomic, so that the writer may report from its own thread while the test reads. An empty
    // reason tells of recovery.
    std::atomic<int> errors = 0;
    std::atomic<int> recovered = 0;
    StoreWriter writer(StoreFile::open(path), [&](const QString& reason) {
        if (reason.contains("refused")) ++errors;
        if (reason.isEmpty()) ++recovered;
    });
    writer.submit({StoreOp::PutMeta{"before", "1"}});
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(recovered.load(), 0) << "nothing to recover from yet";
    // One batch is one transaction: "withIt" is fine by itself but must not be written without
    // "poison". The batch after it waits, so the file holds only "before" until the trigger is
    // gone.
    const auto ticket = writer.submit({StoreOp::PutMeta{"poison", "1"}, StoreOp::PutMeta{"withIt", "1"}});
    writer.submit({StoreOp::PutMeta{"after", "1"}});
    // Returns false after a failed write instead of waiting for a success that may not come.
    EXPECT_FALSE(writer.waitUntilWritten(ticket));
    // At least one, since the writer may have tried again in the meantime.
    EXPECT_GE(errors.load(), 1);

    {
        Sqlite::Database other = Sqlite::Database::open(path);
        EXPECT_EQ(other.queryInt("SELECT count(*) FROM meta"), 1); // nothing of the failed batch
        other.exec("DROP TRIGGER refuse");
    }
    writer.retryNow();
    EXPECT_TRUE(writer.flush());
    Sqlite::Database check = Sqlite::Database::open(path);
    // "before", "poison", "withIt" and "after": the failed batch was kept whole, and nothing
    // behind it was lost.
    EXPECT_EQ(check.queryInt("SELECT count(*) FROM meta"), 4);
    EXPECT_EQ(recovered.load(), 1) << "told once that writing works again";
    writer.submit({StoreOp::PutMeta{"later", "1"}});
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(recovered.load(), 1);
}

#if defined(__GLIBC__) && defined(__linux__)
// A synchronisation's answers, a few MiB each, are read on the work threads: freed, their pages
// go back to the system, also after a larger block was freed before them.
TEST(RecordMemory, LargeBlocksFreedOnAWorkThreadGoBackToTheSystem)
{
    // The value memory takes its blocks from the system exactly under the address sanitizer,
    // which keeps freed blocks itself.
    if (!ValueMemory::pooled()) GTEST_SKIP() << "the sanitizer keeps freed blocks itself";
    // In a process of its own, as the program starts: free space the tests before left in the
    // allocator's heaps would serve the block instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process gives its answer as an exit code: 0 when the page is gone, 1 when it is
    // still mapped.
    EXPECT_EXIT(
        {
            RecordLoader::keepLargeBlocksApart();
            constexpr std::size_t kPage = 4096;
            const auto touched = [](std::size_t bytes) {
                auto* block = static_cast<char*>(std::malloc(bytes));
                // Writing to the whole block makes the system provide its pages; memory that was
                // only reserved would prove little.
                if (block) std::memset(block, 1, bytes);
                return block;
            };
            // Left to itself, the allocator would take this block's size as its bound once it is freed.
            std::free(touched(4 * RecordLoader::kLargeBlockBytes));
            bool mapped = true;
            std::thread([&] {
                // One page over the bound, so the block counts as large.
                const std::size_t bytes = RecordLoader::kLargeBlockBytes + kPage;
                char* block = touched(bytes);
                // Without memory "mapped" stays true, and the test fails instead of passing
                // unchecked.
                if (!block) return;
                // mincore wants the start of a page, so the address is rounded down to one. It is
                // worked out before the block is freed and kept as a number; the middle lies clear
                // of whatever shares the pages at the ends.
                const auto middle = reinterpret_cast<std::uintptr_t>(block + bytes / 2) & ~std::uintptr_t(kPage - 1);
                std::free(block);
                unsigned char resident = 0;
                // mincore returns 0 for a mapped page, resident or not, and fails for an address
                // no longer mapped, which is the outcome wanted here.
                mapped = mincore(reinterpret_cast<void*>(middle), kPage, &resident) == 0;
            }).join();
            std::_Exit(mapped ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif
