// The window's standard keys and the keys of a screen's own actions.
#include "ui/shell/window_actions.h"
#include "ui/widgets/hints.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/standard_keys.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Ctrl+W closes the page in front (never the shell), Ctrl+F goes to the search field of the page
// in front, F5 presses its refresh button or synchronises, and F11 toggles full screen.
TEST(WindowActions, TheStandardKeysActOnThePageInFront)
{
    auto window = UiTest::shownWindow(800, 600);
    window->activateWindow();
    auto* stack = new PageStack(window.get());
    stack->resize(800, 600);
    auto* root = new QWidget;
    auto* rootSearch = new QLineEdit(root);
    rootSearch->setPlaceholderText(QStringLiteral("Search"));
    markSearchField(rootSearch);
    stack->setRoot(root);
    stack->show();
    int synced = 0;
    installWindowActions(window.get(), {.refresh = [&] { ++synced; }});
    UiTest::pump();

    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), rootSearch);
    EXPECT_EQ(rootSearch->accessibleName(), "Search") << "named by its hint";
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(synced, 1);

    auto* page = new QWidget;
    auto* pageSearch = new QLineEdit(page);
    markSearchField(pageSearch);
    auto* reload = new QPushButton(QStringLiteral("Reload"), page);
    reload->move(0, 40);
    markRefreshButton(reload);
    int reloaded = 0;
    QObject::connect(reload, &QPushButton::clicked, [&] { ++reloaded; });
    stack->push(page);
    UiTest::pump();
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), pageSearch) << "the page in front, not the one below";
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(reloaded, 1);
    EXPECT_EQ(synced, 1);

    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    UiTest::pump();
    EXPECT_EQ(stack->depth(), 1);
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    UiTest::pump();
    EXPECT_EQ(stack->depth(), 1) << "the root page stays";

    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);

    // F1 opens the help of the tile that has the focus.
    const auto helpShown = [] {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("help-window") && w->isVisible()) return true;
        return false;
    };
    auto* tile = new QPushButton(QStringLiteral("Primary"));
    auto* corner = new HelpCorner(QStringLiteral("kind"), QStringLiteral("Primary"), QStringLiteral("A first mission."), tile, root);
    corner->move(0, 80);
    corner->show();
    rootSearch->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F1);
    UiTest::pump();
    EXPECT_FALSE(helpShown()) << "the search field has no help";
    tile->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F1);
    UiTest::pump();
    EXPECT_TRUE(helpShown());
}

// A button of an action with a standard key (Print on the PDF page) takes the key while it
// shows, and only then.
TEST(WindowActions, AButtonsStandardKeyWorksWhileTheButtonShows)
{
    auto window = UiTest::shownWindow(400, 300);
    window->activateWindow();
    auto* print = new QPushButton(QStringLiteral("Print"), window.get());
    int printed = 0;
    QObject::connect(print, &QPushButton::clicked, [&] { ++printed; });
    bindStandardKey(print, QKeySequence::Print);
    print->show();
    UiTest::pump();
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed, 1);
    print->hide();
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed, 1);
}
