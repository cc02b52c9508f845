#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// One hand-off line with two dots moving along it with the pulse.
class FlowLine : public QWidget {
    Q_OBJECT
public:
    FlowLine(QVariantAnimation* pulse, QColor color, bool vertical, QWidget* parent = nullptr);
    bool isVertical() const { return vertical_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVariantAnimation* pulse_;
    QColor color_;
    bool vertical_;
};
