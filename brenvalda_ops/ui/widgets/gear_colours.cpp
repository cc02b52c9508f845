/*
 * Reads the theme anew on each call and returns a copy, so a kept colour does not follow later
 * theme changes.
 */
#include "ui/widgets/gear_colours.h"

#include "ui/theme/display_theme.h"

QColor GearColours::alert() { return displayThemeOf(nullptr).look.bad; }
QColor GearColours::caution() { return displayThemeOf(nullptr).look.warn; }
QColor GearColours::ok() { return displayThemeOf(nullptr).look.ok; }
QColor GearColours::neutral() { return displayThemeOf(nullptr).scheme.onSurfaceVariant; }
