/*
 * Declares a bell widget whose size follows scale_, which its child animation drives.
 */
#pragma once

#include <QSize>
#include <QWidget>

class QVariantAnimation;

// The pulsing bell of the alarm screen.
class AlarmPulse : public QWidget {
    Q_OBJECT
public:
    explicit AlarmPulse(QWidget* parent = nullptr);
    qreal scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent*) override;
    // Leaves room for the icon at its peak, 88 * 1.1 = 96.8 pixels.
    QSize sizeHint() const override { return {110, 110}; }

private:
    QVariantAnimation* animation_;
    qreal scale_ = 1.0;
};
