// The administration against the stand-in server: a right taken away on the person page makes
// the server refuse that person's next forged patch, the activity log shows the accepted
// writes with their authors and the accounts made, and a backup made from the backup screen
// reaches every device and holds the files beside the database.
#include "devserver_support.h"
#include "model/backup_status.h"
#include "model/lookups.h"
#include "services/api_exception.h"
#include "store/backups.h"
#include "ui/activity/activity_screen.h"
#include "ui/admin/partners_card.h"
#include "ui/admin/person_admin.h"
#include "ui/admin/station_logins_card.h"
#include "ui/backup/backup_body.h"
#include "ui/backup/backup_screen.h"
#include "ui/people/login_created_dialog.h"
#include "ui/people/new_person_card.h"
#include "ui/people/new_person_dialog.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/sign_in_mail.h"
#include "ui/widgets/tick_branch.h"
#include "ui/widgets/tick_tree.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <quazip.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ServiceTest;

namespace {

// Each test here drives the widgets of one signed-in device and then checks the server's own
// record, another device or the log. A change made on a device stays in its repo until its
// syncOnce(), so a test has to sync the writer before the server can judge a change, and sync a
// reader before that device can see it.
class AdminDevServer : public DevServerTest {
protected:
    // The backup screen of the device in the window, once its first listing has come.
    BackupBody* openBackups(Device& device, QWidget* window)
    {
        // The screen is handed the window and not deleted here; the body returned belongs to that
        // screen, so a caller must not use it after the window is gone.
        auto* screen = new BackupScreen(PeopleServices{.repo = &device.repo, .session = &device.session, .sync = &device.sync}, window);
        screen->resize(window->size());
        int loads = 0;
        // Connected before show(), so that a first listing cannot come uncounted. The lambda holds
        // a reference to the local counter.
        const QMetaObject::Connection counting = QObject::connect(screen->body(), &BackupBody::loaded, [&loads] { ++loads; });
        screen->show();
        // Waits for exactly one listing, the one that showing the screen starts. Without it the
        // wait ends in false and the caller gets null.
        const bool loaded = spinUntil([&] { return loads == 1; });
        // The counter goes away with this call while the body lives on. A later load would write
        // to a dead variable if the connection stayed.
        QObject::disconnect(counting);
        UiTest::pump();
        return loaded ? screen->body() : nullptr;
    }

    // A signed-in device of a person with a name and roles, as the server holds them.
    std::shared_ptr<Device> personDevice(const std::string& username, const char* first, JsonArray roles)
    {
        // The last name is the same for everyone, which is why the log and the backup line name
        // people as "Cora Test" or "Sara Test". The roles are moved into the fields and not needed
        // afterwards.
        return DevServerTest::personDevice(username, {{"roles", std::move(roles)}, {"firstName", first}, {"lastName", "Test"}});
    }

    // Writes on the server's side, past any device. A device that needs these fields has to sync
    // afterwards.
    void setFields(const std::string& id, const JsonObject& fields) { store(id, "user", fields); }

