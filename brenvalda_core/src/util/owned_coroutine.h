#pragma once

// Starting a coroutine lambda safely. A lambda coroutine reads its captures through the closure
// object it was called on, and that closure is not part of the coroutine's frame: a temporary
// lambda called on the spot is gone at the end of the statement, and a slot's lambda goes with
// its connection (its button rebuilt, its sender deleted). Once the coroutine resumes after its
// first co_await, every capture it touches is freed memory.
//
//   startOwned([this, id]() -> QCoro::Task<> { co_await ...; use(id); });
//   connect(button, &QPushButton::clicked, this, ownedSlot([this, id]() -> QCoro::Task<> { ... }));
//
// Both copy the lambda into the frame of the coroutine they start, so the captures live exactly
// as long as the coroutine does. scripts/check_coroutine_lambdas.sh keeps the raw forms out.

#include <QCoroTask>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

// Calls a copy of f, kept in this coroutine's frame, with copies of the arguments; gives the
// same task type as f. Runs at once up to f's first suspension, like calling f would.
template <typename F, typename... Args>
    requires std::invocable<F&, Args&...>
std::invoke_result_t<F&, Args&...> startOwned(F f, Args... args)
{
    co_return co_await std::invoke(f, args...);
}

// A slot that starts f through startOwned at each call. The signal's arguments are passed on as
// far as f takes them (Qt drops the ones it does not).
template <typename F>
auto ownedSlot(F f)
{
    return [f = std::move(f)]<typename... Args>(Args&&... args)
        requires std::invocable<const F&, std::decay_t<Args>&...>
    { startOwned(f, std::decay_t<Args>(std::forward<Args>(args))...); };
}
