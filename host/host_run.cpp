#include "host_run.h"

#include "engine_window.h"
#include "host_arguments.h"
#include "host_paths.h"
#include "web_engine_start.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include "win/win_host.h"

#include <QAbstractNativeEventFilter>
#include <windows.h>

namespace {
// Follows the user's light or dark app mode while the program runs.
class ThemeFilter : public QAbstractNativeEventFilter {
public:
    explicit ThemeFilter(QWidget* window) : window_(window) {}
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* msg = static_cast<MSG*>(message);
        if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED || msg->message == WM_SETTINGCHANGE)
            WinHost::applyTitleBarTheme(reinterpret_cast<void*>(window_->winId()));
        return false;
    }

private:
    QWidget* window_;
};
} // namespace
#endif

namespace {

std::vector<std::string> programArguments(int argc, char** argv)
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return WinHost::commandLineArguments();
#else
    std::vector<std::string> all;
    for (int i = 0; i < argc; ++i) all.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
    return HostArguments::withoutProgramName(all);
#endif
}

} // namespace

int runHost(int argc, char** argv)
{
#ifdef Q_OS_WIN
    WinHost::attachConsole();
    WinHost::ComApartment com;
#endif
    // Taken before Qt sees argv: Qt removes the options it knows from it.
    std::vector<std::string> arguments = programArguments(argc, argv);
    WebEngineStart::prepare();
    QApplication engine(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brenvalda Ops"));
    QApplication::setOrganizationName(QStringLiteral("Brenvalda"));
    // The desktop matches the window to the launcher entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(HostPaths::kDesktopId));
    QApplication::setWindowIcon(HostPaths::programIcon());

    const QString projectDir = HostPaths::projectDir(QCoreApplication::applicationDirPath());
    auto window = std::make_unique<EngineWindow>(projectDir, std::move(arguments));
    if (!window->create()) {
        // The running program came forward (or was told about): nothing went wrong here.
        if (window->alreadyRunning()) return 0;
        qWarning("Brenvalda Ops cannot start: %s", qUtf8Printable(window->errorText()));
        return 1;
    }
#ifdef Q_OS_WIN
    WinHost::applyTitleBarTheme(reinterpret_cast<void*>(window->winId()));
    ThemeFilter themeFilter(window.get());
    engine.installNativeEventFilter(&themeFilter);
#endif
    window->showAfterFirstFrame();
    QApplication::exec();
    window.reset();
    return 0;
}
