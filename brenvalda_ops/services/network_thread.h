#pragma once

// A thread of its own for requests whose answers are large (the pages of a synchronisation):
// their bytes come in there, so that work on the interface thread (a screen rebuilding after a
// page) does not hold up the next page on its way. Only the transfer runs there; what a request
// means, its time limit and its retries stay with the caller on the interface thread.

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

class NetworkThread {
public:
    struct Reply {
        // The HTTP status, 0 when no answer came.
        int status = 0;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorText;
    };
    // What a reply that has finished brought.
    static Reply of(QNetworkReply& reply);

    NetworkThread();
    // Ends the thread; requests still under way are dropped.
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    // The request as sendCustomRequest sends it (no body for a GET or DELETE without one). The
    // ticket is for abort().
    QFuture<Reply> send(QNetworkRequest request, QByteArray method, QByteArray body, std::uint64_t* ticket = nullptr);
    // The reply ends with QNetworkReply::OperationCanceledError; nothing once it has ended.
    void abort(std::uint64_t ticket);
    // Every network thread's idle connections close, as QNetworkAccessManager's
    // clearConnectionCache() closes its own: a server that goes away need not wait them out.
    static void closeIdleConnections();

private:
    class Loop;
    std::unique_ptr<Loop> loop_;
};
