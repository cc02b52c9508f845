#pragma once

// An area that reacts to a tap and to a long press over its whole surface (tiles, tabs,
// entries, cards). A long press does not also count as a tap; it fires while the button is held,
// and a release as late counts the same where the events came too late for that (the events'
// own times decide). Being a frame, it can carry a panel shape or a style sheet's border,
// margin and background. It takes the keyboard focus with Tab,
// draws a ring in the primary colour while the keyboard put the focus there, and Enter, Return
// or Space tap it. Screen readers meet it as a button (see accessibility.h).

#include <QFrame>
#include <QTimer>

#include <chrono>

class TapArea : public QFrame {
    Q_OBJECT
public:
    explicit TapArea(QWidget* parent = nullptr, std::chrono::milliseconds longPressAfter = std::chrono::milliseconds(500));

    const QTimer& longPressTimer() const { return pressTimer_; }
    // Drawn with a hover tint and, while pressed, a stronger one.
    void setHighlight(bool on) { highlight_ = on; }
    // Areas that only lay out (no tap to take) stay out of the focus chain.
    void setTappable(bool on);
    // The keyboard put the focus here, so the focus ring shows.
    bool showsFocus() const { return hasFocus() && keyboardFocus_; }
    // As a tap of the pointer (assistive technologies press it so).
    void tap() { Q_EMIT tapped(); }

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool listensForLongPress() const;

    QTimer pressTimer_;
    quint64 pressedAt_ = 0;
    bool pressed_ = false;
    bool longFired_ = false;
    bool hovered_ = false;
    bool highlight_ = true;
    bool keyboardFocus_ = false;
};
