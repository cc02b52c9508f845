#pragma once

// Sends a scan's photos one at a time in the order they were taken. Trouble on the way
// (time-outs, lost connections, 5xx, 408, 429) is retried after 4 s without end; a photo the
// server refuses (any other 4xx) is dropped and counted.

#include "services/life_guard.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ServiceClock;

class PhotoUploader {
public:
    using Send = std::function<QCoro::Task<>(int index, QByteArray jpeg)>;
    static constexpr std::int64_t retryMillis = 4'000;
    static constexpr std::int64_t flushMillis = 300'000;

    PhotoUploader(Send send, std::function<void()> onChange, const ServiceClock& clock);
    ~PhotoUploader();

    void add(int index, QByteArray jpeg);
    // True once the queue is empty; false when 300 s passed first or the uploader stopped.
    QCoro::Task<bool> flush();
    // Stops sending; what is queued is dropped.
    void dispose();

    qsizetype waiting() const { return queue_.size(); }
    int sent() const { return sent_; }
    int failedAttempts() const { return failed_; }
    int refused() const { return refused_; }
    // The failure of the last attempt, none after a success.
    std::exception_ptr lastError() const { return lastError_; }
    const QString& lastRefusal() const { return lastRefusal_; }

private:
    QCoro::Task<> run();

    Send send_;
    std::function<void()> onChange_;
    const ServiceClock& clock_;
    QList<std::pair<int, QByteArray>> queue_;
    bool running_ = false;
    // Ended on dispose; running loops outlive a disposed uploader until they wake.
    LifeGuard life_;
    int sent_ = 0;
    int failed_ = 0;
    int refused_ = 0;
    std::exception_ptr lastError_;
    QString lastRefusal_;
};