    // Reads the roles from the server's own record, not from a device's copy, so a test can tell a
    // refused patch from one that merely looks done on the sender's screen.
    QStringList serverRoles(const std::string& id)
    {
        // The record must exist and have roles: the optional is read without a check, and at()
        // throws on a missing field. The value of a stored field sits under "v", so the role names
        // are at roles → v.
        QStringList out;
        const std::optional<DevServer::StoredRecord> record = server->record(id);
        const Json& roles = record->fields.at("roles");
        for (const Json& r : roles.at("v").as_array()) out << toQString(r.as_string());
        return out;
    }
};

// The same kind of patch is sent twice by the same person, before and after her right is taken
// away. The first being accepted is what shows that the refusal of the second comes from the lost
// right and not from the patch itself.
TEST_F(AdminDevServer, ARightTakenOnThePersonPageMakesTheServerRefuseTheNextForgedPatch)
{
    // Three roles are in play: Cora the creator takes the right away, Sara the secretary loses it,
    // and Tina is the person whose roles are patched.
    auto cora = personDevice("cora", "Cora", JsonArray{"creator"});
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    server->addUser("tina", "tina-password");
    setFields("u-tina", {{"roles", JsonArray{"pilot"}}, {"firstName", Json("Tina")}});
    // Cora's repo has to hold Sara's record before the person page can be opened on it, and Sara's
    // has to hold Tina's before she patches it.
    cora->syncOnce();
    sara->syncOnce();

    // The office may give roles: the patch is taken.
    sara->repo.patch("user", "u-tina", {{"roles", JsonArray{"pilot", "copilot"}}});
    // The roles on the server must have changed here, or the later check for the same two roles
    // would not prove that anything was refused.
    sara->syncOnce();
    ASSERT_EQ(serverRoles("u-tina"), (QStringList{"pilot", "copilot"}));

    // The creator takes "Manage people" away from Sara on her page.
    auto window = UiTest::shownWindow(800, 1400);
    // The page works on Cora's repo and session, so the tap below is a change made by Cora about
    // Sara.
    auto* page = new PersonAdmin(PeopleServices{.repo = &cora->repo, .session = &cora->session, .sync = &cora->sync},
                                 QStringLiteral("u-sara"), window.get());
    page->resize(window->size());
    page->show();
    UiTest::pump();
    auto* tree = page->findChild<TickTree*>(QStringLiteral("person-access-tree"));
    ASSERT_TRUE(tree);
    TickBranch* manage = tree->branch(QStringLiteral("fn.managePeople"));
    ASSERT_TRUE(manage);
    // Sara's access has no changes of its own yet, so the tick comes from her role of secretary.
    EXPECT_EQ(manage->checkBox()->checkState(), Qt::Checked);
    // Taking the tick off something the role gives is kept as a removal beside the roles: the name
    // goes into accessRemove, and accessAdd stays empty.
    manage->tap();
    UiTest::pump();
    const SyncRecord* saraRecord = cora->repo.get(QStringLiteral("u-sara"));
    EXPECT_EQ(saraRecord->strings(u"accessRemove"), QStringList{QStringLiteral("fn.managePeople")});
    EXPECT_EQ(saraRecord->strings(u"accessAdd"), QStringList());
    // Looked up again after the tap, so the check holds even when the page has replaced its tree;
    // the earlier pointers are not used any more.
    tree = page->findChild<TickTree*>(QStringLiteral("person-access-tree"));
    EXPECT_EQ(tree->branch(QStringLiteral("fn.managePeople"))->rowText(), QStringLiteral("Manage people, roles and logins  removed"));
    ASSERT_TRUE(page->findChild<QPushButton*>(QStringLiteral("person-access-reset")));
    // Until this sync the removal is known only to Cora's device, and the server would still
    // accept Sara's patch.
    cora->syncOnce();

    // Sara's next patch of another person's roles, forged past her screens, is refused.
    sara->syncOnce();
    // Written straight into the repo, where no screen can hold it back, so the server alone has to
    // say no. Accepted, it would leave Tina with "pilot" only.
    sara->repo.patch("user", "u-tina", {{"roles", JsonArray{"pilot"}}});
    sara->syncOnce();
    EXPECT_EQ(serverRoles("u-tina"), (QStringList{"pilot", "copilot"}));

    // The activity log lists the accepted writes with their authors, the refused one not.
    auto* log = new ActivityScreen(PeopleServices{.repo = &cora->repo, .session = &cora->session}, window.get());
    page->hide();
    log->resize(window->size());
    bool fetched = false;
    // Connected before show(), since showing the screen starts the first fetch. The flag is used
    // again for the next one.
    QObject::connect(log, &ActivityScreen::fetched, [&] { fetched = true; });
    log->show();
    ASSERT_TRUE(spinUntil([&] { return fetched; }));
    // Cleared before the filter is set; otherwise the wait below would end at once on the first,
    // unfiltered answer.
    fetched = false;
    log->setFilters({.types = {ActivityType::change}});
    ASSERT_TRUE(spinUntil([&] { return fetched; }));
    UiTest::pump();
    QStringList lines;
    // The tiles are numbered from 0 without gaps, so the first number not found ends the list.
    for (int i = 0;; ++i) {
        auto* tile = log->findChild<QWidget*>(QStringLiteral("activity-event-%1").arg(i));
        if (!tile) break;
        // The line under the title has more than the name. The part before the first "  ·  " is
        // the author, which gives a line such as "Changed user u-sara|Cora Test".
        lines << tile->findChild<QLabel*>(QStringLiteral("activity-title"))->text() + u'|' +
                     tile->findChild<QLabel*>(QStringLiteral("activity-who"))->text().section(QStringLiteral("  ·  "), 0, 0);
    }
    // Newest first: Cora's removal was synced after Sara's first patch. The records the test put
    // straight on the server are not among these changes either.
    EXPECT_EQ(lines, (QStringList{"Changed user u-sara|Cora Test", "Changed user u-tina|Sara Test"}));
    // Only the number shown is fixed. The total after "of" is left open.
    EXPECT_TRUE(log->findChild<QLabel*>(QStringLiteral("activity-count"))->text().startsWith(QStringLiteral("Showing 2 of ")));
}

// An account made on the new-person form is in the activity log, with who made it and the login
// name it got (never its password).
TEST_F(AdminDevServer, AnAccountMadeOnTheNewPersonFormIsInTheActivityLog)
{
    auto cora = personDevice("cora", "Cora", JsonArray{"creator"});
    // The form and the log get the same services, so the log is read by the person who made the
    // account.
    const PeopleServices services{.repo = &cora->repo, .session = &cora->session, .sync = &cora->sync};
    auto window = UiTest::shownWindow(800, 1000);
    auto* card = new NewPersonCard(services, window.get());
    card->show();
    QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("new-person-without-card")), Qt::LeftButton);
    UiTest::pump();
    // The dialog is a window of its own and is looked for among the top-level widgets. The test
    // for visibility passes over dialogs that are closed but not yet deleted.
    NewPersonDialog* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<NewPersonDialog*>(w); d && d->isVisible()) form = d;
    ASSERT_TRUE(form);
    QTest::keyClicks(form->field("firstName"), QStringLiteral("Luca"));
    QTest::keyClicks(form->field("lastName"), QStringLiteral("Neri"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("new-person-create")), Qt::LeftButton);
    LoginCreatedDialog* login = nullptr;
    // The login comes from the server, so its dialog appears some time after the click. The lambda
    // looks again on each turn until it finds the dialog.
    ASSERT_TRUE(spinUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<LoginCreatedDialog*>(w); d && d->isVisible()) login = d;
        return login != nullptr;
    }));
    // Takes all that follows the label. Were the label missing, the result would be empty, which
    // is checked before the password is searched for.
    const QString password = login->loginText().section(QStringLiteral("Password: "), 1);
    login->accept();
    UiTest::pump();
    card->hide();

    auto* log = new ActivityScreen(services, window.get());
    log->resize(window->size());
    bool fetched = false;
    QObject::connect(log, &ActivityScreen::fetched, [&] { fetched = true; });
    log->show();
    ASSERT_TRUE(spinUntil([&] { return fetched; }));
    // Reset for the second fetch, so that the tiles read below are those of the filtered list.
    fetched = false;
    // An account made is listed as an action, while the patches of records in the first test are
    // listed as changes.
    log->setFilters({.types = {ActivityType::action}});
    ASSERT_TRUE(spinUntil([&] { return fetched; }));
    UiTest::pump();
    auto* tile = log->findChild<QWidget*>(QStringLiteral("activity-event-0"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("activity-title"))->text(), QStringLiteral("Created the account of Luca Neri"));
    EXPECT_TRUE(tile->findChild<QLabel*>(QStringLiteral("activity-who"))->text().startsWith(QStringLiteral("Cora Test")));
    QStringList details;
    for (QLabel* line : tile->findChild<QWidget*>(QStringLiteral("activity-details"))->findChildren<QLabel*>()) details << line->text();
    // The whole list of detail lines is compared, so an additional line, such as one with a
    // password, would fail here as well.
    EXPECT_EQ(details, QStringList{QStringLiteral("username luca.neri")});
    EXPECT_EQ(log->findChild<QWidget*>(QStringLiteral("activity-event-1")), nullptr) << "one action";
    // Every text contains the empty string, so an empty password would fail each check below for
    // the wrong reason.
    ASSERT_FALSE(password.isEmpty());
    for (QLabel* label : log->findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains(password)) << "the password is not recorded";
}

