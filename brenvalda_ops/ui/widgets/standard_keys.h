#pragma once

// The platform's standard keys for what a screen offers. A button of such an action (Print,
// Refresh) takes the key while it is shown in the active window; a field that searches its page
// takes the Find key (Ctrl+F), and the window's own keys (quit, close the page, full screen,
// synchronise) live on the window (ui/shell/window_actions.h).

#include <QKeySequence>

class QAbstractButton;
class QAction;
class QLineEdit;
class QWidget;

// Presses the button on the key while the button is visible and enabled; the action belongs to
// the button.
QAction* bindStandardKey(QAbstractButton* button, QKeySequence::StandardKey key);

// Marks a field that searches its page for the Find key; without an accessible name it is named
// by its hint.
void markSearchField(QLineEdit* field);
// The search field the Find key goes to: the first visible, enabled one of the window, on the
// page in front (the deepest shown page stack).
QLineEdit* searchFieldIn(QWidget* window);

// Marks a button that loads its page again for the Refresh key (F5), which otherwise
// synchronises the store.
void markRefreshButton(QAbstractButton* button);
// The refresh button of the page in front, if it shows one.
QAbstractButton* refreshButtonIn(QWidget* window);
