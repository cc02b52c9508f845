#include "repo_file_fixture.h"
#include "services/repo.h"
#include "services/store/records_copy.h"
#include "services/store/sqlite.h"
#include "store_test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace {

class RecordsCopyTest : public RepoFileTest {
protected:
    QString copyPath = RecordsCopy::pathFor(path);

    // quietMillis: the copy is written again once the store was quiet that long; by default
    // only when it closes.
    std::unique_ptr<Repo> openWithCopy(std::int64_t rows = 1, std::int64_t quietMillis = -1)
    {
        return std::make_unique<Repo>(RepoOptions{.path = path, .wall = [this] { return now; }, .recordsCopyRows = rows,
                                                  .recordsCopyQuietMillis = quietMillis, .recordsCopyGapMillis = 0});
    }

    // The store's files as a kill would leave them now: what is committed, without a close.
    QString killedCopy(Repo& repo)
    {
        // The writer takes a read after the copy it was due to write.
        QCoro::waitFor(repo.blob(QString(64, u'0')));
        const QString into = dir->filePath(QStringLiteral("killed"));
        QDir().mkpath(into);
        for (const QString& from : {path, path + QStringLiteral("-wal"), copyPath})
            if (QFile::exists(from)) QFile::copy(from, into + u'/' + QFileInfo(from).fileName());
        return into + u'/' + QFileInfo(path).fileName();
    }

    // A store of server records, one of them changed locally since, closed.
    void makeStore(std::int64_t copyRows = 1)
    {
        auto repo = openWithCopy(copyRows);
        std::vector<SyncRecord> remote;
        for (int i = 0; i < 300; ++i) {
            SyncRecord r(QStringLiteral("leg:%1").arg(i), i % 3 ? QStringLiteral("leg") : QStringLiteral("duty"), i + 1);
            r.setField(QStringLiteral("n"), FieldValue{Json(i), Hlc{now - 1000, 0, QStringLiteral("server")}.pack(), {}});
            r.setField(QStringLiteral("note"),
                       FieldValue{Json(QStringLiteral("row %1").arg(i).toStdString()), Hlc{now - 900, 0, QStringLiteral("server")}.pack(),
                                  QStringLiteral("u-ana")});
            remote.push_back(std::move(r));
        }
        repo->mergeRemote(remote);
        repo->patch("leg", "leg:7", {{"note", "changed here"}});
    }

    // Every record by id as the store holds it.
    static std::map<QString, SyncRecord> everything(const Repo& repo)
    {
        std::map<QString, SyncRecord> out;
        for (const QString& type : {QStringLiteral("leg"), QStringLiteral("duty")})
            for (const SyncRecord* r : repo.ofType(type)) out.emplace(r->id, r->copy());
        return out;
    }

    // The token the database names its copy by; empty without one.
    QString namedToken() const
    {
        Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
        Sqlite::Statement row = db.prepare("SELECT value FROM meta WHERE key = 'recordsCopy'");
        return row.step() ? row.columnText(0) : QString();
    }
};

} // namespace

TEST_F(RecordsCopyTest, AStoreReopensFromItsCopyWithEveryRecordAsTheTableHoldsIt)
{
    makeStore();
    ASSERT_TRUE(QFile::exists(copyPath));
    ASSERT_FALSE(namedToken().isEmpty());

    std::map<QString, SyncRecord> fromTable;
    {
        // Without the copy: the table itself. It no longer names the old copy, and writes a
        // new one when closing.
        auto repo = openWithCopy(0);
        fromTable = everything(*repo);
    }
    ASSERT_EQ(fromTable.size(), 300u);
    EXPECT_EQ(fromTable.at("leg:7").str(u"note"), "changed here");
    {
        auto repo = openWithCopy();
        EXPECT_TRUE(namedToken().isEmpty());
    }
    const QString token = namedToken();
    ASSERT_FALSE(token.isEmpty());
    {
        auto repo = openWithCopy();
        EXPECT_EQ(everything(*repo), fromTable);
        // Read in place, its records are still every store's own: changed, copied, removed.
        repo->patch("leg", "leg:8", {{"note", "changed after"}});
        SyncRecord copy = repo->get("leg:9")->copy();
        copy.setField(QStringLiteral("note"), FieldValue{Json("only the copy"), Hlc{now, 0, QStringLiteral("x")}.pack(), {}});
        EXPECT_EQ(repo->get("leg:9")->str(u"note"), "row 9");
        repo->remove("duty", "leg:3");
        repo->flush();
        // Changes kept beside the table leave the copy as it is.
        EXPECT_EQ(namedToken(), token);
        SyncRecord server(QStringLiteral("leg:10"), QStringLiteral("leg"), 900);
        server.setField(QStringLiteral("note"), FieldValue{Json("from the server"), Hlc{now, 0, QStringLiteral("server")}.pack(), {}});
        repo->mergeRemote({server});
        repo->flush();
        // A change to the table took the copy's name out with it: a crash now reads the table.
        EXPECT_TRUE(namedToken().isEmpty());
    }
    EXPECT_NE(namedToken(), token);
    auto repo = openWithCopy();
    EXPECT_EQ(repo->get("leg:8")->str(u"note"), "changed after");
    EXPECT_EQ(repo->get("leg:7")->str(u"note"), "changed here");
    EXPECT_EQ(repo->get("leg:10")->str(u"note"), "from the server");
    EXPECT_EQ(repo->get("leg:10")->seq, 900);
    ASSERT_NE(repo->get("leg:3"), nullptr);
    EXPECT_TRUE(repo->get("leg:3")->isDeleted());
    EXPECT_EQ(repo->ofType("leg").size(), 200);
}

