// A store belongs to one server: signing in to another asks first, then starts from an empty
// store; what the old store held, its unsent changes included, stays in a file of its own and
// never reaches the new server.
#include "devserver_support.h"
#include "services/ui_prefs.h"
#include "shell_test_support.h"
#include "ui/shell/login_screen.h"
#include "ui/shell/root_app.h"
#include "ui/widgets/dialogs.h"
#include "ui_test_support.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ServiceTest;

namespace {

class ServerSwitchTest : public DevServerTest {
protected:
    void TearDown() override
    {
        root.reset();
        prefs.reset();
        UiTest::pump();
        dev.reset();
        DevServerTest::TearDown();
    }

    void showApp()
    {
        dev = device();
        prefs = std::make_unique<UiPrefs>(dev->repo);
        RootOptions options;
        options.shell.table = ShellTest::table();
        root = std::make_unique<RootApp>(dev->session, dev->sync, *prefs, dev->repo, std::move(options));
        root->resize(1280, 760);
        root->show();
        UiTest::pump();
    }

    // Types the sign-in on the page and presses the button.
    void typeSignIn(const QString& address, const QString& username)
    {
        ASSERT_TRUE(root->showsLogin());
        LoginScreen* login = root->login();
        login->serverField()->setText(address);
        login->userField()->setText(username);
        login->passwordField()->setText(username + "-pw");
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        UiTest::pump();
    }

    AskDialog* shownDialog() const
    {
        UiTest::pump();
        return root->findChild<AskDialog*>();
    }

    std::shared_ptr<Device> dev;
    std::unique_ptr<UiPrefs> prefs;
    std::unique_ptr<RootApp> root;
};

} // namespace

TEST_F(ServerSwitchTest, AnotherServerStartsFromAnEmptyStoreAfterTheConfirmation)
{
    auto other = makeServer();
    server->addUser("anna", "anna-pw");
    other->addUser("bruno", "bruno-pw");
    showApp();

    typeSignIn(server->address(), "anna");
    ASSERT_TRUE(spinUntil([&] { return !root->showsLogin(); }));
    // One change that reached the first server, two that never left the device.
    dev->repo.patch("note", "a0", {{"text", "sent to the first company"}});
    dev->syncOnce();
    ASSERT_TRUE(server->record("a0")) << dev->sync.label().toStdString();
    ASSERT_EQ(dev->repo.pendingCount(), 0);
    // Two changes that never left the device, then Anna signs out.
    dev->repo.patch("note", "n1", {{"text", "first company's note"}});
    dev->repo.patch("note", "n2", {{"text", "and another"}});
    ASSERT_EQ(dev->repo.pendingCount(), 2);
    ASSERT_TRUE(finish(dev->session.logout())->done);
    UiTest::pump();

    // Someone signs in to another company's server: the page asks, naming what stays behind.
    typeSignIn(other->address(), "bruno");
    AskDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr) << "no confirmation before the store leaves its server";
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), "Sign in to another server?");
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(),
              QStringLiteral("This device holds the data of %1. Signing in to %2 starts from an empty store: "
                             "2 unsent change(s) stay in the old store on this device and are never sent to %2.")
                  .arg(server->address(), other->address()));
    EXPECT_EQ(dialog->actionButton()->text(), "Start over");

    // Cancelled: nothing changes and nothing is asked of the other server.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_TRUE(root->showsLogin());
    EXPECT_FALSE(root->login()->isBusy());
    EXPECT_EQ(dev->session.serverAddress(), server->address());
    EXPECT_EQ(dev->repo.pendingCount(), 2);
    EXPECT_NE(dev->repo.get("a0"), nullptr);

    // Confirmed: signed in to the other server on an empty store.
    QTest::mouseClick(root->login()->signInButton(), Qt::LeftButton);
    dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !root->showsLogin(); })) << "still on the sign-in page";
    EXPECT_EQ(dev->session.serverAddress(), other->address());
    EXPECT_EQ(dev->session.userId(), "u-bruno");
    EXPECT_EQ(dev->repo.get("a0"), nullptr);
    EXPECT_EQ(dev->repo.get("n1"), nullptr);
    EXPECT_EQ(dev->repo.pendingCount(), 0);
    EXPECT_FALSE(dev->repo.lastServerSeq());

    dev->repo.patch("note", "b0", {{"text", "the second company's"}});
    dev->syncOnce();
    EXPECT_TRUE(other->record("b0")) << dev->sync.label().toStdString();
    EXPECT_EQ(dev->repo.lastServerSeq(), other->record("b0")->seq);
    EXPECT_EQ(dev->repo.get("a0"), nullptr) << "the companies' records never mix";
    EXPECT_FALSE(other->record("n1")) << "the old store's changes never reach the new server";
    EXPECT_FALSE(other->record("n2"));

    // The old store is kept whole beside the new one, its changes still waiting.
    const QString kept = dev->session.keptStore();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(dev->repo.path()).absolutePath());
    Repo old(RepoOptions{.path = kept, .wall = {}});
    EXPECT_EQ(old.metaText("server"), server->address());
    EXPECT_EQ(old.pendingCount(), 2);
    EXPECT_EQ(old.get("n1")->str(u"text"), "first company's note");
    EXPECT_NE(old.get("a0"), nullptr);
    EXPECT_EQ(old.get("b0"), nullptr);
}

TEST_F(ServerSwitchTest, TheSessionRefusesAnotherServerUnlessTold)
{
    auto other = makeServer();
    server->addUser("anna", "anna-pw");
    other->addUser("bruno", "bruno-pw");
    auto d = device();
    EXPECT_FALSE(d->session.switchFor(other->address())) << "a store without a server belongs to none yet";
    d->signIn(server->address(), "anna", "anna-pw");
    d->repo.patch("note", "n1", {{"text", "x"}});

    const std::optional<ServerSwitch> change = d->session.switchFor(other->address() + "/");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->from, server->address());
    EXPECT_EQ(change->to, other->address());
    EXPECT_EQ(change->unsent, 1);
    EXPECT_FALSE(d->session.switchFor(server->address()));

    // Not told to leave: refused before anything is sent, by password and by link.
    expectApiError(*finish(d->session.signIn(other->address(), "bruno", "bruno-pw")), 0, SessionTexts::otherServer);
    expectApiError(*finish(d->session.signInWithLink(other->address() + "/?signin=abc")), 0, SessionTexts::otherServer);
    EXPECT_EQ(d->session.serverAddress(), server->address());
    EXPECT_TRUE(d->repo.hasPending("n1"));

    // Another address of the same company is no other server.
    d->session.setGroupServers({server->address(), other->address()});
    EXPECT_FALSE(d->session.switchFor(other->address()));
}
