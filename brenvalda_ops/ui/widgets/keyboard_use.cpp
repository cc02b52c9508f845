#include "ui/widgets/keyboard_use.h"

#include "services/store_state.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

// The control a wheel turn over this widget would change: a drop-down, spin box or slider, or
// the one this widget is part of (a spin box's or editable drop-down's line); not a scroll bar.
QWidget* wheelTaker(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QScrollBar*>(w)) return nullptr;
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w)) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

bool holdsFocus(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

class KeyboardUse : public QObject {
public:
    KeyboardUse() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: return enterClicks(watched, static_cast<QKeyEvent*>(event));
        case QEvent::Polish: polish(watched); return false;
        case QEvent::Wheel: return wheelPasses(watched, event);
        default: return false;
        }
    }

private:
    static bool enterClicks(QObject* watched, QKeyEvent* key)
    {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled()) return false;
        if (!key->isAutoRepeat()) button->click();
        return true;
    }

    static void polish(QObject* watched)
    {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) plain->setTabChangesFocus(true);
        else if (auto* rich = qobject_cast<QTextEdit*>(watched)) rich->setTabChangesFocus(true);
        // A wheel turn on its way down the page gives no control the focus (and so the value).
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->focusPolicy() == Qt::WheelFocus && wheelTaker(w) == w)
            w->setFocusPolicy(Qt::StrongFocus);
    }

    // A turn over a control without the focus goes to the page it is on, which scrolls.
    static bool wheelPasses(QObject* watched, QEvent* event)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* control = widget ? wheelTaker(widget) : nullptr;
        if (!control || holdsFocus(control)) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        for (QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            if (!area) continue;
            QWidget* page = area->viewport();
            QWheelEvent passed(page->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                               wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                               wheel->source(), wheel->pointingDevice());
            QCoreApplication::sendEvent(page, &passed);
            break;
        }
        return true;
    }
};

} // namespace

void installKeyboardUse()
{
    if (!QCoreApplication::instance()) return;
    // Made once for the application, which it filters.
    AppState::of<KeyboardUse>();
}
