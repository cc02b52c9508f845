#include "ui/shell/window_actions.h"

#include "ui/widgets/hints.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/standard_keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>

namespace {

QAction* windowAction(QWidget* window, const char* name, QList<QKeySequence> keys, std::function<void()> run)
{
    auto* action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window, std::move(run));
    window->addAction(action);
    return action;
}

// The innermost shown stack that has a page to close.
PageStack* frontStack(QWidget* window)
{
    PageStack* front = nullptr;
    for (PageStack* stack : window->findChildren<PageStack*>())
        if (stack->isVisible() && stack->canPop() && (!front || front->isAncestorOf(stack))) front = stack;
    return front;
}

} // namespace

void installWindowActions(QWidget* window, WindowActionHooks hooks)
{
    std::function<void()> quit = hooks.quit ? hooks.quit : std::function<void()>([window] { window->close(); });
    windowAction(window, "window-quit", QKeySequence::keyBindings(QKeySequence::Quit), quit);
    // Back and Esc stay with the page stack, which gives them to the page first.
    windowAction(window, "window-close", QKeySequence::keyBindings(QKeySequence::Close), [window] {
        if (PageStack* stack = frontStack(window)) stack->pop();
    });
    windowAction(window, "window-find", QKeySequence::keyBindings(QKeySequence::Find), [window] {
        if (QLineEdit* field = searchFieldIn(window)) {
            field->setFocus(Qt::ShortcutFocusReason);
            field->selectAll();
        }
    });
    windowAction(window, "window-refresh", QKeySequence::keyBindings(QKeySequence::Refresh), [window, hooks] {
        if (QAbstractButton* button = refreshButtonIn(window)) button->click();
        else if (hooks.refresh) hooks.refresh();
    });
    if (hooks.preferences)
        windowAction(window, "window-preferences", QKeySequence::keyBindings(QKeySequence::Preferences), hooks.preferences);
    windowAction(window, "window-help", QKeySequence::keyBindings(QKeySequence::HelpContents), [] {
        if (HelpCorner* corner = HelpCorner::around(QApplication::focusWidget())) corner->openHelp();
    });
    windowAction(window, "window-full-screen", QKeySequence::keyBindings(QKeySequence::FullScreen), [window] {
        window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
    });
}
