// Kills a process that patches the store at random points and checks the file after each
// kill: it opens, no patch is half there, the outbox matches the records, and everything the
// process had seen written is there.

#include "services/repo.h"
#include "store_test_support.h"
#include "sync/blob_id.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <random>

namespace {

bool sameField(const FieldValue& a, const FieldValue& b) { return a.v == b.v && a.t == b.t && a.b == b.b; }

// Checks the file after a kill; durable is the last patch the child reported as written.
void checkStore(const QString& path, std::int64_t durable)
{
    std::unique_ptr<Repo> repo;
    try {
        repo = std::make_unique<Repo>(RepoOptions{.path = path, .wall = {}});
    } catch (const StoreError& e) {
        FAIL() << "the store does not open: " << e.what();
    }

    QString maxStamp;
    std::int64_t maxN = 0;
    for (const SyncRecord* record : repo->ofType("crash")) {
        const std::int64_t n = record->whole(u"n").value_or(-1);
        // Every field of one patch, or none of them.
        EXPECT_EQ(record->whole(u"a"), n) << record->id.toStdString();
        EXPECT_EQ(record->str(u"b"), QStringLiteral("v%1").arg(n)) << record->id.toStdString();
        EXPECT_EQ(record->list(u"c"), JsonArray{n}) << record->id.toStdString();
        EXPECT_EQ(record->id, QStringLiteral("r%1").arg(n % 7));
        maxN = std::max(maxN, n);
    }
    EXPECT_GE(maxN, durable);
    // Everything reported as written is there.
    for (std::int64_t k = 0; k < 7; ++k) {
        std::int64_t expected = durable - ((durable - k) % 7 + 7) % 7;
        if (expected < 1) continue;
        const SyncRecord* record = repo->get(QStringLiteral("r%1").arg(k));
        ASSERT_NE(record, nullptr) << "r" << k;
        EXPECT_GE(record->whole(u"n").value_or(0), expected) << "r" << k;
    }
    for (std::int64_t i = 5; i <= durable; i += 5) {
        EXPECT_NE(repo->get(QStringLiteral("x%1").arg(i)), nullptr) << "x" << i;
    }
    QSet<QString> queued;
    for (const auto& pending : repo->pendingBlobs()) queued.insert(pending.id);
    for (std::int64_t i = 11; i <= durable; i += 11) {
        EXPECT_TRUE(queued.contains(BlobId::of(QByteArray::number(static_cast<qlonglong>(i))))) << "blob " << i;
    }

    // Nothing was acknowledged, so the outbox holds exactly the records' fields.
    const auto pending = repo->pendingPatches();
    QSet<QString> pendingIds;
    for (const SyncRecord& entry : pending) {
        pendingIds.insert(entry.id);
        const SyncRecord* live = repo->get(entry.id);
        ASSERT_NE(live, nullptr) << entry.id.toStdString();
        EXPECT_EQ(entry.type, live->type);
        EXPECT_EQ(entry.fields().size(), live->fields().size()) << entry.id.toStdString();
        for (const auto& field : entry.fields()) {
            const FieldValue* mine = live->field(field.key);
            EXPECT_TRUE(mine && sameField(*mine, field.value)) << entry.id.toStdString() << " " << field.key.toStdString();
        }
        const QString stamp = live->lastStamp();
        if (stamp > maxStamp) maxStamp = stamp;
    }
    for (const QString& type : {QStringLiteral("crash"), QStringLiteral("crashLog"), QStringLiteral("probe")}) {
        for (const SyncRecord* record : repo->ofType(type)) {
            EXPECT_TRUE(pendingIds.contains(record->id)) << record->id.toStdString();
        }
    }

    // A restart never stamps below what was stored.
    repo->patch("probe", "probe", {{"n", durable}});
    EXPECT_GT(repo->get("probe")->field(u"n")->t, maxStamp);
}

} // namespace

TEST(RepoCrash, EveryKillLeavesAWholeConsistentStore)
{
    auto dir = makeTestDir();
    const QString path = dir->filePath("brenvalda_ops.db");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);

    std::int64_t durable = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(testing::Message() << "kill " << round + 1);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Built beside the test program (both in the build's bin folder).
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/repo_crash_child"),
                    {path, QString::number(random())});
        ASSERT_TRUE(child.waitForStarted());

        const std::int64_t target = durable + 1 + static_cast<std::int64_t>(random() % 60);
        std::int64_t seen = durable;
        while (seen < target) {
            if (!child.canReadLine()) {
                ASSERT_TRUE(child.waitForReadyRead(60000)) << "the child stopped";
            }
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("durable ")) seen = std::max<std::int64_t>(seen, line.mid(8).toLongLong());
            }
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        durable = seen;
        checkStore(path, durable);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
}