// Searching the activity log: what is typed stays in its field, a fetch under way shows in the
// progress line while the events shown stay, and the answer builds the list alone (the filters
// are not made again).
TEST_F(AdminDevServer, TheActivitySearchKeepsItsFieldWhileTheListFollowsTheAnswer)
{
    auto cora = personDevice("cora", "Cora", JsonArray{"creator"});
    // Two people are added so that the search has one event to find and one to leave out. Neither
    // record exists yet, so the log calls them "Added" and not "Changed".
    cora->repo.patch("user", "u-sara", {{"firstName", toJson(QStringLiteral("Sara"))}, {"roles", JsonArray{"pilot"}}});
    cora->repo.patch("user", "u-tina", {{"firstName", toJson(QStringLiteral("Tina"))}, {"roles", JsonArray{"pilot"}}});
    cora->syncOnce();
    auto window = UiTest::shownWindow(900, 900);
    auto* log = new ActivityScreen(PeopleServices{.repo = &cora->repo, .session = &cora->session}, window.get());
    log->resize(window->size());
    bool fetched = false;
    QObject::connect(log, &ActivityScreen::fetched, [&] { fetched = true; });
    log->show();
    ASSERT_TRUE(spinUntil([&] { return fetched; }));
    UiTest::pump();
    // These pointers are kept to be compared after the answer: the same widget must still be
    // there, not a new one that looks alike and has lost its text or focus.
    auto* search = log->findChild<QLineEdit*>(QStringLiteral("activity-search"));
    auto* person = log->findChild<QWidget*>(QStringLiteral("activity-person"));
    ASSERT_TRUE(search && person);
    QWidget* firstTile = log->findChild<QWidget*>(QStringLiteral("activity-event-0"));
    ASSERT_TRUE(firstTile);

    // The focus is given before typing and checked again after the answer, because a field made
    // again would lose it.
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("u-tina"));
    EXPECT_TRUE(log->searchTimer()->isActive()) << "the search waits for the typing to pause";
    // The timer is stopped and the reload called by hand, so the test knows when the fetch starts
    // and no second one follows from the typing.
    log->searchTimer()->stop();
    fetched = false;
    log->reload();
    // The answer is not in yet.
    auto* progress = log->findChild<QWidget*>(QStringLiteral("activity-loading"));
    ASSERT_TRUE(progress);
    // Checked before the event loop is run again by spinUntil(), so the state seen is the one
    // between the question and its answer.
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(log->findChild<QWidget*>(QStringLiteral("activity-event-0")), firstTile) << "the events stay while the fetch runs";
    ASSERT_TRUE(spinUntil([&] { return fetched; }));
    UiTest::pump();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(log->findChild<QLineEdit*>(QStringLiteral("activity-search")), search);
    EXPECT_EQ(search->text(), QStringLiteral("u-tina"));
    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(log->findChild<QWidget*>(QStringLiteral("activity-person")), person) << "the filters are not made again";
    QStringList titles;
    for (int i = 0;; ++i) {
        auto* tile = log->findChild<QWidget*>(QStringLiteral("activity-event-%1").arg(i));
        if (!tile) break;
        titles << tile->findChild<QLabel*>(QStringLiteral("activity-title"))->text();
    }
    // Only Tina's event matches the text typed; the one of u-sara, which was there before the
    // search, is gone.
    EXPECT_EQ(titles, QStringList{QStringLiteral("Added user u-tina")});
}

// The screen is followed through one whole backup, from the button and its busy state to the
// status line, and then to the zip on disk and the download link. Sara is a secretary, so this
// also shows that a person without the creator role can make one.
TEST_F(AdminDevServer, ABackupMadeOnTheBackupScreenReachesTheStatusLines)
{
    auto dir = makeTestDir();
    // The server gets a folder the test knows, so that the backup file can be opened from disk. It
    // must be replaced before anyone signs in, because the devices sign in to the server in place
    // at that time.
    server = makeServer(dir->path().toStdString());
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    auto window = UiTest::shownWindow(800, 1000);
    BackupBody* body = openBackups(*sara, window.get());
    ASSERT_TRUE(body);
    EXPECT_EQ(body->findChild<QLabel*>(QStringLiteral("backup-last-saved"))->text(), QStringLiteral("Last saved: never"));
    // No backup has been made at this point, and a secretary still gets no warning.
    EXPECT_TRUE(BackupScreen::attention(sara->repo) == false) << "only creators are warned";

    auto* make = body->findChild<QPushButton*>(QStringLiteral("backup-make"));
    ASSERT_TRUE(make && make->isEnabled());
    QTest::mouseClick(make, Qt::LeftButton);
    // The button is looked up again after the click and again after the backup, as the body may
    // have built its widgets anew.
    make = body->findChild<QPushButton*>(QStringLiteral("backup-make"));
    EXPECT_FALSE(make->isEnabled()) << "busy at once";
    EXPECT_EQ(make->text(), QStringLiteral("Making the backup..."));
    // A running poll timer shows that the screen has begun to wait for the server. The test stops
    // it and loads by hand, so it does not depend on the timer's interval.
    ASSERT_TRUE(spinUntil([&] { return body->pollTimer()->isActive(); }));
    body->pollTimer()->stop();
    body->load();
    // The status is read from Sara's repo, so the wait ends when the news of the backup has
    // reached her device, not when the file is written.
    ASSERT_TRUE(spinUntil([&] { return BackupLookups::backupStatus(sara->repo).has_value(); }));
    UiTest::pump();
    const QString made = body->findChild<QLabel*>(QStringLiteral("backup-last-made"))->text();
    // What follows "server, " is left open; the start alone fixes the time, the person and the
    // place.
    EXPECT_TRUE(made.startsWith(QStringLiteral("Last made: 01.05.2024 09:30 by Sara Test on server, "))) << made.toStdString();
    EXPECT_TRUE(body->findChild<QPushButton*>(QStringLiteral("backup-make"))->isEnabled());

    // The download opens the browser at a one-time link of this server, never with the token.
    QUrl opened;
    // Takes the place of the browser: the address is kept for the checks and true reports it as
    // opened.
    body->openUrl = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    // There is one backup, so the first entry of the listing is the one just made.
    const QString name = toQString(body->listing()->at("backups").as_array()[0].as_object().at("name").as_string());
    // As the card says: one zip with the data and RESTORE.txt inside.
    EXPECT_TRUE(name.endsWith(QStringLiteral(".zip"))) << name.toStdString();
    // Opened from the server's folder and not through the download, so this checks the file
    // itself, apart from the link.
    QuaZip zip(dir->filePath(QStringLiteral("backups/") + name));
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    const QStringList entries = zip.getFileNameList();
    EXPECT_TRUE(entries.contains(QStringLiteral("RESTORE.txt")));
    EXPECT_TRUE(entries.contains(QStringLiteral("devserver.db")));
    zip.close();
    auto done = finish(body->download(name));
    EXPECT_TRUE(opened.toString().startsWith(server->address() + QStringLiteral("/api/backups/download/")));
    // An address opened in a browser can stay in its history, so the session's token must not be
    // part of it.
    EXPECT_FALSE(opened.toString().contains(*sara->session.client()->token()));
}

