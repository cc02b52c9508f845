/*
 * Runs a request loop as a coroutine and reports each outcome by signal. Every start and stop
 * raises the generation number, and a loop holding an older number ends when it next resumes, so a
 * quick stop and start leaves one loop polling.
 */
#include "services/long_poll.h"

#include "services/api_exception.h"

#include <algorithm>

LongPoll::LongPoll(const ServiceClock& clock, Request request, std::function<bool()> ready, QObject* parent)
    : QObject(parent), clock_(clock), request_(std::move(request)), ready_(std::move(ready))
{
}

LongPoll::~LongPoll()
{
    guard_.end();
}

std::int64_t LongPoll::pauseAfter(int failures)
{
    if (failures <= 0) return 0;
    // Three failures in a row give 6 s; from fifteen on the pause stays at 30 s.
    return std::min(pausePerFailureMillis * failures, maxPauseMillis);
}

void LongPoll::start()
{
    if (running_ || !ready_()) return;
    running_ = true;
    loop(++generation_);
}

void LongPoll::stop()
{
    running_ = false;
    ++generation_;
}

QCoro::Task<> LongPoll::loop(std::uint64_t generation)
{
    const LifeGuard::Token alive = guard_.token();
    // The token is read first because generation_ belongs to an object that may already be gone.
    const auto current = [&] { return *alive && generation_ == generation; };
    while (current() && ready_()) {
        QString problem;
        try {
            JsonObject answer = co_await request_();
            if (!current()) co_return;
            failures_ = 0;
            Q_EMIT answered(answer);
            continue;
        } catch (const ApiException& e) {
            problem = e.message();
        } catch (const NetworkError& e) {
            problem = e.message();
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
        if (!current()) co_return;
        ++failures_;
        Q_EMIT failed(problem);
        co_await sleepFor(clock_, pauseAfter(failures_));
    }
    // An outdated loop must not clear the flag of its successor.
    if (*alive && generation_ == generation) running_ = false;
}
