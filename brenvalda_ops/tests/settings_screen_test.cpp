// The settings and privacy pages as a person uses them inside the running application: the
// display mode of the device (at once, and again after a restart), the company-wide signature
// settings for creators only, the privacy page; screenshots of the settings page in every look.
#include "app_services_fixture.h"
#include "model/settings.h"
#include "services/app_services.h"
#include "services/ui_prefs.h"
#include "shell_test_support.h"
#include "ui/display_mode/display_mode_menu.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_texts.h"
#include "ui/shell/root_app.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/theme/nvis_filter.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toggle_switch.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

using namespace ServiceTest;

namespace {

// 23:00 UTC on 1 May 2024: night at the fallback place of automatic mode.
const QDateTime kNight = QDateTime::fromString(QStringLiteral("2024-05-01T23:00:00Z"), Qt::ISODate);
// Noon UTC on the same date as kNight, so only the hour differs. Automatic mode is expected to
// give the day look here, and the restart test switches to it at its end.
const QDateTime kSettingsNoon = QDateTime::fromString(QStringLiteral("2024-05-01T11:00:00Z"), Qt::ISODate);

// A fixture that runs the root application over the services of SignedInAppTest. Clicks and
// lookups go through ui, and stored results are read back from the services' repo, so a test can
// compare what is shown with what was saved.
class SettingsTest : public SignedInAppTest {
protected:
    // The services signed in as anna with these roles, the root application on the settings
    // page.
    void start(const QStringList& roles)
    {
        signInAnna(roles);
        openRoot();
    }

    // Apart from start() so that a test can build a second application over rebuilt services
    // without signing in again. It expects services to be set, and replaces whatever root held
    // before.
    void openRoot()
    {
        RootOptions options;
        options.shell.table = ShellTest::table();
        // The table comes from the test support, but its settings entry is overwritten with the
        // one from the real navigation table. That puts the real settings page on show, while the
        // other sections stay as the test table defines them.
        for (Shell::SectionSpec& spec : options.shell.table)
            if (spec.id == QLatin1String("settings"))
                for (const Shell::SectionSpec& real : Shell::navigationTable())
                    if (real.id == spec.id) spec = real;
        // Captures the fixture and not a time, so the application reads the member now at each
        // call. A test can move the clock after the window is open.
        options.now = [this] { return now; };
        root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo(),
                                         std::move(options));
        AppScope::install(root.get(), services.get());
        root->resize(900, 900);
        root->show();
        UiTest::pump();
        // A failed ASSERT in a helper leaves only the helper, and the test body runs on. The first
        // test therefore checks screen() itself before using the page.
        ASSERT_NE(root->shell(), nullptr);
        root->shell()->select(QStringLiteral("settings"));
        UiTest::pump();
        // Has to be repeated for each new root, since a harness still pointed at a destroyed
        // window could not find the new widgets.
        ui.lookIn(root.get());
    }

    SettingsScreen* screen() const { return root->findChild<SettingsScreen*>(); }

    // Looked up afresh at each call and null as long as the record does not exist. Tests must
    // assert that it is there before they read fields through it.
    const SyncRecord* settings() const { return services->repo().get("settings"); }

    // False both when the entry is missing and when it is there without a chip. An expected false
    // therefore does not prove that the entry is on the page.
    bool hasActiveChip(const QString& entry) const
    {
        QWidget* w = ui.maybe(entry);
        return w && w->findChild<QLabel*>(QStringLiteral("active-chip"));
    }

    // Names are looked up in the whole application window.
    UiTest::ScreenHarness ui;

    // Read by the clock handed over in openRoot(). It starts at night, so a test that leaves it
    // alone sees automatic mode resolve to the night look.
    QDateTime now = kNight;
};

} // namespace

