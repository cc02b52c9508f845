#pragma once

// Lines of the check-in desk's flight page that its panels share.

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;

namespace TerminalFlightParts {
// A date and time as the desk writes it, in local time; empty when there is none.
QString when(const std::optional<QDateTime>& t);
// A label with its value at the right, the value's name after the line's.
QWidget* line(const QString& label, const QString& value, const QColor& colour, const QString& name);
} // namespace TerminalFlightParts
