#pragma once

// What the day card of a shift and its helicopter and route rows share.

#include <QString>

class QHBoxLayout;
class QWidget;

namespace RosterDayParts {
// A line of an icon, a title and a subtitle; row receives the line's layout for its buttons.
QWidget* line(QWidget* parent, const QString& icon, const QString& title, const QString& subtitle, QHBoxLayout** row);
} // namespace RosterDayParts
