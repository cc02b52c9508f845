#pragma once

// Helpers of the service tests: a hand-driven clock, waiting on real I/O by processing
// events, capturing the outcome of a coroutine, and a small HTTP server on the event loop
// that answers as a test tells it to.

#include "services/api_exception.h"
#include "services/service_clock.h"
#include "ui_test_support.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace ServiceTest {

// Time moves only when a test calls advance(); due timers fire in order of their time.
class ManualClock final : public ServiceClock {
public:
    explicit ManualClock(std::int64_t startMillis = 1714548600000) : state_(std::make_shared<State>())
    {
        state_->now = startMillis;
    }

    std::int64_t nowMillis() const override { return state_->now; }
    std::unique_ptr<ServiceTimer> makeTimer() const override { return std::make_unique<Timer>(state_); }

    // Moves time on, firing every timer that falls due on the way (also ones started by a
    // firing timer), each at its own time.
    void advance(std::int64_t millis)
    {
        const std::int64_t target = state_->now + millis;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* timer : state_->timers)
                if (timer->active_ && timer->due_ <= target
                    && (!next || timer->due_ < next->due_ || (timer->due_ == next->due_ && timer->order_ < next->order_)))
                    next = timer;
            if (!next) break;
            state_->now = std::max(state_->now, next->due_);
            next->active_ = false;
            Q_EMIT next->timeout();
        }
        state_->now = target;
    }

    int activeTimers() const
    {
        int n = 0;
        for (const Timer* timer : state_->timers) n += timer->active_ ? 1 : 0;
        return n;
    }

    // Delays of the running timers from now, soonest first.
    std::vector<std::int64_t> pendingDelays() const
    {
        std::vector<std::int64_t> out;
        for (const Timer* timer : state_->timers)
            if (timer->active_) out.push_back(timer->due_ - state_->now);
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    class Timer;
    struct State {
        std::int64_t now = 0;
        std::uint64_t nextOrder = 0;
        QList<Timer*> timers;
    };

    class Timer final : public ServiceTimer {
    public:
        explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) { state_->timers << this; }
        ~Timer() override { state_->timers.removeOne(this); }
        void start(std::int64_t delayMillis) override
        {
            active_ = true;
            due_ = state_->now + std::max<std::int64_t>(delayMillis, 0);
            order_ = state_->nextOrder++;
        }
        void stop() override { active_ = false; }
        bool isActive() const override { return active_; }

        std::shared_ptr<State> state_;
        bool active_ = false;
        std::int64_t due_ = 0;
        std::uint64_t order_ = 0;
    };

    std::shared_ptr<State> state_;
};

// Processes events until the condition holds; false when it does not within the guard time
// (a failing test ends instead of hanging; passing tests never wait for it).
inline bool spinUntil(const std::function<bool()>& condition, int guardMillis = 10000)
{
    QElapsedTimer guard;
    guard.start();
    while (!condition()) {
        if (guard.elapsed() > guardMillis) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// One pump for service and widget tests, so batched sources never see two.
using UiTest::pump;

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;

    // Rethrows the failure, for EXPECT_THROW and friends; a task that has not ended fails the
    // test that reads it.
    const T& get() const
    {
        if (error) std::rethrow_exception(error);
        if (!done) throw std::runtime_error("the task has not ended");
        return *value;
    }
};

template <>
struct Outcome<void> {
    std::exception_ptr error;
    bool done = false;
    void get() const
    {
        if (error) std::rethrow_exception(error);
        if (!done) throw std::runtime_error("the task has not ended");
    }
};

namespace Detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) co_await std::move(task);
        else out->value = co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}
} // namespace Detail

// Runs the (already started) task to its end in the background and records how it ended.
template <typename T>
std::shared_ptr<Outcome<T>> track(QCoro::Task<T>&& task)
{
    auto out = std::make_shared<Outcome<T>>();
    Detail::capture<T>(std::move(task), out);
    return out;
}

// Waits (by processing events) for the task and gives its outcome; the guard only bounds a
// task that never ends.
template <typename T>
std::shared_ptr<Outcome<T>> finish(QCoro::Task<T>&& task, int guardMillis = 10000)
{
    auto out = track(std::move(task));
    spinUntil([&] { return out->done; }, guardMillis);
    return out;
}

// Expects the outcome to have failed with that ApiException.
template <typename T>
void expectApiError(const Outcome<T>& outcome, int status, const QString& message)
{
    try {
        outcome.get();
        ADD_FAILURE() << "no exception";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), status);
        EXPECT_EQ(e.message().toStdString(), message.toStdString());
    }
}

struct StubRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
};

struct StubReply {
    enum class Kind { answer, hold, drop } kind = Kind::answer;
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;

    static StubReply json(int status, QByteArray body) { return {Kind::answer, status, std::move(body), "application/json", {}}; }
    static StubReply held() { return {Kind::hold, 0, {}, {}, {}}; }
    static StubReply dropped() { return {Kind::drop, 0, {}, {}, {}}; }
};

// A one-thread HTTP/1.1 server on a loopback port; each request is answered by the handler.
class StubServer : public QObject {
public:
    using Handler = std::function<StubReply(const StubRequest&)>;

    explicit StubServer(Handler handler = {}) : handler_(std::move(handler))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const QList<StubRequest>& requests() const { return requests_; }
    int heldCount() const { return static_cast<int>(held_.size()); }
    // Answers the oldest held request.
    void answerHeld(const StubReply& reply)
    {
        while (!held_.isEmpty()) {
            QPointer<QTcpSocket> socket = held_.takeFirst();
            if (!socket) continue;
            write(socket, reply);
            return;
        }
    }
    // Closes every held connection without an answer.
    void dropHeld()
    {
        for (const QPointer<QTcpSocket>& socket : held_)
            if (socket) socket->abort();
        held_.clear();
    }
    // Stops listening and breaks every open connection: later requests are refused.
    void close()
    {
        server_.close();
        held_.clear();
        for (QTcpSocket* socket : findChildren<QTcpSocket*>()) socket->abort();
    }

private:
    void readFrom(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            StubRequest request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (buffer.size() < end + 4 + length) return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            requests_ << request;
            const StubReply reply = handler_ ? handler_(request) : StubReply{};
            if (reply.kind == StubReply::Kind::hold) {
                held_ << socket;
                return;
            }
            if (reply.kind == StubReply::Kind::drop) {
                socket->abort();
                return;
            }
            write(socket, reply);
        }
    }

    static void write(QTcpSocket* socket, const StubReply& reply)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        out += "content-type: " + reply.contentType + "\r\n";
        for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
        out += "content-length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
        socket->write(out);
    }

    Handler handler_;
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<QPointer<QTcpSocket>> held_;
    QList<StubRequest> requests_;
};

// A loopback address where nothing listens: connections are refused.
inline QString refusingAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace ServiceTest
