// The root application as a person meets it: the sign-in page against the stand-in server,
// the shell after signing in, the reconnect strip after a week without the server, the
// display look following the preferences; screenshots of both pages in every look.
#include "devserver_support.h"
#include "services/secret_store.h"
#include "services/session.h"
#include "services/signal_await.h"
#include "services/ui_prefs.h"
#include "shell_test_support.h"
#include "ui/shell/login_screen.h"
#include "ui/shell/reconnect_banner.h"
#include "ui/shell/root_app.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/sync_badge.h"
#include "ui/widgets/decorated_icon.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

// The LL suffix makes the whole product 64-bit. Seven of these days are 604,800,000 ms, the step
// with which the reconnect test moves the clock.
constexpr qint64 kDayMillis = 24LL * 60 * 60 * 1000;

class RootAppTest : public DevServerTest {
protected:
    void SetUp() override
    {
        // The server is a member of the base fixture, so the base is set up before anna is added
        // to it.
        DevServerTest::SetUp();
        server->addUser("anna", "pw-anna-1");
        dev = device();
        prefs = std::make_unique<UiPrefs>(dev->repo);
    }
    void TearDown() override
    {
        // The window was built from references to the session, the sync, the repo and the
        // preferences, so it has to go while dev and prefs are still alive. The base takes down
        // its own part last.
        root.reset();
        UiTest::pump();
        DevServerTest::TearDown();
    }

    // The returned reference points into root, which owns the window. A second call in the same
    // test replaces the window and leaves the earlier reference dangling.
    RootApp& makeRoot(int width = 1280)
    {
        RootOptions options;
        options.shell.table = ShellTest::table();
        // Stands in for the alarms' overlay and records the key of each call, so a test can check
        // both how many overlays were asked for and for which user. The lambda holds this, which
        // TearDown respects by dropping the window first.
        options.alarmOverlay = [this](QWidget* page, const QString& key) {
            overlayKeys << key;
            // As the alarms' overlay does: the page in a layout of its own.
            auto* overlay = new QWidget;
            auto* layout = new QVBoxLayout(overlay);
            layout->setContentsMargins(0, 0, 0, 0);
            // Adding the page to the layout makes the overlay its parent. A shell already inside
            // the page at this point would count as a move in ShellMoves.
            layout->addWidget(page);
            return overlay;
        };
        root = std::make_unique<RootApp>(dev->session, dev->sync, *prefs, dev->repo, std::move(options));
        root->resize(width, 760);
        root->show();
        UiTest::pump();
        return *root;
    }

    // Fills the fields with setText, which replaces what an earlier attempt left there, and then
    // clicks the button. It does not wait for the outcome: callers spin until isBusy() drops or
    // showsLogin() changes.
    void typeSignIn(LoginScreen* login, const QString& address, const QString& user, const QString& password)
    {
        login->serverField()->setText(address);
        login->userField()->setText(user);
        login->passwordField()->setText(password);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    }

    std::shared_ptr<Device> dev;
    std::unique_ptr<UiPrefs> prefs;
    // Declared after dev and prefs, so member destruction too would take the window before the
    // objects it refers to.
    std::unique_ptr<RootApp> root;
    QStringList overlayKeys;
};

// Counts the moves of the shell, or of a page holding it, to another parent: under the style
// sheet each one restyles the whole shell again.
class ShellMoves : public QObject {
public:
    int moves = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends ParentChange to the widget that got the new parent, not to its children. A
        // shell carried along inside a moved page would go unnoticed, so the watched object is
        // also searched for a ShellView at any depth.
        if (event->type() == QEvent::ParentChange &&
            (qobject_cast<Shell::ShellView*>(watched) || watched->findChild<Shell::ShellView*>()))
            ++moves;
        // Returning true would swallow the event for the whole application; the filter only
        // counts.
        return false;
    }
};

// Protected storage that answers a read only once told to, as a keychain on the session bus
// may take a while (or wait for the person to unlock it).
class HeldSecrets final : public SecretStore {
public:
    // The key is taken by value because the coroutine is suspended until answer() is called: its
    // frame must own the string, as a reference could outlive the caller's copy.
    QCoro::Task<SecretResult> read(QString key) override
    {
        co_await answer_.wait();
        co_return co_await kept.read(std::move(key));
    }
    // Writes and removals go straight through to the kept store; reading alone is held back.
    QCoro::Task<SecretResult> write(QString key, QString secret) override { return kept.write(std::move(key), std::move(secret)); }
    QCoro::Task<SecretResult> remove(QString key) override { return kept.remove(std::move(key)); }
    void answer() { answer_.set(); }

