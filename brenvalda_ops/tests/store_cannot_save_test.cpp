// A store that cannot write (a full disk) says so where the person looks, and nothing claims to
// be up to date or saved on this device meanwhile.
#include "app_services_fixture.h"
#include "services/repo.h"
#include "services/store/sqlite.h"
#include "services/sync_service.h"
#include "shell_test_support.h"
#include "ui/shell/banners.h"
#include "ui/shell/root_app.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ServiceTest;

TEST_F(SignedInAppTest, WhileTheStoreCannotSaveTheBannerAndTheBadgeSaySoAndNothingIsUpToDate)
{
    signInAnna({"pilot"});
    RootOptions options;
    options.shell.table = ShellTest::table();
    AppServices* s = services.get();
    options.shell.banners = [s] {
        return new Shell::Banners({.session = s->session(), .sync = s->sync(), .repo = s->repo(), .updater = s->updater(),
                                   .version = s->version()});
    };
    root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo(),
                                     std::move(options));
    AppScope::install(root.get(), services.get());
    root->resize(1280, 800);
    root->show();
    // The app must have reached "Up to date" first, so that the label checked later is a change
    // and not the state it started in.
    auto synced = finish(services->sync().syncNow());
    ASSERT_TRUE(synced->done);
    UiTest::pump();
    ASSERT_TRUE(services->sync().label().startsWith("Up to date")) << services->sync().label().toStdString();

    // The disk fills up: the file refuses every record written from now on.
    ASSERT_TRUE(services->repo().flush());
    {
        // A second connection to the same file, closed at the end of the block before the store
        // writes again.
        Sqlite::Database file = Sqlite::Database::open(services->repo().path());
        // Waits up to ten seconds for a lock held by the store's own connection instead of failing
        // at once as busy.
        file.exec("PRAGMA busy_timeout = 10000");
        // The trigger makes each insert into records fail with the text SQLite has for a full
        // disk, so the error takes the usual way through the store.
        file.exec("CREATE TRIGGER full BEFORE INSERT ON records BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
    }
    // The spy has to listen before the change is made, or the signal could be missed.
    QSignalSpy failed(&services->repo(), &Repo::writeFailed);
    services->repo().patch("note", "n-1", {{"text", toJson(QStringLiteral("typed while the disk is full"))}});
    ASSERT_TRUE(failed.wait(10000));
    UiTest::pump();

    EXPECT_EQ(services->sync().label(), SyncTexts::cannotSave);
    auto* badge = root->findChild<QWidget*>(QStringLiteral("sync-badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->accessibleName(), SyncTexts::cannotSave);
    // The object name is the name of the kind behind the prefix "banner-".
    auto* banner = root->findChild<QWidget*>(Shell::bannerName(Shell::BannerKind::cannotSave).prepend(QStringLiteral("banner-")));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    QStringList texts;
    for (QLabel* label : banner->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.join(u' ').contains("Changes cannot be saved to the local database")) << texts.join(u' ').toStdString();
    EXPECT_TRUE(texts.join(u' ').contains("database or disk is full")) << "with the reason";
    EXPECT_EQ(services->repo().get("n-1")->str(u"text"), "typed while the disk is full") << "kept in memory";

    // Offline meanwhile: nothing is "saved on this device" either.
    serverAway();
    auto offline = finish(services->sync().syncNow());
    ASSERT_TRUE(offline->done);
    // The state does turn to offline, yet the label keeps the failed save, which goes before it.
    EXPECT_EQ(services->sync().state(), SyncState::offline);
    EXPECT_EQ(services->sync().label(), SyncTexts::cannotSave);

    // Space is freed and the store writes again (as its next retry tells): the notices go.
    {
        Sqlite::Database file = Sqlite::Database::open(services->repo().path());
        file.exec("PRAGMA busy_timeout = 10000");
        file.exec("DROP TRIGGER full");
    }
    // An empty reason means that writing works again. The signal is sent by hand, so the test need
    // not wait for the store to try again.
    Q_EMIT services->repo().writeFailed(QString());
    UiTest::pump();
    EXPECT_NE(services->sync().label(), SyncTexts::cannotSave);
    const QWidget* gone = root->findChild<QWidget*>(QStringLiteral("banner-cannot-save"));
    // The banner may be deleted or only hidden; either counts as gone.
    EXPECT_TRUE(!gone || !gone->isVisible());
    serverBack();
}