// The server is started again from a backup, as its RESTORE.txt says. Everyone signs in again;
// each device then sends what its person made since the backup, the restored server holds it
// all once more and a new device finds it there. What the backup held already is taken as it
// is, not written again.
TEST_F(AdminDevServer, AServerRestoredFromABackupGetsBackWhatTheDevicesMadeSince)
{
    auto dir = makeTestDir();
    // The folder is chosen by the test because the backup is later restored from it by file name.
    server = makeServer(dir->path().toStdString());
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    auto bert = personDevice("bert", "Bert", JsonArray{"pilot"});
    sara->repo.patch("note", "n-kept", {{"text", "before"}});
    sara->repo.patch("note", "n-changed", {{"text", "before"}});
    sara->syncOnce();
    // Both notes must be on the server before the backup is made, or "n-kept" would not be in it.
    ASSERT_EQ(sara->repo.pendingCount(), 0);

    auto window = UiTest::shownWindow(800, 1000);
    BackupBody* body = openBackups(*sara, window.get());
    ASSERT_TRUE(body);
    QTest::mouseClick(body->findChild<QPushButton*>(QStringLiteral("backup-make")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return body->pollTimer()->isActive(); }));
    body->pollTimer()->stop();
    body->load();
    // Waits for the entry in the listing, because its name is needed to find the file.
    ASSERT_TRUE(spinUntil([&] { return body->listing() && !body->listing()->at("backups").as_array().empty(); }));
    const QString name = toQString(body->listing()->at("backups").as_array()[0].as_object().at("name").as_string());
    // The name has been copied, so the screen can go. It must not be left asking a server that is
    // about to be taken away, and the body pointer is not valid after this.
    window.reset();

    // Time moves on between the backup and the edits below, so that "after" carries a later time
    // than the "before" held in the backup.
    advance(60'000);
    sara->repo.patch("note", "n-changed", {{"text", "after"}});
    sara->repo.patch("note", "n-new", {{"text", "after"}});
    sara->syncOnce();
    bert->repo.patch("note", "b-new", {{"text", "bert's"}});
    bert->syncOnce();
    // Both devices now count everything as delivered. What they send later is therefore sent
    // because the server was restored, not because it was still waiting.
    ASSERT_EQ(sara->repo.pendingCount() + bert->repo.pendingCount(), 0);

    // The old server is gone; a new one starts on its address from the backup.
    const int port = server->port();
    // The port has been read before this, while the old server is still there to ask.
    serverAway();
    // The folder is kept in a list of the fixture, so it outlives this block of code and the new
    // server can go on using it.
    folders.push_back(makeTestDir());
    const std::string fresh = folders.back()->path().toStdString() + "/data";
    DevServer::Backups::restoreInto(dir->filePath(QStringLiteral("backups/") + name).toStdString(), fresh);
    server = makeServer(fresh);
    // The new server has a clock of its own. It is moved forward by the difference to the test's
    // clock: if that one is 60'000 ms ahead, 60'000 is added and both read the same.
    server->clock.advance(clock.nowMillis() - server->clock.nowMillis());
    // The devices still hold the old address, so the new server is stopped and started again on
    // the port of the old one.
    server->stop();
    server->start(port);
    // Remembered before any device syncs. A record written again would get another number, and the
    // comparison further down would show it.
    const std::int64_t keptSeq = server->record("n-kept")->seq;
    // The server is really back at the time of the backup: the old text is there and the new note
    // is missing. Without this the checks after the sign-in would prove nothing.
    EXPECT_EQ(server->record("n-changed")->fields.at("text").at("v"), Json("before"));
    EXPECT_FALSE(server->record("n-new"));

    sara->syncOnce();
    EXPECT_TRUE(sara->session.isExpired()) << "sign-ins are not in a backup";
    sara->signInWithLink(server->signInLink("u-sara"));
    // Two rounds are allowed: everything has to be back after the second one, and the test does
    // not ask how far the first one gets.
    sara->syncOnce();
    sara->syncOnce();
    EXPECT_EQ(sara->repo.pendingCount(), 0);
    ASSERT_TRUE(server->record("n-new"));
    EXPECT_EQ(server->record("n-changed")->fields.at("text").at("v"), Json("after"));
    EXPECT_EQ(server->record("n-kept")->seq, keptSeq) << "what the backup held is not written again";
    EXPECT_FALSE(server->record("b-new")) << "Bert's changes go under his own sign-in";

    bert->signInWithLink(server->signInLink("u-bert"));
    bert->syncOnce();
    bert->syncOnce();
    ASSERT_TRUE(server->record("b-new"));
    EXPECT_TRUE(bert->repo.get("n-new")) << "Bert reads the restored server again from its start";

    // A new device starts with nothing of its own, so all it finds here must have come from the
    // restored server.
    auto newcomer = linkedDevice("u-sara");
    for (const char* id : {"n-kept", "n-changed", "n-new", "b-new"}) EXPECT_TRUE(newcomer->repo.get(id)) << id;
    EXPECT_EQ(newcomer->repo.get("n-changed")->str("text"), QStringLiteral("after"));

    // A second sign-in on the same restore sends nothing again.
    const std::int64_t newSeq = server->record("n-new")->seq;
    // A new note gives the sync something to send. Its arrival shows that the sync did its work,
    // while the unchanged number of "n-new" shows that the older note was not sent along.
    sara->repo.patch("note", "n-later", {{"text", "later"}});
    sara->syncOnce();
    EXPECT_EQ(server->record("n-new")->seq, newSeq);
    EXPECT_TRUE(server->record("n-later"));
}

