#pragma once

// The whole program in a main window: the screens over the services, the identity-chip
// readers, the flight recorder, the comms services, the alarms, the tray and the window's
// actions; then the services start. The host's entry calls it once; the journey tests call it
// with services of their own.

#include <QStringList>

class AppServices;
class PluginRegistry;
class QMainWindow;
class RootApp;

namespace AppWindow {

// Fills the window; the services go with it (after its widgets). plugins may be null (no web
// views, no window control). The arguments are the command line's (a sign-in link).
RootApp* install(QMainWindow* window, PluginRegistry* plugins, AppServices* services, const QStringList& arguments);

// What the window makes ahead while the store loads (AppServicesOptions::whileStoreLoads): the
// fonts of its first page, once the fonts' reading (AppFonts::prepare) is over.
void prepareWhileStoreLoads();

} // namespace AppWindow
