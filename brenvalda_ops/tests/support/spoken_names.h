#pragma once

// What a screen reader says of the controls a person can press, type in or choose from: the
// controls that must say what they are, and the name they say.

#include "ui/widgets/tap_area.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace SpokenNames {

inline bool isInteractiveControl(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w)) return false;
    // Parts of a composite control are read through the control; a field's icons (its search
    // mark, its clear button) are buttons of their own to a screen reader.
    const QWidget* parent = w->parentWidget();
    if (parent && (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent) ||
                   qobject_cast<const QAbstractItemView*>(parent) ||
                   (qobject_cast<const QLineEdit*>(parent) && !qobject_cast<const QAbstractButton*>(w))))
        return false;
    if (w->objectName().startsWith(QLatin1String("qt_"))) return false;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
        qobject_cast<const QAbstractItemView*>(w))
        return true;
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w)) return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(w)) return !edit->isReadOnly();
    if (const auto* area = qobject_cast<const TapArea*>(w)) return area->focusPolicy() != Qt::NoFocus;
    return false;
}

inline QString spokenName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

} // namespace SpokenNames
