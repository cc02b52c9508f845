// Renders the shell in the three display looks, wide with a fly-out and narrow with the More
// sheet, and saves the pictures to the build directory (tmp/screenshots) for review; and checks
// that the selected entry shows in each look when the look changes under a shell on screen.
#include "shell_test_support.h"
#include "ui/shell/nav_bars.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/nvis_filter.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Shell;

namespace {

// The colour on screen of a scheme colour: the NVIS filter darkens everything under it.
QColor onScreen(const QColor& colour, bool filtered)
{
    // Without the filter the scheme colour is what reaches the picture. With it each channel is
    // scaled by 0.55, so a white of 255 is looked for as 140.
    if (!filtered) return colour;
    return QColor::fromRgbF(colour.redF() * 0.55f, colour.greenF() * 0.55f, colour.blueF() * 0.55f);
}

// All three channels must lie within the tolerance, the limit included: against a channel of 100,
// 110 still counts and 111 does not. The slack takes up small rounding differences from scaling
// and blending.
bool near(QRgb pixel, const QColor& colour, int tolerance = 10)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The area is inclusive on both ends, as QRect::bottom() and right() name the last row and column
// inside it. It is clipped to the image first, so an area wholly outside counts 0 instead of
// reading pixels that do not exist. Coordinates are image pixels, which match widget coordinates
// at a device pixel ratio of 1.
int countNear(const QImage& image, const QRect& area, const QColor& colour)
{
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (near(image.pixel(x, y), colour)) ++n;
    return n;
}

} // namespace


// Only saving is checked here, not what the pictures look like. Each look gives one wide picture
// and two narrow ones, nine in all.
TEST(ShellScreenshot, WideAndNarrowInEveryLook)
{
    ShellTest::Store store;
    store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")});
    store.repo->setUser(QStringLiteral("u1"));
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The look is set before the shell is built, so this test covers construction in a look;
        // the next one covers a change under a living shell.
        applyDisplayTheme(look);
        for (int width : {1280, 700}) {
            auto window = UiTest::shownWindow(width, 720);
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            // The window is the parent and deletes the shell at the end of each turn, while the
            // store outlives them all because the shell is given a reference to its repo.
            auto* shell = new ShellView(*store.repo, {.table = ShellTest::table()}, window.get());
            layout->addWidget(shell);
            UiTest::pump();
            // NTC sits in the docs group and is not primary, so it is reached through group-docs
            // when wide and through tab-more when narrow.
            shell->select(QStringLiteral("ntc"));
            UiTest::pump();
            if (width >= ShellView::kWideFrom) {
                // No real pointer moves over the window, so the Enter event that opens the fly-out
                // is sent by hand. sendEvent delivers it before returning, which lets the event
                // live on the stack.
                QEvent enter(QEvent::Enter);
                QApplication::sendEvent(shell->findChild<QWidget*>(QStringLiteral("group-docs")), &enter);
            } else {
                UiTest::pump();
                const QString bar = UiTest::screenshotDir() + QStringLiteral("/shell-%1-%2-bar.png").arg(key(look)).arg(width);
                // The bar is saved before the tap, while the More sheet does not yet cover the
                // page.
                EXPECT_TRUE(window->grab().save(bar)) << bar.toStdString();
                auto* more = shell->findChild<TapArea*>(QStringLiteral("tab-more"));
                QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
            }
            UiTest::pump();
            const QString path = UiTest::screenshotDir() + QStringLiteral("/shell-%1-%2.png").arg(key(look)).arg(width);
            EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
        }
    }
    // The look is not tied to a window and would outlast this test, so it is put back to night.
    applyDisplayTheme(ResolvedDisplay::night);
}

TEST(ShellScreenshot, TheSelectedEntryShowsInEveryLookAfterTheLookChanges)
{
    ShellTest::Store store;
    store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")});
    store.repo->setUser(QStringLiteral("u1"));
    for (int width : {1280, 700}) {
        // Built in the night look; the other looks arrive while it is on screen.
        applyDisplayTheme(ResolvedDisplay::night);
        auto window = UiTest::shownWindow(width, 720);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* shell = new ShellView(*store.repo, {.table = ShellTest::table()}, window.get());
        layout->addWidget(shell);
        UiTest::pump();
        shell->select(QStringLiteral("ntc"));
        UiTest::pump();
        const bool wide = width >= ShellView::kWideFrom;
        const QString selectedName = wide ? QStringLiteral("group-docs") : QStringLiteral("tab-more");

        // Night comes first as the baseline without a change; day and nvis then arrive under the
        // same widgets.
        for (ResolvedDisplay look : {ResolvedDisplay::night, ResolvedDisplay::day, ResolvedDisplay::nvis}) {
            SCOPED_TRACE(key(look).toStdString() + " at " + std::to_string(width));
            applyDisplayTheme(look);
            UiTest::pump();
            // Looked up again after each change, so no pointer is kept across a possible rebuild
            // of the bar.
            auto* selected = shell->findChild<TapArea*>(selectedName);
            ASSERT_NE(selected, nullptr);
            ASSERT_TRUE(selected->property("selected").toBool());
            // The saved file and the pixel counts share one grab, so a failed count can be checked
            // against the very picture it saw.
            const QImage picture = window->grab().toImage();
            const QString bar = UiTest::screenshotDir() + QStringLiteral("/shell-selected-%1-%2.png").arg(key(look)).arg(width);
            EXPECT_TRUE(picture.save(bar)) << bar.toStdString();

            // The pill, the icon on it and the label under it, each in the look's colours.
            const ColorScheme& s = displayThemeOf(shell).scheme;
            const bool filtered = NvisFilter::layerOf(window.get()) != nullptr;
            const QRect area(selected->mapTo(window.get(), QPoint(0, 0)), selected->size());
            // The first direct child widget is taken as the icon, so the order of the entry's
            // children matters here.
            auto* icon = selected->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(icon, nullptr);
            const QPoint iconCentre = icon->geometry().center() + area.topLeft();
            // The pill is 52 by 30 around the icon's centre: a centre of (100, 50) gives x 74 to
            // 125 and y 35 to 64, 1560 pixels in all.
            const QRect pill(iconCentre - QPoint(26, 15), QSize(52, 30));
            const QRect label(selected->findChild<QWidget*>(QStringLiteral("nav-label"))->geometry().translated(area.topLeft()));
            // The limits are far below the full areas, since the icon covers part of the pill and
            // thin strokes and letters leave few pixels of the pure colour.
            EXPECT_GT(countNear(picture, pill, onScreen(s.secondaryContainer, filtered)), 300) << "the pill";
            EXPECT_GT(countNear(picture, pill, onScreen(s.onSecondaryContainer, filtered)), 15) << "the icon on the pill";
            EXPECT_GT(countNear(picture, label, onScreen(s.onSurface, filtered)), 6) << "the label";
        }

    }
    applyDisplayTheme(ResolvedDisplay::night);
}
