#pragma once

// PDF work that takes long (building a document, drawing the pages of an attached file) runs
// on a worker thread while the window stays live. Only work that reads no record of the store
// may go there: the store belongs to the interface thread.

#include "pdf/document.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <memory>

template <typename T>
struct WorkerResult {
    T value{};
    // What the work threw, as text; empty when it succeeded.
    QString error;
};
using PdfWork = WorkerResult<QByteArray>;

// Runs work on a worker thread and comes back with its result, or with the text of what it threw.
template <typename T>
QCoro::Task<WorkerResult<T>> runOnWorker(std::function<T()> work)
{
    QFuture<WorkerResult<T>> running = QtConcurrent::run([work = std::move(work)]() -> WorkerResult<T> {
        try {
            return {work(), {}};
        } catch (const std::exception& e) {
            return {{}, QString::fromUtf8(e.what())};
        } catch (...) {
            return {{}, QStringLiteral("unknown error")};
        }
    });
    WorkerResult<T> done = co_await running;
    co_return done;
}

inline QCoro::Task<PdfWork> runPdfWork(std::function<QByteArray()> work) { return runOnWorker<QByteArray>(std::move(work)); }

// Saves a document laid out on the interface thread: its pages hold copies of what they print.
inline QCoro::Task<PdfWork> saveOnWorker(Pdf::Document document)
{
    auto held = std::make_shared<const Pdf::Document>(std::move(document));
    return runPdfWork([held] { return held->save(); });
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
