// The notices above the shell's pages: what each shows under its condition, and what its
// button does against the stand-in server (update offer and a failed install, the password
// change, signing in again, the server's version requirement).
#include "devserver_support.h"
#include "services/app_services.h"
#include "services/app_updater.h"
#include "services/ui_prefs.h"
#include "shell_test_support.h"
#include "ui/shell/banners.h"
#include "ui/shell/login_screen.h"
#include "ui/shell/root_app.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QSet>
#include <QToolButton>
#include "ui_test_support.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace ServiceTest;
using namespace Shell;

namespace {

// Builds what the server says about the app. A null latest or min leaves that key out altogether,
// which is different from an empty string, while message and downloads are set in any case.
// appInfo(nullptr, "1.2.1") gives an object with a minimum but no latest version.
JsonObject appInfo(const char* latest, const char* min, const char* message = "", JsonObject downloads = {})
{
    JsonObject app;
    if (latest) app["latestVersion"] = latest;
    if (min) app["minVersion"] = min;
    app["message"] = message;
    app["downloads"] = std::move(downloads);
    return app;
}

// A device with nothing to report: no notice, no update state and no word from the server. Each
// test adds only the condition it is about, so a banner that appears comes from that condition.
// The expected texts and links below depend on the version, platform and address set here.
BannerInputs base()
{
    BannerInputs in;
    in.runningVersion = QStringLiteral("1.2.0+800");
    in.platformKey = QStringLiteral("windows");
    in.serverAddress = QStringLiteral("http://ops.example:8080");
    return in;
}

} // namespace

