// One running program per store, and a fresh node for every opening of a store.

#include "devserver_support.h"
#include "services/repo.h"
#include "service_test_support.h"
#include "store_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <future>

using namespace ServiceTest;

namespace {

constexpr qint64 kLockTestMillis = 1'714'548'600'000;

std::unique_ptr<Repo> openLockTestRepo(const QString& path)
{
    return std::make_unique<Repo>(RepoOptions{.path = path, .wall = [] { return kLockTestMillis; }});
}

} // namespace

TEST(StoreLock, ASecondOpeningIsRefusedAndAsksTheFirstToComeForward)
{
    auto dir = makeTestDir();
    const QString path = dir->filePath("brenvalda_ops.db");
    auto first = openLockTestRepo(path);
    first->patch("note", "n1", {{"text", "typed in the first"}});
    QSignalSpy raised(first.get(), &Repo::raiseRequested);

    try {
        openLockTestRepo(path);
        FAIL() << "a second opening of the same store";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::InUse);
        EXPECT_TRUE(e.message().contains("in use by Brenvalda Ops already running")) << e.message().toStdString();
    }
    // The same file under another spelling of its folder is the same store.
    EXPECT_THROW(openLockTestRepo(dir->path() + "/./brenvalda_ops.db"), StoreError);

    // A second start asks over the store's local socket; the holder answers from its own loop.
    auto ask = std::async(std::launch::async, [path] { return StoreLock::askHolderToRaise(path, 10000); });
    ASSERT_TRUE(spinUntil([&] { return ask.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(ask.get());
    EXPECT_EQ(raised.count(), 1);
    EXPECT_EQ(first->get("n1")->str(u"text"), "typed in the first") << "the first goes on as it was";

    // Closed, the store opens again; nobody answers for a store no program holds.
    first.reset();
    auto again = openLockTestRepo(path);
    EXPECT_EQ(again->get("n1")->str(u"text"), "typed in the first");
    auto otherDir = makeTestDir();
    EXPECT_FALSE(StoreLock::askHolderToRaise(otherDir->filePath("brenvalda_ops.db"), 300));
}

TEST(StoreLock, TwoDevicesFromCopiesOfOneFileStampApartAndConverge)
{
    auto dir = makeTestDir();
    const QString original = dir->filePath("original.db");
    {
        auto repo = openLockTestRepo(original);
        repo->patch("note", "d1", {{"status", "open"}});
        ASSERT_TRUE(repo->flush());
    }
    const QString copyA = dir->filePath("a.db");
    const QString copyB = dir->filePath("b.db");
    ASSERT_TRUE(QFile::copy(original, copyA));
    ASSERT_TRUE(QFile::copy(original, copyB));

    auto a = openLockTestRepo(copyA);
    auto b = openLockTestRepo(copyB);
    EXPECT_NE(a->nodeId(), b->nodeId());
    // The same wall time on both and the same clock restored from the file.
    a->patch("note", "d1", {{"status", "closed"}});
    b->patch("note", "d1", {{"status", "cancelled"}});
    const QString stampA = a->get("d1")->field(u"status")->t;
    const QString stampB = b->get("d1")->field(u"status")->t;
    EXPECT_NE(stampA, stampB) << "two different values never share one stamp";

    a->mergeRemote(b->pendingPatches());
    b->mergeRemote(a->pendingPatches());
    EXPECT_EQ(a->get("d1")->str(u"status"), b->get("d1")->str(u"status")) << "both devices end on one value";
    EXPECT_EQ(a->get("d1")->field(u"status")->t, std::max(stampA, stampB));

    // Reopening a copy gives it yet another node.
    const QString nodeA = a->nodeId();
    a.reset();
    a = openLockTestRepo(copyA);
    EXPECT_NE(a->nodeId(), nodeA);
    EXPECT_NE(a->nodeId(), b->nodeId());
}

namespace {

class CopiedStoreSync : public DevServerTest {};

} // namespace

// What a restored backup or a copied folder does: two devices run on copies of one file, write
// one field at the same instant and synchronise through the server.
TEST_F(CopiedStoreSync, TwoDevicesFromCopiesOfOneFileConvergeThroughTheServer)
{
    server->addUser("anna", "anna-pw");
    QString original;
    {
        auto first = device();
        first->signIn(server->address(), "anna", "anna-pw");
        first->repo.patch("note", "d1", {{"status", "open"}});
        first->syncOnce();
        ASSERT_EQ(first->repo.pendingCount(), 0);
        original = first->repo.path();
    }
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < 2; ++i) {
        folders.push_back(makeTestDir());
        for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
            if (QFile::exists(original + suffix)) {
                ASSERT_TRUE(QFile::copy(original + suffix, folders.back()->filePath("brenvalda_ops.db" + suffix)));
            }
        }
        devices.push_back(std::make_unique<Device>(folders.back()->path(), clock, network));
        devices.back()->signIn(server->address(), "anna", "anna-pw");
    }
    Device& a = *devices[0];
    Device& b = *devices[1];
    EXPECT_NE(a.repo.nodeId(), b.repo.nodeId());

    a.repo.patch("note", "d1", {{"status", "closed"}});
    b.repo.patch("note", "d1", {{"status", "cancelled"}});
    EXPECT_NE(a.repo.get("d1")->field(u"status")->t, b.repo.get("d1")->field(u"status")->t);
    a.syncOnce();
    b.syncOnce();
    a.syncOnce();

    const QString onServer = toQString(server->record("d1")->fields.at("status").as_object().at("v").as_string());
    EXPECT_EQ(a.repo.get("d1")->str(u"status"), onServer);
    EXPECT_EQ(b.repo.get("d1")->str(u"status"), onServer) << "both devices end on the server's value";
    EXPECT_EQ(a.repo.get("d1")->field(u"status")->t, b.repo.get("d1")->field(u"status")->t);
}

TEST(StoreLock, ALockLeftByAProgramThatIsGoneIsTakenOver)
{
    // A process that has ended: its number names nobody (or somebody else) now.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished(10000));
    const qint64 gone = ended.processId() ? ended.processId() : 999999;
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const struct {
        const char* what;
        QByteArray contents;
    } cases[] = {
        {"written on this computer", QByteArray::number(gone) + "\nbrenvalda_ops\n" + host + "\n\n\n"},
        // The computer had another name then (a container, a renamed machine).
        {"under another host name", QByteArray::number(gone) + "\nbrenvalda_ops\nold-name-of-this-computer\n\n\n"},
        // The process number is in use by a running program of another name.
        {"whose number is now another program's", QByteArray::number(QCoreApplication::applicationPid()) +
                                                      "\nbrenvalda_ops\nold-name-of-this-computer\n\n\n"},
    };
    for (const auto& c : cases) {
        auto dir = makeTestDir();
        const QString path = dir->filePath("brenvalda_ops.db");
        openLockTestRepo(path)->patch("note", "n1", {{"text", "kept"}});
        QFile lock(path + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly)) << c.what;
        lock.write(c.contents);
        lock.close();
        std::unique_ptr<Repo> repo;
        ASSERT_NO_THROW(repo = openLockTestRepo(path)) << c.what;
        EXPECT_EQ(repo->get("n1")->str(u"text"), "kept") << c.what;
        // Held now by this opening, it refuses the next.
        EXPECT_THROW(openLockTestRepo(path), StoreError) << c.what;
    }
}
