#pragma once

// The result of a dialog or sheet that a coroutine awaits. The waiting coroutine is resumed from
// the event loop, never from inside the closing widget, so it may destroy that widget; a widget
// destroyed without a result completes with none.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>

template <typename T>
class ModalResult {
    struct State {
        std::optional<T> value;
        bool done = false;
        std::coroutine_handle<> waiter;
    };

public:
    ModalResult() : state_(std::make_shared<State>()) {}

    // Completes once; later calls are ignored.
    void complete(std::optional<T> value) const
    {
        if (state_->done) return;
        state_->done = true;
        state_->value = std::move(value);
        if (auto waiter = std::exchange(state_->waiter, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); },
                                      Qt::QueuedConnection);
    }

    bool isDone() const { return state_->done; }

    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> waiter) const noexcept { state_->waiter = waiter; }
    std::optional<T> await_resume() const { return state_->value; }

private:
    std::shared_ptr<State> state_;
};
