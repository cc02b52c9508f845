/*
 * Turns the change signal of one shared LookChanges into callbacks tied to a context object, whose
 * destruction ends the connection. followLook also applies the look at once, and styleFromLook
 * builds on it.
 */
#include "ui/theme/look_changes.h"

#include "services/store_state.h"
#include "ui/theme/display_theme.h"

#include <QWidget>

LookChanges& LookChanges::instance()
{
    return AppState::of<LookChanges>();
}

void onLookChange(QObject* context, std::function<void()> rebuild)
{
    QObject::connect(&LookChanges::instance(), &LookChanges::changed, context, [rebuild = std::move(rebuild)](ResolvedDisplay) { rebuild(); });
}

void followLook(QObject* context, std::function<void(const DisplayTheme&)> apply)
{
    // Must come before the connect below, which moves apply into its slot.
    apply(displayThemeOf(nullptr));
    QObject::connect(&LookChanges::instance(), &LookChanges::changed, context,
                     [apply = std::move(apply)](ResolvedDisplay) { apply(displayThemeOf(nullptr)); });
}

void styleFromLook(QWidget* widget, std::function<QString(const DisplayTheme&)> style)
{
    // The widget is its own context, so the captured pointer is not used after the widget is
    // destroyed.
    followLook(widget, [widget, style = std::move(style)](const DisplayTheme& theme) { widget->setStyleSheet(style(theme)); });
}