TEST_F(RecordsCopyTest, AProgramKilledOnceItsStoreWasQuietStartsFromTheCopyWithTheLastChanges)
{
    makeStore();
    auto repo = openWithCopy(1, 0);
    ASSERT_TRUE(repo->loadedFromCopy());
    SyncRecord server(QStringLiteral("leg:10"), QStringLiteral("leg"), 900);
    server.setField(QStringLiteral("note"), FieldValue{Json("from the server"), Hlc{now, 0, QStringLiteral("server")}.pack(), {}});
    repo->mergeRemote({server});
    repo->patch("leg", "leg:8", {{"note", "changed after"}});
    ASSERT_TRUE(repo->flush());
    const QString killed = killedCopy(*repo);
    ASSERT_FALSE(namedToken().isEmpty()) << "written again while the program runs";

    Repo after(RepoOptions{.path = killed, .wall = [this] { return now; }, .recordsCopyRows = 1, .recordsCopyQuietMillis = -1});
    EXPECT_TRUE(after.loadedFromCopy());
    EXPECT_EQ(after.get("leg:10")->str(u"note"), "from the server");
    EXPECT_EQ(after.get("leg:10")->seq, 900);
    EXPECT_EQ(after.get("leg:8")->str(u"note"), "changed after");
    EXPECT_EQ(everything(after), everything(*repo));
}

TEST_F(RecordsCopyTest, ACopyThatIsNotWholeOrNotTheOneNamedIsNotRead)
{
    struct Case {
        const char* what;
        std::function<void(QByteArray& copy, const QByteArray& older)> spoil;
    };
    const std::vector<Case> cases{
        {"a row's fields changed", [](QByteArray& copy, const QByteArray&) { copy[100] = static_cast<char>(copy[100] ^ 0x20); }},
        {"cut short", [](QByteArray& copy, const QByteArray&) { copy.chop(37); }},
        {"an id changed", [](QByteArray& copy, const QByteArray&) { copy[copy.size() - 5] = 'Z'; }},
        {"empty", [](QByteArray& copy, const QByteArray&) { copy.clear(); }},
        {"the copy of an earlier state", [](QByteArray& copy, const QByteArray& older) { copy = older; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir = makeTestDir();
        path = dir->filePath("brenvalda_ops.db");
        copyPath = RecordsCopy::pathFor(path);
        makeStore();
        const QByteArray older = fileBytes(copyPath);
        {
            auto repo = openWithCopy();
            SyncRecord server(QStringLiteral("leg:1"), QStringLiteral("leg"), 901);
            server.setField(QStringLiteral("note"), FieldValue{Json("later"), Hlc{now, 0, QStringLiteral("server")}.pack(), {}});
            repo->mergeRemote({server});
        }
        QByteArray bytes = fileBytes(copyPath);
        ASSERT_FALSE(bytes.isEmpty());
        c.spoil(bytes, older);
        writeFileBytes(copyPath, bytes);

        auto repo = openWithCopy();
        // Read from the table, which names no copy from here on.
        EXPECT_TRUE(namedToken().isEmpty());
        EXPECT_EQ(repo->ofType("leg").size() + repo->ofType("duty").size(), 300);
        EXPECT_EQ(repo->get("leg:1")->str(u"note"), "later");
        EXPECT_EQ(repo->get("leg:2")->str(u"note"), "row 2");
        EXPECT_EQ(repo->keptAsideCount(), 0);
    }
}

TEST_F(RecordsCopyTest, ASmallStoreKeepsNoCopy)
{
    makeStore(1000);
    EXPECT_FALSE(QFile::exists(copyPath));
    EXPECT_TRUE(namedToken().isEmpty());
    // Nor one that has grown smaller than that since its copy was written.
    makeStore();
    ASSERT_TRUE(QFile::exists(copyPath));
    {
        auto repo = openWithCopy(1000);
        SyncRecord server(QStringLiteral("leg:1"), QStringLiteral("leg"), 901);
        server.setField(QStringLiteral("note"), FieldValue{Json("changed"), Hlc{now, 0, QStringLiteral("server")}.pack(), {}});
        repo->mergeRemote({server});
    }
    EXPECT_FALSE(QFile::exists(copyPath));
    EXPECT_TRUE(namedToken().isEmpty());
}
