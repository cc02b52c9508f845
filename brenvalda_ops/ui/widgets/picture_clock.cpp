#include "ui/widgets/picture_clock.h"

#include "services/service_clock.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

PictureClock::PictureClock(QWidget* shownIn, int cycleMillis, const ServiceClock* clock)
    : QObject(shownIn)
    , widget_(shownIn)
    , cycle_(std::max(1, cycleMillis))
    , clock_(clock ? *clock : ServiceClock::system())
    , timer_(clock_.makeTimer())
    , origin_(clock_.nowMillis())
{
    // A child, so that its wake-ups are known for the picture's.
    timer_->setParent(this);
    connect(timer_.get(), &ServiceTimer::timeout, this, [this] {
        advance();
        scheduleNext();
    });
    if (widget_) widget_->installEventFilter(this);
    follow();
}

PictureClock::~PictureClock() = default;

bool PictureClock::onScreen(const QWidget* widget)
{
    if (!widget || !widget->isVisible()) return false;
    const QWidget* top = widget->window();
    if (top->isMinimized()) return false;
    const QWindow* handle = top->windowHandle();
    return !handle || handle->isExposed();
}

bool PictureClock::ticking() const { return running_ && onScreen(widget_); }

void PictureClock::setEvenSteps(int steps)
{
    std::vector<double> starts;
    steps = std::max(1, steps);
    for (int i = 0; i < steps; ++i) starts.push_back(double(i) / steps);
    setSteps(std::move(starts));
}

void PictureClock::setSteps(std::vector<double> starts)
{
    starts.erase(std::remove_if(starts.begin(), starts.end(), [](double s) { return !(s > 0 && s < 1); }), starts.end());
    starts.push_back(0.0);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    if (starts == starts_) return;
    starts_ = std::move(starts);
    restep();
}

void PictureClock::setRunning(bool running)
{
    if (running == running_) return;
    if (!running) {
        stoppedAt_ = cycleTime();
        running_ = false;
        timer_->stop();
        return;
    }
    origin_ = clock_.nowMillis() - stoppedAt_;
    running_ = true;
    reconsider();
}

std::int64_t PictureClock::cycleTime() const
{
    if (!running_) return stoppedAt_;
    const std::int64_t t = (clock_.nowMillis() - origin_) % cycle_;
    return t < 0 ? t + cycle_ : t;
}

int PictureClock::stepAt(double cyclePhase) const
{
    // Whole milliseconds stand for the phases between them: a start reached within rounding is reached.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), cyclePhase + 1e-9);
    return std::max(0, int(after - starts_.begin()) - 1);
}

double PictureClock::middleOf(int step) const
{
    const double end = step + 1 < int(starts_.size()) ? starts_[std::size_t(step + 1)] : 1.0;
    return (starts_[std::size_t(step)] + end) / 2;
}

void PictureClock::restep()
{
    const double from = phase_;
    step_ = stepAt(double(cycleTime()) / cycle_);
    phase_ = middleOf(step_);
    if (phase_ != from) Q_EMIT stepped(from, phase_);
    timer_->stop();
    scheduleNext();
}

void PictureClock::advance()
{
    const int now = stepAt(double(cycleTime()) / cycle_);
    if (now == step_) return;
    const double from = phase_;
    step_ = now;
    phase_ = middleOf(now);
    Q_EMIT stepped(from, phase_);
}

void PictureClock::scheduleNext()
{
    if (!ticking()) return;
    const double next = step_ + 1 < steps() ? starts_[std::size_t(step_ + 1)] : 1.0;
    const std::int64_t at = std::int64_t(std::ceil(next * cycle_ - 1e-6));
    timer_->start(std::max<std::int64_t>(1, at - cycleTime()));
}

void PictureClock::reconsider()
{
    if (!ticking()) {
        timer_->stop();
        return;
    }
    if (timer_->isActive()) return;
    // Back on the screen: the step of now, then the next one's start.
    advance();
    scheduleNext();
}

void PictureClock::follow()
{
    QWidget* top = widget_ ? widget_->window() : nullptr;
    if (top != top_) {
        if (top_ && top_ != widget_) top_->removeEventFilter(this);
        top_ = top;
        if (top_ && top_ != widget_) top_->installEventFilter(this);
    }
    QWindow* handle = top_ ? top_->windowHandle() : nullptr;
    if (handle != handle_) {
        if (handle_) handle_->removeEventFilter(this);
        handle_ = handle;
        if (handle_) handle_->installEventFilter(this);
    }
}

bool PictureClock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
        if (watched == widget_ || watched == top_) {
            follow();
            reconsider();
        }
        break;
    case QEvent::Expose:
        if (watched == handle_) reconsider();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
