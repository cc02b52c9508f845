#pragma once

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// Stacks the page and, while on, a dashed red frame that lets the pointer through.
class OffDutyFrame : public QWidget {
    Q_OBJECT
public:
    explicit OffDutyFrame(QWidget* child, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    // The opacity the pulse heads for (1.0 or 0.2); the frame fades towards it.
    double opacity() const { return opacity_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    class DashedFrame;
    QWidget* child_;
    DashedFrame* frame_;
    QTimer pulse_;
    QVariantAnimation fade_;
    bool on_ = false;
    double opacity_ = 1.0;
};
