#pragma once

// What the Duty tab's cards share: the store, the tab's choices and the clock, and the small
// building blocks of their rows.

#include "duty/duty_actions.h"

#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;
class Repo;
class UiPrefs;

struct TodayContext {
    Repo* repo = nullptr;
    UiPrefs* prefs = nullptr;
    DutyActions::Clock clock;

    DutyActions actions() const;
    QDateTime now() const;
};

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
