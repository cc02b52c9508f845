#pragma once

// A server call awaited by a screen: its answer, or the failure as the text the screen shows.
// A catch handler may not co_await, so without this every screen caught the failure into an
// exception pointer, tested it after the call and turned it into words in its own way.
//
//   QPointer<MyCard> self(this);
//   const CallResult<JsonObject> answer = co_await tryCall(client->getJson(path));
//   if (!self) co_return;
//   if (!answer) co_return say(answer.refusalOr(QStringLiteral("Needs a connection to the server")));
//   use(*answer);
//
// tryCall catches what the awaited call throws; the call itself must be a coroutine, so that
// nothing is thrown while its arguments are made. Several steps that fail together (a call and
// the synchronisation after it) go in as a coroutine lambda, which is kept until it ends; name
// it first, as g++ 12 destroys a lambda made inside a co_await operand twice:
//
//   const auto steps = [&]() -> QCoro::Task<> {
//       co_await upload();
//       co_await sync();
//   };
//   const CallResult<void> done = co_await tryCall(steps);

#include "services/api_exception.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

template <typename T>
class CallResult;

namespace ServerCallDetail {

// What every result holds beside its value: the failure, when there was one.
class Outcome {
public:
    // True when the call answered.
    explicit operator bool() const { return !failure_; }
    bool failed() const { return static_cast<bool>(failure_); }
    std::exception_ptr failure() const { return failure_; }

    // The words for the failure: see ApiException::textOf.
    QString error() const { return ApiException::textOf(failure_); }
    // An ApiException's text (the server's refusal, a check on the device, no server reached),
    // else `offline` (a time-out, a broken connection).
    QString errorOr(const QString& offline) const { return ApiException::textOr(failure_, offline); }
    // The server's text when a server answered and refused, else `offline`: no server
    // reached, a check on the device, a time-out and a broken connection all read as `offline`.
    QString refusalOr(const QString& offline) const { return ApiException::refusalOr(failure_, offline); }
    // The status of the server's refusal; 0 when no server refused (or the call answered).
    int status() const { return ApiException::statusOf(failure_); }
    // The failure is an ApiException (errorOr gives its text) rather than a call that broke off.
    bool isApiError() const { return ApiException::in(failure_) != nullptr; }
    // The failure is one of the given type (a record the server sent that does not read).
    template <typename E>
    bool holds() const
    {
        try {
            if (failure_) std::rethrow_exception(failure_);
        } catch (const E&) {
            return true;
        } catch (...) {
        }
        return false;
    }

protected:
    Outcome() = default;
    explicit Outcome(std::exception_ptr failure) : failure_(std::move(failure)) {}

private:
    std::exception_ptr failure_;
};

} // namespace ServerCallDetail

template <typename T>
class CallResult : public ServerCallDetail::Outcome {
public:
    explicit CallResult(T value) : value_(std::move(value)) {}
    explicit CallResult(std::exception_ptr failure) : Outcome(std::move(failure)) {}

    // The answer; only when the call answered.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
};

template <>
class CallResult<void> : public ServerCallDetail::Outcome {
public:
    CallResult() = default;
    explicit CallResult(std::exception_ptr failure) : Outcome(std::move(failure)) {}
};

template <typename T>
QCoro::Task<CallResult<T>> tryCall(QCoro::Task<T> call)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            co_return CallResult<void>();
        } else {
            co_return CallResult<T>(co_await std::move(call));
        }
    } catch (...) {
        co_return CallResult<T>(std::current_exception());
    }
}

template <typename Steps>
    requires std::invocable<Steps&>
QCoro::Task<CallResult<typename std::invoke_result_t<Steps&>::value_type>> tryCall(Steps steps)
{
    using T = typename std::invoke_result_t<Steps&>::value_type;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await steps();
            co_return CallResult<void>();
        } else {
            co_return CallResult<T>(co_await steps());
        }
    } catch (...) {
        co_return CallResult<T>(std::current_exception());
    }
}
