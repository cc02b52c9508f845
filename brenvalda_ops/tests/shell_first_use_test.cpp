// The shell and its first pages as a new user meets them, driven through what a person presses:
// pages over the shell are left by their back button, Esc and the back keys; the sync state is
// on screen in both frames; the sign-in notice of a computer without protected storage shows;
// the sign-in page is styled; the logo's triple tap opens the motto; the licences page lists
// what the program ships; the To-do count follows what the server says of the cards; Tab
// reaches every entry and Enter or Space acts.
#include "app_services_fixture.h"
#include "services/card_cache.h"
#include "shell_test_support.h"
#include "ui/settings/licences_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/banners.h"
#include "ui/shell/brand_mark.h"
#include "ui/shell/home_grid.h"
#include "ui/shell/login_screen.h"
#include "ui/shell/root_app.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/keyboard_use.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/motto.h"
#include "ui/widgets/brand_wordmark.h"
#include "ui/widgets/sync_badge.h"
#include "ui/widgets/tap_area.h"
#include "support/screen_harness.h"
#include "ui/widgets/decorated_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace ServiceTest;

namespace {

class FirstUseTest : public SignedInAppTest {
protected:
    void signIn(const QStringList& roles = {"pilot"}) { signInAnna(roles); }

    // The root application as the program builds it (banners included), with the real settings
    // page and the real sections asked for besides.
    void openRoot(int width = 1280, int height = 800, const QStringList& realIds = {})
    {
        RootOptions options;
        options.shell.table = ShellTest::table();
        for (Shell::SectionSpec& spec : options.shell.table)
            if (spec.id == QLatin1String("settings"))
                for (const Shell::SectionSpec& real : Shell::navigationTable())
                    if (real.id == spec.id) spec = real;
        for (const Shell::SectionSpec& real : Shell::navigationTable())
            if (realIds.contains(real.id)) options.shell.table.push_back(real);
        AppServices* s = services.get();
        options.shell.banners = [s] {
            return new Shell::Banners({.session = s->session(), .sync = s->sync(), .repo = s->repo(),
                                       .updater = s->updater(), .version = s->version()});
        };
        root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo(),
                                         std::move(options));
        AppScope::install(root.get(), services.get());
        root->resize(width, height);
        root->show();
        QApplication::setActiveWindow(root.get());
        UiTest::pump();
        ui.lookIn(root.get());
    }

    // Where a person's keys go now.
    QWidget* keyTarget() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && root->isAncestorOf(focus) ? focus : root.get();
    }

    // Names are looked up in the whole application window, among the controls shown.
    UiTest::ScreenHarness ui;
};