TEST(BannerSpecs, TheUpdateBannerInEachState)
{
    // One row for each state of the updater, with the strip it must give. progress without a value
    // stands for a download of unknown length, which shows no percentage.
    struct Case { UpdateState state; std::optional<double> progress; const char* version; const char* text; const char* button; bool enabled; };
    // The share is rounded to whole percent: 0.426 is 42.6 and shows as 43%. The last two rows are
    // the same state with and without a known version, and the text drops the brackets when there
    // is none.
    const Case cases[] = {
        {UpdateState::downloading, 0.426, "", "Downloading the update (43%)...", "Update", false},
        {UpdateState::downloading, std::nullopt, "", "Downloading the update...", "Update", false},
        {UpdateState::needsPermission, std::nullopt, "", "Allow \"Install unknown apps\" for Brenvalda Ops on the page that opened, then come back: the update goes on by itself.", "Update", true},
        {UpdateState::failed, std::nullopt, "", "The update failed: disk full", "Try again", true},
        {UpdateState::available, std::nullopt, "1.3.0+900", "A new version (1.3.0+900) is available. One tap installs it.", "Update", true},
        {UpdateState::available, std::nullopt, "", "A new version is available. One tap installs it.", "Update", true},
    };
    for (const Case& c : cases) {
        BannerInputs in = base();
        in.update = c.state;
        in.progress = c.progress;
        in.offeredVersion = QString::fromLatin1(c.version);
        // Set in every round, though only the failed state may show it. The exact text comparison
        // below would catch it leaking into another state.
        in.updateError = QStringLiteral("disk full");
        // The server asks for a newer version too: hidden while the updater has something to say.
        in.app = appInfo("9.0.0", "9.0.0");
        const std::vector<BannerSpec> specs = bannerSpecs(in);
        // ASSERT, because specs[0] is read next and would be out of range on an empty list.
        ASSERT_EQ(specs.size(), 1u) << key(c.state).toStdString();
        EXPECT_EQ(specs[0].kind, BannerKind::update);
        EXPECT_EQ(specs[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(specs[0].button, QString::fromLatin1(c.button));
        EXPECT_EQ(specs[0].enabled, c.enabled);
        // The action stays install even while downloading. It is the enabled flag that keeps the
        // button from starting a second download.
        EXPECT_EQ(specs[0].action, BannerAction::install);
        // The progress ring only while downloading; the update icon otherwise.
        EXPECT_EQ(specs[0].icon.isEmpty(), c.state == UpdateState::downloading);
    }
}

// Rows of the local database set aside at opening: an alarming strip with nothing to press,
// beside the storage notice.
TEST(BannerSpecs, RowsSetAsideAtOpening)
{
    BannerInputs in = base();
    in.keptRowsNotice = QStringLiteral("One entry (d1) of the local database x.db could not be read.");
    in.storageNotice = QStringLiteral("not kept");
    const std::vector<BannerSpec> specs = bannerSpecs(in);
    ASSERT_EQ(specs.size(), 2u);
    // The storage notice comes first although it was set last: the order is fixed by bannerSpecs()
    // and not by the way the inputs are filled.
    EXPECT_EQ(specs[0].kind, BannerKind::storage);
    EXPECT_EQ(specs[1].kind, BannerKind::keptRows);
    EXPECT_EQ(specs[1].text, in.keptRowsNotice);
    EXPECT_TRUE(specs[1].alarming);
    EXPECT_TRUE(specs[1].button.isEmpty());
    EXPECT_EQ(specs[1].action, BannerAction::none);
}

// A damaged file: the way to a new file, and the way to send first while changes wait.
TEST(BannerSpecs, ADamagedFileOffersItsWaysOut)
{
    BannerInputs in = base();
    in.damageNotice = QStringLiteral("The local database x.db is damaged.");
    // Both sides of the rule for the second button: with 0 waiting changes there is none, with 3
    // there is one that sends them. The first button must be the same in both rounds.
    for (const int pending : {0, 3}) {
        in.pending = pending;
        const std::vector<BannerSpec> specs = bannerSpecs(in);
        ASSERT_EQ(specs.size(), 1u);
        EXPECT_EQ(specs[0].kind, BannerKind::damaged);
        EXPECT_TRUE(specs[0].alarming);
        EXPECT_EQ(specs[0].button, QStringLiteral("Keep the intact records"));
        EXPECT_EQ(specs[0].action, BannerAction::keepIntactRecords);
        EXPECT_EQ(specs[0].secondButton, pending > 0 ? QStringLiteral("Send what was not sent") : QString()) << pending;
        // A missing second button has an empty label and the action none together, so a strip
        // cannot carry a hidden action.
        EXPECT_EQ(specs[0].secondAction, pending > 0 ? BannerAction::sendNow : BannerAction::none) << pending;
    }
}

TEST(BannerSpecs, EveryKindHasAStripNameOfItsOwn)
{
    // A set keeps equal names once, so its size reaches 8 only if no two of the listed kinds share
    // a name. A new kind has to be added to the list and to the count by hand, as nothing here
    // goes through the enum by itself.
    QSet<QString> names;
    for (BannerKind kind : {BannerKind::update, BannerKind::password, BannerKind::signIn, BannerKind::serverVersion,
                            BannerKind::storage, BannerKind::keptRows, BannerKind::damaged, BannerKind::cannotSave})
        names.insert(bannerName(kind));
    EXPECT_EQ(names.size(), 8);
    EXPECT_EQ(bannerName(BannerKind::keptRows), QStringLiteral("kept-rows"));
}

TEST(BannerSpecs, PasswordAndSignIn)
{
    // The same inputs are kept through the whole test and gain one condition after another, so
    // each step also shows how a new condition affects the earlier ones.
    BannerInputs in = base();
    in.mustChangePassword = true;
    std::vector<BannerSpec> specs = bannerSpecs(in);
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].text, QStringLiteral("Please choose your own password. The one you received was made by the office."));
    EXPECT_EQ(specs[0].button, QStringLiteral("Change password"));
    EXPECT_EQ(specs[0].icon, QStringLiteral("password"));

    // An expired session asks to sign in again and keeps the password for later.
    in.expired = true;
    specs = bannerSpecs(in);
    // mustChangePassword is still true here. The single strip shows that signing in displaces the
    // password request and does not stand beside it.
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].kind, BannerKind::signIn);
    EXPECT_EQ(specs[0].text, QStringLiteral("Please sign in again. Your changes are kept on this device and will be uploaded."));
    EXPECT_EQ(specs[0].button, QStringLiteral("Sign in"));
    EXPECT_EQ(specs[0].icon, QStringLiteral("lock_clock"));

    // In order: update, then sign-in.
    in.update = UpdateState::available;
    specs = bannerSpecs(in);
    // Three conditions hold now, but only two strips come: the update is independent of the
    // session, while the password request still waits behind the sign-in.
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].kind, BannerKind::update);
    EXPECT_EQ(specs[1].kind, BannerKind::signIn);
}

