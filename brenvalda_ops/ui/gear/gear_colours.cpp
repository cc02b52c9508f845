/*
 * Maps an equipment state's tone to a colour of the current look, with neutral sharing the muted
 * text colour.
 */
#include "ui/gear/gear_colours.h"

#include "ui/theme/display_theme.h"

QColor GearColours::of(GearLists::GearTone tone)
{
    switch (tone) {
    case GearLists::GearTone::alert: return displayThemeOf(nullptr).look.bad;
    case GearLists::GearTone::caution: return displayThemeOf(nullptr).look.warn;
    case GearLists::GearTone::ok: return displayThemeOf(nullptr).look.ok;
    case GearLists::GearTone::neutral: return displayThemeOf(nullptr).scheme.onSurfaceVariant;
    }
    // Reached just by a value outside the four tones, which is shown as neutral.
    return displayThemeOf(nullptr).scheme.onSurfaceVariant;
}