TEST_F(SettingsTest, TheDisplayModeChangesTheLookAtOnceAndSurvivesARestart)
{
    start({"pilot"});
    ASSERT_NE(screen(), nullptr);
    // Nothing was chosen yet in this store, so this is the default mode and not a saved one.
    EXPECT_EQ(services->uiPrefs().displayMode(), DisplayMode::automatic);
    EXPECT_TRUE(ui.find<QToolButton>("display-auto")->isChecked());
    // Auto at night: the night look, and the note says so.
    EXPECT_EQ(root->look(), ResolvedDisplay::night);
    EXPECT_EQ(ui.find<QLabel>("display-auto-note")->text(),
              "Auto: night look now, by the sun at your position or base. NVIS is chosen by hand.");

    ui.clickShown("display-day");
    EXPECT_EQ(root->look(), ResolvedDisplay::day);
    // Checks the palette of the whole application, not just that of the root widget, so windows
    // outside the settings page take the new colours too.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgb(0xF4F5F7));
    EXPECT_EQ(Hud::cyan(), QColor::fromRgb(0x15803D)) << "head-up colours follow at once";
    // The choice is written to the store under ui.display at the click. The restart further down
    // relies on this value.
    EXPECT_EQ(services->repo().metaText("ui.display"), "day");
    EXPECT_TRUE(ui.find<QToolButton>("display-day")->isChecked());
    EXPECT_FALSE(ui.find<QToolButton>("display-auto")->isChecked());
    EXPECT_TRUE(ui.find("display-auto-note")->isHidden());

    ui.clickShown("display-night");
    EXPECT_EQ(root->look(), ResolvedDisplay::night);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgb(0x16181C));
    // Night chosen by hand gives the same look as automatic at night, and neither uses the filter
    // layer. Only the NVIS look is expected to have one.
    EXPECT_EQ(NvisFilter::layerOf(root->window()), nullptr);

    ui.clickShown("display-nvis");
    EXPECT_EQ(root->look(), ResolvedDisplay::nvis);
    EXPECT_EQ(services->repo().metaText("ui.display"), "nvis");
    EXPECT_NE(NvisFilter::layerOf(root->window()), nullptr) << "NVIS lies under the filter";
    EXPECT_EQ(Hud::green().name(), "#32be68");

    // Tapping the chosen segment again keeps it the one chosen.
    ui.clickShown("display-nvis");
    EXPECT_TRUE(ui.find<QToolButton>("display-nvis")->isChecked());

    // A new start over the same store comes up in NVIS.
    root.reset();
    // The order matters: the root goes first because it was built on the session, sync,
    // preferences and repo of these services. The connections are closed and the old services
    // destroyed before build() makes new ones, so two sets never work on the store at once.
    closeConnections();
    services.reset();
    services = build();
    // Checked before start(), which shows that the saved mode is known as soon as the services are
    // built.
    EXPECT_EQ(services->uiPrefs().displayMode(), DisplayMode::nvis);
    auto restarted = finish(services->start({}));
    ASSERT_TRUE(restarted->done);
    openRoot();
    EXPECT_EQ(root->look(), ResolvedDisplay::nvis);
    EXPECT_TRUE(ui.find<QToolButton>("display-nvis")->isChecked());

    // Auto by day.
    now = kSettingsNoon;
    // The clock was moved first, and this click makes the application work out the look again. The
    // stored mode was NVIS until now, so the time alone would not have changed anything.
    ui.clickShown("display-auto");
    EXPECT_EQ(root->look(), ResolvedDisplay::day);
    EXPECT_EQ(ui.find<QLabel>("display-auto-note")->text(),
              "Auto: day look now, by the sun at your position or base. NVIS is chosen by hand.");
    EXPECT_EQ(NvisFilter::layerOf(root->window()), nullptr);
}

TEST_F(SettingsTest, ScreenshotsOfTheSettingsPageInEveryLook)
{
    // Signed in as creator because the signature section, looked for at the end of each round, is
    // shown to that role only.
    start({"creator"});
    struct Look {
        const char* segment;
        ResolvedDisplay look;
    };
    // The three looks are picked by hand, so the pictures do not depend on the clock of the
    // fixture.
    for (const Look& l : {Look{"display-day", ResolvedDisplay::day}, Look{"display-night", ResolvedDisplay::night},
                          Look{"display-nvis", ResolvedDisplay::nvis}}) {
        SCOPED_TRACE(l.segment);
        ui.clickShown(QString::fromLatin1(l.segment));
        ASSERT_EQ(root->look(), l.look);
        const QImage shot = root->window()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        const QString path = UiTest::screenshotDir() + QStringLiteral("/settings-%1.png").arg(key(l.look));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();

        const DisplayTheme& theme = buildDisplayTheme(l.look);
        // NVIS draws a darkening layer over the window, so a grabbed pixel is darker than its
        // theme colour. A channel of 0.80 in the theme is expected as 0.44 in the picture; in the
        // other looks it stays 0.80.
        const double filter = l.look == ResolvedDisplay::nvis ? 0.55 : 1.0;
        // Takes a point in window coordinates, as the picture is of the whole window, and uses it
        // directly as an image pixel. The tolerance of 0.02 is about 5 steps of 255 for each
        // channel.
        const auto near = [&](QPoint at, const QColor& expected) {
            const QColor seen = shot.pixelColor(at);
            EXPECT_NEAR(seen.redF(), expected.redF() * filter, 0.02) << at.x() << "," << at.y();
            EXPECT_NEAR(seen.greenF(), expected.greenF() * filter, 0.02) << at.x() << "," << at.y();
            EXPECT_NEAR(seen.blueF(), expected.blueF() * filter, 0.02) << at.x() << "," << at.y();
        };
        // The page background below the content is the scheme's surface.
        QWidget* page = screen();
        near(page->mapTo(root->window(), QPoint(page->width() - 4, page->height() - 4)), theme.scheme.surface);
        // The chosen segment is filled with the primary colour.
        QWidget* chosen = ui.find(QString::fromLatin1(l.segment));
        // Four pixels in from the left edge at half height, to hit the fill and not the label of
        // the segment.
        near(chosen->mapTo(root->window(), QPoint(4, chosen->height() / 2)), theme.scheme.primary);
        // The creator's section is on the page.
        EXPECT_TRUE(ui.find("gs-mode-preset")->isVisible());
    }
}

