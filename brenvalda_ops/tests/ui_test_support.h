#pragma once

// Helpers of the widget tests: a shown top-level window, event pumping without real waits, and
// where screenshots go.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include <memory>

namespace UiTest {

// Delivers posted and queued events (coroutine resumes, deferred deletes) without waiting.
inline void pump(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Waits for work of other threads (the store's reader) to come back, by events, not by a set
// time; gives up after a generous bound so that a fault fails the test instead of hanging it.
template <typename Condition>
bool waitUntil(Condition done, int maxMillis = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > maxMillis) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

inline std::unique_ptr<QWidget> shownWindow(int width = 800, int height = 600)
{
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    window->show();
    pump();
    return window;
}

// The build directory's screenshot folder (made on first use).
inline QString screenshotDir()
{
    const QString base = qEnvironmentVariableIsSet("BRENVALDA_TEST_TMP") ? qEnvironmentVariable("BRENVALDA_TEST_TMP")
                                                                        : QDir::tempPath();
    const QString dir = base + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace UiTest
