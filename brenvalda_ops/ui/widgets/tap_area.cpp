/*
 * Turns raw mouse and key events into tapped() and longPressed(). A left press starts a timer;
 * whichever comes first, the timer or the release, decides the outcome, and longFired_ keeps one
 * press from giving both signals. A shared watcher on the application remembers whether the last
 * input was a key, which the focus handling needs to decide on the ring. Hover, press and focus
 * changes only set flags and ask for a repaint; paintEvent() reads them.
 */
#include "ui/widgets/tap_area.h"

#include "services/store_state.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/accessibility.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Whether the person's latest input was a key rather than a pointer or a touch. Qt moves the
// focus on "by Tab" also when the focused control goes away under a click; only a real key
// shows the ring.
class TapAreaInput : public QObject {
public:
    // A filter on the application object sees the events of the other objects too, so the
    // application must exist before the watcher is made.
    TapAreaInput() { QCoreApplication::instance()->installEventFilter(this); }

    // The application's, as the input it watches.
    static bool lastWasKey() { return QCoreApplication::instance() && AppState::of<TapAreaInput>().key_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: key_ = true; break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin: key_ = false; break;
        default: break;
        }
        // The base returns false, so the events watched here still reach their targets.
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
    // Starts as true so that focus moved by Tab before any other input shows the ring.
    bool key_ = true;
};

} // namespace

TapArea::TapArea(QWidget* parent, std::chrono::milliseconds longPressAfter) : QFrame(parent)
{
    // The answer is not used; the call reaches the shared watcher before this area can take the
    // focus.
    TapAreaInput::lastWasKey();
    installAccessibility();
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(longPressAfter);
    connect(&pressTimer_, &QTimer::timeout, this, [this] {
        // With no listener longFired_ stays false, so the release still counts as a tap.
        if (!pressed_ || !listensForLongPress()) return;
        longFired_ = true;
        Q_EMIT longPressed();
    });
}

void TapArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    pressed_ = true;
    longFired_ = false;
    pressedAt_ = event->timestamp();
    pressTimer_.start();
    update();
}

void TapArea::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a left press that began here is left to the frame.
    if (event->button() != Qt::LeftButton || !pressed_) return QFrame::mouseReleaseEvent(event);
    pressed_ = false;
    pressTimer_.stop();
    update();
    if (longFired_) return;
    const quint64 releasedAt = event->timestamp();
    // Covers a busy event loop in which the release is handled before the timeout: pressed at 1000
    // and released at 1600 is 600 ms, past the default 500, so it is a long press. The first
    // comparison keeps the unsigned subtraction from wrapping round.
    if (listensForLongPress() && releasedAt >= pressedAt_ && releasedAt - pressedAt_ >= static_cast<quint64>(pressTimer_.interval())) {
        longFired_ = true;
        Q_EMIT longPressed();
    } else if (rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
    }
}

// A slow click on an area that offers nothing on a long press is still a tap, not lost.
bool TapArea::listensForLongPress() const
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&TapArea::longPressed);
    return isSignalConnected(signal);
}

void TapArea::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QFrame::enterEvent(event);
}

void TapArea::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QFrame::leaveEvent(event);
}

void TapArea::setTappable(bool on)
{
    // keyPressEvent() reads the focus policy as well, so NoFocus also switches off tapping by key.
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TapArea::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && focusPolicy() != Qt::NoFocus) {
        // A held key taps once; its repeats are consumed without a signal.
        if (!event->isAutoRepeat()) Q_EMIT tapped();
        return event->accept();
    }
    QFrame::keyPressEvent(event);
}

void TapArea::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    keyboardFocus_ = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) &&
                     TapAreaInput::lastWasKey();
    update();
    QFrame::focusInEvent(event);
}

void TapArea::focusOutEvent(QFocusEvent* event)
{
    // A window losing the focus for a moment keeps the ring when it comes back.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) keyboardFocus_ = false;
    update();
    QFrame::focusOutEvent(event);
}

void TapArea::paintEvent(QPaintEvent* event)
{
    // The frame goes first so that the tint and the ring lie on top of its background and border.
    QFrame::paintEvent(event);
    const bool tint = highlight_ && (hovered_ || pressed_);
    if (!tint && !showsFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (tint) {
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(pressed_ ? 0.12f : 0.06f);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    if (showsFocus()) {
        p.setPen(QPen(displayThemeOf(this).scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the whole
        // ring inside: on a 100 wide area the strokes cover 0 to 2 and 98 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}
