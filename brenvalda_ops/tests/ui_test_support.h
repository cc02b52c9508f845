#pragma once

// Helpers of the widget tests: a shown top-level window, event pumping without real waits, and
// where screenshots go.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

namespace UiTest {

// Delivers posted and queued events (coroutine resumes, deferred deletes) without waiting.
inline void pump(int rounds = 5)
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

// A mouse event with its own time stamp, delivered like one from the window system.
inline bool sendMouse(QWidget* target, QEvent::Type type, QPointF at, qint64 timestamp,
                      Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons buttons = Qt::NoButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, modifiers);
    event.setTimestamp(static_cast<quint64>(timestamp));
    return QApplication::sendEvent(target, &event);
}

// Press and release of the left button at one point, at a given time.
inline void click(QWidget* target, QPointF at, qint64 timestamp)
{
    sendMouse(target, QEvent::MouseButtonPress, at, timestamp, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, at, timestamp + 40, Qt::LeftButton, Qt::NoButton);
}

// Two clicks as the window system reports them: the second press comes as a double click.
inline void doubleClick(QWidget* target, QPointF at, qint64 timestamp = 10'000)
{
    click(target, at, timestamp);
    sendMouse(target, QEvent::MouseButtonDblClick, at, timestamp + 120, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, at, timestamp + 160, Qt::LeftButton, Qt::NoButton);
}

} // namespace UiTest
