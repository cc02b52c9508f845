#pragma once

// PDF work that takes long (building a document, drawing the pages of an attached file) runs
// on a worker thread while the window stays live. Only work that reads no record of the store
// may go there: the store belongs to the interface thread.

#include "pdf/document.h"
#include "ui/widgets/modal_result.h"
#include "util/work_threads.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QCoroTask>
#include <QFutureWatcher>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

template <typename T>
struct WorkerResult {
    T value{};
    // What the work threw, as text; empty when it succeeded.
    QString error;
    // The person cancelled: there is no value, and nothing should be kept of the work.
    bool cancelled = false;
};
using PdfWork = WorkerResult<QByteArray>;

// Thrown by the work once the person cancelled, to stop at its next step.
struct WorkCancelled : std::exception {
    const char* what() const noexcept override { return "cancelled"; }
};

// What the window shares with work it waits for: how far the work got and whether the person
// cancelled. The worker steps it from its thread, the window reads it and cancels from its own.
class WorkControl {
public:
    // Interface thread: the waiting caller goes on at once, the worker stops at its next step.
    void cancel()
    {
        cancelled_ = true;
        if (onCancel) std::exchange(onCancel, {})();
    }
    bool cancelled() const { return cancelled_; }
    // Worker thread: notes the steps done of how many, and throws WorkCancelled once cancelled.
    void step(int done, int total)
    {
        total_ = total;
        done_ = done;
        if (cancelled_) throw WorkCancelled();
    }
    int done() const { return done_; }
    int total() const { return total_; }

    // Interface thread only: what a waiting caller does on cancel.
    std::function<void()> onCancel;

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
};

namespace PdfWorker {

template <typename T>
QFuture<WorkerResult<T>> start(std::function<T()> work)
{
    return QtConcurrent::run(WorkThreads::pool(), [work = std::move(work)]() -> WorkerResult<T> {
        try {
            return {work(), {}, false};
        } catch (const WorkCancelled&) {
            return {{}, {}, true};
        } catch (const std::exception& e) {
            return {{}, QString::fromUtf8(e.what()), false};
        } catch (...) {
            return {{}, QStringLiteral("unknown error"), false};
        }
    });
}

} // namespace PdfWorker

// Runs work on a worker thread and comes back with its result, or with the text of what it threw.
template <typename T>
QCoro::Task<WorkerResult<T>> runOnWorker(std::function<T()> work)
{
    WorkerResult<T> done = co_await PdfWorker::start(std::move(work));
    co_return done;
}

// The same, and comes back at once, cancelled, when the control is cancelled; the work's own
// result is then dropped.
template <typename T>
QCoro::Task<WorkerResult<T>> runOnWorker(std::function<T()> work, std::shared_ptr<WorkControl> control)
{
    if (control->cancelled()) co_return WorkerResult<T>{{}, {}, true};
    ModalResult<WorkerResult<T>> result;
    auto* watcher = new QFutureWatcher<WorkerResult<T>>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, result] {
        result.complete(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(PdfWorker::start(std::move(work)));
    control->onCancel = [result] { result.complete(WorkerResult<T>{{}, {}, true}); };
    std::optional<WorkerResult<T>> done = co_await result;
    control->onCancel = nullptr;
    if (!done || control->cancelled()) co_return WorkerResult<T>{{}, {}, true};
    co_return std::move(*done);
}

namespace PdfWorker {

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;
};

template <typename T>
QCoro::Task<> relay(QCoro::Task<T> task, ModalResult<Outcome<T>> result, std::shared_ptr<const void> keep)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    keep.reset();
    result.complete(std::move(outcome));
}

} // namespace PdfWorker

// Awaits the task unless the control is cancelled first: then comes back at once with none, and
// the task runs on with what keep holds alive (what it reads by reference) and its result is
// dropped. What the task throws is thrown here.
template <typename T>
QCoro::Task<std::optional<T>> unlessCancelled(QCoro::Task<T> task, std::shared_ptr<WorkControl> control,
                                              std::shared_ptr<const void> keep = {})
{
    ModalResult<PdfWorker::Outcome<T>> result;
    control->onCancel = [result] { result.complete(PdfWorker::Outcome<T>{}); };
    PdfWorker::relay(std::move(task), result, std::move(keep));
    std::optional<PdfWorker::Outcome<T>> done = co_await result;
    control->onCancel = nullptr;
    if (!done || control->cancelled()) co_return std::nullopt;
    if (done->failure) std::rethrow_exception(done->failure);
    co_return std::move(done->value);
}

inline QCoro::Task<PdfWork> runPdfWork(std::function<QByteArray()> work) { return runOnWorker<QByteArray>(std::move(work)); }
inline QCoro::Task<PdfWork> runPdfWork(std::function<QByteArray()> work, std::shared_ptr<WorkControl> control)
{
    return runOnWorker<QByteArray>(std::move(work), std::move(control));
}

// Saves a document laid out on the interface thread: its pages hold copies of what they print.
// With a control, each painted page steps it.
inline QCoro::Task<PdfWork> saveOnWorker(Pdf::Document document, std::shared_ptr<WorkControl> control = {})
{
    auto held = std::make_shared<const Pdf::Document>(std::move(document));
    if (!control) return runPdfWork([held] { return held->save(); });
    return runPdfWork([held, control] { return held->save([control](int done, int total) { control->step(done, total); }); }, control);
}

// The busy cursor over a widget while work it waits for runs; marks of overlapping work on the
// same widget are counted, so the cursor goes with the last.
class BusyMark {
public:
    explicit BusyMark(QWidget* widget) : widget_(widget)
    {
        if (widget_ && count(+1) == 1) widget_->setCursor(Qt::BusyCursor);
    }
    ~BusyMark()
    {
        if (widget_ && count(-1) == 0) widget_->unsetCursor();
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    int count(int delta)
    {
        const int now = widget_->property("busyWork").toInt() + delta;
        widget_->setProperty("busyWork", now);
        return now;
    }
    QPointer<QWidget> widget_;
};
