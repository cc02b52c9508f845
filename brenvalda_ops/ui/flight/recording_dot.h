#pragma once

#include <QFrame>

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
