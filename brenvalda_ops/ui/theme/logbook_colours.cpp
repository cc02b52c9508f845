/*
 * Holds one fixed set of logbook colours and hands out references to it. Asking by resolved
 * display, by theme or for the look in force ends in the same static, so a change of look alters
 * nothing a caller gets. The list of member pointers serves all(), which walks it to return the
 * roles as values.
 */
#include "ui/theme/logbook_colours.h"

#include "ui/theme/display_theme.h"

#include <iterator>

namespace {

// fromRgb ignores the top byte and sets alpha to 255, so the six-digit literals come out opaque.
QColor logbookOpaque(QRgb value) { return QColor::fromRgb(value); }

// The colours the screens were drawn in.
LogbookColours logbookColours()
{
    LogbookColours c;
    c.currencyCyan = logbookOpaque(0x00E5FF); c.currencyGreen = logbookOpaque(0x00E676); c.currencyAmber = logbookOpaque(0xFFC400);
    c.currencyRed = logbookOpaque(0xFF5252); c.currencyMuted = logbookOpaque(0x7FA6B8); c.currencyPale = logbookOpaque(0xE6F7FF);
    c.currencyTop = logbookOpaque(0x0B1A26); c.currencyBottom = logbookOpaque(0x060E16);
    c.importProblem = logbookOpaque(0xFF5252);
    c.statsKind2 = logbookOpaque(0xB18CFF); c.statsKind3 = logbookOpaque(0xFF6B8B); c.statsKind4 = logbookOpaque(0x7FA8FF);
    return c;
}

constexpr QColor LogbookColours::* kLogbookRoles[] = {
    &LogbookColours::currencyCyan, &LogbookColours::currencyGreen, &LogbookColours::currencyAmber, &LogbookColours::currencyRed,
    &LogbookColours::currencyMuted, &LogbookColours::currencyPale, &LogbookColours::currencyTop, &LogbookColours::currencyBottom,
    &LogbookColours::importProblem, &LogbookColours::statsKind2, &LogbookColours::statsKind3, &LogbookColours::statsKind4,
};
// Holds only while the struct has nothing but QColor members: twelve roles need twelve entries. It
// compares counts and does not look at which role an entry names.
static_assert(sizeof(LogbookColours) == std::size(kLogbookRoles) * sizeof(QColor), "a role of LogbookColours is missing from kLogbookRoles");

} // namespace

const LogbookColours& LogbookColours::of(ResolvedDisplay)
{
    // Every look keeps the colours the screens were drawn in; under NVIS the window's filter
    // dims them.
    static const LogbookColours colours = logbookColours();
    return colours;
}

const LogbookColours& LogbookColours::of(const DisplayTheme& theme) { return of(theme.resolved); }

const LogbookColours& LogbookColours::now() { return of(displayThemeOf(nullptr)); }

QList<QColor> LogbookColours::all() const
{
    QList<QColor> out;
    for (QColor LogbookColours::* role : kLogbookRoles) out << this->*role;
    return out;
}
