#include "services/comms_watch.h"

#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"

CommsWatch::CommsWatch(Session& session, SyncService& sync, const ServiceClock& clock, QObject* parent)
    : QObject(parent), session_(session), sync_(sync), clock_(clock)
{
    poll_ = std::make_unique<LongPoll>(clock_, [this] { return request(); }, [this] { return ready(); });
    connect(poll_.get(), &LongPoll::answered, this, [this](const JsonObject& answer) {
        const auto changed = answer.find("changed");
        if (changed == answer.end() || !changed->value().is_bool() || !changed->value().as_bool()) return;
        syncOwed_ = true;
        // The server's sequence as it answered: a run that takes the cursor that far brings the change.
        const auto seq = answer.find("seq");
        owedSeq_ = seq != answer.end() && seq->value().is_int64() ? std::optional(seq->value().as_int64()) : std::nullopt;
    });
    // The poll ends while nobody is signed in; it starts again with the next sign-in.
    connect(&session_, &Session::changed, this, [this] {
        if (running_) poll_->start();
    });
}

CommsWatch::~CommsWatch()
{
    guard_.end();
    poll_->stop();
}

bool CommsWatch::ready() const
{
    return session_.client() && session_.token() && session_.userId() && !session_.isExpired();
}

void CommsWatch::start()
{
    running_ = true;
    poll_->start();
}

void CommsWatch::stop()
{
    running_ = false;
    poll_->stop();
}

QCoro::Task<JsonObject> CommsWatch::request()
{
    const LifeGuard::Token alive = guard_.token();
    if (syncOwed_) {
        syncOwed_ = false;
        // A run under way may bring the change itself (the first run after a sign-in does): one
        // more is asked for only when the cursor is still short of the answer's sequence.
        co_await sync_.runUnderWay();
        if (!*alive) co_return JsonObject{};
        // No wait went out since the answer: answeredBy_ is still the server that gave it.
        const std::shared_ptr<ApiClient> client = session_.client();
        const bool brought = owedSeq_ && client && client->baseUrl() == answeredBy_ &&
                             session_.repo().lastServerSeq().value_or(0) >= *owedSeq_;
        if (!brought) {
            ++syncs_;
            co_await sync_.syncNow();
            if (!*alive) co_return JsonObject{};
        }
        co_await sleepFor(clock_, afterSyncPauseMillis);
        if (!*alive) co_return JsonObject{};
    }
    const std::shared_ptr<ApiClient> client = session_.client();
    if (!client) throw ApiException(0, QStringLiteral("Not connected to the server"));
    const QString server = client->baseUrl();
    const std::int64_t after = server == answeredBy_ || answeredBy_.isEmpty()
                                   ? session_.repo().lastServerSeq().value_or(0)
                                   : 0;
    ApiQuery query;
    query.push_back({QStringLiteral("after"), QString::number(after)});
    JsonObject answer = co_await client->longPoll(QStringLiteral("/api/comms/wait"), query);
    if (*alive) answeredBy_ = server;
    co_return answer;
}
