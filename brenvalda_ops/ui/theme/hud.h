#pragma once

// The colours of the head-up views (maps, instruments, the home page). They are drawn outside
// the widget palette, so the root application hands the theme in force to Hud::use at every
// build, before the page is built; until then a dark scheme from the seed 0xFF0B4584 and the
// night status colours stand in.

#include "ui/theme/display_theme.h"

#include <QColor>

class Hud {
public:
    Hud() = delete;

    // Takes the theme's scheme and status colours.
    static void use(const DisplayTheme& theme);
    // A theme without status colours leaves the built-in night look in force.
    static void use(const ColorScheme& scheme, const DisplayLook* look = nullptr);

    static const ColorScheme& s();
    static const DisplayLook& look();

    static QColor line();   // outline variant
    static QColor text();   // on surface
    static QColor cyan();   // primary
    static QColor green();  // ok of the look
    static QColor amber();  // warn of the look
    static QColor red();    // bad of the look
    static QColor panel();  // surface
    static QColor panel2(); // surface container high, else surface
};

// The built-in night look: ok 0xFF3BE07A, warn 0xFFFF8A3D, bad 0xFFFF4D4F.
const DisplayLook& builtInNightLook();

// A dark scheme generated from a seed colour: tonal palettes of the seed's hue (tones as
// CIE lightness), toned as the dark schemes of the toolkit's third-generation design.
ColorScheme darkSchemeFromSeed(const QColor& seed);