TEST(BannerSpecs, TheServersVersionRequirement)
{
    JsonObject links;
    links["windows"] = "/download/brenvalda-ops-1.3.0.exe";
    struct Case {
        const char* what;
        JsonObject app;
        const char* text; // empty: no banner
        bool alarming;
        const char* button;
        const char* url;
    };
    // A number and an array where version texts belong. They must count as not given, so that the
    // outcome is no banner and no exception.
    JsonObject wrongKinds;
    wrongKinds["latestVersion"] = 13;
    wrongKinds["minVersion"] = JsonArray{};
    // The version fields are good and only downloads has the wrong kind. The offer must still
    // appear, just without a link.
    JsonObject notAnObject = appInfo("1.3.0", "1.0.0");
    notAnObject["downloads"] = "x";
    JsonObject otherPlatform;
    otherPlatform["linux"] = "/download/x";
    JsonObject blankPath;
    blankPath["windows"] = "  ";
    // Only web addresses may become a download. With another scheme the offer stays, but its
    // button has nothing to open.
    JsonObject foreignScheme;
    foreignScheme["windows"] = "file:///etc/passwd";
    // The running version is 1.2.0+800. A latest version of 1.2.0 is not newer, 1.3.0 is, and a
    // minimum of 1.2.1 is above the running one and turns the strip alarming. If the server names
    // no latest version, the text asks for the minimum instead.
    const Case cases[] = {
        {"nothing known", {}, "", false, "", ""},
        {"same version", appInfo("1.2.0", "1.2.0"), "", false, "", ""},
        {"running build is newer", appInfo("1.1.9", "1.0.0"), "", false, "", ""},
        {"newer with a message", appInfo("1.3.0", "1.0.0", "Fixes the roster.", links),
         "A new version (1.3.0) is available. Fixes the roster.", false, "Update",
         "http://ops.example:8080/download/brenvalda-ops-1.3.0.exe"},
        {"newer, no downloads", appInfo("1.3.0", "1.0.0"), "A new version (1.3.0) is available.", false,
         "Ask the office for the update", ""},
        {"too old", appInfo("1.3.0", "1.2.1", "", links),
         "This version (1.2.0+800) is too old for the server. Please update to 1.3.0.", true, "Update",
         "http://ops.example:8080/download/brenvalda-ops-1.3.0.exe"},
        {"too old, no latest", appInfo(nullptr, "1.2.1"),
         "This version (1.2.0+800) is too old for the server. Please update to 1.2.1.", true,
         "Ask the office for the update", ""},
        {"values of other kinds", wrongKinds, "", false, "", ""},
        {"downloads not an object", notAnObject, "A new version (1.3.0) is available.", false, "Ask the office for the update", ""},
        {"no entry for the platform", appInfo("1.3.0", "1.0.0", "", otherPlatform), "A new version (1.3.0) is available.", false,
         "Ask the office for the update", ""},
        {"blank path", appInfo("1.3.0", "1.0.0", "", blankPath), "A new version (1.3.0) is available.", false,
         "Ask the office for the update", ""},
        {"not a web address", appInfo("1.3.0", "1.0.0", "", foreignScheme), "A new version (1.3.0) is available.", false,
         "Ask the office for the update", ""},
    };
    for (const Case& c : cases) {
        BannerInputs in = base();
        in.app = c.app;
        const std::vector<BannerSpec> specs = bannerSpecs(in);
        // An empty expected text stands for no strip at all. The round ends there, because there
        // is no specs[0] to look at.
        if (!*c.text) {
            EXPECT_TRUE(specs.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(specs.size(), 1u) << c.what;
        EXPECT_EQ(specs[0].kind, BannerKind::serverVersion) << c.what;
        EXPECT_EQ(specs[0].text, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(specs[0].alarming, c.alarming) << c.what;
        EXPECT_EQ(specs[0].button, QString::fromLatin1(c.button)) << c.what;
        // Without a link the button is still shown, but disabled, and its label then tells the
        // person whom to ask.
        EXPECT_EQ(specs[0].enabled, *c.url != 0) << c.what;
        EXPECT_EQ(specs[0].download.toString(), QString::fromLatin1(c.url)) << c.what;
    }
}

namespace {

// Refuses each package, whatever its path. The text it returns is the reason of the failure and
// turns up in the banner after "The update failed: ", which tells a test that the updater got as
// far as installing.
class FailingInstaller final : public UpdateInstaller {
public:
    QString install(const QString&) override { return QStringLiteral("not here"); }
};

// A signed-in device with its updater, and the notices in a window with a page stack.
class BannersTest : public DevServerTest {
protected:
    void SetUp() override
    {
        // The server works on the data directory, so files that offer() writes there can be
        // fetched over the network by the updater and by the sync.
        server = makeServer(data->path().toStdString());
        dev = signedInDevice("anna");
        // Runs 1.0.0+752, older than the 1.0.1+760 that offer() publishes, so an offer counts as
        // new. The clock and the installer are passed as plain pointers and have to outlive the
        // updater.
        updater = std::make_unique<AppUpdater>(AppUpdaterOptions{.currentVersion = "1.0.0+752",
                                                                 .platformKey = "windows",
                                                                 .network = network,
                                                                 .clock = &clock,
                                                                 .installer = &installer,
                                                                 .downloadDir = downloads->path()});
    }
    void TearDown() override
    {
        // The window goes first, because the banners in it refer to the device and the updater.
        // The pump then lets pending events run while these still exist, and the base class takes
        // down its part last.
        window.reset();
        UiTest::pump();
        DevServerTest::TearDown();
    }

    // Builds the window around the current dev and updater. A test that wants another device or
    // updater must put it in place before this call, since the banners keep to the ones they were
    // given. Files to be offered should be published before it too, because showing the banners
    // starts the question to the server.
    Banners& show()
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new PageStack(window.get());
        // Has no parent at first; the page stack receives it through setRoot() below. The banners
        // need to be in a page of the stack, because signing in again pushes its page there.
        auto* root = new QWidget;
        auto* column = new QVBoxLayout(root);
        // The openUrl hook notes the address in opened instead of starting a browser, so a test
        // can check which link a click would have followed.
        banners = new Banners({.session = dev->session, .sync = dev->sync, .repo = dev->repo, .updater = *updater,
                               .version = QStringLiteral("1.0.0+752"), .platformKey = QStringLiteral("windows"),
                               .openUrl = [this](const QUrl& url) { opened << url; }},
                              root);
        column->addWidget(banners);
        // Takes up the spare height, so the strips stay at the top with their natural size.
        column->addStretch(1);
        stack->setRoot(root);
        layout->addWidget(stack);
        window->show();
        UiTest::pump();
        return *banners;
    }

    // Null when no such strip is shown at present. Tests use this both to wait for a strip and to
    // check that it has gone.
    QFrame* strip(const char* name) const { return banners->findChild<QFrame*>(QString::fromLatin1(name)); }
    // Looks only inside the named strip, because the buttons of different strips share one object
    // name. Callers wait for the strip first, so that the click gets a real button.
    QPushButton* button(const char* name) const
    {
        QFrame* s = strip(name);
        return s ? s->findChild<QPushButton*>(QStringLiteral("banner-button")) : nullptr;
    }
    // An empty text stands for a missing strip, so a waiting condition may call this at any
    // moment, even while the strips are being rebuilt.
    QString text(const char* name) const
    {
        QFrame* s = strip(name);
        return s ? s->findChild<QLabel*>(QStringLiteral("banner-text"))->text() : QString();
    }
    bool settle(const std::function<bool()>& done) { return spinUntil(done); }
    // The SHA-256 of the bytes in lower-case hex, the form in which the descriptor carries it.
    static QString digest(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    // Publishes version 1.0.1+760 for Windows: the package and the descriptor that points to it.
    // The hash is a parameter of its own and is not worked out here, so a test can publish one
    // that does not fit the package.
    void offer(const QByteArray& package, const QString& sha256)
    {
        QDir(data->path()).mkpath("download");
        writeFileBytes(data->filePath("download/brenvalda-ops-windows-1.0.1.exe"), package);
        // The size is taken from the package given here. A test that later swaps the file must
        // keep its length if only the hash is meant to differ.
        JsonObject descriptor{{"version", "1.0.1+760"}, {"build", 760}, {"minVersion", "1.0.0"},
                              {"url", "/download/brenvalda-ops-windows-1.0.1.exe"}, {"size", package.size()},
                              {"sha256", toJson(sha256)}, {"notes", ""}, {"message", "Faster roster."}};
        writeFileBytes(data->filePath("download/brenvalda-ops-windows.version.json"), JsonText::serialize(descriptor));
    }

    std::unique_ptr<QTemporaryDir> data = makeTestDir();
    std::unique_ptr<QTemporaryDir> downloads = makeTestDir();
    // Declared before the updater, which points to it, and so destroyed after it.
    FailingInstaller installer;
    std::shared_ptr<Device> dev;
    std::unique_ptr<AppUpdater> updater;
    std::unique_ptr<QWidget> window;
    // Not owned here. The stack and the banners belong to the window, and both pointers are only
    // good while that window lives.
    PageStack* stack = nullptr;
    Banners* banners = nullptr;
    // The links the banners asked to open, in order of the clicks.
    QList<QUrl> opened;
};

} // namespace

TEST_F(BannersTest, NothingToSayShowsNothing)
{
    Banners& b = show();
    // Waits for both signs together: the widget itself is hidden, and its list of shown strips is
    // empty.
    ASSERT_TRUE(settle([&] { return !b.isVisible() && b.shown().empty(); }));
}

TEST_F(BannersTest, AnOfferIsInstalledFromTheBannerAndAFailureOffersTryAgain)
{
    // The good package is 1000 bytes of one letter and the damaged one 1000 of another. The length
    // agrees with the descriptor, so only the hash can tell them apart.
    const QByteArray package(1000, 'p');
    offer(package, digest(package));
    // The server first hands out a damaged file.
    writeFileBytes(data->filePath("download/brenvalda-ops-windows-1.0.1.exe"), QByteArray(1000, 'x'));
    Banners& b = show();
    ASSERT_TRUE(settle([&] { return strip("banner-update") != nullptr; })) << "the first build asked the server";
    // The descriptor also carries the message "Faster roster.", which the updater's own strip
    // leaves out. The strip for the server's version does show it, as the next test checks.
    EXPECT_EQ(text("banner-update"), QStringLiteral("A new version (1.0.1+760) is available. One tap installs it."));
    EXPECT_EQ(strip("banner-server"), nullptr) << "the updater speaks first";

    QTest::mouseClick(button("banner-update"), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return text("banner-update").startsWith("The update failed"); }));
    // The download itself worked, and the hash comparison turned it down. Had the file been
    // accepted, the text of the installer would stand here.
    EXPECT_EQ(text("banner-update"), QStringLiteral("The update failed: ") + UpdateTexts::mismatch);
    EXPECT_EQ(button("banner-update")->text(), QStringLiteral("Try again"));

    // "Try again" downloads once more and this time reaches the installer, whose refusal shows.
    writeFileBytes(data->filePath("download/brenvalda-ops-windows-1.0.1.exe"), package);
    QTest::mouseClick(button("banner-update"), Qt::LeftButton);
    // This text comes from FailingInstaller, so seeing it proves that the second download passed
    // the hash check and was handed on.
    ASSERT_TRUE(settle([&] { return text("banner-update") == QStringLiteral("The update failed: not here"); }));
    EXPECT_TRUE(b.isVisible());
}

TEST_F(BannersTest, TheServersNewerVersionOpensItsDownload)
{
    // The hash is of no account here: the strip only opens a link, and the package is not
    // downloaded in this test.
    offer(QByteArray(10, 'p'), "0000");
    // This updater already runs the offered build; the program itself is older.
    updater = std::make_unique<AppUpdater>(AppUpdaterOptions{.currentVersion = "1.0.1+760", .platformKey = "windows",
                                                             .network = network, .clock = &clock,
                                                             .installer = &installer, .downloadDir = downloads->path()});
    // After the new updater was set, as show() binds the banners to the one that exists now. The
    // banners themselves are told 1.0.0+752, which makes the server's version newer for them while
    // the updater has nothing to offer.
    Banners& b = show();
    // Asks the server directly and waits for the answer, which brings the version details that the
    // strip is built from.
    finish(dev->sync.checkServer());
    ASSERT_TRUE(settle([&] { return strip("banner-server") != nullptr; }));
    // The precondition of this case: an updater with something to say would hide the strip of the
    // server.
    EXPECT_EQ(updater->state(), UpdateState::none);
    EXPECT_EQ(text("banner-server"), QStringLiteral("A new version (1.0.1+760) is available. Faster roster."));
    QTest::mouseClick(button("banner-server"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // The descriptor holds only a path, and the link is completed with the address of the server
    // in use.
    EXPECT_EQ(opened[0].toString(), server->address() + QStringLiteral("/download/brenvalda-ops-windows-1.0.1.exe"));
    EXPECT_TRUE(b.isVisible());
}

TEST_F(BannersTest, ThePasswordBannerChangesThePasswordAtTheServer)
{
    // The flag is set on the local copy of anna's own user record, which is enough for the banner.
    // The password itself is untouched and is still anna-password at the server.
    dev->repo.patch(QStringLiteral("user"), QStringLiteral("u-anna"), FieldChanges{{QStringLiteral("mustChangePassword"), Json(true)}});
    show();
    ASSERT_TRUE(settle([&] { return strip("banner-password") != nullptr; }));
    EXPECT_EQ(button("banner-password")->text(), QStringLiteral("Change password"));

    // A wrong current password: the server's text, nothing changed.
    QTest::mouseClick(button("banner-password"), Qt::LeftButton);
    UiTest::pump();
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("change-password"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("password-current"))->setText(QStringLiteral("wrong"));
    dialog->findChild<QLineEdit*>(QStringLiteral("password-new"))->setText(QStringLiteral("a-new-password"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("dialog-action")), Qt::LeftButton);
    // There may be no message bar before the first message, so the condition checks for null
    // before it asks whether the bar is visible.
    ASSERT_TRUE(settle([&] { return MessageBar::of(banners) && MessageBar::of(banners)->isVisible(); }));
    EXPECT_EQ(MessageBar::of(banners)->text(), QStringLiteral("The old password is wrong"));
    EXPECT_TRUE(MessageBar::of(banners)->isError());

    QTest::mouseClick(button("banner-password"), Qt::LeftButton);
    UiTest::pump();
    // Looked up again, because the second click opens the dialog anew and the earlier pointer must
    // not be used any more.
    dialog = window->findChild<QDialog*>(QStringLiteral("change-password"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("password-current"))->setText(QStringLiteral("anna-password"));
    dialog->findChild<QLineEdit*>(QStringLiteral("password-new"))->setText(QStringLiteral("a-new-password"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("dialog-action")), Qt::LeftButton);
    // The bar from the failed attempt may still be up, so being visible would prove nothing.
    // Waiting for the new text does.
    ASSERT_TRUE(settle([&] { return MessageBar::of(banners)->text() == QStringLiteral("Password changed"); }));
    // The new password works on another device.
    auto other = device();
    // A separate device shares no local state with the first, so this sign-in can only succeed if
    // the server took the new password.
    other->signIn(server->address(), "anna", "a-new-password");
    EXPECT_TRUE(other->session.isSignedIn());
}

// An account the office makes has the office's password: the first sign-in with it shows the
// password banner, which goes once the person chose their own.
TEST_F(BannersTest, ANewAccountIsAskedForItsOwnPasswordUntilItChoseOne)
{
    // A second person with the secretary role, whose client makes the request for the new account.
    auto office = personDevice("olga", {{"roles", JsonArray{"secretary"}}, {"firstName", "Olga"}});
    const auto made = finish(office->session.client()->postJson(QStringLiteral("/api/admin/users"),
                                                                 JsonObject{{"firstName", "Luca"}, {"lastName", "Neri"}}));
    ASSERT_TRUE(made->done);
    const JsonObject account = made->get();
    // The user name and the first password are made by the server and known only from this answer,
    // so they have to be read here and cannot be written into the test.
    const QString username = toQString(account.at("username").as_string());
    const QString first = toQString(account.at("password").as_string());

    // Takes the place of anna's device from SetUp() before show(), so the banners are built for
    // the new account.
    dev = device();
    dev->signIn(server->address(), username, first);
    // Brings the records of the new account to the device. Unlike in the test before, nothing is
    // patched locally: the request for a new password has to come from the server.
    dev->syncOnce();
    show();
    ASSERT_TRUE(settle([&] { return strip("banner-password") != nullptr; }));
    EXPECT_EQ(text("banner-password"), QStringLiteral("Please choose your own password. The one you received was made by the office."));

    QTest::mouseClick(button("banner-password"), Qt::LeftButton);
    UiTest::pump();
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("change-password"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("password-current"))->setText(first);
    dialog->findChild<QLineEdit*>(QStringLiteral("password-new"))->setText(QStringLiteral("lucas-own-password"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("dialog-action")), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return MessageBar::of(banners) && MessageBar::of(banners)->text() == QStringLiteral("Password changed"); }));
    // The change was made at the server, and this sync fetches what follows from it. The strip is
    // then awaited, as it goes only when the banners have taken in the new state.
    dev->syncOnce();
    EXPECT_TRUE(settle([&] { return strip("banner-password") == nullptr; })) << "the server took the request back";

    auto other = device();
    other->signIn(server->address(), username, QStringLiteral("lucas-own-password"));
    // Asked on a fresh device, so the answer does not rest on anything the first device remembers.
    EXPECT_FALSE(other->session.mustChangePassword());
}

TEST_F(BannersTest, AnExpiredSessionSignsInAgainOnAPageOverTheShell)
{
    // The password request is set beforehand so that the test can see it step back for the sign-in
    // and return afterwards.
    dev->repo.patch(QStringLiteral("user"), QStringLiteral("u-anna"), FieldChanges{{QStringLiteral("mustChangePassword"), Json(true)}});
    show();
    // Expires the session on the device alone; the account and its password at the server still
    // work for the sign-in below.
    dev->session.markExpired();
    ASSERT_TRUE(settle([&] { return strip("banner-signin") != nullptr; }));
    EXPECT_EQ(strip("banner-password"), nullptr) << "the password waits for the sign-in";

    QTest::mouseClick(button("banner-signin"), Qt::LeftButton);
    UiTest::pump();
    // A page with its way back, holding the sign-in.
    auto* login = stack->top()->findChild<LoginScreen*>();
    ASSERT_NE(login, nullptr);
    auto* page = qobject_cast<PageScaffold*>(stack->top());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->backButton()->isVisible());
    // The address is filled in already, so the person only gives name and password.
    EXPECT_EQ(login->serverField()->text(), server->address());
    login->userField()->setText(QStringLiteral("anna"));
    login->passwordField()->setText(QStringLiteral("anna-password"));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    // Two things have to follow from the sign-in: the session is valid again, and its page has
    // closed, leaving only the root page at depth 1.
    ASSERT_TRUE(settle([&] { return !dev->session.isExpired() && stack->depth() == 1; }));
    // With the session valid, nothing holds the password request back any more, so one strip goes
    // and the other comes.
    ASSERT_TRUE(settle([&] { return strip("banner-signin") == nullptr && strip("banner-password") != nullptr; }));
}
