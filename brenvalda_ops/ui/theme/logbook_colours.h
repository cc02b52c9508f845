#pragma once

// The look's colours of the pilot's own records: the currency card, drawn dark on every page;
// the problems an import of a logbook found; the kinds of flights in the statistics after the
// first. Every look keeps the colours the screens were drawn in; under NVIS the window's filter
// dims them. Screens take them from here, never from literals of their own.

#include "services/display_mode.h"

#include <QColor>
#include <QList>

struct DisplayTheme;

struct LogbookColours {
    // The currency card: its signals, its quiet and its bright text, and its dark gradient.
    QColor currencyCyan, currencyGreen, currencyAmber, currencyRed, currencyMuted, currencyPale;
    QColor currencyTop, currencyBottom;
    // A problem an import found.
    QColor importProblem;
    // The second, third and fourth kind of flight in the statistics.
    QColor statsKind2, statsKind3, statsKind4;

    static const LogbookColours& of(ResolvedDisplay resolved);
    static const LogbookColours& of(const DisplayTheme& theme);
    // Of the look in force.
    static const LogbookColours& now();

    // Every role, for a check that nothing keeps a look that has gone.
    QList<QColor> all() const;
};
