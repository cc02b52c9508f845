#pragma once

// The expand arrow of a collapsible card: it points down while closed and turns by half a turn
// to point up while open. A card that is built anew after its toggle starts the arrow where the
// old one stood, so the turn shows even though the widget is new.

#include <QWidget>

class QVariantAnimation;

class TurningArrow : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMs = 150;

    // fromOpen: where the arrow stood before; the arrow turns from there to open.
    TurningArrow(bool open, bool fromOpen, int size, QWidget* parent = nullptr);

    // Degrees the arrow is turned from pointing down: 0 closed, 180 open.
    double angle() const { return angle_; }
    // The turn under way, for tests to drive it without waiting.
    QVariantAnimation* turn() const { return turn_; }

    QSize sizeHint() const override { return {size_, size_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int size_;
    double angle_;
    QVariantAnimation* turn_;
};