// A backup under way can be stopped from the screen: the server stops copying, keeps no file and
// says so, and the screen is ready for the next one.
TEST_F(AdminDevServer, ABackupUnderWayIsCancelledFromTheBackupScreen)
{
    auto dir = makeTestDir();
    // Shared with the server's thread, which may outlive this test's locals when it fails.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Counts how often the server has come to a pause, which tells the test that copying has
    // begun.
    auto paused = std::make_shared<std::atomic<int>>(0);
    // Sets the flag when the test is left in any way, also by a failed ASSERT, which returns
    // early. Otherwise the server's thread would wait in its loop for ever.
    struct Release {
        std::shared_ptr<std::atomic<bool>> flag;
        ~Release() { *flag = true; }
    } releaseAtEnd{release};
    DevServer::ServerOptions options;
    // The copy is held between two steps until the flag is set, so the backup stays under way for
    // as long as the test needs. The pointers are captured by value, which keeps both counters
    // alive for the thread.
    options.betweenBackupSteps = [release, paused] {
        ++*paused;
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    server = makeServer(dir->path().toStdString(), options);
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    auto window = UiTest::shownWindow(800, 1000);
    BackupBody* body = openBackups(*sara, window.get());
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->findChild<QPushButton*>(QStringLiteral("backup-cancel"))) << "nothing to cancel";

    QTest::mouseClick(body->findChild<QPushButton*>(QStringLiteral("backup-make")), Qt::LeftButton);
    // Only from here on is there a copy to stop; a cancel sent earlier might find nothing running.
    ASSERT_TRUE(spinUntil([&] { return *paused > 0; })) << "the server is copying";
    auto* cancel = body->findChild<QPushButton*>(QStringLiteral("backup-cancel"));
    ASSERT_TRUE(cancel && cancel->isVisible());
    // Cancelled while the copy is held, and released only afterwards. The other way round, the
    // backup could be complete before the cancel arrives.
    auto cancelled = finish(body->cancel());
    ASSERT_TRUE(cancelled->done);
    *release = true;
    // The screen counts its request as open until it has learned that the backup ended, and the
    // message is shown by then.
    ASSERT_TRUE(spinUntil([&] { return !body->requested(); }));
    UiTest::pump();
    ASSERT_TRUE(MessageBar::of(body));
    EXPECT_EQ(MessageBar::of(body)->text(), QStringLiteral("The backup was cancelled"));
    EXPECT_TRUE(body->findChild<QPushButton*>(QStringLiteral("backup-make"))->isEnabled());
    // An empty list also covers the case that the folder was never made.
    EXPECT_TRUE(QDir(dir->filePath(QStringLiteral("backups"))).entryList(QDir::Files).isEmpty()) << "no half copy is kept";
    EXPECT_FALSE(BackupLookups::backupStatus(sara->repo)) << "nothing was made";
}

