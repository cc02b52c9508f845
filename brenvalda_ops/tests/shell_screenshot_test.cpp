// Renders the shell in the three display looks, wide with a fly-out and narrow with the More
// sheet, and saves the pictures to the build directory (tmp/screenshots) for review.
#include "shell_test_support.h"
#include "ui/shell/nav_bars.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Shell;

TEST(ShellScreenshot, WideAndNarrowInEveryLook)
{
    ShellTest::Store store;
    store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")});
    store.repo->setUser(QStringLiteral("u1"));
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        for (int width : {1280, 700}) {
            auto window = UiTest::shownWindow(width, 720);
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            auto* shell = new ShellView(store.repo.get(), {.table = ShellTest::table()}, window.get());
            layout->addWidget(shell);
            UiTest::pump();
            shell->select(QStringLiteral("ntc"));
            UiTest::pump();
            if (width >= ShellView::kWideFrom) {
                QEvent enter(QEvent::Enter);
                QApplication::sendEvent(shell->findChild<QWidget*>(QStringLiteral("group-docs")), &enter);
            } else {
                UiTest::pump();
                const QString bar = UiTest::screenshotDir() + QStringLiteral("/shell-%1-%2-bar.png").arg(key(look)).arg(width);
                EXPECT_TRUE(window->grab().save(bar)) << bar.toStdString();
                auto* more = shell->findChild<TapArea*>(QStringLiteral("tab-more"));
                QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
            }
            UiTest::pump();
            const QString path = UiTest::screenshotDir() + QStringLiteral("/shell-%1-%2.png").arg(key(look)).arg(width);
            EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
        }
    }
    applyDisplayTheme(ResolvedDisplay::night);
}