TEST_F(SettingsTest, OnlyACreatorSeesAndChangesTheSignatureSettings)
{
    start({"pilot", "doctor"});
    EXPECT_TRUE(ui.find("settings-display")->isVisible());
    EXPECT_TRUE(ui.find("settings-privacy")->isVisible());
    EXPECT_EQ(ui.maybe("global-settings"), nullptr) << "not for a pilot";
    EXPECT_EQ(ui.maybe("gs-mode-preset"), nullptr);

    // The roles change while the page is open. It is not opened again, so the section has to
    // appear on the page already shown.
    setRoles({"pilot", "creator"});
    UiTest::pump();
    ASSERT_NE(ui.maybe("global-settings"), nullptr) << "the section follows the roles";
    // Must hold before the first click, or the later check that a change creates the record would
    // prove nothing.
    ASSERT_EQ(settings(), nullptr) << "no settings record yet";
    // Defaults: shortcut off, saved signature.
    EXPECT_FALSE(ui.find<ToggleSwitch>("gs-sign-all-switch")->isChecked());
    EXPECT_EQ(ui.find<ListEntry>("gs-sign-all")->subtitleLabel()->text(), SettingsTexts::signAllOff);
    EXPECT_TRUE(hasActiveChip("gs-mode-preset"));
    EXPECT_FALSE(hasActiveChip("gs-mode-variation"));
    EXPECT_EQ(ui.find<ListEntry>("gs-mode-alwaysDraw")->titleLabel()->text(), "Always draw by hand");

    ui.clickShown("gs-mode-variation");
    ASSERT_NE(settings(), nullptr) << "the first change creates the record";
    EXPECT_EQ(settings()->type, "settings");
    EXPECT_EQ(settings()->str("gsSignatureMode"), "variation");
    // The same choice is read twice, as the raw field and through GlobalSettings, so the stored
    // text and its reading cannot drift apart unnoticed.
    EXPECT_EQ(GlobalSettings::signatureMode(services->repo()), SignatureMode::variation);
    EXPECT_TRUE(hasActiveChip("gs-mode-variation"));
    EXPECT_FALSE(hasActiveChip("gs-mode-preset"));

    struct Case {
        const char* entry;
        std::optional<QString> stored;
    };
    // The rounds run on one record and start from variation. Clicking drawForOthers and preset
    // twice shows that choosing the current mode again changes nothing. Going back to preset
    // removes the field, hence std::nullopt.
    for (const Case& c : {Case{"gs-mode-drawForOthers", "drawForOthers"}, Case{"gs-mode-drawForOthers", "drawForOthers"},
                          Case{"gs-mode-alwaysDraw", "alwaysDraw"}, Case{"gs-mode-preset", std::nullopt},
                          Case{"gs-mode-preset", std::nullopt}}) {
        SCOPED_TRACE(c.entry);
        ui.clickShown(QString::fromLatin1(c.entry));
        EXPECT_EQ(settings()->str("gsSignatureMode"), c.stored);
        EXPECT_EQ(settings()->has("gsSignatureMode"), c.stored.has_value()) << "the default is no field";
        EXPECT_TRUE(hasActiveChip(QString::fromLatin1(c.entry)));
    }

    ui.clickShown("gs-sign-all");
    EXPECT_TRUE(settings()->flag("gsSignAllGesture"));
    EXPECT_TRUE(ui.find<ToggleSwitch>("gs-sign-all-switch")->isChecked());
    EXPECT_EQ(ui.find<ListEntry>("gs-sign-all")->subtitleLabel()->text(), SettingsTexts::signAllOn);
    EXPECT_TRUE(hasActiveChip("gs-sign-all"));
    ui.clickShown("gs-sign-all");
    EXPECT_FALSE(settings()->has("gsSignAllGesture")) << "switched off is no field, never false";
    // With the field gone, the reader falls back to off, the same answer as before the record
    // existed.
    EXPECT_FALSE(GlobalSettings::signAllGesture(services->repo()));
    EXPECT_FALSE(hasActiveChip("gs-sign-all"));

    // Every change waits to be sent to the server like any other.
    EXPECT_GT(services->repo().pendingCount(), 0);

    // The section goes again when the role does.
    setRoles({"pilot"});
    UiTest::pump();
    EXPECT_EQ(ui.maybe("global-settings"), nullptr);
}