    // Public so that a test can fill the storage directly before the session starts to read it.
    MemorySecretStore kept;

private:
    Latch answer_;
};

// Renders the widget to a pixmap and writes it to the screenshot folder. A failed save is an
// EXPECT that names the path, so the remaining pictures are still taken.
void save(QWidget* window, const QString& name)
{
    const QString path = UiTest::screenshotDir() + QLatin1Char('/') + name;
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}

} // namespace

TEST_F(RootAppTest, SigningInAgainstTheServerReplacesTheSignInPageByTheShell)
{
    RootApp& app = makeRoot();
    ASSERT_TRUE(app.showsLogin());
    EXPECT_EQ(app.shell(), nullptr);
    ASSERT_NE(app.login()->qrButton(), nullptr) << "without a camera the code is read from a picture";
    EXPECT_TRUE(app.reconnectBanner()->isHidden());

    ShellMoves moves;
    // Installed on the application, so it sees the events of widgets that do not exist yet, such
    // as the shell. It goes in after the sign-in page is up and comes out once the shell is shown,
    // which limits the count to the change of pages.
    qApp->installEventFilter(&moves);
    typeSignIn(app.login(), server->address(), "anna", "pw-anna-1");
    ASSERT_TRUE(spinUntil([&] { return !app.showsLogin(); }));
    UiTest::pump();
    qApp->removeEventFilter(&moves);
    ASSERT_NE(app.shell(), nullptr);
    EXPECT_TRUE(app.page()->isAncestorOf(app.shell()));
    EXPECT_EQ(moves.moves, 0) << "the shell is made where it is shown, not moved there once built";
    EXPECT_TRUE(app.shell()->isVisible());
    // Comparing the whole list also proves that the overlay was asked for exactly once: a second
    // call would add a second key.
    EXPECT_EQ(overlayKeys, QStringList{"alarms-u-anna"}) << "one overlay, keyed by the user";
    EXPECT_EQ(dev->session.userId(), "u-anna");
    EXPECT_TRUE(app.reconnectBanner()->isHidden());

    // Signing out brings the sign-in page back with the server address filled in.
    auto out = finish(dev->session.logout());
    ASSERT_TRUE(out->done);
    UiTest::pump();
    ASSERT_TRUE(app.showsLogin());
    EXPECT_EQ(app.login()->serverField()->text(), server->address());
}

