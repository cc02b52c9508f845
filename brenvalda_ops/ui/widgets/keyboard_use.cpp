#include "ui/widgets/keyboard_use.h"

#include "services/store_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {

class EnterClicksButtons : public QObject {
public:
    EnterClicksButtons() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled()) return false;
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
};

} // namespace

void installKeyboardUse()
{
    if (!QCoreApplication::instance()) return;
    // Made once for the application, which it filters.
    AppState::of<EnterClicksButtons>();
}