// The new password can be read in one dialog and nowhere else afterwards, neither in the row nor
// in the synced account. The same card is then opened for a secretary, who gets the sign-out
// button without the one that activates.
TEST_F(AdminDevServer, ACreatorActivatesABaseLoginThatIsShownOnceAndManagersOnlySignItOut)
{
    auto cora = personDevice("cora", "Cora", JsonArray{"creator"});
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    // The base is put on the server directly, so both devices have to sync before their cards can
    // show a row for it. The row's name is made from the account's id, "station-base-" and the
    // base's id "b-1".
    store("b-1", "base", {{"name", "Nord"}});
    cora->syncOnce();
    sara->syncOnce();
    auto window = UiTest::shownWindow(800, 900);
    auto* card = new StationLoginsCard(PeopleServices{.repo = &cora->repo, .session = &cora->session, .sync = &cora->sync}, false, false,
                                       window.get());
    card->resize(window->size());
    card->show();
    card->setOpen(true);
    UiTest::pump();
    auto* row = card->findChild<QWidget*>(QStringLiteral("station-row-station-base-b-1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("station-state"))->text(), QStringLiteral("not activated"));
    EXPECT_FALSE(row->findChild<QPushButton*>(QStringLiteral("station-logout"))) << "no account yet";
    bool finished = false;
    QObject::connect(card, &StationLoginsCard::finished, [&] { finished = true; });
    QTest::mouseClick(row->findChild<QPushButton*>(QStringLiteral("station-activate")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    // The dialog may be a window of its own or lie inside the test window, so both places are
    // searched, the visible top-level widgets first.
    AskDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("station-credentials") && w->isVisible()) dialog = qobject_cast<AskDialog*>(w);
    if (!dialog) dialog = window->findChild<AskDialog*>(QStringLiteral("station-credentials"));
    ASSERT_TRUE(dialog);
    const QString lines = dialog->findChild<QLabel*>(QStringLiteral("station-credentials-lines"))->text();
    // The login name follows from the base: "Nord" becomes "base-nord".
    EXPECT_TRUE(lines.startsWith(QStringLiteral("Username: base-nord\nPassword: "))) << lines.toStdString();
    const QString password = lines.section(QStringLiteral("Password: "), 1);
    // All text after the label is taken, so the length of 12 also shows that nothing else follows
    // the password.
    EXPECT_EQ(password.size(), 12);
    dialog->accept();
    UiTest::pump();
    row = card->findChild<QWidget*>(QStringLiteral("station-row-station-base-b-1"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("station-state"))->text(), QStringLiteral("login base-nord"));
    EXPECT_EQ(row->findChild<QPushButton*>(QStringLiteral("station-activate"))->text(), QStringLiteral("New password"));
    const SyncRecord* account = cora->repo.get(QStringLiteral("station-base-b-1"));
    ASSERT_TRUE(account);
    // The whole record is turned into text and searched, so the password would be found in
    // whichever field it stood.
    EXPECT_FALSE(QString::fromUtf8(JsonText::serialize(account->toJson())).contains(password)) << "the password is stored nowhere";

    // The office signs the login out but cannot activate or renew it.
    sara->syncOnce();
    // Both cards lie in the same window and have rows of the same name. The search starts at this
    // card, so it cannot find Cora's row.
    auto* office = new StationLoginsCard(PeopleServices{.repo = &sara->repo, .session = &sara->session, .sync = &sara->sync}, false, false,
                                         window.get());
    office->show();
    office->setOpen(true);
    UiTest::pump();
    row = office->findChild<QWidget*>(QStringLiteral("station-row-station-base-b-1"));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->findChild<QPushButton*>(QStringLiteral("station-activate")));
    ASSERT_TRUE(row->findChild<QPushButton*>(QStringLiteral("station-logout")));
}

// A partner added on the card shows its client secret once; the sheet copied from its row keeps
// the placeholder.
TEST_F(AdminDevServer, APartnerAddedOnTheCardShowsItsSecretOnce)
{
    auto cora = personDevice("cora", "Cora", JsonArray{"creator"});
    auto window = UiTest::shownWindow(800, 1000);
    // This card gets the server client and not the repo; its list is complete when it reports
    // loaded, which is why the test waits for that signal.
    auto* card = new PartnersCard(cora->session.client(), window.get());
    int loads = 0;
    QStringList said;
    QObject::connect(card, &PartnersCard::loaded, [&] { ++loads; });
    QObject::connect(card, &PartnersCard::said, [&](const QString& t) { said << t; });
    card->show();
    ASSERT_TRUE(spinUntil([&] { return loads == 1; }));
    // Finds a dialog only while it is visible. One that is closed but not yet deleted counts as
    // gone, which the checks after accept() and reject() depend on.
    auto topLevel = [](const QString& name) -> AskDialog* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return qobject_cast<AskDialog*>(w);
        return nullptr;
    };
    QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("partners-add")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return topLevel(QStringLiteral("partner-form")) != nullptr; }));
    AskDialog* form = topLevel(QStringLiteral("partner-form"));
    // The button for a test partner fills in the form, so the test need not type the fields.
    form->findChild<QPushButton*>(QStringLiteral("partner-form-test"))->click();
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("partner-form-slug"))->text(), QStringLiteral("dorviktest"));
    form->accept();
    // The client secret is made when the form is accepted and comes with the answer, so the second
    // dialog has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return topLevel(QStringLiteral("partner-secrets")) != nullptr; }));
    AskDialog* secrets = topLevel(QStringLiteral("partner-secrets"));
    QStringList values;
    for (QWidget* line : secrets->findChildren<QWidget*>(QStringLiteral("partner-secret-value"))) values << line->findChild<QLabel*>()->text();
    // Must hold before the two are read by index: the first is the client id, "ptr-" and the short
    // name from the form, the second the secret.
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0], QStringLiteral("ptr-dorviktest"));
    EXPECT_EQ(values[1].size(), 43) << "the client secret";
    // Escape ends in reject() in a Qt dialog. It must not close this one, because the secret
    // cannot be read again after it is gone.
    secrets->reject();
    UiTest::pump();
    EXPECT_TRUE(topLevel(QStringLiteral("partner-secrets"))) << "left only through \"I have copied it\"";
    topLevel(QStringLiteral("partner-secrets"))->accept();
    UiTest::pump();

    auto* head = card->findChild<QPushButton*>(QStringLiteral("partner-head"));
    ASSERT_TRUE(head);
    // The details are behind the partner's head line and are read after it is opened.
    head->click();
    UiTest::pump();
    const QString details = card->findChild<QLabel*>(QStringLiteral("partner-details"))->text();
    EXPECT_TRUE(details.startsWith(QStringLiteral("Partner API key: NOT SET\nPartner API: https://api.dorvaviation.example/api/academy/partner/v1")))
        << details.toStdString();
    EXPECT_FALSE(details.contains(values[1]));
    card->findChild<QPushButton*>(QStringLiteral("partner-sheet"))->click();
    // The card's message marks the point at which the sheet is on the clipboard, so the clipboard
    // is read only after it.
    ASSERT_TRUE(spinUntil([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said.last(), QStringLiteral("Sheet copied. Secrets are placeholders: add them yourself, privately."));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("<client secret>")));
    // The placeholder being there is not enough; the real secret must also be absent from the
    // sheet.
    EXPECT_FALSE(QApplication::clipboard()->text().contains(values[1]));
    for (const SyncRecord* r : cora->repo.ofType(QStringLiteral("user")))
        EXPECT_FALSE(QString::fromUtf8(JsonText::serialize(r->toJson())).contains(values[1]));
}