// A start with a sign-in kept in protected storage builds no sign-in page while the storage
// answers (it would only go again): the shell comes once the token is read, the sign-in page at
// once when the storage holds none. Storage that does not answer within the bound gets the
// sign-in page, and the kept sign-in still counts later.
TEST_F(RootAppTest, AStartWithAKeptSignInWaitsForItWithoutBuildingTheSignInPage)
{
    // Signs in once to obtain real stored secrets. The cases with kept set copy them into their
    // own slow storage below.
    dev->signIn(server->address(), "anna", "pw-anna-1");
    struct Case {
        const char* what;
        std::chrono::milliseconds bound;
        bool kept;
    };
    // The bound of 60000 ms is far longer than the case should take, so it plays no part; 50 ms
    // runs out while the storage is still held. The checks below tell the two apart by asking
    // whether the bound is over one second.
    for (const Case& c : {Case{"answered within the bound", std::chrono::milliseconds(60000), true},
                          Case{"answered after the bound", std::chrono::milliseconds(50), true},
                          Case{"answered without the sign-in", std::chrono::milliseconds(60000), false}}) {
        SCOPED_TRACE(c.what);
        // The same store started again, its protected storage slow.
        HeldSecrets keychain;
        // With c.kept false the loop condition fails at the first step, so that case starts with
        // empty storage.
        for (auto it = dev->secrets.secrets().cbegin(); it != dev->secrets.secrets().cend() && c.kept; ++it)
            ASSERT_TRUE(finish(keychain.kept.write(it.key(), it.value()))->done);
        // The keychain, the session and the window each use the one declared before, so the end of
        // an iteration destroys them in the right order, window first.
        Session restarted(dev->repo, SessionOptions{.secrets = &keychain, .network = network, .clock = &clock});
        RootOptions options;
        options.shell.table = ShellTest::table();
        options.restoreWait = c.bound;
        RootApp app(restarted, dev->sync, *prefs, dev->repo, std::move(options));
        app.resize(1280, 760);
        app.show();
        // The restore starts with the window already showing and then hangs in the keychain's
        // read, which is the state the next checks look at.
        auto restored = track(restarted.restore());
        UiTest::pump();
        EXPECT_FALSE(restored->done);
        if (c.bound > std::chrono::seconds(1)) {
            EXPECT_FALSE(app.showsLogin());
            EXPECT_EQ(app.shell(), nullptr);
            EXPECT_EQ(app.findChild<LoginScreen*>(), nullptr) << "a sign-in page built while the token is read";
        } else {
            ASSERT_TRUE(spinUntil([&] { return app.showsLogin(); })) << "no sign-in page past the bound";
        }
        keychain.answer();
        if (!c.kept) {
            // The wait of 5000 is much shorter than the 60000 ms bound, so the sign-in page must
            // come from the storage's empty answer and not from the bound running out.
            ASSERT_TRUE(spinUntil([&] { return restored->done && app.showsLogin(); }, 5000)) << "no sign-in page once none is kept";
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return restored->done && app.shell(); })) << "the kept sign-in does not open the shell";
        EXPECT_TRUE(restarted.isSignedIn());
        // In the 50 ms case a sign-in page was rightly built before the answer, so its absence is
        // checked for the long bound only.
        if (c.bound > std::chrono::seconds(1)) {
            EXPECT_EQ(app.findChild<LoginScreen*>(), nullptr);
        }
        // Runs what opening the shell left queued while the session and the keychain of this
        // iteration still exist.
        UiTest::pump();
    }
}

TEST_F(RootAppTest, AFailedSignInShowsAMessageAndKeepsNothing)
{
    RootApp& app = makeRoot();
    struct Case {
        const char* what;
        QString address, user, password;
    };
    // A loopback address at a port where no server is expected to listen, so the connection fails
    // without leaving the machine.
    const QString closed = QStringLiteral("http://127.0.0.1:1");
    const std::vector<Case> cases{
        {"wrong password", server->address(), "anna", "wrong"},
        {"unknown user", server->address(), "nobody", "pw-anna-1"},
        {"no server there", closed, "anna", "pw-anna-1"},
        {"no address", "", "anna", "pw-anna-1"},
        {"no password", server->address(), "anna", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the message of the previous case; otherwise the visible bar checked below could
        // be left over from it.
        hideMessage(app.login());
        LoginScreen* login = app.login();
        typeSignIn(login, c.address, c.user, c.password);
        ASSERT_TRUE(spinUntil([&] { return !login->isBusy(); }));
        UiTest::pump();
        ASSERT_TRUE(app.showsLogin());
        // The page is the same object after the refusal, so the address and user typed there are
        // not lost to a rebuild.
        EXPECT_EQ(app.login(), login);
        const MessageBar* bar = MessageBar::of(login);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(bar->isError());
        EXPECT_FALSE(bar->text().isEmpty());
        // The cases share one session and one store, so a token, address, user or secret kept by
        // one refusal would also fail the cases after it.
        EXPECT_FALSE(dev->session.token());
        EXPECT_FALSE(dev->session.serverAddress()) << "the address is kept only after a sign-in";
        EXPECT_FALSE(dev->repo.userId());
        EXPECT_TRUE(dev->secrets.secrets().isEmpty());
        EXPECT_TRUE(login->signInButton()->isEnabled());
        // A refused password is cleared from the field. The case without an address is exempt and
        // may keep it.
        EXPECT_TRUE(login->passwordField()->text().isEmpty() || QString(c.what) == "no address");
    }

    // A pasted text that is no sign-in link is refused on the device.
    app.login()->linkField()->setText(QStringLiteral("https://example.com/?nothing=1"));
    QTest::mouseClick(app.login()->linkButton(), Qt::LeftButton);
    EXPECT_EQ(MessageBar::of(app.login())->text(), SessionTexts::badLink);
    EXPECT_FALSE(dev->session.token());
}

// Signing in from the keyboard: after a refusal the focus is back on the password, so the next
// Enter tries again; a second refusal points to the e-mail link; an address nobody answers at is
// named in the message.
TEST_F(RootAppTest, AfterAFailedSignInTheKeyboardStaysOnTheFormAndTheMessageSaysWhatToDo)
{
    RootApp& app = makeRoot();
    // QApplication::focusWidget() reports a widget of the active window, so the focus checks below
    // need this window to be active.
    app.activateWindow();
    LoginScreen* login = app.login();
    // One attempt as typed by a person: focus, keys, Return, then the wait for the answer. When a
    // line edit gains focus with the Tab reason it selects its text, so the typed password
    // replaces what was left in it.
    const auto enterPassword = [&](const QString& password) {
        login->passwordField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(login->passwordField(), password);
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        EXPECT_TRUE(spinUntil([&] { return !login->isBusy(); }));
        UiTest::pump();
    };
    login->serverField()->setText(server->address());
    login->userField()->setText(QStringLiteral("anna"));

    enterPassword(QStringLiteral("wrong"));
    EXPECT_EQ(QApplication::focusWidget(), login->passwordField()) << "not on Scan QR code";
    EXPECT_TRUE(login->passwordHint()->isHidden()) << "one typo is no forgotten password";
    enterPassword(QStringLiteral("wrong again"));
    EXPECT_EQ(QApplication::focusWidget(), login->passwordField());
    EXPECT_TRUE(login->passwordHint()->isVisible());
    EXPECT_TRUE(login->passwordHint()->text().contains(LoginTexts::emailLink));

    const QString closed = QStringLiteral("http://127.0.0.1:1");
    login->serverField()->setText(closed);
    login->passwordField()->setText(QStringLiteral("pw-anna-1"));
    // This attempt starts from the button with Space instead of from the password field, and the
    // focus is expected back on the button: it returns to where the attempt began only if the page
    // does not force it to the password.
    login->signInButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(login->signInButton(), Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !login->isBusy(); }));
    UiTest::pump();
    EXPECT_EQ(QApplication::focusWidget(), login->signInButton());
    EXPECT_EQ(MessageBar::of(login)->text(),
              "No server can be reached at " + closed + ": check the address and the network connection.");

    // The same form recovers with the right address and password, without a new page in between.
    login->serverField()->setText(server->address());
    login->passwordField()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(login->passwordField(), QStringLiteral("pw-anna-1"));
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return !app.showsLogin(); }));
}

