#pragma once

// Two plain pieces the flight screens share: a notice box in the warning colour and a small
// section title in the primary colour.

#include <QDateTime>
#include <QFrame>
#include <QTimer>

#include <optional>

class HudNotice : public QFrame {
    Q_OBJECT
public:
    // symbol: a Material icon name.
    HudNotice(const QString& symbol, const QString& text, QWidget* parent = nullptr);
};

class HudSectionTitle : public QWidget {
    Q_OBJECT
public:
    HudSectionTitle(const QString& symbol, const QString& text, QWidget* parent = nullptr);
};

class QGraphicsDropShadowEffect;
class QGraphicsOpacityEffect;
class QVariantAnimation;

// The pulsing "REC" pill while the recorder runs: 35 % to 100 % opacity, 1200 ms each way.
class RecordingDot : public QFrame {
    Q_OBJECT
public:
    static constexpr int fadeMillis = 1200;
    explicit RecordingDot(QWidget* parent = nullptr);

    // Made when first shown, released when the badge leaves the screen.
    QVariantAnimation* animation() const { return fade_; }
    double opacity() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QGraphicsOpacityEffect* effect_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
};

// The pill of a running APU mode, with the time it started when known.
class ApuBadge : public QFrame {
    Q_OBJECT
public:
    explicit ApuBadge(const std::optional<QDateTime>& since, QWidget* parent = nullptr);
};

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
