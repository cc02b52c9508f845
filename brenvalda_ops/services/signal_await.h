#pragma once

// co_await nextSignal(object, &Class::signal): resumes the coroutine directly inside the next
// emission, once. (QCoro's own signal awaiter resumes through a queued call, which can fire a
// second time for a signal emitted twice in one event-loop pass, after the coroutine moved on.)
// When the object goes away first, the coroutine is never resumed.

#include <QObject>

#include <coroutine>
#include <utility>
#include <vector>

template <typename Object, typename Signal>
class NextSignal {
public:
    NextSignal(Object* object, Signal signal) : object_(object), signal_(signal) {}

    bool await_ready() const noexcept { return object_ == nullptr; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        connection_ = QObject::connect(
            object_, signal_, object_,
            [this, waiting](auto&&...) {
                QObject::disconnect(connection_);
                waiting.resume();
            },
            Qt::DirectConnection);
    }
    void await_resume() const noexcept {}

private:
    Object* object_;
    Signal signal_;
    QMetaObject::Connection connection_;
};

template <typename Object, typename Signal>
NextSignal<Object, Signal> nextSignal(Object* object, Signal signal)
{
    return NextSignal<Object, Signal>(object, signal);
}

// Coroutines wait until it is set; setting resumes them all, in order. Keep it alive (for
// example in a shared_ptr the waiters hold) until it is set.
class Latch {
public:
    bool isSet() const { return set_; }
    void set()
    {
        set_ = true;
        std::vector<std::coroutine_handle<>> waiting = std::move(waiting_);
        for (std::coroutine_handle<> handle : waiting) handle.resume();
    }

    auto wait()
    {
        struct Awaiter {
            Latch& latch;
            bool await_ready() const noexcept { return latch.set_; }
            void await_suspend(std::coroutine_handle<> handle) { latch.waiting_.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool set_ = false;
    std::vector<std::coroutine_handle<>> waiting_;
};
