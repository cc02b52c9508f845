#pragma once

// Test helpers for code that talks to cards: run a task to its end, and a transport that
// answers from a script and keeps what it was sent.

#include "card_channel.h"

#include <QCoroTask>
#include <QEventLoop>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

// Runs a task to its end in a nested event loop; gives its value or rethrows its failure.
template <typename T>
T eidAwait(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> out;
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                out.emplace(true);
            } else {
                out.emplace(co_await task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*out);
}

// The failure of a task, or nullptr when it succeeded.
template <typename T>
std::exception_ptr eidFailure(QCoro::Task<T> task)
{
    try {
        eidAwait(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

inline QByteArray eidHex(const char* hex) { return QByteArray::fromHex(hex); }

// Answers each command with the next scripted answer (or the responder when the script is
// empty); keeps every command sent.
class ScriptedTransport : public CardTransport
{
public:
    std::deque<QByteArray> answers;
    std::function<QByteArray(const QByteArray&)> responder;
    std::vector<QByteArray> sent;

    QCoro::Task<QByteArray> transmit(QByteArray command) override
    {
        sent.push_back(command);
        if (!answers.empty()) {
            QByteArray answer = answers.front();
            answers.pop_front();
            co_return answer;
        }
        if (responder) co_return responder(command);
        throw CardTransportException(QStringLiteral("No answer scripted"));
    }
};
