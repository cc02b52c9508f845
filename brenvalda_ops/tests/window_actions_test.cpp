// The window's standard keys and the keys of a screen's own actions.
#include "ui/shell/window_actions.h"
#include "ui/widgets/help_corner.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/standard_keys.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLabel>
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

    // F1 opens the help of the tile that has the focus, else the first help of the page in
    // front, and says so where the page has none.
    // Closed again, with the window in front as it comes back from the help.
    const auto helpShown = [&] {
        QStringList shown;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("help-window") && w->isVisible()) {
                for (QLabel* label : w->findChildren<QLabel*>()) shown << label->text();
                w->close();
            }
        UiTest::pump();
        QApplication::setActiveWindow(window.get());
        UiTest::pump();
        return shown.join(u' ');
    };
    const auto message = [&] {
        QStringList texts;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible()) texts << label->text();
        return texts.join(u' ');
    };
    QTest::keyClick(window.get(), Qt::Key_F1);
    UiTest::pump();
    EXPECT_TRUE(helpShown().isEmpty());
    EXPECT_TRUE(message().contains("This page has no help.")) << "said, not silent";

    auto* tile = new QPushButton(QStringLiteral("Primary"));
    auto* corner = new HelpCorner(QStringLiteral("kind"), QStringLiteral("Primary"), QStringLiteral("A first mission."), tile, root);
    corner->move(0, 200);
    corner->show();
    auto* second = new QPushButton(QStringLiteral("Secondary"));
    auto* lower = new HelpCorner(QStringLiteral("kind2"), QStringLiteral("Secondary"), QStringLiteral("A second one."), second, root);
    lower->move(0, 300);
    lower->show();
    second->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F1);
    UiTest::pump();
    EXPECT_TRUE(helpShown().contains("A second one.")) << "the tile that has the focus";
    rootSearch->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F1);
    UiTest::pump();
    EXPECT_TRUE(helpShown().contains("A first mission.")) << "away from a tile: the first help of the page";

    // A page in front with its own help button.
    auto* helpPage = new QWidget;
    auto* ownHelp = new QPushButton(QStringLiteral("?"), helpPage);
    ownHelp->setObjectName(QStringLiteral("page-help"));
    int asked = 0;
    QObject::connect(ownHelp, &QPushButton::clicked, [&] { ++asked; });
    stack->push(helpPage);
    UiTest::pump();
    QTest::keyClick(window.get(), Qt::Key_F1);
    UiTest::pump();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(helpShown().isEmpty()) << "not the help of the page below";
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
