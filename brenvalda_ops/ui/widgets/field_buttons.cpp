/*
 * Lets a field's editor press the buttons beside it by key, while the buttons give up keyboard
 * focus. attach puts an event filter on the editor for one button and one key; attachAll does so
 * for a whole part.
 */
#include "ui/widgets/field_buttons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Lives with the button and listens to the editor, so either may go first.
class FieldButtonKey : public QObject {
public:
    // The button is the parent, so the filter is deleted with it, and Qt then drops it from the
    // editor.
    FieldButtonKey(QAbstractButton* button, QWidget* editor, QKeyCombination key) : QObject(button), button_(button), key_(key)
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* press = static_cast<QKeyEvent*>(event);
        if (press->keyCombination() != key_ || !button_->isEnabled() || !button_->isVisibleTo(button_->window())) return false;
        // Taken before any shortcut of the window with the same key.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key to the editor as an ordinary
            // KeyPress, which presses the button below.
            event->accept();
            return false;
        }
        // A held key clicks again only if the button itself auto-repeats, but its repeats are
        // still swallowed.
        if (!press->isAutoRepeat() || button_->autoRepeat()) button_->click();
        return true;
    }

private:
    QAbstractButton* button_;
    QKeyCombination key_;
};

} // namespace

namespace FieldButtons {

void attach(QAbstractButton* button, QWidget* editor, QKeyCombination key)
{
    if (!button || !editor) return;
    button->setFocusPolicy(Qt::NoFocus);
    new FieldButtonKey(button, editor, key);
}

void attachAll(QWidget* part, QWidget* editor, QKeyCombination key)
{
    if (!part) return;
    if (auto* button = qobject_cast<QAbstractButton*>(part)) attach(button, editor, key);
    // Buttons sharing a key and editor do not all fire: the filter installed last is asked first,
    // and the first usable button takes the key.
    for (QAbstractButton* button : part->findChildren<QAbstractButton*>()) attach(button, editor, key);
}

} // namespace FieldButtons
