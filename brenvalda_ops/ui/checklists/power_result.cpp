/*
 * Shows one engine's verdict as a styled label, worked out once in the constructor from the
 * engine's values and the rule for equality.
 */
#include "ui/checklists/power_result.h"

#include "ui/checklists/power_check_log.h"
#include "ui/theme/display_theme.h"

PowerResult::PowerResult(const PowerCheckEngine& engine, bool failOnEqual, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("power-result"));
    // None means that no verdict is possible yet, which gets a muted hint instead of a coloured
    // badge.
    const auto passed = engine.passed(failOnEqual);
    const DisplayLook& look = displayThemeOf(parent).look;
    if (!passed) {
        setText(QStringLiteral("Result when ITT, NG and the chart are in"));
        setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
        return;
    }
    const QColor c = *passed ? look.ok : look.warn;
    // The margins are dereferenced only on a pass, so a pass has to mean that both exist. A
    // failure shows no margins.
    setText(*passed ? QStringLiteral("Within chart · ITT ") + powerMarginText(*engine.ittMargin()) + QStringLiteral("°C · NG ") +
                          powerMarginText(*engine.ngMargin()) + u'%'
                    : QStringLiteral("Above chart: repeat the check (QRH)"));
    setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 6px; padding: 1px 6px; font-weight: 700; "
                                 "background: rgba(%2,%3,%4,0.14);")
                      .arg(c.name())
                      .arg(c.red())
                      .arg(c.green())
                      .arg(c.blue()));
}
