#pragma once

#include <QTimer>
#include <QWidget>

class QGraphicsDropShadowEffect;
class QVariantAnimation;

// The green glow around the Flight tab's "New": it swells and fades every 1800 ms.
class NextFlightGlow : public QWidget {
    Q_OBJECT
public:
    static constexpr int pulseMillis = 1800;
    NextFlightGlow(QWidget* child, QWidget* parent = nullptr);

    bool on() const { return on_; }
    double intensity() const { return intensity_; }
    // What the timer runs: the flag flips and the glow moves to its other intensity.
    void flip();
    const QTimer& timer() const { return timer_; }
    QVariantAnimation* animation() const { return move_; }

private:
    void setIntensity(double value);

    QGraphicsDropShadowEffect* shadow_ = nullptr;
    QVariantAnimation* move_ = nullptr;
    QTimer timer_;
    bool on_ = true;
    double intensity_ = 1.0;
};
