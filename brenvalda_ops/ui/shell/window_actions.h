#pragma once

// The main window's standard keys: Quit (Ctrl+Q) closes the window as its close button does,
// Close (Ctrl+W) and Back close the page in front, Find (Ctrl+F) goes to the search field of the
// page in front, Refresh (F5) loads the page in front again where it has a refresh button and
// synchronises now elsewhere, Help (F1) opens the help of the tile that has the focus where it has
// one, Preferences opens the settings and Full screen (F11) toggles it.

#include <functional>

class QAction;
class QWidget;

struct WindowActionHooks {
    // Closes the window when empty.
    std::function<void()> quit{};
    std::function<void()> refresh{};
    std::function<void()> preferences{};
};

// The actions live on the window; each gets its object name ("window-quit", "window-close"...).
void installWindowActions(QWidget* window, WindowActionHooks hooks);
