/*
 * Declares the glow widget, which ignores the mouse and runs by itself from construction.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// Four glowing cycles of 1400 ms each while active.
class FuelPulse : public QWidget {
    Q_OBJECT
public:
    FuelPulse(bool active, const QColor& colour, QWidget* parent = nullptr);
    // Null when the pulse was built inactive, so callers must test it.
    const QVariantAnimation* animation() const { return animation_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
    QVariantAnimation* animation_ = nullptr;
};
