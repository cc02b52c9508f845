#pragma once

// Helpers of the widget tests: a shown top-level window, event pumping without real waits,
// bounded waits for a state or a task, and where screenshots go.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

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

// The task's value, waited for by processing events for a bounded time. A task that does not
// end in time (a dialog nobody answers) fails the test with an exception, which GoogleTest
// reports for that test alone; QCoro::waitFor would wait for ever.
template <typename T>
T awaitTask(QCoro::Task<T>& task, int maxMillis = 10000)
{
    // Shared with the watching coroutine, which may outlive this call when the task never ends.
    struct State {
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    auto watch = [](QCoro::Task<T>& t, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await t;
                s->value.emplace(true);
            } else {
                s->value.emplace(co_await t);
            }
        } catch (...) {
            s->error = std::current_exception();
            s->value.reset();
        }
        if (!s->value && !s->error) s->error = std::make_exception_ptr(std::runtime_error("no value"));
    };
    auto watching = watch(task, state);
    if (!waitUntil([&] { return state->value || state->error; }, maxMillis))
        throw std::runtime_error("the task did not end within " + std::to_string(maxMillis) + " ms");
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

template <typename T>
T awaitTask(QCoro::Task<T>&& task, int maxMillis = 10000)
{
    QCoro::Task<T> held = std::move(task);
    return awaitTask(held, maxMillis);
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
