#pragma once

#include <QFont>

// The three display looks (day, night, NVIS): colour schemes, status colours, the Qt palette and
// the one application style sheet each look produces. Screens take colours from here (or from
// the style sheet's property selectors), never from literals of their own.

#include "services/display_mode.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

// Colour roles of the application's scheme.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor onSurfaceVariant, outline, outlineVariant;
    QColor shadow, scrim, inverseSurface, onInverseSurface, inversePrimary;
};

// Status colours of a look: good (done), needs attention, bad (missing, failed), and a neutral
// blue for what is under way (sent, travelling).
struct DisplayLook {
    ResolvedDisplay mode = ResolvedDisplay::night;
    QColor ok, warn, bad, info;

    static const DisplayLook& of(ResolvedDisplay resolved);
};

// The red of error messages and warning icons, the same in every look.
inline const QColor kAlertRed = QColor::fromRgba(0xFFFF4D4F);

namespace NvisPalette {
// Keeps the opacity and scales red, green and blue by 0.85.
QColor dim(const QColor& colour);
} // namespace NvisPalette

struct DisplayTheme {
    ResolvedDisplay resolved = ResolvedDisplay::night;
    ColorScheme scheme;
    DisplayLook look;
    bool dark = true;

    QPalette palette() const;
    QString styleSheet() const;
};

// Each look is computed once.
const DisplayTheme& buildDisplayTheme(ResolvedDisplay resolved);

// Applies a look to the application (palette, style sheet, font, and the NVIS filter over every
// window); painted views read their colours through displayThemeOf. The look is one for the
// whole application, as dialogs and sheets must match the window they belong to.
void applyDisplayTheme(ResolvedDisplay resolved);

// Makes the text fonts of the shell's first page on this thread and draws their printable
// characters once. A font's engine and the glyphs drawn with it belong to the thread that made
// them, and the first of each takes a while: made while the store loads, the first page finds
// them made. Wants the system's list of fonts read (AppFonts::ready()).
void makeShellFonts();

// Black or white, whichever reads better on a fill of the colour (a pill, a badge in a status
// colour), so that the fill may be any colour of any look.
QColor readableOn(const QColor& fill);

// The colour as text on the look's surfaces (the page, its cards): kept where it reads at 5:1,
// else darkened (light looks) or lightened (dark looks) until it does, so that a status or
// accent colour chosen for the night still reads on the day's white.
QColor legibleText(const QColor& colour, const DisplayTheme& theme);
QColor legibleText(const QColor& colour);
// The same on one ground of a colour of its own in every look (the dark plate of a map's marker).
QColor legibleOn(const QColor& colour, const QColor& ground);

// The font at a share of its size, whether the size is in points or in pixels (the
// application's font is set in pixels, so its point size reads as -1).
QFont scaledFont(QFont font, double factor);

// The look in force where a widget lives; the night look before any was applied.
const DisplayTheme& displayThemeOf(const QWidget* widget);
