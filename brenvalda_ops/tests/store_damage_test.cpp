// A store whose file is damaged where opening does not read (an index): the check beside the
// program's work finds it, and the intact records move to a new file with nothing lost; a file
// that cannot be opened at all is set aside, untouched, for an empty store.
#include "repo_file_fixture.h"
#include "service_test_support.h"
#include "services/store/store_file.h"
#include "ui/shell/store_problem_page.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace ServiceTest;

namespace {

// Overwrites the first page of the named index with bytes no b-tree page starts with.
void damageIndex(const QString& path, const char* index)
{
    std::int64_t page = 0, pageSize = 0;
    {
        Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
        Sqlite::Statement root = db.prepare("SELECT rootpage FROM sqlite_master WHERE name = ?1");
        root.bind(1, std::string_view(index));
        ASSERT_TRUE(root.step()) << index;
        page = root.columnInt(0);
        pageSize = db.queryInt("PRAGMA page_size");
    }
    QByteArray bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), page * pageSize);
    for (std::int64_t i = 0; i < pageSize; ++i) bytes[static_cast<qsizetype>((page - 1) * pageSize + i)] = char(0x5a);
    writeFileBytes(path, bytes);
}

class StoreDamageTest : public RepoFileTest {};

TEST_F(StoreDamageTest, ADamagedOutboxIndexIsFoundAndTheIntactRecordsGoToANewFile)
{
    {
        auto repo = open();
        repo->setUser(QStringLiteral("u-anna"));
        // Enough unsent changes for the outbox's index to fill pages of its own.
        for (int i = 0; i < 400; ++i)
            repo->patch("note", QStringLiteral("note-%1").arg(i, 4, 10, QLatin1Char('0')), {{"text", toJson(QStringLiteral("note %1").arg(i))}});
        ASSERT_TRUE(repo->flush());
    }
    damageIndex(path, "sqlite_autoindex_outbox_1");

    auto repo = open();
    ASSERT_EQ(repo->pendingCount(), 400) << "opening reads the outbox whole, not its index";
    EXPECT_TRUE(repo->damageNotice().isEmpty()) << "not known before the check";
    QSignalSpy changed(repo.get(), &Repo::changed);
    repo->checkFile();
    ASSERT_TRUE(spinUntil([&] { return !repo->fileProblems().isEmpty(); })) << "the check found nothing";
    EXPECT_TRUE(repo->damageNotice().contains(path)) << repo->damageNotice().toStdString();
    EXPECT_TRUE(spinUntil([&] { return !changed.isEmpty(); })) << "the screens hear of it";

    // A change made while the file is damaged is among the records kept.
    repo->patch("note", QStringLiteral("note-late"), {{"text", toJson(QStringLiteral("typed after the damage"))}});
    auto rebuilt = finish(repo->keepIntactRecords());
    ASSERT_TRUE(rebuilt->done);
    const QString kept = rebuilt->get();
    EXPECT_TRUE(QFileInfo::exists(kept)) << "the damaged file is kept beside";
    EXPECT_FALSE(StoreFile::problems(kept).isEmpty()) << "untouched";
    EXPECT_TRUE(StoreFile::problems(path).isEmpty()) << StoreFile::problems(path).join("; ").toStdString();
    EXPECT_TRUE(repo->damageNotice().isEmpty());

    // The new file takes the writes that follow, and holds everything after a restart.
    repo->patch("note", QStringLiteral("note-after"), {{"text", toJson(QStringLiteral("written to the new file"))}});
    ASSERT_TRUE(repo->flush());
    repo.reset();
    auto again = open();
    EXPECT_EQ(again->pendingCount(), 402) << "the 400 unsent, the late one and the one after";
    for (const char* id : {"note-0000", "note-0399", "note-late", "note-after"}) EXPECT_NE(again->get(QString::fromLatin1(id)), nullptr) << id;
    EXPECT_TRUE(StoreFile::problems(path).isEmpty()) << StoreFile::problems(path).join("; ").toStdString();
}

// A file that cannot be opened: the page says what is wrong and, where it helps, sets the file
// aside untouched for a new start; a newer version's file is left to that version.
TEST_F(StoreDamageTest, AFileThatCannotBeOpenedIsSetAsideOnlyWhenThePersonAsks)
{
    writeFileBytes(path, QByteArray("not a database at all, just text of some other program").repeated(200));
    const QByteArray before = fileBytes(path);
    std::optional<StoreError> refused;
    try {
        open();
    } catch (const StoreError& e) {
        refused = e;
    }
    ASSERT_TRUE(refused);
    ASSERT_EQ(refused->kind(), StoreError::Kind::Damaged);

    int quits = 0;
    QString keptPath;
    StoreProblemPage page(*refused, {.setAside = [&]() -> QString {
                                         try {
                                             keptPath = StoreFile::setAside(refused->path());
                                         } catch (const StoreError& e) {
                                             return e.message();
                                         }
                                         return {};
                                     },
                                     .quit = [&] { ++quits; }});
    EXPECT_EQ(page.message()->text(), refused->message());
    EXPECT_EQ(fileBytes(path), before) << "nothing is done before the person chooses";
    ASSERT_NE(page.setAsideButton(), nullptr);
    QTest::mouseClick(page.setAsideButton(), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(fileBytes(keptPath), before) << "set aside untouched";
    EXPECT_TRUE(page.failure()->isHidden());
    EXPECT_NO_THROW(open()) << "the next start has an empty store";

    // Where the file cannot be moved, the page says why and stays.
    writeFileBytes(path, before);
    StoreProblemPage stuck(*refused, {.setAside = [] { return QStringLiteral("the folder is read-only"); }, .quit = [&] { ++quits; }});
    stuck.show();
    QTest::mouseClick(stuck.setAsideButton(), Qt::LeftButton);
    EXPECT_TRUE(stuck.failure()->isVisible());
    EXPECT_EQ(stuck.failure()->text(), "the folder is read-only");

    const StoreError newer(StoreError::Kind::NewerVersion, path, QStringLiteral("format 9"));
    StoreProblemPage later(newer, {.setAside = [] { return QString(); }, .quit = [&] { ++quits; }});
    EXPECT_EQ(later.setAsideButton(), nullptr) << "a newer version's file is not set aside";
    auto* quit = later.findChild<QPushButton*>(QStringLiteral("store-problem-quit"));
    ASSERT_NE(quit, nullptr);
    QTest::mouseClick(quit, Qt::LeftButton);
    EXPECT_EQ(quits, 1);
}

} // namespace