TEST_F(RootAppTest, TheReconnectStripAppearsAfterSevenDaysWithoutTheServer)
{
    // Signing in and syncing before the window is made gives the device a last contact with the
    // server, and the window opens straight on the shell.
    dev->signIn(server->address(), "anna", "pw-anna-1");
    dev->syncOnce();
    ASSERT_TRUE(dev->sync.lastSync());
    RootApp& app = makeRoot();
    ASSERT_FALSE(app.showsLogin());
    ReconnectBanner* banner = app.reconnectBanner();
    EXPECT_TRUE(banner->isHidden());

    // The clock is moved by hand and refresh() is called in place of the timer. The first step
    // lands on exactly 604,800,000 ms, the second on 604,860,000 ms, and the strip shows only past
    // the limit.
    advance(7 * kDayMillis);
    banner->refresh();
    EXPECT_TRUE(banner->isHidden()) << "exactly 7 days is not over 7 days";
    advance(60'000);
    banner->refresh(); // the minute tick
    ASSERT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->findChild<QLabel*>()->text(), ReconnectTexts::notice);
    EXPECT_EQ(banner->button()->text(), "Reconnect");
    // The page may sit deeper in the window than the strip, so its origin is mapped to window
    // coordinates before the two heights are compared.
    EXPECT_LT(banner->y(), app.page()->mapTo(&app, QPoint(0, 0)).y()) << "stacked above the page";

    server->stop();
    QTest::mouseClick(banner->button(), Qt::LeftButton);
    // The click returns before the attempt has finished, so the busy state can be seen here
    // without waiting.
    EXPECT_TRUE(banner->isBusy());
    EXPECT_EQ(banner->button()->text(), "...");
    ASSERT_TRUE(spinUntil([&] { return !banner->isBusy(); }));
    EXPECT_TRUE(banner->lastAttemptFailed());
    EXPECT_FALSE(banner->failureLabel()->isHidden());
    EXPECT_EQ(banner->failureLabel()->text(), "The server could not be reached. Check the connection and try again.");
    EXPECT_EQ(banner->button()->text(), "Reconnect");
    EXPECT_FALSE(banner->isHidden());

    // The device still holds the address it signed in at, so the restarted server has to answer
    // there for the second attempt to succeed.
    server->restart();
    QTest::mouseClick(banner->button(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !banner->isBusy(); }));
    EXPECT_FALSE(banner->lastAttemptFailed());
    EXPECT_TRUE(banner->isHidden());
    EXPECT_TRUE(ServerContact::lastReached(dev->repo).has_value());
}