TEST_F(SettingsTest, ThePrivacyPageOpensAsANewPageWithItsSections)
{
    start({"pilot"});
    ui.clickShown("settings-privacy");
    // Searches only the top page of the stack, so finding the label proves that the privacy page
    // was pushed and not shown inside the settings page.
    auto* privacy = PageStack::of(screen())->top()->findChild<QLabel*>("privacy-warning");
    ASSERT_NE(privacy, nullptr) << "pushed over the shell";
    EXPECT_EQ(privacy->text(), "Template text: it still needs review by the company's lawyer.");
    // The position in this list is the number in the widget name: "Children" is privacy-heading-5.
    // A new section in the middle shifts the later numbers, and with them privacy-text-3 below.
    const QStringList headings{"Who is responsible", "What the app keeps", "What it does not do",
                               "Other services the app can contact", "Your rights", "Children"};
    for (int i = 0; i < headings.size(); ++i)
        EXPECT_EQ(ui.find<QLabel>(QStringLiteral("privacy-heading-%1").arg(i))->text(), headings[i]);
    // The 3D page's map library comes with the program: no script network sees the device.
    EXPECT_TRUE(ui.find<QLabel>("privacy-text-3")->text().contains("is shipped inside the app and not loaded from the network"));

    // The licences open as a page of their own.
    ui.clickShown("privacy-licences");
    EXPECT_EQ(PageStack::of(screen())->top()->objectName(), "licences-screen");
    PageStack::of(screen())->pop();
    UiTest::pump();

    // Back to the settings page.
    auto* back = PageStack::of(screen())->top()->findChild<QToolButton*>();
    // The licences page is gone, and the privacy page still lies over the shell. One more pop must
    // reach the root page, where nothing is left to pop.
    ASSERT_TRUE(PageStack::of(screen())->canPop());
    PageStack::of(screen())->pop();
    UiTest::pump();
    EXPECT_FALSE(PageStack::of(screen())->canPop());
    EXPECT_TRUE(ui.find("settings-display")->isVisible());
    (void)back;
}

TEST(DisplayModeMenu, PicksAModeFromTheCompactList)
{
    // Declared before the repo so that it is destroyed after it: the database is closed before its
    // directory goes.
    auto dir = makeTestDir();
    Repo repo(RepoOptions{.path = dir->filePath("menu.db")});
    UiPrefs prefs(repo);
    auto window = UiTest::shownWindow(300, 200);
    // Owned by the window through its parent. The window is declared after prefs and is destroyed
    // first, so the menu does not outlive the preferences it works on.
    auto* menu = new DisplayModeMenu(prefs, window.get());
    menu->show();
    UiTest::pump();
    EXPECT_EQ(menu->objectName(), "display-mode-menu");
    EXPECT_EQ(menu->toolTip(), "Display mode");
    EXPECT_EQ(menu->label()->text(), "Auto");
    EXPECT_EQ(menu->height(), 40);

    QTest::mouseClick(menu, Qt::LeftButton);
    UiTest::pump();
    ASSERT_TRUE(menu->menu()->isVisible());
    QStringList names;
    // Entries that are not widget actions are skipped, and the rest are compared in order, so
    // moving a mode in the list fails the test as well.
    for (QAction* action : menu->menu()->actions())
        if (auto* w = qobject_cast<QWidgetAction*>(action)) names << w->defaultWidget()->objectName();
    EXPECT_EQ(names, (QStringList{"display-auto", "display-day", "display-night", "display-nvis"}));
    auto* night = menu->menu()->findChild<QWidget*>("display-night");
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(night->height(), 48);
    QTest::mouseClick(night, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(prefs.displayMode(), DisplayMode::night);
    EXPECT_EQ(repo.metaText("ui.display"), "night");
    EXPECT_FALSE(menu->menu()->isVisible());
    EXPECT_EQ(menu->label()->text(), "Night");

    // Another control changing the preference shows here too.
    prefs.setDisplayMode(DisplayMode::nvis);
    // No event pump comes between the change and this check: the label has to follow the
    // preference directly.
    EXPECT_EQ(menu->label()->text(), "NVIS");
}
