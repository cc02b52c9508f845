/*
 * Gives a window its standard shortcuts by hanging one named QAction per command on it. Commands
 * about the page in front look up their target when they fire, by searching the window's children,
 * so pages may come and go after the installation. Quit, refresh and preferences can be supplied
 * from outside through the hooks.
 */
#include "ui/shell/window_actions.h"

#include "ui/widgets/help_corner.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/standard_keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>

namespace {

// The window owns the action and is also the context of the connection, so both end with it and
// run may hold the bare window pointer. Adding the action to the window is what lets its shortcuts
// fire there.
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
    // A later stack replaces the found one only when it lies inside it, so nesting wins; between
    // two unrelated stacks the first one found stays.
    for (PageStack* stack : window->findChildren<PageStack*>())
        if (stack->isVisible() && stack->canPop() && (!front || front->isAncestorOf(stack))) front = stack;
    return front;
}

// The help of the page in front where the focus is in no help corner: its first "?" in
// reading order, the corner of a tile or a page's own help button ("…-help"). False when the
// page has none.
bool openPageHelp(QWidget* window)
{
    QWidget* page = window;
    if (PageStack* stack = frontStack(window)) page = stack->top();
    QWidget* first = nullptr;
    QPoint firstAt;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        const bool help = qobject_cast<HelpCorner*>(w) || (button && button->objectName().endsWith(QLatin1String("-help")));
        if (!help || !w->isVisible() || !w->isEnabled()) continue;
        // Candidates have different parents, so their positions compare only once mapped to the
        // window.
        const QPoint at = w->mapTo(window, QPoint());
        // A higher one wins, then the one further left: (300, 40) beats (10, 80), and (10, 40)
        // beats both.
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
            first = w;
            firstAt = at;
        }
    }
    // With nothing found, both casts give null and neither branch runs.
    if (auto* corner = qobject_cast<HelpCorner*>(first)) corner->openHelp();
    else if (auto* button = qobject_cast<QAbstractButton*>(first)) button->click();
    return first != nullptr;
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
        // A refresh button in the page takes precedence over the hook.
        if (QAbstractButton* button = refreshButtonIn(window)) button->click();
        else if (hooks.refresh) hooks.refresh();
    });
    if (hooks.preferences)
        windowAction(window, "window-preferences", QKeySequence::keyBindings(QKeySequence::Preferences), hooks.preferences);
    windowAction(window, "window-help", QKeySequence::keyBindings(QKeySequence::HelpContents), [window] {
        if (HelpCorner* corner = HelpCorner::around(QApplication::focusWidget())) corner->openHelp();
        else if (!openPageHelp(window))
            showMessage(window, QStringLiteral("This page has no help."), {.duration = std::chrono::milliseconds(3000)});
    });
    windowAction(window, "window-full-screen", QKeySequence::keyBindings(QKeySequence::FullScreen), [window] {
        // The exclusive or flips just the full screen bit, so a maximised window keeps that state
        // across the toggle.
        window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
    });
}
