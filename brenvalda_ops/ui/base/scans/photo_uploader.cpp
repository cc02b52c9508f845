/*
 * Sends queued photos one at a time, in the order added. add() queues a photo and starts run(),
 * the coroutine that drains the queue; flush() waits on that same queue. An entry stays at the
 * front until it is sent or refused, or dispose() clears everything.
 */
#include "ui/base/scans/photo_uploader.h"

#include "services/service_clock.h"
#include "ui/widgets/server_call.h"

PhotoUploader::PhotoUploader(Send send, std::function<void()> onChange, const ServiceClock& clock)
    : send_(std::move(send)), onChange_(std::move(onChange)), clock_(clock)
{
}

PhotoUploader::~PhotoUploader() { dispose(); }

void PhotoUploader::dispose()
{
    life_.end();
    queue_.clear();
}

void PhotoUploader::add(int index, QByteArray jpeg)
{
    queue_.append({index, std::move(jpeg)});
    run();
}

QCoro::Task<> PhotoUploader::run()
{
    // A second call returns at once, so add() and flush() may call this freely without sending a
    // photo twice.
    if (running_ || !*life_.token()) co_return;
    running_ = true;
    const LifeGuard::Token alive = life_.token();
    while (*alive && !queue_.isEmpty()) {
        // A copy, because dispose() can clear the queue during the send.
        const auto entry = queue_.front();
        const CallResult<void> sent = co_await tryCall(send_(entry.first, entry.second));
        if (!*alive) co_return; // this uploader may be gone
        if (sent) {
            if (!queue_.isEmpty()) queue_.removeFirst();
            ++sent_;
            lastError_ = nullptr;
        } else {
            ++failed_;
            lastError_ = sent.failure();
            if (onChange_) onChange_();
            // Refusals the server would repeat; a time-out or too many requests are tried again.
            const int status = sent.status();
            // A 413 drops the photo; a 503 keeps it in front, holding back later ones until the
            // retry.
            if (status >= 400 && status <= 499 && status != 408 && status != 429) {
                if (!queue_.isEmpty()) queue_.removeFirst();
                ++refused_;
                lastRefusal_ = sent.error();
            } else {
                co_await sleepFor(clock_, retryMillis);
                if (!*alive) co_return;
            }
        }
        if (onChange_) onChange_();
    }
    running_ = false;
}

QCoro::Task<bool> PhotoUploader::flush()
{
    const std::int64_t deadline = clock_.nowMillis() + flushMillis;
    const LifeGuard::Token alive = life_.token();
    while (*alive && !queue_.isEmpty() && clock_.nowMillis() < deadline) {
        run();
        co_await sleepFor(clock_, 200);
    }
    // Also true when photos were refused, since those leave the queue too.
    co_return *alive && queue_.isEmpty();
}
