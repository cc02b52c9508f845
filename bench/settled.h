#pragma once

// The end of what a change asked of the program: the work it deferred (rebuilds after a timer,
// a notice gathered for a second, the repaints after them) is part of it. The event loop runs
// until the program has done nothing for a while; the time its last work ended is the end.
// Waking for a picture that loops by itself (a pulse, a blinking dot) and the repaint it asks
// for is not work.

#include "ui/widgets/picture_clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <optional>

namespace BenchSettle {

using Clock = std::chrono::steady_clock;

class WorkWatch : public QObject {
public:
    explicit WorkWatch(const QTimer& tick) : tick_(tick)
    {
        qApp->installEventFilter(this);
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (worked_ || (painted_ && paintOwed_)) {
                lastEnd = Clock::now();
                paintOwed_ = worked_;
            }
            worked_ = painted_ = false;
        });
    }
    ~WorkWatch() override { qApp->removeEventFilter(this); }

    Clock::time_point lastEnd = Clock::now();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Timer:
            if (watched == &tick_) break;
            if (watched->parent() && qobject_cast<PictureClock*>(watched->parent()->parent())) break;
            worked_ = true;
            break;
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
            painted_ = true;
            break;
        default:
            worked_ = true;
            break;
        }
        return false;
    }

private:
    const QTimer& tick_;
    bool worked_ = false;
    bool painted_ = false;
    // The repaint after a round of work belongs to it, even when it comes a pass later.
    bool paintOwed_ = false;
};

// The time the program's last work ended, once it did nothing for quietMillis; nothing when it
// never went quiet within boundMillis.
inline std::optional<Clock::time_point> runUntilSettled(int quietMillis, int boundMillis)
{
    QTimer tick;
    tick.setSingleShot(true);
    WorkWatch watch(tick);
    const Clock::time_point bound = Clock::now() + std::chrono::milliseconds(boundMillis);
    const auto quiet = std::chrono::milliseconds(quietMillis);
    while (Clock::now() - watch.lastEnd < quiet) {
        if (Clock::now() > bound) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(watch.lastEnd + quiet - Clock::now());
        tick.start(int(std::max<std::int64_t>(1, left.count() + 1)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return watch.lastEnd;
}

} // namespace BenchSettle