// These rules are static functions of the card, so they are checked without a server or a window.
TEST(AdminPartnerRules, CatalogueLineAndAddressLists)
{
    // Null stands for a partner without a sync so far and gives a plain dash.
    EXPECT_EQ(PartnersCard::syncText(nullptr), QStringLiteral("-"));
    const Json ok = JsonText::parse(std::string_view(R"({"at":"2024-05-01T07:30:12.000Z","ok":true,"courses":12})"));
    // The time is cut to the minute and keeps the hour as written: 07:30:12.000Z becomes 07:30.
    // The form without milliseconds, used below, gives the same.
    EXPECT_EQ(PartnersCard::syncText(&ok), QStringLiteral("2024-05-01 07:30 OK (12 courses)"));
    const Json failed = JsonText::parse(std::string_view(R"({"at":"2024-05-01T07:30:12Z","ok":false,"error":"timed out"})"));
    // When the sync failed, its error text takes the place of "OK" and the number of courses.
    EXPECT_EQ(PartnersCard::syncText(&failed), QStringLiteral("2024-05-01 07:30 timed out"));
    // Commas and line breaks both separate. The blanks around an address are cut off, and the
    // empty pieces, here from the blank line and the last comma, are dropped, so three addresses
    // remain.
    EXPECT_EQ(PartnersCard::lines(QStringLiteral("https://a/cb, https://b/cb\n\n  https://c/cb ,")),
              (JsonArray{"https://a/cb", "https://b/cb", "https://c/cb"}));
}

} // namespace

namespace {

// The status of a server call that failed, 0 when it did not.
template <typename T>
int adminMailStatus(const std::shared_ptr<Outcome<T>>& outcome)
{
    // The outcome hands on the failure of its call as an exception from get(), so the call has to
    // be finished first; the callers pass it through finish().
    try {
        outcome->get();
    } catch (const ApiException& e) {
        return e.status();
    } catch (...) {
        // A failure without a server status gives -1, so it can be taken neither for a success nor
        // for a refusal.
        return -1;
    }
    return 0;
}

} // namespace

// Tina's login is sent in two ways: from the page through the mail program, and by the server's
// own mail. After that the same calls are made by people who may not make them, each beside a case
// that is allowed, so a refusal can be traced to the caller.
TEST_F(AdminDevServer, TheLoginGoesByEMailFromThePersonPageAndOnlyPeopleManagersSendIt)
{
    auto cora = personDevice("cora", "Cora", JsonArray{"creator"});
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    auto pia = personDevice("pia", "Pia", JsonArray{"pilot"});
    server->addUser("tina", "tina-password");
    // Her record gets a private address but no username, although the server has an account for
    // her. The wording of the button depends on that.
    setFields("u-tina", {{"roles", JsonArray{"pilot"}}, {"firstName", Json("Tina")}, {"privateEmail", Json("tina@example.org")}});
    sara->syncOnce();

    // On Tina's page: the roster colour, her helicopter types and the e-mail button.
    auto window = UiTest::shownWindow(800, 1600);
    auto* page = new PersonAdmin(PeopleServices{.repo = &sara->repo, .session = &sara->session, .sync = &sara->sync},
                                 QStringLiteral("u-tina"), window.get());
    page->resize(window->size());
    page->show();
    UiTest::pump();
    // The names are matched from their start, so only the colour buttons are found.
    const QList<QToolButton*> swatches = page->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^pick-color-")));
    ASSERT_EQ(swatches.size(), 16);
    QToolButton* other = nullptr;
    // Any colour but the present one will do; clicking the present one would change nothing and
    // the check below would prove nothing.
    for (QToolButton* s : swatches)
        if (!s->property("current").toBool()) other = s;
    ASSERT_TRUE(other);
    // "pick-color-" has 11 characters, and what follows is the colour in hex: a name ending in
    // "ff8800" gives the number 0xff8800.
    const quint32 picked = other->objectName().mid(11).toUInt(nullptr, 16);
    QTest::mouseClick(other, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(Person(*sara->repo.get(QStringLiteral("u-tina"))).color(), picked);
    ASSERT_TRUE(page->findChild<QWidget*>(QStringLiteral("person-types"))) << "a pilot's page has the helicopter types";

    QList<QUrl> opened;
    // The opener belongs to Sara's repo and stands in for the mail program. It writes to a local
    // list, so it is taken out again once the address has come.
    LinkOpener::set(sara->repo, [&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    auto* send = page->findChild<QPushButton*>(QStringLiteral("person-send-login"));
    ASSERT_TRUE(send && send->isEnabled());
    EXPECT_EQ(send->text(), "Create login and send by e-mail") << "her record names no username yet";
    QTest::mouseClick(send, Qt::LeftButton);
    QDialog* ask = nullptr;
    // The click leads to a modal question. The assignment inside the condition keeps the dialog
    // for the checks that follow.
    ASSERT_TRUE(spinUntil([&] { return (ask = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr; }));
    EXPECT_EQ(ask->windowTitle(), "Send a sign-in link to tina@example.org?") << "the stand-in sends no e-mail itself";
    QTest::mouseClick(ask->findChild<QPushButton*>(QStringLiteral("dialog-action")), Qt::LeftButton);
    // The link has to come from the server before the mail can be opened, so the address arrives
    // some time after the dialog is answered.
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); }));
    LinkOpener::set(sara->repo, {});
    EXPECT_EQ(opened[0].scheme(), "mailto");
    EXPECT_EQ(opened[0].path(), "tina@example.org");
    // The body is decoded in full, since line breaks and signs such as "?" and "=" are escaped
    // inside the mailto address.
    const QString body = QUrlQuery(opened[0]).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("Hello Tina,")) << body.toStdString();
    EXPECT_TRUE(body.contains("as @tina on ")) << body.toStdString();
    EXPECT_TRUE(body.contains("?signin=")) << "the one-time link";

    // The server mails a new login for a people manager, and records where it went.
    auto sent = finish(sara->session.client()->postJson(QStringLiteral("/api/admin/users/u-tina/send-login"), JsonObject()));
    ASSERT_EQ(adminMailStatus(sent), 0);
    // back() on an empty list is undefined, so the test must stop here when no mail was sent.
    ASSERT_FALSE(server->server().mail().sent().empty());
    const auto mail = server->server().mail().sent().back();
    EXPECT_EQ(mail.to, "tina@example.org");
    EXPECT_NE(mail.text.find("username: tina"), std::string::npos);
    // The server has noted the sending in Tina's record. The page, still open, shows it only after
    // Sara's device has fetched that record.
    sara->syncOnce();
    UiTest::pump();
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("person-login-sent"))->text().startsWith("Login e-mailed to tina@example.org on "));

    // Nobody else sends logins or links; a creator's only a creator.
    EXPECT_EQ(adminMailStatus(finish(pia->session.client()->postJson(QStringLiteral("/api/admin/users/u-tina/send-login"), JsonObject()))), 403);
    EXPECT_EQ(adminMailStatus(finish(pia->session.client()->postJson(QStringLiteral("/api/admin/users/u-tina/mail-app-link"), JsonObject()))), 403);
    // Cora gets an address first, so that the refusals below are about who is asking and not about
    // a missing address.
    setFields("u-cora", {{"privateEmail", Json("cora@example.org")}});
    EXPECT_EQ(adminMailStatus(finish(sara->session.client()->postJson(QStringLiteral("/api/admin/users/u-cora/send-login"), JsonObject()))), 403);
    EXPECT_EQ(adminMailStatus(finish(sara->session.client()->postJson(QStringLiteral("/api/admin/users/u-cora/mail-app-link"), JsonObject()))), 403)
        << "the link would open the creator's account to the caller";
    // The same call succeeds when Cora makes it, which shows that the 403 above was about Sara as
    // the caller.
    EXPECT_EQ(adminMailStatus(finish(cora->session.client()->postJson(QStringLiteral("/api/admin/users/u-cora/mail-app-link"), JsonObject()))), 0);
    // A forged address cannot add recipients.
    setFields("u-tina", {{"privateEmail", Json("tina@example.org, eve@example.org")}});
    // The status is 400 and not 403: Sara may send Tina's login, but a field with two addresses in
    // it is not accepted as one.
    EXPECT_EQ(adminMailStatus(finish(sara->session.client()->postJson(QStringLiteral("/api/admin/users/u-tina/send-login"), JsonObject()))), 400);
}

