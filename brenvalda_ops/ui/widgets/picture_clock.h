#pragma once

// The time of a looping picture (a marker's pulse, a blinking dot). A picture drawn from a
// phase changes only where its phase crosses into another of its steps, so the clock wakes once
// a step, at the step's start, instead of at the screen's frame rate; and not at all while the
// widget it is drawn in is hidden, its window minimised or not on the screen. Its phase stands
// in the middle of the current step, so that a picture drawn between two ticks (a change of the
// widget, a larger repaint) shows the same step.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class QWindow;
class ServiceClock;
class ServiceTimer;

class PictureClock : public QObject {
    Q_OBJECT

public:
    // Ticks while `shownIn` is on the screen; the clock drives the waits (the system clock
    // when null).
    PictureClock(QWidget* shownIn, int cycleMillis, const ServiceClock* clock = nullptr);
    ~PictureClock() override;

    // The steps of a cycle: n of equal length, or those beginning at the given phases of
    // [0, 1), ascending (the first at 0).
    void setEvenSteps(int steps);
    void setSteps(std::vector<double> starts);
    int steps() const { return int(starts_.size()); }

    // A stopped clock keeps its phase and never wakes.
    void setRunning(bool running);
    bool running() const { return running_; }
    // Running and its widget on the screen: it wakes for the next step.
    bool ticking() const;

    int cycleMillis() const { return cycle_; }
    // The middle of the current step, in [0, 1).
    double phase() const { return phase_; }
    int step() const { return step_; }

    // The widget is on the screen: shown, its window neither minimised nor hidden from view.
    static bool onScreen(const QWidget* widget);

Q_SIGNALS:
    // A new step began: the phases of the step before and of this one.
    void stepped(double from, double to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void reconsider();
    void advance();
    void scheduleNext();
    void restep();
    // Milliseconds into the cycle now.
    std::int64_t cycleTime() const;
    int stepAt(double cyclePhase) const;
    double middleOf(int step) const;

    QPointer<QWidget> widget_;
    QPointer<QWidget> top_;
    QPointer<QWindow> handle_;
    int cycle_;
    const ServiceClock& clock_;
    std::unique_ptr<ServiceTimer> timer_;
    std::vector<double> starts_{0.0};
    bool running_ = false;
    // Time on the clock at which a cycle began, and the time into the cycle where it stopped.
    std::int64_t origin_ = 0;
    std::int64_t stoppedAt_ = 0;
    int step_ = 0;
    double phase_ = 0.5;
};