TEST_F(FirstUseTest, PagesOverTheShellAreLeftByTheirBackButtonEscAndTheBackKeys)
{
    signIn();
    openRoot();
    root->shell()->select(QStringLiteral("settings"));
    UiTest::pump();
    // The window's title names the page in front.
    EXPECT_EQ(root->windowTitle(), "Settings - Brenvalda Ops");
    ui.clickShown(QStringLiteral("settings-privacy"));
    EXPECT_EQ(root->windowTitle(), "Privacy and legal - Brenvalda Ops");
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
    UiTest::pump();
    EXPECT_EQ(root->windowTitle(), "Settings - Brenvalda Ops");

    enum class Way { backButton, escape, altLeft, backKey, mouseBack };
    for (Way way : {Way::backButton, Way::escape, Way::altLeft, Way::backKey, Way::mouseBack}) {
        SCOPED_TRACE(static_cast<int>(way));
        ui.clickShown(QStringLiteral("settings-privacy"));
        auto* privacy = ui.shown(QStringLiteral("privacy-screen"));
        ASSERT_NE(privacy, nullptr);
        ASSERT_EQ(ui.shown(QStringLiteral("settings-display")), nullptr) << "the privacy page covers the settings";
        QToolButton* back = nullptr;
        for (auto* b : privacy->findChildren<QToolButton*>(QStringLiteral("page-back")))
            if (b->isVisible()) back = b;
        ASSERT_NE(back, nullptr) << "the page shows its way back";
        EXPECT_TRUE(privacy->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == privacy)
            << "the keys go to the new page";

        switch (way) {
        case Way::backButton: QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center()); break;
        case Way::escape: QTest::keyClick(keyTarget(), Qt::Key_Escape); break;
        case Way::altLeft: QTest::keyClick(keyTarget(), Qt::Key_Left, Qt::AltModifier); break;
        case Way::backKey: QTest::keyClick(keyTarget(), Qt::Key_Back); break;
        case Way::mouseBack: {
            auto* text = privacy->findChild<QLabel*>(QStringLiteral("privacy-text-0"));
            QTest::mouseClick(text, Qt::BackButton, {}, text->rect().center());
            break;
        }
        }
        UiTest::pump();
        EXPECT_EQ(ui.shown(QStringLiteral("privacy-screen")), nullptr);
        EXPECT_NE(ui.shown(QStringLiteral("settings-display")), nullptr) << "back on the settings page";
    }

    // On the shell itself Esc changes nothing.
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
    UiTest::pump();
    EXPECT_NE(ui.shown(QStringLiteral("settings-display")), nullptr);
}

TEST_F(FirstUseTest, TheLicencesPageListsEveryShippedPartWithItsLicenceAndTheRegionCredit)
{
    signIn();
    openRoot();
    root->shell()->select(QStringLiteral("settings"));
    UiTest::pump();
    ui.clickShown(QStringLiteral("settings-privacy"));
    ui.clickShown(QStringLiteral("privacy-licences"));
    auto* page = ui.shown(QStringLiteral("licences-screen"));
    ASSERT_NE(page, nullptr) << "a page of its own, not the toolkit's about box";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QStringList shown;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisibleTo(page)) shown << label->text();
    const QString all = shown.join('\n');
    const QList<std::pair<QString, QString>> expected{
        {"Qt 6", "GNU Lesser General Public License v3"},
        {"Boost (JSON)", "Boost Software License 1.0"},
        {"SQLite", "Public domain"},
        {"QCoro", "MIT License"},
        {"QtKeychain", "BSD 2-Clause License"},
        {"OpenSSL", "Apache License 2.0"},
        {"libqrencode", "GNU Lesser General Public License v2.1 or later"},
        {"QuaZip", "GNU Lesser General Public License v2.1 with static linking exception"},
        {"QPDF", "Apache License 2.0"},
        {"ZXing-C++", "Apache License 2.0"},
        {"libsodium", "ISC License"},
        {"cpp-httplib", "MIT License"},
        {"MapLibre GL JS", "BSD 3-Clause License"},
        {"Liberation fonts", "SIL Open Font License 1.1"},
        {"Material Icons", "Apache License 2.0"},
        {"Italian region outlines", "Creative Commons Attribution 4.0 International"},
    };
    for (const auto& [name, licence] : expected) {
        const int at = shown.indexOf(name);
        ASSERT_GE(at, 0) << name.toStdString();
        EXPECT_TRUE(shown.mid(at, 4).contains(licence)) << name.toStdString() << " under " << licence.toStdString();
    }
    EXPECT_TRUE(all.contains("Administrative limits: ISTAT, via Openpolis, CC BY 4.0")) << "the credit the data asks for";

    // Back to the privacy page, then to the settings.
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
    UiTest::pump();
    EXPECT_NE(ui.shown(QStringLiteral("privacy-screen")), nullptr);
    EXPECT_EQ(ui.shown(QStringLiteral("licences-screen")), nullptr);
}