// The text and the address are built from plain values, so no server or window is needed. The
// answer has the shape of the server's reply, with one key left out to reach the default.
TEST(SignInMailText, TheMessageAndTheMailtoAddress)
{
    SyncRecord rec(QStringLiteral("u-x"), QStringLiteral("user"));
    // Only a last name is set, so the greeting has no first name to use.
    rec.setField(QStringLiteral("lastName"), FieldValue{Json("Verdi"), QStringLiteral("0000lsz3k2a1b-00000-k2f8d0a9qz"), QString()});
    const Person noFirstName(rec);
    const JsonObject answer{{"link", "https://ops.example/?signin=abc"}, {"username", "verdi"}, {"server", "https://ops.example"}};
    const QString text = signInMailText(noFirstName, answer);
    EXPECT_TRUE(text.startsWith("Hello " + noFirstName.fullName() + ",\n\nhere is your link")) << "the full name without a first name";
    EXPECT_TRUE(text.contains("expires in 15 minutes")) << "15 without \"minutes\"";
    EXPECT_TRUE(text.endsWith("Install the app: https://ops.example/download"));
    // Text and signs are chosen for the escaping: the "&" must become %26 or it would start a new
    // parameter and cut the body short, the line break becomes %0A, and a blank becomes %20,
    // because a "+" would be shown as it is by mail programs.
    const QUrl url = signInMailto("a@b.org", "x & y\nz");
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), "mailto:a%40b.org?subject=Brenvalda%20Ops%3A%20your%20sign-in%20link&body=x%20%26%20y%0Az");
    const QString password = generatePassword();
    EXPECT_EQ(password.size(), 10);
    for (const QChar c : password) EXPECT_FALSE(QStringLiteral("ilo IO01").contains(c));
}

// This calls the sending function directly, without the person page, and covers the company
// address, the message shown afterwards and the rule for who may send.
TEST_F(AdminDevServer, TheEMailSignInLinkOpensTheMailProgramWhenTheServerSendsNoMail)
{
    auto sara = personDevice("sara", "Sara", JsonArray{"secretary"});
    server->addUser("tina", "tina-password");
    // Only the company address is set; the test before this one used the private one.
    setFields("u-tina", {{"roles", JsonArray{"pilot"}}, {"firstName", Json("Tina")}, {"email", Json("tina@company.example")}});
    sara->syncOnce();
    const Person tina(*sara->repo.get(QStringLiteral("u-tina")));
    EXPECT_TRUE(canEmailSignInLink(Lookups::person(sara->repo, QStringLiteral("u-sara")), tina));
    auto window = UiTest::shownWindow(400, 300);
    QList<QUrl> opened;
    // Kept in a list and not in a single value, so that a mail opened twice would be noticed.
    LinkOpener::set(sara->repo, [&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    auto sent = finish(sendEmailSignInLink(window.get(), PeopleServices{.repo = &sara->repo, .session = &sara->session, .sync = &sara->sync}, tina));
    // Taken out before the checks, because a failed ASSERT would leave the test with an opener
    // that still points to the local list.
    LinkOpener::set(sara->repo, {});
    ASSERT_TRUE(sent->done);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), "tina@company.example") << "the company e-mail without a private one";
    // The message is shown in the window given to the call, so that is where it is looked for.
    ASSERT_TRUE(MessageBar::of(window.get()));
    EXPECT_EQ(MessageBar::of(window.get())->text(), "Your e-mail app is open. Send the message within 15 minutes.");
}
