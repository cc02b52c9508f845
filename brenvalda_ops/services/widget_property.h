#pragma once

// What a window hands down to every widget inside it: a property set on one widget, read from
// any widget below it.

#include <QVariant>

class QWidget;

// The property of the nearest widget up the parent chain, the widget itself first, that has it
// set; an invalid value when none has.
QVariant nearestWidgetProperty(const QWidget* widget, const char* name);
