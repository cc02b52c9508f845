#include "ui/base/scans/photo_uploader.h"

#include "services/api_exception.h"
#include "services/service_clock.h"

namespace {

bool photoUploaderRefusal(std::exception_ptr failure, QString* message)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        if (e.status() >= 400 && e.status() <= 499 && e.status() != 408 && e.status() != 429) {
            *message = e.message();
            return true;
        }
    } catch (...) {
    }
    return false;
}

} // namespace

PhotoUploader::PhotoUploader(Send send, std::function<void()> onChange, const ServiceClock& clock)
    : send_(std::move(send)), onChange_(std::move(onChange)), clock_(clock)
{
}

PhotoUploader::~PhotoUploader() { dispose(); }

void PhotoUploader::dispose()
{
    *stopped_ = true;
    queue_.clear();
}

void PhotoUploader::add(int index, QByteArray jpeg)
{
    queue_.append({index, std::move(jpeg)});
    run();
}

QCoro::Task<> PhotoUploader::run()
{
    if (running_ || *stopped_) co_return;
    running_ = true;
    const std::shared_ptr<bool> stopped = stopped_;
    while (!*stopped && !queue_.isEmpty()) {
        const auto entry = queue_.front();
        std::exception_ptr failure;
        try {
            co_await send_(entry.first, entry.second);
        } catch (...) {
            failure = std::current_exception();
        }
        if (*stopped) co_return; // this uploader may be gone
        if (!failure) {
            if (!queue_.isEmpty()) queue_.removeFirst();
            ++sent_;
            lastError_ = nullptr;
        } else {
            ++failed_;
            lastError_ = failure;
            if (onChange_) onChange_();
            QString message;
            if (photoUploaderRefusal(failure, &message)) {
                if (!queue_.isEmpty()) queue_.removeFirst();
                ++refused_;
                lastRefusal_ = message;
            } else {
                co_await sleepFor(clock_, retryMillis);
                if (*stopped) co_return;
            }
        }
        if (onChange_) onChange_();
    }
    running_ = false;
}

QCoro::Task<bool> PhotoUploader::flush()
{
    const std::int64_t deadline = clock_.nowMillis() + flushMillis;
    const std::shared_ptr<bool> stopped = stopped_;
    while (!*stopped && !queue_.isEmpty() && clock_.nowMillis() < deadline) {
        run();
        co_await sleepFor(clock_, 200);
    }
    co_return !*stopped && queue_.isEmpty();
}
