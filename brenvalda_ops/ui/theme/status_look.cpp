/*
 * Maps a document status to the colour, label and icon that represent it, taking the colours from
 * the theme displayThemeOf finds for the given widget, and treating an absent status as not
 * started.
 */
#include "ui/theme/status_look.h"

#include "ui/theme/display_theme.h"

StatusLook statusLook(const QWidget* context, std::optional<DocStatus> status)
{
    const DisplayTheme& theme = displayThemeOf(context);
    if (!status) return {theme.scheme.outline, QStringLiteral("Not started"), QStringLiteral("radio_button_unchecked")};
    switch (*status) {
    case DocStatus::pending: return {theme.look.bad, QStringLiteral("Missing data"), QStringLiteral("error_outline")};
    case DocStatus::partial: return {theme.look.warn, QStringLiteral("PDF ready, items open"), QStringLiteral("timelapse")};
    case DocStatus::complete: return {theme.look.ok, QStringLiteral("Complete"), QStringLiteral("check_circle")};
    }
    // Reached only if the enum holds a value outside the three cases; it then looks like a missing
    // status.
    return {theme.scheme.outline, QStringLiteral("Not started"), QStringLiteral("radio_button_unchecked")};
}
