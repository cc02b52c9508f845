// The common page views as screens use them: head-up colours, document status chips in every
// look, and the synchronisation badge against the stand-in server.
#include "devserver_support.h"
#include "ui/shared/forms/doc_status_chip.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/theme/status_look.h"
#include "ui/widgets/decorated_icon.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sync_badge.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace ServiceTest;

// The seed state is checked in a child process first; the rest runs in this process and calls
// Hud::use twice as a scheme alone and then as a full theme. The order matters: the status colours
// expected after the scheme-only call are the night ones, so no full theme may be applied before
// it.
TEST(Hud, StartsOnTheSeedSchemeAndTheNightLookThenFollowsTheTheme)
{
    // Before any theme: night status colours on a dark scheme of the company blue. Other tests
    // of this process may have set a theme already, so the start is looked at in a process of
    // its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed EXPECT in the child would not reach the parent, so the checks gather the names of
    // what is wrong, print them to stderr and turn them into the exit code: 0 for none, 1
    // otherwise. std::_Exit leaves without running destructors or exit handlers, and so stderr is
    // flushed by hand just before.
    EXPECT_EXIT(
        {
            QStringList wrong;
            const auto expect = [&](bool holds, const char* what) {
                if (!holds) wrong << QString::fromLatin1(what);
            };
            expect(Hud::green() == QColor::fromRgba(0xFF3BE07A), "green");
            expect(Hud::amber() == QColor::fromRgba(0xFFFF8A3D), "amber");
            expect(Hud::red() == QColor::fromRgba(0xFFFF4D4F), "red");
            expect(Hud::panel().lightnessF() < 0.15, "a dark surface");
            expect(Hud::text().lightnessF() > 0.8, "light text on it");
            const QColor cyan = Hud::cyan();
            expect(cyan.blueF() > cyan.redF(), "a primary of the seed's blue hue");
            expect(cyan.lightnessF() > 0.6, "a light primary");
            std::fprintf(stderr, "%s\n", qPrintable(wrong.join(QStringLiteral(", "))));
            std::fflush(stderr);
            std::_Exit(wrong.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    // A theme without status colours: the scheme getters follow it, the status colours stay.
    ColorScheme plain = buildDisplayTheme(ResolvedDisplay::day).scheme;
    plain.surfaceContainerHigh = QColor(); // a scheme without the role
    // This overload takes a bare ColorScheme. It comes from the day theme, yet green and red must
    // still read as the night values 0x3BE07A and 0xFF4D4F, while cyan, line, text and panel take
    // the day scheme's colours at once.
    Hud::use(plain);
    EXPECT_EQ(Hud::cyan(), QColor::fromRgb(0x15803D));
    EXPECT_EQ(Hud::line(), QColor::fromRgb(0xCDD2DA));
    EXPECT_EQ(Hud::text(), QColor::fromRgb(0x1B1F24));
    EXPECT_EQ(Hud::panel(), QColor::fromRgb(0xF4F5F7));
    EXPECT_EQ(Hud::panel2(), Hud::panel()) << "no higher container: the surface";
    EXPECT_EQ(Hud::green(), QColor::fromRgba(0xFF3BE07A));
    EXPECT_EQ(Hud::red(), QColor::fromRgba(0xFFFF4D4F));

    // A full theme replaces both.
    Hud::use(buildDisplayTheme(ResolvedDisplay::day));
    // With the whole theme, day green becomes 0x15803D and panel2 gets its own 0xECEEF2 instead of
    // falling back to the panel's 0xF4F5F7.
    EXPECT_EQ(Hud::green(), QColor::fromRgb(0x15803D));
    EXPECT_EQ(Hud::amber(), QColor::fromRgb(0xB45309));
    EXPECT_EQ(Hud::panel2(), QColor::fromRgb(0xECEEF2));
    Hud::use(buildDisplayTheme(ResolvedDisplay::nvis));
    EXPECT_EQ(Hud::look().mode, ResolvedDisplay::nvis);
    // QColor::name() gives "#rrggbb" without the alpha, so this compares the hue as drawn and not
    // the opacity.
    EXPECT_EQ(Hud::green().name(), QStringLiteral("#32be68"));
}

// The expected colours are read from the theme under test, not written as numbers. What is pinned
// here is the mapping: no status takes the scheme's outline, pending is bad, partial is warn and
// complete is ok.
TEST(StatusLook, EveryStatusInEveryLook)
{
    auto window = UiTest::shownWindow(300, 200);
    for (ResolvedDisplay mode : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        SCOPED_TRACE(key(mode).toStdString());
        applyDisplayTheme(mode);
        const DisplayTheme& theme = buildDisplayTheme(mode);
        struct Case {
            std::optional<DocStatus> status;
            QColor colour;
            const char* label;
            const char* icon;
        };
        // A missing status is a case of its own, distinct from pending: it reads "Not started",
        // while pending reads "Missing data".
        const Case cases[] = {
            {std::nullopt, theme.scheme.outline, "Not started", "radio_button_unchecked"},
            {DocStatus::pending, theme.look.bad, "Missing data", "error_outline"},
            {DocStatus::partial, theme.look.warn, "PDF ready, items open", "timelapse"},
            {DocStatus::complete, theme.look.ok, "Complete", "check_circle"},
        };
        // The icon name is also looked up in the icon font, because a misspelt name could equal
        // the expected string here and still have nothing to draw.
        for (const Case& c : cases) {
            const StatusLook look = statusLook(window.get(), c.status);
            EXPECT_EQ(look.colour, c.colour);
            EXPECT_EQ(look.label, QString::fromLatin1(c.label));
            EXPECT_EQ(look.icon, QString::fromLatin1(c.icon));
            EXPECT_TRUE(hasMaterialIcon(look.icon)) << c.icon;
        }
    }
    // A chip made in one look takes the next one when the look changes.
    applyDisplayTheme(ResolvedDisplay::day);
    // The window is the parent and deletes the chip. The chip is made once and not rebuilt, so the
    // night colour read further down can only come from the chip following the change of look.
    auto* chip = new DocStatusChip(DocStatus::complete, window.get());
    chip->show();
    EXPECT_EQ(chip->label(), QStringLiteral("Complete"));
    EXPECT_EQ(chip->colour(), QColor::fromRgb(0x15803D));
    applyDisplayTheme(ResolvedDisplay::night);
    UiTest::pump();
    EXPECT_EQ(chip->colour(), QColor::fromRgb(0x3BE07A));
    // Filled at 12 %: the middle of the pill is the colour faintly over the window.
    const QImage shot = chip->grab().toImage();
    // The sample is taken 4 pixels from the right edge in the third row. Only a difference from
    // the full status colour is asked for, so the test does not depend on the exact blend with the
    // window behind.
    const QColor middle = shot.pixelColor(shot.width() - 4, 2);
    EXPECT_NE(middle, QColor::fromRgb(0x3BE07A));
}

// The gap is a real child widget found by its object name. Qt reports a child as visible only when
// its parents are shown too, which is why the card is shown and events are pumped before the
// check.
TEST(SectionCard, APlainCardWithoutChildrenEndsWithTheGap)
{
    auto window = UiTest::shownWindow();
    auto* card = new SectionCard(QStringLiteral("Empty"), {}, window.get());
    card->show();
    UiTest::pump();
    auto* gap = card->findChild<QWidget*>(QStringLiteral("section-gap"));
    ASSERT_NE(gap, nullptr);
    EXPECT_TRUE(gap->isVisible());
    EXPECT_EQ(gap->height(), 10);
}

namespace {

class SyncBadgeTest : public DevServerTest {
protected:
    void TearDown() override
    {
        // The window and its badge go first and pending events are run, and only then does the
        // base class tear down. The other way round, a live badge could still react while its
        // surroundings are being dismantled.
        window.reset();
        UiTest::pump();
        DevServerTest::TearDown();
    }

    // The badge returned belongs to the window held by the fixture. A second call replaces that
    // window and so destroys the badge of the first call.
    SyncBadge* badgeFor(Device& d)
    {
        window = UiTest::shownWindow(400, 300);
        auto* badge = new SyncBadge(d.sync, window.get());
        badge->show();
        UiTest::pump();
        return badge;
    }

    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(SyncBadgeTest, IconColourAndCountFollowTheStateAndTheOutbox)
{
    auto dev = signedInDevice("anna");
    SyncBadge* badge = badgeFor(*dev);
    dev->syncOnce();
    UiTest::pump();
    EXPECT_EQ(badge->mark()->icon(), QStringLiteral("cloud_done_outlined"));
    EXPECT_EQ(badge->mark()->marks().badge, 0) << "no badge without unsent changes";
    EXPECT_EQ(badge->toolTip(), dev->sync.label());

    // Three different ids, d1 to d3, give three separate unsent changes. No sync run follows, so
    // they stay in the outbox and the count on the badge is 3.
    for (int i = 1; i <= 3; ++i) dev->repo.patch("duty", QStringLiteral("d%1").arg(i), {{"note", "waiting"}});
    UiTest::pump();
    EXPECT_EQ(badge->mark()->icon(), QStringLiteral("cloud_upload_outlined"));
    EXPECT_EQ(badge->mark()->marks().badge, 3);

    // The server is stopped before the run, so the run cannot deliver anything: the state turns to
    // offline and the count must stay at 3.
    server->stop();
    dev->syncOnce();
    UiTest::pump();
    ASSERT_EQ(dev->sync.state(), SyncState::offline);
    EXPECT_EQ(badge->mark()->icon(), QStringLiteral("cloud_off_outlined"));
    EXPECT_EQ(badge->mark()->colour(), QColor::fromRgba(0xFFFF8A3D));
    EXPECT_EQ(badge->mark()->marks().badge, 3);
    EXPECT_EQ(badge->toolTip(), dev->sync.label());
    // Just the start of the label is fixed here; the comparison above already ties the whole
    // tooltip to the sync label.
    EXPECT_TRUE(badge->toolTip().startsWith(QStringLiteral("Offline - 3 change(s) saved on this device")))
        << badge->toolTip().toStdString();

    // The states the server cannot be driven into here.
    EXPECT_EQ(SyncBadge::lookFor(SyncState::syncing, 0).icon, QStringLiteral("cloud_sync_outlined"));
    // An invalid colour means the look sets none of its own while syncing, unlike the error look
    // below, which brings 0xFFFFAB40.
    EXPECT_FALSE(SyncBadge::lookFor(SyncState::syncing, 0).colour.isValid());
    EXPECT_EQ(SyncBadge::lookFor(SyncState::error, 1).icon, QStringLiteral("sync_problem_outlined"));
    EXPECT_EQ(SyncBadge::lookFor(SyncState::error, 1).colour, QColor::fromRgba(0xFFFFAB40));
    // These are the names the badge uses, with endings such as "_outlined". They go through
    // materialLigature before the font is asked, whereas the status icons above are looked up as
    // they stand.
    for (const QString& name : {QStringLiteral("cloud_done_outlined"), QStringLiteral("cloud_upload_outlined"),
                                QStringLiteral("cloud_sync_outlined"), QStringLiteral("cloud_off_outlined"),
                                QStringLiteral("sync_problem_outlined"), QStringLiteral("lock_outline")})
        EXPECT_TRUE(hasMaterialIcon(materialLigature(name))) << name.toStdString();
}

TEST_F(SyncBadgeTest, PressingSyncsAndShowsOneStatusLine)
{
    auto dev = signedInDevice("anna");
    dev->syncOnce();
    SyncBadge* badge = badgeFor(*dev);
    QTest::mouseClick(badge, Qt::LeftButton);
    // Checked before any events are pumped: the click itself must start the run, not a later turn
    // of the event loop.
    EXPECT_EQ(dev->sync.state(), SyncState::syncing) << "the run starts at once";
    QTest::mouseClick(badge, Qt::LeftButton);
    UiTest::pump();
    const QList<MessageBar*> bars = window->findChildren<MessageBar*>();
    int shown = 0;
    // Bars that have been replaced may still be children of the window, so the visible ones are
    // counted and not the ones found.
    for (MessageBar* bar : bars) shown += bar->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1) << "two quick presses leave one snack bar";
    const MessageBar* bar = MessageBar::of(badge);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Syncing..."));
    EXPECT_EQ(bar->hideTimer().interval(), 3000);
    // The run started by the click is awaited before the test returns, so that it does not go on
    // while the device and the server are being torn down.
    ASSERT_TRUE(spinUntil([&] { return !dev->sync.isRunning(); }));
}

TEST_F(SyncBadgeTest, SignedOutShowsTheLockAndSaysSo)
{
    // This device never signs in and no run is made by hand; the press alone must lead to the
    // signed-out state, the lock and a message in place of "Syncing...".
    auto dev = device();
    SyncBadge* badge = badgeFor(*dev);
    QTest::mouseClick(badge, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(dev->sync.state(), SyncState::signedOut);
    EXPECT_EQ(badge->mark()->icon(), QStringLiteral("lock_outline"));
    EXPECT_EQ(badge->mark()->colour(), QColor::fromRgba(0xFFFFAB40));
    ASSERT_NE(MessageBar::of(badge), nullptr);
    EXPECT_EQ(MessageBar::of(badge)->text(), QStringLiteral("Signed out"));
}
