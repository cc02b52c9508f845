/*
 * Thin wrappers over Win32 for the program's start and for its windows: console output, COM for
 * the thread, the command line, the title bar and raising a window. They share no state and report
 * no failure to the caller. A step that does not succeed is passed over, and an unsplit command
 * line comes back as an empty list.
 */
#include "win_host.h"

#include "../host_arguments.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace WinHost {

namespace {

void createAndAttachConsole()
{
    if (!AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

constexpr DWORD kImmersiveDarkMode = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE

} // namespace

void attachConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) createAndAttachConsole();
}

ComApartment::ComApartment()
{
    // S_FALSE, meaning COM was already initialised on this thread in the same mode, counts as
    // success and needs its own CoUninitialize. A thread already in the other mode fails here and
    // must not be balanced.
    initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment()
{
    if (initialised_) CoUninitialize();
}

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return {};
    std::vector<std::u16string> wide;
    wide.reserve(static_cast<std::size_t>(count));
    // Copied before LocalFree releases the one block that holds all the strings; wchar_t and
    // char16_t are both 16 bits wide on Windows.
    for (int i = 0; i < count; ++i) wide.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    LocalFree(argv);
    return HostArguments::withoutProgramName(wide);
}

void applyTitleBarTheme(void* windowHandle)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER,
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", L"AppsUseLightTheme",
        RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS) return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(static_cast<HWND>(windowHandle), kImmersiveDarkMode, &dark, sizeof(dark));
}

void raiseAndAlert(void* windowHandle)
{
    const HWND window = static_cast<HWND>(windowHandle);
    if (!window) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    // Windows may refuse the foreground to a background process. The flashing below then still
    // marks the window until it comes to the front.
    SetForegroundWindow(window);
    FLASHWINFO flash{};
    flash.cbSize = sizeof(flash);
    flash.hwnd = window;
    flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
}

} // namespace WinHost
