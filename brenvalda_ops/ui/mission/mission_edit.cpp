/*
 * Hands a mission's position and marks to whichever window hosts the operational map and lets the
 * asker wait for a yes or no. open() puts a request in request_ and suspends on its answer;
 * finish() publishes the result and completes that answer. Both signal changed(), so hosts learn
 * that a request came or went.
 */
#include "ui/mission/mission_edit.h"

#include "services/repo.h"
#include "services/store_state.h"
#include "ui/mission/mission_map_controller.h"

#include <QTimer>

MissionEditRequest::MissionEditRequest(std::unique_ptr<MissionMapController> c, std::function<int()> p)
    : controller(std::move(c)), patients(std::move(p))
{
}

// A request dropped unanswered still answers its asker.
MissionEditRequest::~MissionEditRequest() { answer.complete(false); }

MissionEdit& MissionEdit::of(const Repo& store) { return StoreState::of<MissionEdit>(store); }

QCoro::Task<bool> MissionEdit::open(const Repo& store, QList<MapMark> marks, std::function<int()> patients,
                                    std::optional<ChatPosition> position)
{
    MissionEdit& self = of(store);
    if (!self.hosted()) {
        const ModalResult<bool> no;
        QTimer::singleShot(0, QCoreApplication::instance(), [no] { no.complete(false); });
        const std::optional<bool> answer = co_await no;
        co_return answer.value_or(false);
    }
    // The earlier asker gets its false before the new request is stored, so no coroutine is left
    // waiting.
    if (const std::shared_ptr<MissionEditRequest> before = std::exchange(self.request_, nullptr)) before->answer.complete(false);
    auto request = std::make_shared<MissionEditRequest>(std::make_unique<MissionMapController>(marks, position), std::move(patients));
    self.result_.set(std::nullopt);
    self.request_ = request;
    Q_EMIT self.changed();
    const ModalResult<bool> answer = request->answer;
    // Drops this coroutine's own reference, so that the request's destructor can run, and answer
    // false, while the wait goes on.
    request.reset();
    const std::optional<bool> done = co_await answer;
    co_return done.value_or(false);
}

void MissionEdit::finish(bool ok)
{
    if (!request_) return;
    // Taken out of request_ first: code that runs on the answer may already open the next request.
    const std::shared_ptr<MissionEditRequest> request = std::exchange(request_, nullptr);
    if (ok) result_.set(MissionEditResult{request->controller->position(), request->controller->marks()});
    request->answer.complete(ok);
    Q_EMIT changed();
}
