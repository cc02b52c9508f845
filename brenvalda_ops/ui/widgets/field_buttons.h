#pragma once

// The buttons that belong to a field (now, map pin, −/+, pick, clear, back to the automatic
// value) are never a Tab stop between two fields: Tab goes from field to field, and the field's
// editor presses each of its buttons with a key of its own. A click on one leaves the focus in
// the field.

#include <QKeySequence>

class QAbstractButton;
class QWidget;

namespace FieldButtons {

// The key of the field's own button (now, pin, pick, scan): F4, as for opening a drop-down;
// Shift+F4 for a second one.
inline constexpr QKeyCombination ownKey{Qt::Key_F4};
inline constexpr QKeyCombination secondKey{Qt::ShiftModifier, Qt::Key_F4};
// Back to the automatic value.
inline constexpr QKeyCombination relinkKey{Qt::ControlModifier, Qt::Key_L};
// One more and one less beside a number.
inline constexpr QKeyCombination moreKey{Qt::Key_Up};
inline constexpr QKeyCombination lessKey{Qt::Key_Down};

// The button belongs to the field whose editor is given: it leaves the Tab chain and the editor
// presses it with the key (while the button is shown and enabled).
void attach(QAbstractButton* button, QWidget* editor, QKeyCombination key);
// Each button inside a part shown beside the field (the part itself included).
void attachAll(QWidget* part, QWidget* editor, QKeyCombination key);

} // namespace FieldButtons