TEST_F(FirstUseTest, TheSyncStateIsOnScreenInBothFramesAndShowsTheServerGone)
{
    signIn();
    openRoot(1280);
    root->shell()->select(QStringLiteral("settings"));
    UiTest::pump();
    auto* badge = qobject_cast<SyncBadge*>(root->shell()->syncBadge());
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(root->shell()->frameBar()->isAncestorOf(badge)) << "at the foot of the side bar";
    EXPECT_TRUE(badge->isVisible());

    // The server goes away; a press asks for a run, which finds it gone.
    server->stop();
    QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
    ASSERT_TRUE(UiTest::waitUntil([&] {
        auto* now = qobject_cast<SyncBadge*>(root->shell()->syncBadge());
        return now && now->mark()->icon() == QLatin1String("cloud_off_outlined");
    }));

    // Narrow: the settings page's title bar carries it, in the same state.
    root->resize(700, 800);
    UiTest::pump();
    auto* narrow = qobject_cast<SyncBadge*>(root->shell()->syncBadge());
    ASSERT_NE(narrow, nullptr);
    EXPECT_TRUE(narrow->isVisible());
    EXPECT_EQ(narrow->parentWidget()->objectName(), "title-bar");
    EXPECT_EQ(narrow->mark()->icon(), "cloud_off_outlined");
    EXPECT_EQ(root->findChildren<SyncBadge*>().size(), 1) << "one badge, not one per frame";

    // The home page shows it in its head.
    root->shell()->showHome();
    UiTest::pump();
    auto* onHome = qobject_cast<SyncBadge*>(root->shell()->syncBadge());
    ASSERT_NE(onHome, nullptr);
    EXPECT_TRUE(root->shell()->page()->isAncestorOf(onHome));
}

TEST_F(FirstUseTest, WithoutProtectedStorageTheSessionsNoticeIsOnScreen)
{
    secrets.setAvailable(false);
    signIn();
    openRoot();
    auto* banner = ui.shown(QStringLiteral("banner-storage"));
    ASSERT_NE(banner, nullptr) << "above the page while signed in";
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("banner-text"))->text(), SessionTexts::noStorage);

    // After a restart the sign-in is gone, and the sign-in page says why.
    root.reset();
    services.reset();
    services = build();
    finish(services->session().restore());
    openRoot();
    ASSERT_TRUE(root->showsLogin());
    QLabel* notice = root->login()->notice();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), SessionTexts::noStorage);
}

// The To-do count holds the card photos still to add once the server told; that answer
// changes no record, and the count follows it all the same.
TEST_F(FirstUseTest, TheToDoCountFollowsWhatTheServerSaysOfTheCards)
{
    signIn();
    openRoot(1280, 800, {QStringLiteral("foryou")});
    const auto count = [&] {
        for (const Shell::Section& s : root->shell()->sections())
            if (s.id == QLatin1String("foryou")) return s.badge;
        return -1;
    };
    const int before = count();
    ASSERT_GE(before, 0);
    CardCache& cards = services->cardCache();
    cards.setIdCard(JsonObject{{"front", true}, {"rear", false}});
    UiTest::pump();
    EXPECT_EQ(count(), before + 1) << "the identity card's rear photo is missing";
    cards.setHealthCard(JsonObject{{"health", false}});
    UiTest::pump();
    EXPECT_EQ(count(), before + 2);
    cards.setIdCard(JsonObject{{"front", true}, {"rear", true}});
    UiTest::pump();
    EXPECT_EQ(count(), before + 1);
}

