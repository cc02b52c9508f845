#pragma once

// The one crossing between the host program and the application library: the host loads
// the library from its project directory and calls this entry once.

class QMainWindow;
class PluginRegistry;

struct HostContext {
    QMainWindow* window = nullptr;   // the host's top-level window; the entry fills its content
    PluginRegistry* plugins = nullptr;
    const char* projectDir = nullptr; // UTF-8 path of the project directory "data"
};

// Arguments are UTF-8 and never include the program name. Returns 0 when the application
// is running (its content set on the window), kAppAlreadyRunning when another running program
// holds the same store and was asked to come forward (this start ends quietly, having said so),
// anything else when it could not start.
using BrenvaldaAppEntry = int (*)(HostContext* host, int argc, const char* const* argv);
inline constexpr int kAppAlreadyRunning = 2;

inline constexpr const char* kAppEntrySymbol = "brenvalda_app_main";
// The application library's base name inside the project directory.
inline constexpr const char* kAppLibraryName = "app";
inline constexpr const char* kProjectDirName = "data";
