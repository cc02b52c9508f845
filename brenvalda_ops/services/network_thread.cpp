/*
 * Runs network requests on a thread of their own and hands each result back through a future. The
 * caller's side posts work to an object living on that thread, where the access manager and the
 * table of open replies are used, so neither needs a lock. A ticket names a request for a later
 * abort. A separate mutex guards the set of running loops, which serves closing idle connections
 * everywhere and stopping at the application's end.
 */
#include "services/network_thread.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <unordered_map>

class NetworkThread::Loop final : public QThread {
public:
    Loop()
    {
        start();
        // Waits until run() has set network_ and context_; without this, a send() right after
        // construction could post to a null context.
        ready_.acquire();
        std::lock_guard lock(liveMutex());
        live().insert(this);
        // The application's end stops a loop a request still holds: its network goes before Qt's.
        static const bool stopsAtExit = [] {
            // The static initialiser registers this routine once, however many loops are made.
            qAddPostRoutine([] {
                std::lock_guard lock(liveMutex());
                for (Loop* loop : live()) loop->stop();
            });
            return true;
        }();
        static_cast<void>(stopsAtExit);
    }

    ~Loop() override
    {
        {
            std::lock_guard lock(liveMutex());
            // Taken out of the set before stopping, so that code walking the set cannot reach a
            // loop being destroyed.
            live().erase(this);
        }
        stop();
    }

    void stop()
    {
        // May run twice, at the application's end and again in the destructor: once the thread has
        // finished, wait() returns at once.
        quit();
        wait();
    }

    std::uint64_t send(std::shared_ptr<QPromise<Reply>> promise, QNetworkRequest request, QByteArray method, QByteArray body)
    {
        // Counted on the caller's thread, so the ticket is known before the request starts. The
        // first is 1.
        const std::uint64_t ticket = ++tickets_;
        QMetaObject::invokeMethod(
            context_,
            [this, ticket, promise = std::move(promise), request = std::move(request), method = std::move(method),
             body = std::move(body)] {
                // GET and DELETE without a body are sent with none; other methods, such as POST,
                // pass their body even when it is empty.
                QNetworkReply* reply = body.isEmpty() && (method == "GET" || method == "DELETE")
                                           ? network_->sendCustomRequest(request, method)
                                           : network_->sendCustomRequest(request, method, body);
                replies_.emplace(ticket, Pending{reply, promise});
                QObject::connect(reply, &QNetworkReply::finished, reply, [this, ticket, reply, promise] {
                    // A reply can report finished() twice after an abort.
                    if (replies_.erase(ticket) == 0) return;
                    promise->addResult(NetworkThread::of(*reply));
                    promise->finish();
                    reply->deleteLater();
                });
            },
            Qt::QueuedConnection);
        return ticket;
    }

    void closeIdleConnections()
    {
        // Blocks until the loop has done it, so it must not be called from the loop's own thread,
        // which would wait for itself.
        QMetaObject::invokeMethod(context_, [this] { network_->clearConnectionCache(); }, Qt::BlockingQueuedConnection);
    }

    static void closeAllIdleConnections()
    {
        // Holding the mutex throughout keeps the loops in existence, since a destructor needs it
        // before it can go on.
        std::lock_guard lock(liveMutex());
        for (Loop* loop : live()) loop->closeIdleConnections();
    }

    void abort(std::uint64_t ticket)
    {
        QMetaObject::invokeMethod(
            context_,
            [this, ticket] {
                // Events for context_ run in the order posted, so an abort posted after its send
                // finds the reply. A ticket whose request has ended is no longer in the table and
                // nothing happens.
                const auto found = replies_.find(ticket);
                if (found != replies_.end()) found->second.reply->abort();
            },
            Qt::QueuedConnection);
    }

protected:
    void run() override
    {
        // Both are locals of run(), so they are created and destroyed on the thread that uses
        // them.
        QNetworkAccessManager network;
        QObject context;
        network_ = &network;
        context_ = &context;
        ready_.release();
        exec();
        // What is still under way ends unanswered, and goes with the network.
        for (auto& [ticket, pending] : replies_) {
            // Each open request still gets a result, so no one waits on its future for good.
            Reply dropped;
            dropped.error = QNetworkReply::OperationCanceledError;
            dropped.errorText = QStringLiteral("Operation canceled");
            pending.promise->addResult(std::move(dropped));
            pending.promise->finish();
        }
        // Emptied before the network is destroyed: a finished() signal during that teardown finds
        // no entry and cannot answer twice.
        replies_.clear();
    }

private:
    static std::mutex& liveMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::set<Loop*>& live()
    {
        static std::set<Loop*> loops;
        return loops;
    }

    QSemaphore ready_;
    QNetworkAccessManager* network_ = nullptr;
    QObject* context_ = nullptr;
    std::atomic<std::uint64_t> tickets_{0};
    struct Pending {
        QNetworkReply* reply;
        std::shared_ptr<QPromise<Reply>> promise;
    };
    // Only touched on the loop's own thread.
    std::unordered_map<std::uint64_t, Pending> replies_;
};

NetworkThread::Reply NetworkThread::of(QNetworkReply& reply)
{
    Reply out;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Status 0 means no HTTP answer came, and body and headers stay empty. A 404 keeps its body
    // and headers and also carries an error.
    out.status = status.isValid() ? status.toInt() : 0;
    if (out.status > 0) {
        out.body = reply.readAll();
        out.headers = reply.rawHeaderPairs();
    }
    out.error = reply.error();
    out.errorText = reply.errorString();
    return out;
}

NetworkThread::NetworkThread() : loop_(std::make_unique<Loop>()) {}

NetworkThread::~NetworkThread() = default;

QFuture<NetworkThread::Reply> NetworkThread::send(QNetworkRequest request, QByteArray method, QByteArray body,
                                                  std::uint64_t* ticket)
{
    auto promise = std::make_shared<QPromise<Reply>>();
    // Taken before the promise is moved into the loop.
    QFuture<Reply> future = promise->future();
    promise->start();
    const std::uint64_t given = loop_->send(std::move(promise), std::move(request), std::move(method), std::move(body));
    if (ticket) *ticket = given;
    return future;
}

void NetworkThread::abort(std::uint64_t ticket) { loop_->abort(ticket); }

void NetworkThread::closeIdleConnections() { Loop::closeAllIdleConnections(); }
