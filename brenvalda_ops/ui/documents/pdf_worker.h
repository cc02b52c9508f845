#pragma once

// PDF work that takes long (building a document, drawing the pages of an attached file) runs
// on a worker thread while the window stays live. Only work that reads no record of the store
// may go there: the store belongs to the interface thread.

#include <QByteArray>
#include <QCoroFuture>
#include <QCoroTask>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>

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
