#pragma once

// The small building blocks of list rows: buttons, texts, rows of widgets and tappable list rows.

#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace TodayParts {

// A button with an icon and the object name; the action runs on click.
QPushButton* button(const QString& key, const QString& icon, const QString& text, std::function<void()> action,
                    bool filled = false);
QLabel* text(const QString& text, bool muted = false, bool bold = false);
// A row of the widgets, left aligned unless centred.
QWidget* row(std::initializer_list<QWidget*> items, bool centred = false);
// A list row: leading icon, title and subtitle, trailing widgets.
QWidget* listRow(const QString& key, const QString& icon, const QString& title, const QString& subtitle,
                 std::initializer_list<QWidget*> trailing = {});
// The same row, tapped over its whole surface when an action is given.
QWidget* tapRow(const QString& key, const QString& icon, const QString& title, const QString& subtitle,
                std::initializer_list<QWidget*> trailing, std::function<void()> onTap);

} // namespace TodayParts
