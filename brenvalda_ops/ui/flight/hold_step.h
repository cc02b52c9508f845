#pragma once

#include <QPushButton>
#include <QTimer>

#include <functional>

// A button that steps once on a tap; held, it steps at the start of the long press and then
// every 500 ms until it is let go.
class HoldStep : public QPushButton {
    Q_OBJECT
public:
    static constexpr int repeatMillis = 500;

    HoldStep(const QString& text, std::function<void()> onStep, int width, int height, QWidget* parent = nullptr);

    const QTimer& longPressTimer() const { return longPress_; }
    const QTimer& repeatTimer() const { return repeat_; }
    // What the two timers run.
    void longPressed();
    void repeated();

private:
    void stop();

    std::function<void()> onStep_;
    QTimer longPress_;
    QTimer repeat_;
    bool held_ = false;
};