TEST_F(RootAppTest, MadeBeforeTheFirstLookTheBannerWritesInTheProgramsFont)
{
    // As at the program's start: the platform's font, no look applied yet.
    qApp->setProperty("brenvaldaDisplay", QVariant());
    qApp->setStyleSheet(QString());
    // A serif font that differs from the expected one: a label that kept the font from before the
    // first look would show it in the check below.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 9));
    RootApp& app = makeRoot();
    ReconnectBanner* banner = app.reconnectBanner();
    // The failure line has a style sheet of its own and is polished only when it shows.
    banner->failureLabel()->ensurePolished();
    for (const QLabel* label : banner->findChildren<QLabel*>())
        EXPECT_EQ(label->font().family(), QStringLiteral("Liberation Sans")) << qPrintable(label->text());
}

TEST_F(RootAppTest, TheLookFollowsThePreferencesAndTheMinuteTick)
{
    RootApp& app = makeRoot();
    // The look is read straight after the preference is set, with no event loop run in between, so
    // the change has to take effect at once.
    prefs->setDisplayMode(DisplayMode::nvis);
    EXPECT_EQ(app.look(), ResolvedDisplay::nvis);
    prefs->setDisplayMode(DisplayMode::day);
    EXPECT_EQ(app.look(), ResolvedDisplay::day);
    EXPECT_EQ(app.display().timer().interval(), 60000);
    EXPECT_TRUE(app.display().timer().isActive());
}

TEST_F(RootAppTest, SyncBadgeShowsTheStateAndThePendingChanges)
{
    dev->signIn(server->address(), "anna", "pw-anna-1");
    // Made before the first sync, so the icon checked next must come from following the sync's
    // changes.
    SyncBadge badge(dev->sync);
    dev->syncOnce();
    EXPECT_EQ(badge.mark()->icon(), "cloud_done_outlined");
    EXPECT_EQ(badge.toolTip(), dev->sync.label());
    // A local change not yet sent to the server: it is the one pending change the badge counts.
    dev->repo.patch("duty", "d1", {{"note", "waiting"}});
    UiTest::pump();
    EXPECT_EQ(badge.mark()->marks().badge, 1);
    server->stop();
    // With the server stopped this sync fails, and the icon turns from the done cloud to the off
    // cloud. The tooltip is compared with the sync's own label both times, so no wording is fixed
    // here.
    dev->syncOnce();
    EXPECT_EQ(badge.mark()->icon(), "cloud_off_outlined");
    EXPECT_EQ(badge.toolTip(), dev->sync.label());
}

TEST_F(RootAppTest, ScreenshotsOfTheSignInPageAndTheShellInEveryLook)
{
    RootApp& app = makeRoot();
    const std::vector<std::pair<DisplayMode, const char*>> looks{
        {DisplayMode::day, "day"}, {DisplayMode::night, "night"}, {DisplayMode::nvis, "nvis"}};
    for (const auto& [mode, name] : looks) {
        prefs->setDisplayMode(mode);
        UiTest::pump();
        save(&app, QStringLiteral("root-login-%1.png").arg(QLatin1String(name)));
    }
    // The window is still in the nvis look here, so the shell is built in that look and then
    // restyled for each picture.
    typeSignIn(app.login(), server->address(), "anna", "pw-anna-1");
    ASSERT_TRUE(spinUntil([&] { return !app.showsLogin(); }));
    for (const auto& [mode, name] : looks) {
        prefs->setDisplayMode(mode);
        UiTest::pump();
        save(&app, QStringLiteral("root-shell-%1.png").arg(QLatin1String(name)));
    }
    prefs->setDisplayMode(DisplayMode::day);
    // Comes last because the preference set just before makes the window apply the day look, which
    // would otherwise replace this one.
    applyDisplayTheme(ResolvedDisplay::night);
}
