#pragma once

// A plain area that reacts to a tap and to a long press over its whole surface (tiles, tabs,
// entries). A long press does not also count as a tap.

#include <QTimer>
#include <QWidget>

#include <chrono>

class TapArea : public QWidget {
    Q_OBJECT
public:
    explicit TapArea(QWidget* parent = nullptr, std::chrono::milliseconds longPressAfter = std::chrono::milliseconds(500));

    const QTimer& longPressTimer() const { return pressTimer_; }
    // Drawn with a hover tint and, while pressed, a stronger one.
    void setHighlight(bool on) { highlight_ = on; }

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer pressTimer_;
    bool pressed_ = false;
    bool longFired_ = false;
    bool hovered_ = false;
    bool highlight_ = true;
};