TEST_F(FirstUseTest, TheSignInPageShowsTheWordmarkAHeadingAndStyledButtons)
{
    services = build();
    for (ResolvedDisplay look : {ResolvedDisplay::night, ResolvedDisplay::day}) {
        SCOPED_TRACE(key(look).toStdString());
        applyDisplayTheme(look);
        openRoot(1000, 900);
        ASSERT_TRUE(root->showsLogin());
        LoginScreen* login = root->login();
        auto* wordmark = login->findChild<BrandWordmark*>();
        ASSERT_NE(wordmark, nullptr);
        EXPECT_TRUE(wordmark->isVisible());
        EXPECT_GE(wordmark->width(), wordmark->sizeHint().width()) << "the whole wordmark fits";
        EXPECT_FALSE(login->notice()->isVisible()) << "nothing to tell";
        auto* title = login->findChild<QLabel*>(QStringLiteral("login-title"));
        EXPECT_EQ(QFontInfo(title->font()).pixelSize(), 24) << "a heading, not body text";

        const ColorScheme& s = displayThemeOf(login).scheme;
        const QImage filled = login->signInButton()->grab().toImage();
        const QRgb middle = filled.pixel(filled.width() / 2, 4);
        EXPECT_EQ(QColor(middle).rgb(), s.primary.rgb()) << "the sign-in button is filled";
        const QImage outlined = login->linkButton()->grab().toImage();
        EXPECT_EQ(QColor(outlined.pixel(outlined.width() / 2, 0)).rgb(), s.outline.rgb()) << "outlined";
        root.reset();
    }
}

TEST_F(FirstUseTest, ThreeQuickTapsOnTheLogoOpenTheMottoAndItsButtonGoesBack)
{
    signIn();
    openRoot(1280);
    for (int i = 0; i < 3; ++i) ui.clickShown(QStringLiteral("logo-home")); // the side bar is built again after each
    auto* motto = ui.shown(QStringLiteral("motto"));
    ASSERT_NE(motto, nullptr);
    EXPECT_EQ(root->shell()->currentId(), "home");
    ui.clickShown(QStringLiteral("motto-back"));
    EXPECT_EQ(ui.shown(QStringLiteral("motto")), nullptr);
    EXPECT_NE(ui.shown(QStringLiteral("home")), nullptr);
}

TEST_F(FirstUseTest, TheCreatorsSwitchTitleStaysOnOneLineBesideItsChip)
{
    signIn({"creator"});
    openRoot(1280);
    root->shell()->select(QStringLiteral("settings"));
    UiTest::pump();
    ui.clickShown(QStringLiteral("gs-sign-all"));
    UiTest::pump();
    auto* entry = ui.shown<ListEntry>(QStringLiteral("gs-sign-all"));
    ASSERT_NE(entry, nullptr);
    QLabel* title = entry->titleLabel();
    auto* chip = entry->findChild<QLabel*>(QStringLiteral("active-chip"));
    ASSERT_NE(chip, nullptr) << "switched on";
    // Wide enough for the text on one line, and laid out so.
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text())) << title->width() << " px wide";
    EXPECT_LT(title->heightForWidth(title->width()), 2 * title->fontMetrics().lineSpacing());
    EXPECT_NEAR(chip->x(), title->geometry().right() + 1 + 8, 2) << "the chip follows the title";
}

// The shell alone, for the keyboard and the marks.
class ShellAlone : public ::testing::Test, public UiTest::ScreenHarness {
protected:
    // The shell's panels and the pages opened over it count too.
    ShellAlone() { lookInWindow = true; }
    void open(int width)
    {
        store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")});
        store.repo->setUser(QStringLiteral("u1"));
        shell = show(new Shell::ShellView(*store.repo, {.table = ShellTest::table()}), width, 760);
        QApplication::setActiveWindow(window.get());
        UiTest::pump();
    }
    void TearDown() override
    {
        // The shell goes before the store it reads.
        window.reset();
        UiTest::pump();
    }

    ShellTest::Store store;
    Shell::ShellView* shell = nullptr;
};

