/*
 * Ties keys to buttons and fields through Qt's own objects instead of a registry. A bound button
 * carries an action that clicks it; a search field or refresh button is only marked with a dynamic
 * property. The lookups first find the page in front and then search it for a marked widget that
 * can be used now, so nothing has to be unregistered when a page goes away.
 */
#include "ui/widgets/standard_keys.h"

#include "ui/widgets/page_stack.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>

namespace {

constexpr const char* kSearchFieldProperty = "searchField";
constexpr const char* kRefreshProperty = "refreshButton";

// The page in front is the top page of the innermost stack that shows.
QWidget* frontPageOf(QWidget* window)
{
    QWidget* front = window;
    // One pass is enough because findChildren lists a parent before its descendants. With stack B
    // on the top page of stack A, front moves from the window to A's top page, then to B's. Stacks
    // on covered pages are not below front and are passed over.
    for (PageStack* stack : window->findChildren<PageStack*>())
        if (stack->isVisible() && stack->top() && front->isAncestorOf(stack)) front = stack->top();
    return front;
}

} // namespace

QAction* bindStandardKey(QAbstractButton* button, QKeySequence::StandardKey key)
{
    auto* action = new QAction(button);
    action->setShortcuts(key);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, button, [button] {
        if (button->isVisible() && button->isEnabled()) button->click();
    });
    // The shortcut works only once the action is added to a widget; being its parent is not
    // enough.
    button->addAction(action);
    return action;
}

void markSearchField(QLineEdit* field)
{
    field->setProperty(kSearchFieldProperty, true);
    // The placeholder is read now, so set it before marking the field.
    if (field->accessibleName().isEmpty()) field->setAccessibleName(field->placeholderText());
}

QLineEdit* searchFieldIn(QWidget* window)
{
    for (QLineEdit* field : frontPageOf(window)->findChildren<QLineEdit*>())
        if (field->property(kSearchFieldProperty).toBool() && field->isVisible() && field->isEnabled()) return field;
    return nullptr;
}

void markRefreshButton(QAbstractButton* button) { button->setProperty(kRefreshProperty, true); }

QAbstractButton* refreshButtonIn(QWidget* window)
{
    for (QAbstractButton* button : frontPageOf(window)->findChildren<QAbstractButton*>())
        if (button->property(kRefreshProperty).toBool() && button->isVisible() && button->isEnabled()) return button;
    return nullptr;
}
