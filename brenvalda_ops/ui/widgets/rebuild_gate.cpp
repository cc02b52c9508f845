#include "ui/widgets/rebuild_gate.h"

#include "ui/widgets/live_swap.h"

#include <QApplication>

RebuildGate::RebuildGate(QWidget* held, std::function<void()> run)
    : RebuildGate(held, [held] { return LiveSwap::holdOf(held) != LiveSwap::Hold::none; }, std::move(run))
{
}

RebuildGate::RebuildGate(QObject* owner, std::function<bool()> isHeld, std::function<void()> run)
    : QObject(owner), isHeld_(std::move(isHeld)), run_(std::move(run))
{
    LiveSwap::watchPresses();
    // Releases that no signal tells of (a button, a menu closing) are met by looking again.
    connect(&retry_, &QTimer::timeout, this, &RebuildGate::attempt);
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (waiting_ && !LiveSwap::rebuilding()) request();
    });
}

void RebuildGate::request()
{
    if (queued_) return;
    queued_ = true;
    QMetaObject::invokeMethod(this, &RebuildGate::attempt, Qt::QueuedConnection);
}

void RebuildGate::clear()
{
    queued_ = false;
    waiting_ = false;
    retry_.stop();
}

void RebuildGate::waitForFocus()
{
    queued_ = false;
    waiting_ = true;
    // A menu or a button let go moves no focus: looked at again now and then.
    retry_.start(1000);
}

bool RebuildGate::held() const { return isHeld_(); }

void RebuildGate::attempt()
{
    queued_ = false;
    if (held()) {
        waiting_ = true;
        if (!retry_.isActive()) retry_.start(250);
        return;
    }
    clear();
    LiveSwap::Rebuilding scope;
    run_();
}