TEST_F(ShellAlone, TabReachesEveryEntryShowsItsFocusAndEnterOrSpaceActs)
{
    installKeyboardUse();
    open(1280);
    shell->select(QStringLiteral("settings"));
    UiTest::pump();
    // The person is on the keyboard.
    QTest::keyClick(shown(QStringLiteral("logo-home")), Qt::Key_Shift);
    shown(QStringLiteral("logo-home"))->setFocus(Qt::TabFocusReason);

    // Tab walks the side bar, each entry showing its focus ring.
    QStringList reached;
    for (int i = 0; i < 12; ++i) {
        auto* area = qobject_cast<TapArea*>(QApplication::focusWidget());
        if (area) {
            reached << area->objectName();
            EXPECT_TRUE(area->showsFocus()) << area->objectName().toStdString();
            const QImage picture = area->grab().toImage();
            const QColor ring = displayThemeOf(area).scheme.primary;
            EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, 1)).rgb(), ring.rgb())
                << "ring drawn on " << area->objectName().toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const char* name : {"logo-home", "rail-flight", "rail-today", "rail-map", "rail-comms", "group-crew",
                             "group-ops", "group-docs", "group-safety", "group-system"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << name << " in " << reached.join(' ').toStdString();

    // Enter, Return and Space act on the entry that has the focus.
    const QList<std::pair<Qt::Key, const char*>> keys{{Qt::Key_Return, "rail-comms"},
                                                      {Qt::Key_Enter, "rail-map"},
                                                      {Qt::Key_Space, "rail-today"}};
    for (const auto& [key, name] : keys) {
        shown(QString::fromLatin1(name))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), key);
        UiTest::pump();
        EXPECT_EQ(QStringLiteral("rail-") + shell->currentId(), QString::fromLatin1(name));
    }

    // A group opens its panel and the keys go on inside it; Esc closes it again.
    shown(QStringLiteral("group-docs"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    UiTest::pump();
    ASSERT_NE(shown(QStringLiteral("flyout-docs")), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "fly-documents");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "fly-manuals");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    UiTest::pump();
    EXPECT_EQ(shell->currentId(), "manuals");

    shown(QStringLiteral("group-docs"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    UiTest::pump();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    UiTest::pump();
    EXPECT_EQ(shown(QStringLiteral("flyout-docs")), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "group-docs");

    // The home tiles too.
    shell->showHome();
    UiTest::pump();
    shown(QStringLiteral("home-ntc"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    UiTest::pump();
    EXPECT_EQ(shell->currentId(), "ntc");

    // Buttons act on Enter as on Space: the motto's way back.
    ASSERT_TRUE(Motto::open(shell));
    UiTest::pump();
    auto* back = qobject_cast<QPushButton*>(shown(QStringLiteral("motto-back")));
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(back, Qt::Key_Return);
    UiTest::pump();
    EXPECT_EQ(shown(QStringLiteral("motto")), nullptr);
}

TEST_F(ShellAlone, TheLogoIsTheHomeImageAndSaysHome)
{
    open(1280);
    shell->showHome();
    UiTest::pump();
    QWidget* logo = shown(QStringLiteral("logo-home"));
    auto* mark = logo->findChild<Shell::BrandMark*>();
    auto* homeMark = shown(QStringLiteral("home-mark"));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(homeMark, nullptr);
    ASSERT_EQ(mark->size(), homeMark->size());
    const QImage a = mark->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage b = homeMark->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60)
                ++differing;
        }
    EXPECT_LT(differing, a.width() * a.height() / 20) << "the side bar's mark is the home page's image";

    // Hovering the logo: the pointer rests on the mark inside it, the tooltip reads "Home".
    const QPoint at = mark->rect().center();
    QTest::mouseMove(mark, at);
    QHelpEvent help(QEvent::ToolTip, at, mark->mapToGlobal(at));
    QApplication::sendEvent(mark, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Home");
    QToolTip::hideText();

    // The store changing under the pointer leaves the bar (and its tooltip) alone.
    QPointer<QWidget> before(logo);
    store.repo->patch(QStringLiteral("note"), QStringLiteral("n1"), {{"text", toJson(QStringLiteral("x"))}});
    UiTest::pump();
    EXPECT_FALSE(before.isNull()) << "not built again for a change it does not show";
}

} // namespace
