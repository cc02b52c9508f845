#pragma once

#include <QFont>

// The three display looks (day, night, NVIS): colour schemes, status colours, the Qt palette and
// the one application style sheet each look produces. Screens take colours from here (or from
// the style sheet's property selectors), never from literals of their own.

#include "ui/display_mode/display_mode.h"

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

// Status colours of a look: good (done), needs attention, bad (missing, failed).
struct DisplayLook {
    ResolvedDisplay mode = ResolvedDisplay::night;
    QColor ok, warn, bad;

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

// The font at a share of its size, whether the size is in points or in pixels (the
// application's font is set in pixels, so its point size reads as -1).
QFont scaledFont(QFont font, double factor);

// The look in force where a widget lives; the night look before any was applied.
const DisplayTheme& displayThemeOf(const QWidget* widget);
