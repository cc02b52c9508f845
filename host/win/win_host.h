#pragma once

// The Windows-only steps of the host program. Plain Win32, no Qt, compiled only on Windows.

#include <string>
#include <vector>

namespace WinHost {

// Attaches to the parent's console; without one, opens a console only under a debugger.
void attachConsole();

// Initialises COM for this thread as a single-threaded apartment for the object's lifetime.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_ = false;
};

// The process command line split by the system's rules, without the program name, UTF-8.
// Empty when the split fails.
std::vector<std::string> commandLineArguments();

// Dark title bar exactly when the user's apps use the dark theme; unchanged when the setting
// cannot be read.
void applyTitleBarTheme(void* windowHandle);

// Brings the window to the front (restoring it when minimized) and flashes it.
void raiseAndAlert(void* windowHandle);

} // namespace WinHost
